/*
 * Gathers the two paths of a merge in order and stops at the first one missing; a service left
 * unset counts as an empty answer.
 */
#include "MergeCommand.h"

namespace Zel {

std::optional<MergeRequest> requestMerge(const MergeCommandServices& services)
{
    const std::string sceneFile = services.sceneFile ? services.sceneFile() : std::string();
    if (sceneFile.empty()) {
        if (services.showError)
            services.showError(QString::fromUtf8("未打开任何场景！"));
        return std::nullopt;
    }
    const QString chosen = services.chooseMergeFile ? services.chooseMergeFile() : QString();
    if (chosen.isEmpty())
        return std::nullopt;
    // Cancelling has already returned above, so it leaves the palette alone.
    if (services.clearCopies)
        services.clearCopies();
    return MergeRequest{sceneFile, chosen.toStdString()};
}

} // namespace Zel
