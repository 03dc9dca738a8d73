// The scene-file open dialog's memory: where it starts and which filter it
// preselects, kept in the editor's settings, and the seam through which
// the dialog itself is asked (tests answer it without a modal dialog).
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace Zel {

// "Osm File (*.osm *.scene)": description, " (", patterns, ")".
QString openDialogFilterText(const QString& description, const QString& patterns);

// Scene filters ("xml" or ".osm" anywhere, any case) keep their own start
// folder and preselected filter apart from every other filter.
bool isSceneFilterText(const QString& filterText);

struct OpenDialogStart {
    QString folder;
    QString selectedFilter;
};

// Where the dialog for filterText starts. A scene dialog: the folder of the
// last scene file chosen in it while that folder is there, wherever it is,
// else the program's house library (programFolder + "/Module/House"); it
// preselects the remembered filter. Any other dialog: the folder of the
// last file chosen in one while it is there, else programFolder.
OpenDialogStart openDialogStart(const QString& filterText, const QString& programFolder);

// Remembers the folder of the chosen file (and for a scene dialog the
// selected filter); returns that folder.
QString rememberOpenDialogChoice(const QString& filterText, const QString& chosenPath,
                                 const QString& selectedFilter);

// Asks for one existing file: parent, caption, start folder, filter text
// and the preselected filter (updated with the one chosen). Empty when
// cancelled.
using OpenFileDialog = std::function<QString(QWidget* parent, const QString& caption, const QString& folder,
                                             const QString& filter, QString* selectedFilter)>;

// The toolkit's own open-file dialog.
QString runOpenFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                          QString* selectedFilter);

} // namespace Zel
