/*
 * Opens a URL through the given opener or else Qt's desktop services, and reports a failure in an
 * error box.
 */
#include "DesktopBrowser.h"

#include "MessageBoxes.h"

#include <QDesktopServices>

namespace Zel {

bool openWithDesktopServices(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

QString noBrowserMessage(const QUrl& url)
{
    return QStringLiteral("无法打开浏览器，请在浏览器中打开：%1").arg(url.toString());
}

bool openInDesktopBrowser(const QUrl& url, const BrowserOpener& opener)
{
    // Calling an empty std::function would throw.
    const bool opened = opener ? opener(url) : openWithDesktopServices(url);
    if (!opened)
        showErrorMessage(noBrowserMessage(url));
    return opened;
}

} // namespace Zel
