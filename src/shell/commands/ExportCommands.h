// The export of the open design to a stand-alone viewer program: a copy of
// the scene as it stands, its files and the index go into a folder of the
// export's own, removed when the export ends, and the program is written
// under the name the user chooses, a progress dialog showing meanwhile.
#pragma once

#include "SaveFileDialog.h"

#include <QObject>
#include <QString>

#include <memory>

class QProgressDialog;

namespace Zel {

class CommandWindow;
class SceneSession;

class ExportCommands : public QObject
{
    Q_OBJECT
public:
    ExportCommands(SceneSession& session, CommandWindow& window, QObject* parent = nullptr);
    ~ExportCommands() override;

    // The export's progress dialog, hidden between exports.
    QProgressDialog* progress() const { return m_progress.get(); }
    // The save dialog; tests answer it.
    void setSaveFileDialog(SaveFileDialog dialog) { m_saveFileDialog = std::move(dialog); }
    // Where the export makes the temporary folder it writes the scene's
    // copy and the index in (empty: the system's temporary folder); tests
    // give their own.
    void setWorkPlace(const QString& folder) { m_workPlace = folder; }

public slots:
    // The open design exported to a stand-alone viewer program.
    void exportSceneToExe();

private:
    SceneSession& m_session;
    CommandWindow& m_window;
    std::unique_ptr<QProgressDialog> m_progress;
    SaveFileDialog m_saveFileDialog = runSaveFileDialog;
    QString m_workPlace;
};

} // namespace Zel
