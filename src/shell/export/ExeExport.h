// Writes an export plan (ExportPlan.h) into a copy of the viewer program.
#pragma once

#include "ExportPlan.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace Zel {

// Reads the whole source file and writes it as the resource (type, id,
// language 0) of the program file target, in one complete update. False,
// with the reason in *why, when the source cannot be read or the target
// cannot be updated.
bool embedResource(const QString& source, const QString& type, std::uint16_t id, const QString& target,
                   QString* why = nullptr);

enum class ExportResult {
    Done,
    TemplateMissing,   // the viewer program could not be copied
    EmbedFailed,       // the scene, a package or a picture could not be written
    IndexFailed,       // the index could not be written
};

struct ExportOutcome {
    ExportResult result = ExportResult::Done;
    // What went wrong, for the log (empty when done).
    QString detail;
};

// The message box text of an outcome ("成功导出!" when done).
QString exportMessage(ExportResult result);

// Copies the viewer program templateFile beside target under a temporary
// name, embeds the scene ("OSM" 30003), every item of the plan in order and
// the index ("DAT" 60000), makes the copy executable (755) and only then
// gives it target's name, replacing a file of that name. On any failure the
// temporary copy is removed and whatever was under target's name stays as
// it was. progress gets 1 more than the last value (at most 100) before each
// item, starting from startProgress, and 100 at the end.
ExportOutcome exportToExe(const ExportPlan& plan, const QString& templateFile, const QString& target,
                          int startProgress, const std::function<void(int)>& progress);

} // namespace Zel
