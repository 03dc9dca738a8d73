// Web pages of the service that the program shows in its own windows or
// opens in a browser. Pages are made from the database; every value they
// echo is escaped, and a query value that is not short, clean UTF-8 gets a
// 400 answer.
#pragma once

#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace ZelService {

class DataFolder;
class ServiceDatabase;

// Sign-in helpers, personal sites, customer service and the redirect route.
void installSitePages(httplib::Server& server, ServiceDatabase& db);
// House list, house information and add-my-work pages.
void installHousePages(httplib::Server& server, ServiceDatabase& db, const DataFolder& data);
// The folders below UploadFiles that hold the files of the work `id`.
std::vector<std::vector<std::string>> workFolders(const std::string& id);
// Web shop, product detail and shopping list.
void installShopPages(httplib::Server& server, ServiceDatabase& db);

inline void installPages(httplib::Server& server, ServiceDatabase& db, const DataFolder& data)
{
    installHousePages(server, db, data);
    installShopPages(server, db);
    // Last: the personal site's catch-all "/<user name>".
    installSitePages(server, db);
}

} // namespace ZelService
