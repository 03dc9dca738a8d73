#include "ExportCommands.h"

#include "CHouseSkin.h"
#include "CommandGuards.h"
#include "CommandWindow.h"
#include "EngineLog.h"
#include "ExeExport.h"
#include "MessageBoxes.h"
#include "OgreEditorSystem.h"
#include "SceneSession.h"
#include "TemporarySkin.h"

#include <OgreSceneManager.h>

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <limits>
#include <memory>

namespace Zel {

namespace {

void logLine(const QString& text, Ogre::LogMessageLevel level)
{
    ZelCore::logLine(text.toStdString(), level);
}

// The floor and wall skins changed in the open scene as they are now (an
// object the scene could not show keeps the records of the scheme).
ZelCore::OwnedList<ZelCore::FloorWallSkin> currentSkins(ZelCore::OgreEditorSystem& engine, const std::string& scheme)
{
    ZelCore::CHouseSkin* skins = engine.getHouseSkin();
    return skins ? skins->recordShownSkins(scheme) : ZelCore::OwnedList<ZelCore::FloorWallSkin>();
}

// Writes the open scene as it stands into folder under the name of its own
// file (the writer names the house package after the file it writes), with
// the floor and wall skins changed in it recorded as "tempSkin" for this
// copy only. The scene's own file, its skins and whether it is saved stay
// as they were. The copy's path, or empty with *why.
QString writeSceneCopy(SceneDocument& document, ZelCore::OgreEditorSystem& engine, const QString& folder,
                       QString* why)
{
    const QString sceneFile = QString::fromStdString(document.records().filePath);
    const QString copy = QDir(folder).filePath(QFileInfo(sceneFile).fileName());
    ZelCore::CHouseSkin* skins = engine.getHouseSkin();
    std::unique_ptr<ZelCore::TemporarySkin> recorded;
    if (skins && !skins->changedPics().empty())
        recorded = std::make_unique<ZelCore::TemporarySkin>(*skins, "tempSkin", currentSkins(engine, "tempSkin"));
    if (!document.writeSceneFile(copy.toStdString())) {
        *why = document.lastWriteError();
        return QString();
    }
    return copy;
}

} // namespace

ExportCommands::ExportCommands(SceneSession& session, CommandWindow& window, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_window(window)
    , m_progress(std::make_unique<QProgressDialog>())
{
    QProgressDialog* progress = m_progress.get();
    progress->setWindowModality(Qt::WindowModal);
    progress->setWindowTitle(QString::fromUtf8("导出场景"));
    progress->setLabelText(QString::fromUtf8("正在导出，请稍候..."));
    // Shown by the export itself, never by the dialog's own timer.
    progress->setMinimumDuration(std::numeric_limits<int>::max());
    progress->setRange(0, 100);
    progress->setCancelButton(nullptr);
    progress->setWindowIcon(QIcon(QStringLiteral(":/icons/icon.ico")));
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    // The dialog arms its own show timer when it is made; stop it.
    progress->reset();
    progress->setValue(1);
    progress->hide();
}

ExportCommands::~ExportCommands() = default;

void ExportCommands::exportSceneToExe()
{
    if (!viewIdle(m_window) || !m_window.accountMaySave())
        return;
    if (m_session.document().records().filePath.empty()) {
        showErrorMessage(QString::fromUtf8("未打开任何场景！"));
        return;
    }
    const QString target = m_saveFileDialog ? m_saveFileDialog(m_window.dialogParent(), QString::fromUtf8("导出场景"),
                                                               QStringLiteral("."),
                                                               QString::fromUtf8("Linux 可执行程序 (*)"))
                                            : QString();
    if (target.isEmpty())
        return;
    QProgressDialog* progress = m_progress.get();
    progress->setValue(10);
    progress->show();
    const auto fail = [&](const ExportOutcome& outcome) {
        logLine(QStringLiteral("ERROR:export to %1 failed: %2").arg(target, outcome.detail), Ogre::LML_CRITICAL);
        progress->hide();
        showErrorMessage(exportMessage(outcome));
    };

    // Everything the export writes besides the program goes into a folder
    // of its own, removed when the export ends: the user's files stay as
    // they are.
    const QString place = m_workPlace.isEmpty() ? QDir::tempPath() : m_workPlace;
    QTemporaryDir work(QDir(place).filePath(QStringLiteral("zel-export-XXXXXX")));
    if (!work.isValid()) {
        fail(ExportOutcome{ExportResult::EmbedFailed,
                           QStringLiteral("no folder for the export in %1: %2").arg(place, work.errorString()),
                           exportPartOfWorkFolder(place)});
        return;
    }
    SceneDocument& document = m_session.document();
    ZelCore::OgreEditorSystem& engine = m_session.engine();
    const ZelCore::ZelSceneInfo& records = document.records();
    const QString sceneFile = QString::fromStdString(records.filePath);
    QString why;
    const QString sceneCopy = writeSceneCopy(document, engine, work.path(), &why);
    if (sceneCopy.isEmpty()) {
        fail(ExportOutcome{ExportResult::EmbedFailed,
                           QStringLiteral("the scene could not be written for the export: %1").arg(why),
                           exportPartOfScene(sceneFile)});
        return;
    }

    std::vector<ExportSource> sources;
    for (const ZelCore::ZelSingleResource* r : records.resources)
        sources.push_back(ExportSource{r->name, r->path, r->noPath});
    ExportPlan plan = buildExportPlan(sceneFile, sources, userResourceNames(sceneCopy),
                                      QString::fromStdString(engine.getExePath()), sceneCopy);
    // A house package a merge made waits with the document until the save:
    // the house reads it from there, and so does the export.
    const QString staged = document.stagedHousePackage();
    if (!staged.isEmpty())
        for (ExportItem& item : plan.items)
            if (QString::fromStdString(item.name) == QFileInfo(staged).fileName())
                item.file = staged;
    const ExportOutcome outcome = exportToExe(plan, QStringLiteral("Velmoor.dat"), target, 10,
                                              [progress](int value) { progress->setValue(value); }, work.path());
    if (outcome.result != ExportResult::Done) {
        fail(outcome);
        return;
    }
    progress->setValue(100);
    progress->hide();
    logLine(QStringLiteral("NORMAL:exported the scene to %1").arg(target), Ogre::LML_NORMAL);
    showInfoMessage(exportMessage(ExportResult::Done));
}

} // namespace Zel
