// The requests of the online service, as the program speaks them.
#pragma once

#include "DataFolder.h"
#include "ServiceDatabase.h"
#include "UserStore.h"

#include <cstddef>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace ZelService {

struct ServiceOptions {
    std::filesystem::path dataFolder;
    std::string clientMarker; // value of the "checkuser" header to require
    bool logRequests = true;  // method, path and status only, never the query
    std::size_t maxUploadBytes = 512ull << 20; // larger uploads are refused (413)
    // The demo catalogue loaded into a new data folder; empty: none.
    std::filesystem::path catalogueFolder;
};

// The work an address names by its id (digits only), if there is one.
std::optional<StoredHouse> workNamed(const ServiceDatabase& db, const std::string& id);

// The file name a room picture is stored under in its house's folder:
// "<house>_<room>_<colour>.jpg", the house being the work `houseId` names
// (its package's name) or else the name the upload sent; the colour part
// is left out when empty. Without a room the name sent stays.
std::string roomPictureName(const ServiceDatabase& db, const std::string& houseId, const std::string& sentName,
                            const std::string& room, const std::string& colour);

// Opens the data folder's database, bringing in an old users.txt once.
bool openServiceData(const DataFolder& data, ServiceDatabase& db, std::string* error);

class ServiceApp {
public:
    explicit ServiceApp(ServiceOptions options);
    ~ServiceApp();
    ServiceApp(const ServiceApp&) = delete;
    ServiceApp& operator=(const ServiceApp&) = delete;

    // Prepares the data folder and its database, takes the folder for this
    // service alone (another service on it: false), removes the uploads an
    // earlier run left unfinished and loads the demo catalogue into a new
    // folder; false with the reason.
    bool open(std::string* error);

    // Installs every request handler and the pages on `server`.
    void install(httplib::Server& server);

    const DataFolder& data() const { return m_data; }

private:
    ServiceOptions m_options;
    DataFolder m_data;
    ServiceDatabase m_db;
    UserStore m_users;
    // Held open while the service runs: its lock keeps the folder ours.
    int m_lockFd = -1;
};

} // namespace ZelService
