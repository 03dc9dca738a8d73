// The requests of the online service, as the program speaks them.
#pragma once

#include "DataFolder.h"
#include "UserStore.h"

#include <cstddef>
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
};

class ServiceApp {
public:
    explicit ServiceApp(ServiceOptions options);

    // Installs every request handler and the pages on `server`.
    void install(httplib::Server& server);

    const DataFolder& data() const { return m_data; }

private:
    ServiceOptions m_options;
    DataFolder m_data;
    UserStore m_users;
};

} // namespace ZelService
