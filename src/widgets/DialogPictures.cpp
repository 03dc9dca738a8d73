#include "DialogPictures.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerDialogPictures()
{
    Q_INIT_RESOURCE(zel_login);
}

namespace Zel {

void initDialogPictures()
{
    static const bool done = (registerDialogPictures(), true);
    Q_UNUSED(done);
}

} // namespace Zel
