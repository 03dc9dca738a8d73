// Web pages of the service that the program shows in its own windows or
// opens in a browser. Pages are made from the database; every value they
// echo is escaped, and a query value that is not short, clean UTF-8 gets a
// 400 answer.
#pragma once

namespace httplib {
class Server;
}

namespace ZelService {

class ServiceDatabase;

// Sign-in helpers, personal sites, customer service and the redirect route.
void installSitePages(httplib::Server& server, ServiceDatabase& db);
// House list, house information and add-my-work pages.
void installHousePages(httplib::Server& server, ServiceDatabase& db);
// Web shop, product detail and shopping list.
void installShopPages(httplib::Server& server, ServiceDatabase& db);

inline void installPages(httplib::Server& server, ServiceDatabase& db)
{
    installHousePages(server, db);
    installShopPages(server, db);
    // Last: the personal site's catch-all "/<user name>".
    installSitePages(server, db);
}

} // namespace ZelService
