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
    // The part that could not be read or written, as the user is told
    // (for example "模型包 Villa.zip"; empty when done).
    QString part;
};

// The message box text of an outcome ("成功导出!" when done).
QString exportMessage(ExportResult result);
// The message box text of an outcome, with the part at fault named on a
// line of its own when there is one.
QString exportMessage(const ExportOutcome& outcome);

// How the user is told about a part of the export: a package, a picture,
// the scene file (by their names), the export's own temporary folder and
// the program written (by their paths).
QString exportPartOfItem(const std::string& type, const std::string& name);
QString exportPartOfScene(const QString& sceneFile);
QString exportPartOfWorkFolder(const QString& folder);
QString exportPartOfProgram(const QString& program);

// Copies the viewer program templateFile beside target under a temporary
// name, embeds the scene ("OSM" 30003), every item of the plan in order and
// the index ("DAT" 60000), makes the copy executable (755) and only then
// gives it target's name, replacing a file of that name. On any failure the
// temporary copy is removed and whatever was under target's name stays as
// it was. progress gets 1 more than the last value (at most 100) before each
// item, starting from startProgress, and 100 at the end. The index is
// written in workFolder (empty: the system's temporary folder) under a
// name of its own and removed again.
ExportOutcome exportToExe(const ExportPlan& plan, const QString& templateFile, const QString& target,
                          int startProgress, const std::function<void(int)>& progress,
                          const QString& workFolder = QString());

} // namespace Zel
