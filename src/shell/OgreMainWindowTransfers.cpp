// The download pump of product and house packages.
#include "OgreMainWindow.h"

#include "NotAvailable.h"

namespace Zel {

void OgreMainWindow::installDownloads(float)
{
    // Called every frame: said once.
    ZelCore::notAvailableYetOnce("the product and house download pump");
}

int OgreMainWindow::pendingDownloadCount() const
{
    return 0;
}

bool OgreMainWindow::downloadsDone() const
{
    return pendingDownloadCount() == 0 && transfers.houseDownloadQueue.empty();
}

} // namespace Zel
