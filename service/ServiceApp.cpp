#include "ServiceApp.h"

#include "DemoCatalogue.h"
#include "Pages.h"
#include "SessionNames.h"
#include "Sessions.h"
#include "UploadContent.h"

#include <httplib.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <utility>
#include <memory>

namespace ZelService {

namespace {

const char* const kTextType = "text/plain; charset=gb2312";

std::string contentTypeOf(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".png")
        return "image/png";
    if (ext == ".html" || ext == ".htm")
        return "text/html; charset=utf-8";
    return "application/octet-stream";
}

void reply(httplib::Response& res, int status, const std::string& text)
{
    res.status = status;
    res.set_content(text, kTextType);
}

const char* const kBodyTooLarge = "Payload Too Large: a check request carries at most 64 KB";
const char* const kBodyWithoutLength = "Bad Request: a check request needs a Content-Length (0 for no body)";
const char* const kBodyUnreadable = "Bad Request: the request body could not be read";

// The check requests carry everything in their query; a body is read away,
// but never more than a few kilobytes of it. Null when the body is fine,
// else why it is refused. A request that says neither how long its body is
// nor that it comes in chunks would be read until the client gives up: it
// is refused at once.
const char* refusedBody(const httplib::Request& req, const httplib::ContentReader& reader)
{
    if (!req.has_header("Content-Length") && req.get_header_value("Transfer-Encoding").find("chunked") == std::string::npos)
        return kBodyWithoutLength;
    std::size_t received = 0;
    const bool read = reader([&received](const char*, std::size_t length) {
        received += length;
        return received <= 64 * 1024;
    });
    if (read)
        return nullptr;
    return received > 64 * 1024 ? kBodyTooLarge : kBodyUnreadable;
}

} // namespace

std::optional<StoredHouse> workNamed(const ServiceDatabase& db, const std::string& id)
{
    // One spelling for each work: its id as the pages write it.
    if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos || id[0] == '0')
        return std::nullopt;
    return db.house(std::stoll(id));
}

std::string roomPictureName(const ServiceDatabase& db, const std::string& houseId, const std::string& sentName,
                            const std::string& room, const std::string& colour)
{
    if (room.empty())
        return sentName;
    const std::size_t dot = sentName.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string(".jpg") : sentName.substr(dot);
    std::string house = dot == std::string::npos ? sentName : sentName.substr(0, dot);
    // A work's pictures carry its package's name, whatever the scene file
    // the picture was taken of is called.
    if (const auto work = workNamed(db, houseId))
        house = work->package.substr(0, work->package.rfind('.'));
    return house + "_" + room + (colour.empty() ? std::string() : "_" + colour) + extension;
}

bool openServiceData(const DataFolder& data, ServiceDatabase& db, std::string* error)
{
    return data.prepare(error) && db.open(error) && db.importUsersFileOnce(data.usersFile(), error);
}

ServiceApp::ServiceApp(ServiceOptions options)
    : m_options(std::move(options))
    , m_data(m_options.dataFolder)
    , m_db(m_data.databaseFile())
    , m_users(m_db)
{
}

ServiceApp::~ServiceApp()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool ServiceApp::open(std::string* error)
{
    if (!m_data.prepare(error))
        return false;
    // One service for a data folder: what another one is still receiving is
    // never taken for a leftover.
    m_lockFd = ::open((m_data.root() / "service.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd < 0 || ::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (error)
            *error = "the data folder " + m_data.root().string() + " is served by another zel-service already";
        return false;
    }
    if (!openServiceData(m_data, m_db, error))
        return false;
    // Uploads cut short by the end of an earlier run (a crash, a kill) are
    // never served: they go before the first request.
    std::string leftover;
    const std::size_t removed = m_data.removeUnfinishedUploads(&leftover);
    if (removed > 0 && m_options.logRequests)
        std::fprintf(stderr, "zel-service: removed %zu unfinished upload(s)\n", removed);
    if (!leftover.empty())
        std::fprintf(stderr, "zel-service: %s\n", leftover.c_str());
    if (m_options.catalogueFolder.empty())
        return true;
    if (!std::filesystem::is_directory(m_options.catalogueFolder)) {
        if (!m_db.catalogueLoaded())
            std::fprintf(stderr, "zel-service: no demo catalogue at %s; the shop stays empty\n",
                         m_options.catalogueFolder.c_str());
        return true;
    }
    // The shop heads each class with its name.
    if (!loadClassNamesOnce(m_options.catalogueFolder, m_db, error))
        return false;
    if (m_db.catalogueLoaded())
        return true;
    bool loaded = false;
    if (!loadDemoCatalogueOnce(m_options.catalogueFolder, m_data, m_db, &loaded, error))
        return false;
    if (loaded && m_options.logRequests)
        std::fprintf(stderr, "zel-service: demo catalogue loaded (%zu products)\n", m_db.products().size());
    return true;
}

void ServiceApp::install(httplib::Server& server)
{
    // Requests that only the program may send carry its marker.
    auto fromProgram = [this](const httplib::Request& req) {
        return req.get_header_value("checkuser") == m_options.clientMarker;
    };

    // Sign-in check: "true,<account code>" for a known user with the right
    // credential, "false" otherwise. A sign-in starts a session: its token
    // comes in the session header (the body keeps its form), and the
    // database keeps only the token's digest.
    server.Post(R"(/+home/checkuser)", [this, fromProgram](const httplib::Request& req, httplib::Response& res,
                                                           const httplib::ContentReader& reader) {
        if (const char* refused = refusedBody(req, reader))
            return reply(res, refused == kBodyTooLarge ? 413 : 400, refused);
        if (!fromProgram(req))
            return reply(res, 403, "false");
        const std::string user = req.get_param_value("username");
        const auto code = m_users.check(user, req.get_param_value("password"));
        if (!code)
            return reply(res, 200, "false");
        const auto token = newSessionToken();
        std::string error;
        if (!token || !m_db.addSession(user, sessionTokenDigest(*token), &error)) {
            std::fprintf(stderr, "zel-service: a session could not be started: %s\n",
                         token ? error.c_str() : "no random source");
            return reply(res, 500, "Internal Server Error: no session could be started");
        }
        res.set_header(ZelSession::kHeader, *token);
        reply(res, 200, "true," + std::to_string(*code));
    });

    // Where a catalogue file is held: its path below the service root, or
    // "Not Exist". The program asks it for a product's package or picture
    // the product's own address does not have; a file a user uploaded for a
    // work is never the answer.
    server.Post(R"(/+home/checkfile)", [this, fromProgram](const httplib::Request& req, httplib::Response& res,
                                                           const httplib::ContentReader& reader) {
        if (const char* refused = refusedBody(req, reader))
            return reply(res, refused == kBodyTooLarge ? 413 : 400, refused);
        if (!fromProgram(req))
            return reply(res, 403, "Not Exist");
        const auto path = m_data.findCatalogueFile(req.get_param_value("fileName"));
        reply(res, 200, path ? *path : std::string("Not Exist"));
    });

    // Downloads of products, pictures and house packages.
    server.Get(R"(/+UploadFiles/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
        const auto file = m_data.existingFile(req.matches[1].str());
        if (!file)
            return reply(res, 404, "Not Found");
        std::error_code ec;
        const auto size = static_cast<size_t>(std::filesystem::file_size(*file, ec));
        auto stream = std::make_shared<std::ifstream>(*file, std::ios::binary);
        if (ec || !*stream)
            return reply(res, 404, "Not Found");
        res.status = 200;
        if (size == 0)
            return res.set_content(std::string(), contentTypeOf(*file));
        res.set_content_provider(size, contentTypeOf(*file),
                                 [stream](size_t offset, size_t length, httplib::DataSink& sink) {
                                     char buffer[64 * 1024];
                                     stream->seekg(static_cast<std::streamoff>(offset));
                                     const size_t chunk = std::min(length, sizeof buffer);
                                     stream->read(buffer, static_cast<std::streamsize>(chunk));
                                     const auto got = stream->gcount();
                                     if (got <= 0)
                                         return false;
                                     return sink.write(buffer, static_cast<size_t>(got));
                                 });
    });

    // Uploads: the whole file is the body, its name the raw "filename"
    // header (UTF-8). Each kind lands where the downloads find it again. The
    // body goes straight into a temporary file of the incoming folder, which
    // is renamed into place once the body is complete, within the size cap
    // and taken by `content` (an empty file never is; a house package is a
    // zip archive): a refused file leaves what was stored before as it was.
    // True when the file was stored (the reply is then sent by the caller).
    //
    // `check` says whether the user may store this upload: {0, ""} when so,
    // else a status and a text. It is asked before the body is read, and
    // again when the file is put in place, in the one transaction that
    // renames it and writes what `record` records of it: no work made or
    // changed while the body was on its way slips between the two.
    using Reader = httplib::ContentReader;
    using Check = std::function<std::pair<int, std::string>(const std::string& user)>;
    using Record = std::function<bool(std::string* error)>;
    using Content = const char* (*)(const std::filesystem::path&);
    auto upload = [this, fromProgram](const httplib::Request& req, httplib::Response& res, const Reader& reader,
                                      const std::vector<std::string>& folders, const std::string& fileName,
                                      const Check& check, const Record& record, Content content = emptyUploadRefusal) {
        // Only the program uploads, and only for a user of the service (the
        // raw "username" header, UTF-8) who signed in: the request carries a
        // session of that user. A refused body is never read.
        if (!fromProgram(req)) {
            reply(res, 403, "Forbidden: uploads come from the program only");
            return false;
        }
        const std::string user = req.get_header_value("username");
        if (user.empty() || !m_db.user(user)) {
            reply(res, 403, "Forbidden: no such user");
            return false;
        }
        if (const char* refused = sessionRefusal(m_db, req, user)) {
            reply(res, 403, refused);
            res.set_header(ZelSession::kRefusedHeader, "1");
            return false;
        }
        if (check) {
            const auto [status, why] = check(user);
            if (status != 0) {
                reply(res, status, why);
                return false;
            }
        }
        std::string error;
        std::size_t received = 0;
        bool tooLarge = false;
        const auto fill = [&](std::ostream& out) {
            return reader([&](const char* data, std::size_t length) {
                received += length;
                if (received > m_options.maxUploadBytes) {
                    tooLarge = true;
                    return false;
                }
                out.write(data, static_cast<std::streamsize>(length));
                return static_cast<bool>(out);
            });
        };
        std::pair<int, std::string> refusedWhenPlaced{0, std::string()};
        bool placing = false;
        bool putFailed = false;
        const Placement placement = [&](const Put& put, std::string* why) {
            placing = true;
            return m_db.transaction(
                [&](std::string* e) {
                    if (check) {
                        refusedWhenPlaced = check(user);
                        if (refusedWhenPlaced.first != 0)
                            return false;
                    }
                    if (!put(e)) {
                        putFailed = true;
                        return false;
                    }
                    return !record || record(e);
                },
                why);
        };
        const Acceptance accept = [content](const std::filesystem::path& file, std::string* why) {
            const char* refused = content(file);
            if (refused && why)
                *why = refused;
            return refused == nullptr;
        };
        if (m_data.store(folders, fileName, fill, &error, placement, accept))
            return true;
        if (refusedWhenPlaced.first != 0) {
            reply(res, refusedWhenPlaced.first, refusedWhenPlaced.second);
        } else if (tooLarge || res.status == 413) {
            reply(res, 413, "Payload Too Large");
            // The program names the limit to the user.
            res.set_header("X-Upload-Limit", std::to_string(m_options.maxUploadBytes));
        } else if (placing && !putFailed) {
            std::fprintf(stderr, "zel-service: an upload could not be recorded: %s\n", error.c_str());
            reply(res, 500, "Internal Server Error: " + error);
        } else {
            reply(res, 400, "Bad Request: " + error);
        }
        return false;
    };
    // A file stored under a work's id belongs to that work: it is taken only
    // while the work exists and is the uploader's.
    auto ownWork = [this](const std::string& id) -> Check {
        return [this, id](const std::string& user) -> std::pair<int, std::string> {
            const auto work = workNamed(m_db, id);
            if (!work)
                return {404, "Not Found: no such work"};
            if (work->owner != user)
                return {403, "Forbidden: the work " + id + " is another user's"};
            return {0, std::string()};
        };
    };
    auto stored = [upload](const httplib::Request& req, httplib::Response& res, const Reader& reader,
                           const std::vector<std::string>& folders, const Check& check,
                           Content content = emptyUploadRefusal) {
        if (upload(req, res, reader, folders, req.get_header_value("filename"), check, {}, content))
            reply(res, 200, "OK");
    };
    // A house id names one folder.
    auto idFolder = [](const std::string& id, std::vector<std::string> folders) {
        if (!isPlainName(id))
            return std::vector<std::string>();
        folders.push_back(id);
        return folders;
    };
    // A picture of a room of a work: one file for each room and colour the
    // request names ("fangjian", "yanse"), recorded with them so that the
    // work's information page shows every room. A request that names no
    // room keeps the file name it sent.
    server.Post(R"(/+home/UpPicList)", [this, upload, idFolder, ownWork](const httplib::Request& req,
                                                                       httplib::Response& res, const Reader& reader) {
        const std::string id = req.get_param_value("id");
        const auto folders = idFolder(id, {"Pic", "list"});
        if (folders.empty())
            return reply(res, 400, "Bad Request: missing id");
        StoredRoomPicture picture;
        picture.houseId = id;
        picture.room = req.get_param_value("fangjian");
        picture.colour = req.get_param_value("yanse");
        picture.file = roomPictureName(m_db, id, req.get_header_value("filename"), picture.room, picture.colour);
        const Record record = [this, &picture](std::string* e) { return m_db.recordRoomPicture(picture, e); };
        if (upload(req, res, reader, folders, picture.file, ownWork(id), record))
            reply(res, 200, "OK");
    });
    auto withId = [stored, idFolder, ownWork](std::vector<std::string> base) {
        return [stored, idFolder, ownWork, base](const httplib::Request& req, httplib::Response& res,
                                                 const Reader& reader) {
            const std::string id = req.get_param_value("id");
            const auto folders = idFolder(id, base);
            if (folders.empty())
                return reply(res, 400, "Bad Request: missing id");
            stored(req, res, reader, folders, ownWork(id));
        };
    };
    server.Post(R"(/+home/UpMax)", withId({"Max"}));
    // The house picture of a work ("?id="): kept in the work's own folder
    // and recorded as its picture. Without an id (an earlier version of the
    // program) it goes into the shared folder, but never over the picture
    // another user's work goes by.
    server.Post(R"(/+home/UpHousePic)", [this, upload, stored, idFolder, ownWork](
                                            const httplib::Request& req, httplib::Response& res, const Reader& reader) {
        const std::string file = req.get_header_value("filename");
        if (!req.has_param("id")) {
            return stored(req, res, reader, {"Pic", "house"}, [this, file](const std::string& user) {
                for (const StoredHouse& work : m_db.housesWithPicture(file))
                    if (work.owner != user)
                        return std::pair<int, std::string>(403, "Forbidden: the picture is another user's work's");
                return std::pair<int, std::string>(0, std::string());
            });
        }
        const std::string id = req.get_param_value("id");
        const auto folders = idFolder(id, {"Pic", "house"});
        if (folders.empty())
            return reply(res, 400, "Bad Request: missing id");
        const Record record = [this, id, file](std::string* e) {
            const auto work = workNamed(m_db, id);
            return work && m_db.setHousePicture(work->id, file, e);
        };
        if (upload(req, res, reader, folders, file, ownWork(id), record))
            reply(res, 200, "OK");
    });
    server.Post(R"(/+home/UpHouseFile/(.*))", [stored, idFolder, ownWork](const httplib::Request& req,
                                                                        httplib::Response& res, const Reader& reader) {
        const std::string id = req.matches[1].str();
        const auto folders = idFolder(id, {"Pic", "file"});
        if (folders.empty())
            return reply(res, 400, "Bad Request: missing id");
        stored(req, res, reader, folders, ownWork(id), housePackageRefusal);
    });

    installPages(server, m_db, m_data);

    if (m_options.logRequests) {
        server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            std::fprintf(stderr, "zel-service: %s %s -> %d\n", req.method.c_str(), req.path.c_str(), res.status);
        });
    }
}

} // namespace ZelService
