// The record of which house here is the copy of which listed work, as the
// scene commands keep it when a work's copy is opened or a saved house is
// listed: a record that cannot be written is logged, and the house is
// opened or saved all the same.
#pragma once

#include "LocalWorkRecord.h"

namespace Zel {

// The record keeps `copy` (a failure to write it is logged).
void recordWorkCopy(LocalWorkRecord& record, const LocalWorkRecord::Entry& copy);

} // namespace Zel
