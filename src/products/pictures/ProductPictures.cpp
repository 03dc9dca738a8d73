/*
 * Registers the compiled-in resources once, through a static local set on the first call, and
 * reads the shared style sheet from them. productListStyle registers first, because ":/" paths
 * open only afterwards, and returns an empty string if opening fails.
 */
#include "ProductPictures.h"

#include <QFile>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerProductPictures()
{
    Q_INIT_RESOURCE(zel_products);
}

namespace Zel {

void initProductResources()
{
    static const bool done = (registerProductPictures(), true);
    Q_UNUSED(done);
}

QString productListStyle()
{
    initProductResources();
    QFile style(QStringLiteral(":/Qss/treeview.qss"));
    return style.open(QIODevice::ReadOnly) ? QString::fromUtf8(style.readAll()) : QString();
}

} // namespace Zel
