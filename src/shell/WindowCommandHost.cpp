/*
 * Carries out what commands ask of the main window by passing each request to the part that does
 * it: the window itself, its menus, the account, or an object reached through m_links. The links
 * are called at each use and their results not stored, because those objects can come and go while
 * the host lives. The references given to the constructor must outlive the host. Its own changing
 * state is the shadow flag and the pointer to the current panel content.
 */
#include "WindowCommandHost.h"

#include "CHouseSkin.h"
#include "DiagramScene.h"
#include "EditCommands.h"
#include "EngineLog.h"
#include "HousePageCommand.h"
#include "HttpUpload.h"
#include "ZelLogView.h"
#include "MessageBoxes.h"
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "OperateObject.h"
#include "PanelContent.h"
#include "SaveHouseInfoView.h"
#include "SceneSession.h"
#include "ShellServices.h"
#include "ShellUi.h"
#include "WindowMenus.h"
#include "ZelLogin.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>

#include <memory>

namespace Zel {

WindowCommandHost::WindowCommandHost(QMainWindow& window, const ShellUi& ui, WindowMenus& menus, PanelContent& panels,
                                     const ShellServices& account, Links links)
    : m_window(window)
    , m_ui(ui)
    , m_menus(menus)
    , m_windowPanels(panels)
    , m_panelContent(&panels)
    , m_account(account)
    , m_links(std::move(links))
{
}

WindowCommandHost::~WindowCommandHost() = default;

int WindowCommandHost::showMessage(const QString& text, int kind)
{
    return showQuestion(text, kind);
}

QWidget* WindowCommandHost::panel(ShellPanel which) const
{
    return m_ui.panels[static_cast<int>(which)];
}

QAction* WindowCommandHost::action(const QString& member) const
{
    return m_ui.actions.value(member);
}

QActionGroup* WindowCommandHost::playActions() const
{
    return m_ui.animationGroup;
}

ViewControls* WindowCommandHost::view() const
{
    return m_links.view();
}

QString WindowCommandHost::userName() const
{
    return m_account.userName();
}

void WindowCommandHost::centreOnScreen(QWidget* widget, int width, int height)
{
    QScreen* screen = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    const QSize size = m_links.screenSize();
    // The available area is in desktop coordinates, so on a second screen its left edge need not
    // be 0. With no screen at all, the layout's size placed at the origin stands in.
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
    // The rectangle's right and bottom are inclusive.
    const int centreX = (area.left() + area.right()) / 2;
    const int centreY = (area.top() + area.bottom()) / 2;
    // Resized before the move, which reads the size back from the widget: its minimum or maximum
    // size may have changed what was asked for.
    widget->resize(width, height);
    // On an area of 1920 by 1040 at the origin the centre is (959, 519), so a widget of 800 by 600
    // goes to (559, 219).
    widget->move(centreX - widget->width() / 2, centreY - widget->height() / 2);
}

QSize WindowCommandHost::screenSize() const
{
    return m_links.screenSize();
}

void WindowCommandHost::setShadowUpdate(bool on)
{
    // Kept even without a session, so shadowUpdate() gives the last value asked for; the
    // controller and the engine are told only if a session exists at this moment.
    m_shadowUpdate = on;
    if (SceneSession* s = m_links.session()) {
        if (ZelCore::OperateObject* controller = s->controller())
            controller->setIsUpdateShadow(on);
        s->engine().setShadowUpdate(on);
    }
}

void WindowCommandHost::updateRecentFileMenu()
{
    m_menus.updateRecentFileMenu();
}

void WindowCommandHost::setCopyCursor(bool on)
{
    if (on) {
        // A hot spot of -1, -1 makes Qt use the centre of the picture.
        const QCursor copyCursor(QPixmap(QStringLiteral(":/copy.png")), -1, -1);
        m_window.setCursor(copyCursor);
        // The override cursor also covers widgets that set a cursor of their own, which the
        // window's cursor alone would not.
        QApplication::setOverrideCursor(copyCursor);
        return;
    }
    m_window.setCursor(Qt::ArrowCursor);
    // Override cursors form a stack and each setCopyCursor(true) pushes one, so two calls need two
    // restores. The loop empties the whole stack, including overrides set elsewhere.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void WindowCommandHost::endMaterialCopy()
{
    // Without the edit commands there is no copy mode to end, but the cursor is still put back.
    if (EditCommands* edit = m_links.editing())
        edit->endMaterialCopy();
    else
        setCopyCursor(false);
}

QWidget* WindowCommandHost::dialogParent()
{
    return &m_window;
}

bool WindowCommandHost::accountMaySave()
{
    ZelLogin* login = m_links.login();
    // Without a login object the answer is no.
    return login && login->checkUserKind(true);
}

void WindowCommandHost::houseSaved(const QString&, const QString& schemePicture)
{
    if (SaveHouseInfoView* dialog = saveHouseDialog())
        dialog->setHousePicturePath(schemePicture);
    // The recent-skins panel lists the house's schemes, the new one included.
    if (SceneSession* s = m_links.session())
        if (ZelCore::CHouseSkin* skins = s->engine().getHouseSkin())
            panelContent().fillSkins(skins->getSkinAlias());
}

// The callback may be empty. If given, it is called at once with false when there is no upload
// window, otherwise at that window's next ended signal.
void WindowCommandHost::uploadWorkPicture(
    const QString& picture, const QString& listedName, const ListedWork& work,
    std::function<void(bool sent, const QString& why, TransferRefusal refusal)> ended)
{
    HttpUpload* upload = m_ui.httpUpload;
    if (!upload) {
        ZelCore::logError("program error: the window has no upload window for the house picture");
        if (ended)
            ended(false, QString::fromUtf8("无法上传图片"), TransferRefusal::None);
        return;
    }
    // Connected before the upload starts, so that an end reported during the upload call itself is
    // not missed. With m_window as context, the connection goes when the window does.
    if (ended) {
        // Told once, at the end of this upload (the window's next end).
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(upload, &HttpUpload::ended, &m_window, [connection, ended, upload](bool sent) {
            // The handle is shared with the lambda because it gets its value only once connect has
            // returned. Disconnecting before the callback keeps a further upload, even one started
            // inside it, from calling this callback again.
            QObject::disconnect(*connection);
            ended(sent, upload->failureReason(), upload->refusal());
        });
    }
    // The picture is the work's: the service keeps it with the work `id`,
    // under the name the library knows the work by.
    upload->upload(listedName, picture, QStringLiteral("/home/UpHousePic?id="), addressValue(work.id), false);
}

void WindowCommandHost::showStatus(const QString& text)
{
    // The time is in milliseconds: the message clears itself after ten seconds.
    m_window.statusBar()->showMessage(text, 10000);
}

SaveHouseInfoView* WindowCommandHost::saveHouseDialog() const
{
    return m_links.saveHouseDialog();
}

bool WindowCommandHost::exportGeneratedHouse(const QString& houseName, const QString& zipPath)
{
    // The save-house dialog's page drew with a context of its own: OGRE's
    // is made current again before the meshes are read (the export would
    // otherwise fail with "Out of memory").
    if (EventHandlingOgreWidget* v = m_links.view())
        v->claimRenderContext();
    DiagramScene* plan = m_links.plan();
    if (!plan) {
        ZelCore::logError("program error: the window has no plan to export the generated house from");
        return false;
    }
    return plan->exportHouseModel(houseName, zipPath);
}

void WindowCommandHost::setPanelContent(PanelContent* content)
{
    // panelContent() dereferences this pointer unchecked, so it must not become null. Content
    // given here has to stay alive until it is replaced.
    m_panelContent = content ? content : &m_windowPanels;
}

} // namespace Zel
