/*
 * Reads style sheets as text out of resources linked into the program; resourceText registers them
 * before it opens a path, so callers need no earlier initShellResources call.
 */
#include "ShellResources.h"

#include <QFile>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerShellPictures()
{
    Q_INIT_RESOURCE(zel_shell);
}

namespace Zel {

void initShellResources()
{
    static const bool done = (registerShellPictures(), true);
    Q_UNUSED(done);
}

static QString resourceText(const char* path)
{
    initShellResources();
    QFile file(QString::fromLatin1(path));
    // A path that cannot be opened gives a null string.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString menuBarStyleSheet()
{
    return resourceText(":/styles/menubar.qss");
}

QString menuStyleSheet()
{
    return resourceText(":/styles/menu.qss");
}

} // namespace Zel
