#include "TransferCommands.h"

#include "NotAvailable.h"
#include "SceneSession.h"

namespace Zel {

TransferCommands::TransferCommands(SceneSession& session, QObject* parent)
    : QObject(parent)
    , m_session(session)
{
}

void TransferCommands::installDownloads(float)
{
    // Called every frame: said once.
    ZelCore::notAvailableYetOnce("the product and house download pump");
}

int TransferCommands::pendingDownloadCount() const
{
    return 0;
}

bool TransferCommands::downloadsDone() const
{
    return pendingDownloadCount() == 0 && m_houseDownloadQueue.empty();
}

} // namespace Zel
