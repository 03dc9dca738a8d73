#include "PanelPictures.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerPanelPictures()
{
    Q_INIT_RESOURCE(zel_panels);
}

namespace Zel {

void initPanelPictures()
{
    static const bool done = (registerPanelPictures(), true);
    Q_UNUSED(done);
}

} // namespace Zel
