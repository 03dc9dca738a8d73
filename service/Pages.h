// Web pages of the service that the program shows or opens in a browser.
#pragma once

namespace httplib {
class Server;
}

namespace ZelService {

// Registration and password pages (opened in the desktop's browser from the
// sign-in window). The pages the program shows inside its own windows - the
// house list and house information, the web shop, the product detail, the
// shopping list and the add-my-work page - are installed here as well when
// the windows that show them are built.
void installPages(httplib::Server& server);

} // namespace ZelService
