// The product panel beside a started 3D view that knows the panel's list as
// the source of product drags (as the main window answers it), and a real
// drag from the list into the view.
#pragma once

#include "ProductPanelFixture.h"
#include "ViewDrags.h"

#include <OgreSceneNode.h>

#include <QDragEnterEvent>
#include <QMimeData>
#include <QTimer>

#include <filesystem>

namespace zeltest {

// The window's side of a drag as the main window answers it: the panel's
// list is the product drag source, the panel's flag is the drag under way,
// the panel hides during the drag.
class PanelDragHost : public RecordingCommands, public Zel::ViewDrags
{
public:
    Zel::EntityViewWidget* panel = nullptr;
    Zel::ViewDrags* drags() override { return this; }
    Zel::DragSource dragSource(const QObject* source) const override
    {
        return panel && source == panel->listWidget() ? Zel::DragSource::ProductPanel : Zel::DragSource::Other;
    }
    bool panelDragUnderWay() const override { return panel && panel->dragEntered(); }
    void setPanelDragUnderWay(bool on) override
    {
        if (panel)
            panel->setDragEntered(on);
    }
    void showProductPanel(bool show) override
    {
        if (panel)
            panel->setVisible(show);
    }
    // No web pages here: no link drag.
    bool webDragUnderWay() const override { return false; }
    void setWebDragUnderWay(bool) override {}
    void showWebPages(bool) override {}
    bool openProductLink(const QString&) override { return false; }
};

class PanelDrag : public ProductPanel
{
protected:
    std::unique_ptr<Zel::EventHandlingOgreWidget> makeWidget(Zel::SceneSession& scene, Zel::ViewHost*) override
    {
        return std::make_unique<Zel::EventHandlingOgreWidget>(scene, &host);
    }
    void SetUp() override
    {
        ProductPanel::SetUp();
        if (HasFatalFailure())
            return;
        host.setView(widget.get());
        host.panel = panel.get();
        // The user's own copy of the demo chair, under its product number.
        std::filesystem::copy_file("Module/Mesh/20002.zip", root + "User/UserZip/20002.zip");
        std::filesystem::permissions(root + "User/UserZip/20002.zip", std::filesystem::perms::owner_read
                                                                          | std::filesystem::perms::owner_write);
        savedFolder = QDir::currentPath();
        // The controller opens the user's files relative to the program folder.
        QDir::setCurrent(folder.path());
        widget->resize(320, 240);
        for (int i = 0; i < 3; ++i)
            widget->renderFrame();
    }
    void TearDown() override
    {
        if (!savedFolder.isEmpty())
            QDir::setCurrent(savedFolder);
        ProductPanel::TearDown();
    }

    // Where a world point shows in the view, in widget pixels.
    QPoint onScreen(const Ogre::Vector3& world) const
    {
        const Ogre::Vector3 clip = camera()->getProjectionMatrix() * (camera()->getViewMatrix() * world);
        return QPoint(static_cast<int>((clip.x * 0.5f + 0.5f) * widget->width()),
                      static_cast<int>((0.5f - clip.y * 0.5f) * widget->height()));
    }
    std::vector<std::string> chairs() const
    {
        std::vector<std::string> names;
        Ogre::SceneManager::MovableObjectIterator it = engine->getOgreSceneManager()->getMovableObjectIterator("Entity");
        while (it.hasMoreElements()) {
            Ogre::MovableObject* object = it.getNext();
            if (object->getName().rfind("20002", 0) == 0)
                names.push_back(object->getName());
        }
        return names;
    }

    // Starts a real drag from the list's item (the list's own drag, so the
    // drop events name the list as their source) and, inside it, moves the
    // drag over the view and drops it at `at`; then ends the drag.
    void dragInto(int row, QPoint at)
    {
        QListWidget* l = list();
        const QPoint start = l->visualItemRect(l->item(row)).center();
        bool inside = false;
        QTimer::singleShot(0, widget.get(), [&] {
            inside = true;
            QMimeData data;
            QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(widget.get(), &enter);
            enterAccepted = enter.isAccepted();
            panelHiddenDuringDrag = !panel->isVisible();
            for (int step = 1; step <= 3; ++step) {
                QDragMoveEvent move(at - QPoint(30, 30) / step, Qt::MoveAction, &data, Qt::LeftButton,
                                    Qt::NoModifier);
                QApplication::sendEvent(widget.get(), &move);
            }
            QDragMoveEvent last(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(widget.get(), &last);
            QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(widget.get(), &drop);
            // Ends the list's drag.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(l, &escape);
        });
        QMouseEvent press(QEvent::MouseButtonPress, start, l->viewport()->mapToGlobal(start), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(l->viewport(), &press);
        for (int step = 1; step <= 4 && !inside; ++step) {
            const QPoint to = start + QPoint(12 * step, 12 * step);
            QMouseEvent move(QEvent::MouseMove, to, l->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(l->viewport(), &move);
        }
        const QPoint end = start + QPoint(48, 48);
        QMouseEvent release(QEvent::MouseButtonRelease, end, l->viewport()->mapToGlobal(end), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(l->viewport(), &release);
        ASSERT_TRUE(inside) << "the list started a drag";
    }

    PanelDragHost host;
    QString savedFolder;
    bool enterAccepted = false;
    bool panelHiddenDuringDrag = false;
};

} // namespace zeltest
