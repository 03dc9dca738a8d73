#include "SaveHouseInfoView.h"

#include "CHouseSkin.h"
#include "CMyWebBrowser.h"
#include "HousePageCommand.h"
#include "ImageButton.h"
#include "OgreEditorSystem.h"
#include "PlainFileName.h"
#include "SaveHouseHost.h"
#include "SaveHousePage.h"
#include "ZelFileAccess.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreString.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWindow>
#include <QTimer>
#include <QWebEngineView>

namespace Zel {

namespace {

constexpr int kWidth = 290;
constexpr int kHeight = 360;

// The dialog has no picture: a plain frame.
const PageFrameLook kFrameLook = {QString(), QSize(kWidth, kHeight), 25, QRect(8, 0, 80, 25)};

const char* const kUntitled = "未命名场景";
const char* const kGeneratedHouse = "MyHouse";

} // namespace

SaveHouseInfoView::SaveHouseInfoView(SaveHouseHost& host, QWidget* parent, Qt::WindowFlags flags)
    : PageFrameDialog(kFrameLook, parent, flags), m_host(host)
{
    setObjectName(QStringLiteral("SaveHouseDialog"));
    setWindowTitle(QString::fromUtf8("保存户型"));
    buildForm();

    m_closeButton = addCloseButton(this, QPoint(270, 10));

    // The service's page is the dialog's working surface: it lies over the
    // form.
    m_browser = new CMyWebBrowser(this);
    m_browser->setGeometry(1, 26, 300, 375);
    m_closeButton->raise();
    m_savedHouseName = QString::fromUtf8(kUntitled);
    // Only the service's own documents may report a save.
    connect(m_browser, &CMyWebBrowser::serviceDocumentComplete, this, &SaveHouseInfoView::setForUI);
    // A page that cannot be loaded, or does not load in time, leaves the
    // save to the local dialog.
    connect(m_browser, &CMyWebBrowser::loadFailed, this, [this](const QString& address) {
        pageUnreachable(QStringLiteral("the page %1 did not load").arg(address));
    });
    m_pageTimer = new QTimer(this);
    m_pageTimer->setSingleShot(true);
    connect(m_pageTimer, &QTimer::timeout, this, [this] {
        pageUnreachable(QStringLiteral("the page %1 did not load within %2 ms").arg(m_pageAddress).arg(pageTimeoutMs));
        m_browser->view()->stop();
    });
}

SaveHouseInfoView::~SaveHouseInfoView() = default;

void SaveHouseInfoView::buildForm()
{
    const auto label = [this](const char* name, const char* text, int x, int y, int w, int h) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(x, y, w, h);
        return l;
    };
    label("label", "户型名称", 30, 50, 54, 12);
    label("label_2", "户型类型", 30, 100, 54, 12);
    label("label_3", "设计风格", 30, 140, 54, 12);
    label("label_4", "设计颜色", 30, 180, 54, 12);
    label("label_5", "设计说明", 100, 200, 54, 12);
    auto* comment = new QTextEdit(this);
    comment->setObjectName(QStringLiteral("commentText"));
    comment->setGeometry(30, 220, 231, 91);
    auto* save = new QPushButton(QString::fromUtf8("保存"), this);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setGeometry(100, 320, 75, 31);
    auto* name = new QLineEdit(this);
    name->setObjectName(QStringLiteral("houseName"));
    name->setGeometry(90, 40, 171, 21);
    const char* const boxes[] = {"houseKind", "houseStyle", "houseColor"};
    for (int i = 0; i < 3; ++i) {
        auto* box = new QComboBox(this);
        box->setObjectName(QLatin1String(boxes[i]));
        box->setGeometry(90, 90 + 40 * i, 171, 22);
    }
    QLabel* required = label("label_6", "必须输入户型名字", 80, 70, 141, 16);
    QFont font(QString::fromUtf8("宋体"), 8);
    font.setKerning(true);
    required->setFont(font);
    required->setStyleSheet(QStringLiteral("color: rgb(229, 30, 40);"));
    required->setLineWidth(1);
    required->setAlignment(Qt::AlignCenter);
}

void SaveHouseInfoView::loadAddWorkPage(const QString& name)
{
    m_pageAddress = addWorkPageAddress(m_host.serverUrl(), m_host.userName(), name, m_host.listedHouseFileName());
    if (saveAsMode)
        m_saveAsName = name;
    m_browser->setServiceOrigin(QUrl(m_host.serverUrl()));
    m_watchingPage = true;
    m_pageTimer->start(pageTimeoutMs);
    m_browser->navigate(m_pageAddress);
}

void SaveHouseInfoView::showEvent(QShowEvent* event)
{
    PageFrameDialog::showEvent(event);
    takeKeyboard(200);
}

void SaveHouseInfoView::hideEvent(QHideEvent* event)
{
    // Closed before its page loaded: nothing more is saved for it.
    m_watchingPage = false;
    m_pageTimer->stop();
    PageFrameDialog::hideEvent(event);
}

void SaveHouseInfoView::takeKeyboard(int triesLeft)
{
    if (!isVisible())
        return;
    QWidget* page = m_browser ? m_browser->view() : nullptr;
    if (page)
        page->setFocus(Qt::ActiveWindowFocusReason);
    if (isActiveWindow() && (!page || page->hasFocus()))
        return;
    // The window system refuses the keyboard to a window not on screen
    // yet: asked again until the window is shown and has it (at most ten
    // seconds).
    if (windowHandle() && windowHandle()->isExposed()) {
        raise();
        activateWindow();
    }
    if (triesLeft > 0)
        QTimer::singleShot(50, this, [this, triesLeft] { takeKeyboard(triesLeft - 1); });
}

void SaveHouseInfoView::setForUI(const QString& address)
{
    // The page is there.
    m_watchingPage = false;
    m_pageTimer->stop();
    const SaveHouseReport report = parseSaveHouseReport(address);
    if (!report.workAdded)
        return;
    // The name goes into the title only; a name the page did not give, or
    // one that is no plain name, leaves the title as the save makes it.
    if (ZelPlatform::isPlainFileName(report.houseName.toStdString()))
        m_savedHouseName = report.houseName;
    else
        m_host.logLine(QStringLiteral("The add-my-work page reported the house name \"%1\", which is not a plain "
                                      "name; the title keeps \"%2\"")
                           .arg(report.houseName, m_savedHouseName));
    if (generatedHouseMode) {
        saveGeneratedHouse();
        generatedHouseMode = false;
    } else {
        saveHouse();
    }
}

void SaveHouseInfoView::fail(const QString& text)
{
    m_host.logLine(text);
    m_host.reportError(text);
}

void SaveHouseInfoView::saveHouse()
{
    hide();
    ZelCore::OgreEditorSystem* engine = m_host.engine();
    ZelCore::ZelFileAccess* loader = engine ? engine->getSceneLoader() : nullptr;
    if (!loader || loader->records().filePath.empty())
        return fail(QString::fromUtf8("没有打开的场景文件，无法保存。"));
    std::string base;
    std::string extension;
    std::string folder;
    Ogre::StringUtil::splitFullFilename(loader->records().filePath, base, extension, folder);
    const QString currentScene = QString::fromStdString(engine->getCurrentScene());
    m_sceneFileName = QString::fromStdString(base) + QLatin1Char('.') + QString::fromStdString(extension);
    if (saveAsMode) {
        if (!moveHouseForSaveAs(currentScene, QString::fromStdString(base), QString::fromStdString(extension)))
            return;
    } else {
        m_sceneFileName.clear();
    }
    m_host.setSceneOpen(true);
    if (m_host.saveSkin(false, m_sceneFileName, m_saveNote))
        m_host.setSceneTitle(m_savedHouseName);
}

void SaveHouseInfoView::saveGeneratedHouse()
{
    hide();
    ZelCore::OgreEditorSystem* engine = m_host.engine();
    ZelCore::ZelFileAccess* loader = engine ? engine->getSceneLoader() : nullptr;
    if (!loader)
        return fail(QString::fromUtf8("没有场景，无法保存。"));
    const QString house = QString::fromStdString(engine->getCurrentScene());
    if (!ZelPlatform::isPlainFileName(house.toStdString()))
        return fail(QString::fromUtf8("户型名称“%1”不能作为文件夹名。").arg(house));
    const QString folder = m_host.programFolder() + QStringLiteral("/Module/House/") + house + QLatin1Char('/');
    const bool madeFolder = !QDir(folder).exists();
    if (!QDir().mkpath(folder))
        return fail(QString::fromUtf8("无法创建户型文件夹：%1").arg(folder));
    const QString package = folder + QLatin1String(kGeneratedHouse) + QStringLiteral(".zip");
    if (!m_host.exportGeneratedHouse(QLatin1String(kGeneratedHouse), package)) {
        if (madeFolder)
            QDir(folder).removeRecursively();
        return fail(QString::fromUtf8("户型模型导出失败：%1").arg(package));
    }
    loader->records().filePath = (folder + QLatin1String(kGeneratedHouse) + QStringLiteral(".osm")).toStdString();
    loader->records().sceneName = kGeneratedHouse;
    m_sceneFileName.clear();
    m_host.setSceneOpen(true);
    if (m_host.saveSkin(false, QString(), m_saveNote))
        m_host.setSceneTitle(m_savedHouseName);
}

bool SaveHouseInfoView::moveHouseForSaveAs(const QString& currentScene, const QString& base,
                                           const QString& extension)
{
    Q_UNUSED(extension);
    ZelCore::OgreEditorSystem* engine = m_host.engine();
    const QString oldPackage = QStringLiteral("Module/House/") + currentScene + QLatin1Char('/') + base
                               + QStringLiteral(".zip");
    if (!relocateHouseFiles(currentScene, oldPackage, base))
        return false;
    // The skins the house shows now are recorded under the current scheme,
    // so the copy keeps them.
    if (ZelCore::CHouseSkin* skins = engine->getHouseSkin()) {
        Ogre::SceneManager* scene = engine->getOgreSceneManager();
        ZelCore::OwnedList<ZelCore::FloorWallSkin> records;
        for (const auto& changed : skins->changedPics())
            if (scene && scene->hasEntity(changed.first))
                skins->entityToSkin(scene->getEntity(changed.first), records);
        const std::string current = skins->getCurrentSkinName();
        skins->writeSkinInfo(current.empty() ? "tempSkin" : current.c_str(), std::move(records));
    }
    detachHouseEntities(m_sceneFileName);
    const QString newPackage = QStringLiteral("Module/House/") + m_saveAsName + QLatin1Char('/') + base
                               + QStringLiteral(".zip");
    std::string error;
    if (!m_host.movePackage(base.toStdString(), oldPackage.toStdString(), newPackage.toStdString(), &error))
        fail(QString::fromUtf8("户型包无法加载：%1").arg(QString::fromStdString(error)));
    m_host.setSceneTitle(m_savedHouseName);
    reattachHouseEntities(m_sceneFileName);
    return true;
}

} // namespace Zel
