/*
 * Decides where an open dialog starts and stores what the user chose in it. The filter text
 * selects the settings keys, so openDialogStart and rememberOpenDialogChoice must get the same one
 * for a dialog to find its own folder again. runOpenFileDialog shows the dialog between these two
 * steps and touches no settings.
 */
#include "SceneOpenDialog.h"

#include "HouseIdentity.h"
#include "ShellSettings.h"

#include <QFileDialog>
#include <QFileInfo>

namespace Zel {

QString openDialogFilterText(const QString& description, const QString& patterns)
{
    return description + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

bool isSceneFilterText(const QString& filterText)
{
    return filterText.contains(QLatin1String("xml"), Qt::CaseInsensitive)
           || filterText.contains(QLatin1String(".osm"), Qt::CaseInsensitive);
}

namespace {

// The remembered folder while it is a folder on disk, else `otherwise`.
QString rememberedFolder(const char* key, const QString& otherwise)
{
    const QString folder = ShellSettings::text(key);
    // The disk is asked at each call, so a folder deleted since the last choice falls back to the
    // default.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : otherwise;
}

} // namespace

OpenDialogStart openDialogStart(const QString& filterText, const QString& programFolder)
{
    OpenDialogStart start;
    if (!isSceneFilterText(filterText)) {
        // selectedFilter stays empty here, as no filter is remembered for these dialogs.
        start.folder = rememberedFolder(ShellSettings::kOtherOpenFolder, programFolder);
        return start;
    }
    start.folder = rememberedFolder(ShellSettings::kSceneOpenFolder, houseLibraryFolder(programFolder));
    start.selectedFilter = ShellSettings::text(ShellSettings::kSceneOpenFilter);
    return start;
}

QString rememberOpenDialogChoice(const QString& filterText, const QString& chosenPath,
                                 const QString& selectedFilter)
{
    // Needs a path with forward slashes, as Qt's dialog returns it: D:/a/b.osm gives D:/a. Call it
    // only after a choice, because a cancelled dialog's empty path would overwrite the remembered
    // folder with an empty one.
    const QString folder = chosenPath.left(chosenPath.lastIndexOf(QLatin1Char('/')));
    if (isSceneFilterText(filterText)) {
        ShellSettings::setText(ShellSettings::kSceneOpenFolder, folder);
        ShellSettings::setText(ShellSettings::kSceneOpenFilter, selectedFilter);
    } else {
        ShellSettings::setText(ShellSettings::kOtherOpenFolder, folder);
    }
    return folder;
}

QString runOpenFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                          QString* selectedFilter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter, selectedFilter);
}

} // namespace Zel
