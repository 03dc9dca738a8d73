#include "OnlineResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerLoginPictures()
{
    Q_INIT_RESOURCE(zel_login);
}

namespace Zel {

void initOnlineResources()
{
    static const bool done = (registerLoginPictures(), true);
    Q_UNUSED(done);
}

} // namespace Zel
