// The stand-in service's database: users, their works (houses), the
// product catalogue and sign-in sessions, in one SQLite file of the data
// folder. Every write is one transaction in a write-ahead log with full
// syncing, so a crash loses nothing that was committed. One connection is
// shared by the request threads behind a lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace ZelService {

struct StoredUser {
    std::int64_t id = 0;
    std::string name; // UTF-8
    unsigned accountCode = 10;
    int iterations = 0;
    std::string saltHex;
    std::string keyHex;
};

// A user's work: a house design kept on the service.
struct StoredHouse {
    std::int64_t id = 0;
    std::string owner;       // user name
    std::string name;        // display name
    std::string package;     // package file name under UploadFiles/Pic/file/<id>/
    std::string picture;     // picture file name under UploadFiles/Pic/house/<id>/ (a work of an
                             // earlier version: under UploadFiles/Pic/house/)
    std::string kind, style, colour, description;
    std::string created;     // "YYYY-MM-DD hh:mm:ss"
};

// A picture of one room of a work, in one colour: the file lies at
// UploadFiles/Pic/list/<houseId>/<file>. The id is the one the upload
// named (a work's id, or any plain name an older request gave).
struct StoredRoomPicture {
    std::string houseId;
    std::string room;        // "客厅", empty for a picture that named no room
    std::string colour;
    std::string file;
    std::string uploaded;    // "YYYY-MM-DD hh:mm:ss" of the last upload
};

// A product of the catalogue. Its package lies at
// UploadFiles/Products/file/<classId>/<package> and its picture at
// UploadFiles/Products/pic/<classId>/<picture>.
struct StoredProduct {
    std::int64_t id = 0;
    std::string name;
    std::string classId;
    std::int64_t priceCents = 0;
    std::string package;     // ".zip" model, ".osm" module, or a ".jpg" surface picture
    std::string picture;     // shown on the pages
    std::string spec;        // laid size of a surface picture, "600x400"
};

class ServiceDatabase {
public:
    explicit ServiceDatabase(std::filesystem::path file);
    ~ServiceDatabase();
    ServiceDatabase(const ServiceDatabase&) = delete;
    ServiceDatabase& operator=(const ServiceDatabase&) = delete;

    // Opens (creating when missing, owner-only) and brings the tables up.
    bool open(std::string* error);
    const std::filesystem::path& file() const { return m_file; }

    // Users.
    bool putUser(const StoredUser& user, std::string* error);
    std::optional<StoredUser> user(const std::string& name) const;
    std::vector<StoredUser> users() const;
    // Imports an old users.txt (the tab-separated lines of earlier versions)
    // once: later calls do nothing. Users already in the database keep
    // their record.
    bool importUsersFileOnce(const std::filesystem::path& usersFile, std::string* error);

    // Sessions: one row for each successful sign-in, with the digest of
    // the token it was given (never the token). A user's earlier sessions
    // stay valid when the user signs in again.
    bool addSession(const std::string& userName, const std::string& tokenDigest, std::string* error);
    // The user whose session has the token of that digest, if any.
    std::optional<std::string> sessionUser(const std::string& tokenDigest) const;

    // Works.
    bool addHouse(StoredHouse& house, std::string* error); // sets id and created
    std::vector<StoredHouse> housesOf(const std::string& owner) const;
    std::optional<StoredHouse> house(std::int64_t id) const;
    std::optional<StoredHouse> houseByPackage(const std::string& owner, const std::string& package) const;
    // The works of any user whose picture is called `picture`.
    std::vector<StoredHouse> housesWithPicture(const std::string& picture) const;
    bool setHousePicture(std::int64_t id, const std::string& picture, std::string* error);

    // Room pictures: each upload is recorded; a picture uploaded again (the
    // same house and file) keeps its row with the time of the last upload.
    bool recordRoomPicture(const StoredRoomPicture& picture, std::string* error);
    // The pictures of the house `houseId`, in the order they first came.
    std::vector<StoredRoomPicture> roomPicturesOf(const std::string& houseId) const;
    // Forgets the room pictures recorded under `houseId` (a new work starts
    // with none, whatever was sent under its id before it existed).
    bool forgetRoomPictures(const std::string& houseId, std::string* error);

    // Catalogue.
    bool catalogueLoaded() const;
    // Adds the products and marks the catalogue loaded, in one transaction.
    bool loadCatalogue(const std::vector<StoredProduct>& products, std::string* error);
    std::vector<StoredProduct> products() const;
    std::optional<StoredProduct> productByFile(const std::string& file) const;
    // The names of the product classes ("12" → "客厅家具"), recorded once.
    bool classNamesLoaded() const;
    bool loadClassNames(const std::map<std::string, std::string>& names, std::string* error);
    std::map<std::string, std::string> classNames() const;

    // Runs `work` as one transaction: committed when it returns true. No
    // other request changes the database meanwhile. Called inside another
    // transaction's work (on its thread), it is part of that one: its work
    // failing fails the whole.
    bool transaction(const std::function<bool(std::string*)>& work, std::string* error);

private:
    bool exec(const std::string& sql, std::string* error) const;
    bool addSessionDigests(std::string* error);
    bool flag(const std::string& key) const;
    bool setFlag(const std::string& key, std::string* error);

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
    mutable std::recursive_mutex m_lock;
    // Transactions open on the thread that holds m_lock (read under it).
    int m_transactionDepth = 0;
};

} // namespace ZelService
