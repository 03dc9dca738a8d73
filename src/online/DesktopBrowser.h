// Web pages that open in the desktop's own browser (the service's sign-up
// and password pages, the personal sites, the help site). Without such a
// browser nothing would open: the user is then told the address to open.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace Zel {

// Opens an address; false when nothing could take it.
using BrowserOpener = std::function<bool(const QUrl&)>;

// The desktop's way: QDesktopServices::openUrl.
bool openWithDesktopServices(const QUrl& url);

// "无法打开浏览器，请在浏览器中打开：<address>".
QString noBrowserMessage(const QUrl& url);

// Opens `url` through `opener` (the desktop's way when empty). When it does
// not open, an error box gives the address, and the answer is false.
bool openInDesktopBrowser(const QUrl& url, const BrowserOpener& opener = BrowserOpener());

} // namespace Zel
