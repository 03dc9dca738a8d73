// The record of which house here is the copy of which listed work, as the
// scene commands keep it when a work's copy is opened or a saved house is
// listed, and what the user is told about it: a change that could not be
// written is logged and told (the house is opened or saved all the same),
// a record that could not be read and was kept aside is told once, and
// while it is kept a save asks before it lists a house as a new work.
#pragma once

#include "LocalWorkRecord.h"

#include <QString>

namespace Zel {

// The record made ready at the program's start and read once: a record
// that cannot be read is kept aside and told (once, from the event loop,
// whichever command found it), what writes of it that were cut short left
// is removed, and the record an earlier version kept in the user's data
// folder is taken over.
void startWorkRecord(LocalWorkRecord& record);

// The record keeps `copy`. Empty when it did; else the failure, logged, in
// the user's words (recordFailureText).
QString recordWorkCopy(LocalWorkRecord& record, const LocalWorkRecord::Entry& copy);

// Why the record's last change was not written, in the user's words, with
// the record's file.
QString recordFailureText(const LocalWorkRecord& record);

// The record file `record` could not be read and was kept aside as `keptAs`.
QString recordSetAsideText(const QString& record, const QString& keptAs);

// The question a save asks before it lists a house that is no work known
// here while the record kept aside as `keptAs` may hold it: 是 lists it as
// a new work, 否 saves it here only, 取消 saves nothing.
QString listWhileRecordAsideQuestion(const QString& keptAs);

} // namespace Zel
