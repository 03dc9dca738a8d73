/*
 * Gets the record of listed works ready at the start and puts its troubles into words for the log
 * and the user. startWorkRecord() installs the handler for an unreadable record before the steps
 * that may read one, then clears leftovers, takes over an earlier record and reads the entries.
 * recordWorkCopy() writes a single entry and returns the text to show when that fails.
 */
#include "WorkCopyRecord.h"

#include "MessageBoxes.h"
#include "ZelLogView.h"

#include <QDir>
#include <QStandardPaths>
#include <QTimer>

namespace Zel {

void startWorkRecord(LocalWorkRecord& record)
{
    // The file's path is copied into the handler, which therefore keeps no reference to the
    // record.
    record.setAsideHandler([file = record.file()](const QString& keptAs) {
        logLine(QStringLiteral("The record of listed works \"%1\" cannot be read; it is kept as \"%2\"").arg(file, keptAs),
                LogWarning);
        // The message waits for the event loop, so its box does not open in the middle of the
        // record's own read. The paths are copied because the handler has returned by then.
        QTimer::singleShot(0, [file, keptAs] { showInfoMessage(recordSetAsideText(file, keptAs)); });
    });
    for (const QString& left : record.sweepLeftovers())
        logLine(QStringLiteral("A file left by a write of the record of listed works that was cut short is removed: \"%1\"")
                    .arg(left),
                LogNormal);
    // An earlier version kept the record in the user's data folder.
    QString error;
    // A failed takeover is only logged, and the start goes on with the current record.
    if (!record.adopt(LocalWorkRecord::userFileIn(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)),
                      &error))
        logLine(QStringLiteral("The earlier record of this user's listed works was not taken over: %1").arg(error),
                LogWarning);
    // Read now: a record that cannot be read is found at the start, not at
    // the first save.
    record.entries();
}

// An empty result means the copy was recorded. On a failure the log gets the detailed error and
// the caller a text for the user.
QString recordWorkCopy(LocalWorkRecord& record, const LocalWorkRecord::Entry& copy)
{
    QString error;
    if (record.record(copy, &error))
        return QString();
    logLine(QStringLiteral("The copy \"%1\" of the work %2 could not be recorded: %3")
                .arg(copy.sceneFile, copy.work.id, error),
            LogWarning);
    return recordFailureText(record);
}

QString recordFailureText(const LocalWorkRecord& record)
{
    QString why;
    // The reason is the record's last failure, so this text should be made right after the call
    // that failed. There is no default case: a new Failure value without a case would leave the
    // reason blank.
    switch (record.lastFailure()) {
    case LocalWorkRecord::Failure::NoSpace:
        why = QStringLiteral("磁盘已满");
        break;
    case LocalWorkRecord::Failure::NotWritable:
        why = QStringLiteral("所在的文件夹不能写入");
        break;
    case LocalWorkRecord::Failure::Busy:
        why = QStringLiteral("另一个程序一直占用着它");
        break;
    case LocalWorkRecord::Failure::Unreadable:
        why = QStringLiteral("它无法读取");
        break;
    case LocalWorkRecord::Failure::None:
    case LocalWorkRecord::Failure::Other:
        why = QStringLiteral("无法写入");
        break;
    }
    // Both values are filled in by one arg() call, so a "%2" inside the path is not mistaken for
    // the place of the reason.
    return QStringLiteral("作品记录 %1：%2").arg(QDir::toNativeSeparators(record.file()), why);
}

QString recordSetAsideText(const QString& record, const QString& keptAs)
{
    return QStringLiteral("这台电脑的作品记录 %1 无法读取，已改名保留为 %2，没有被覆盖。\n"
                          "其中记下的作品现在认不出来：保存这样的户型时，程序会先询问，以免同一个户型登记成两个作品；"
                          "在户型列表里用“打开”可以重新取得作品。")
        .arg(QDir::toNativeSeparators(record), QDir::toNativeSeparators(keptAs));
}

// The text itself says what Yes and No do, so the buttons shown with it must keep those meanings:
// Yes lists a new work, No saves on this computer only.
QString listWhileRecordAsideQuestion(const QString& keptAs)
{
    return QStringLiteral("这台电脑的作品记录曾经无法读取（保留为 %1），这个户型可能已经登记为网上作品，"
                          "再登记会成为另一个作品。\n是：登记为新作品\n否：只保存在本地，不登记\n"
                          "（确认保留的记录已不需要后删除它，保存时就不再询问。）")
        .arg(QDir::toNativeSeparators(keptAs));
}

} // namespace Zel
