#include "WorkCopyRecord.h"

#include "ZelLogView.h"

namespace Zel {

void recordWorkCopy(LocalWorkRecord& record, const LocalWorkRecord::Entry& copy)
{
    QString error;
    if (!record.record(copy, &error))
        logLine(QStringLiteral("The copy \"%1\" of the work %2 could not be recorded: %3")
                    .arg(copy.sceneFile, copy.work.id, error),
                LogWarning);
}

} // namespace Zel
