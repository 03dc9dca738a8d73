// The 3D view under modal dialogs, as a user meets it: the frames pause
// while a dialog is up, yet what a closed menu or an earlier dialog
// uncovered shows the scene again, not a black hole.
#include "ShellWindowFixture.h"
#include "PatientWait.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// Share of nearly black pixels in a part of the screen, as X shows it.
double blackShare(const QRect& area)
{
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    if (shot.isNull() || shot.width() * shot.height() == 0)
        return 1.0;
    int black = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qRed(p) < 16 && qGreen(p) < 16 && qBlue(p) < 16)
                ++black;
        }
    return static_cast<double>(black) / (shot.width() * shot.height());
}

// A plain modal dialog at a place of the screen.
std::unique_ptr<QDialog> dialogAt(QWidget* parent, const QRect& where)
{
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setModal(true);
    dialog->setGeometry(where);
    return dialog;
}

} // namespace

// A dialog closes and a second one opens from the first one's command (a
// file dialog, then a refusal): the first one's place shows the scene.
TEST(ModalRedrawTest, WhatAClosedDialogUncoveredShowsTheSceneWhileTheNextIsUp)
{
    zeltest::ShellWindow& shell = zeltest::ShellWindow::get();
    ASSERT_TRUE(shell.startError().isEmpty()) << shell.startError().toStdString();
    Zel::OgreMainWindow* w = shell.window();
    Zel::EventHandlingOgreWidget* view = w->view();
    ASSERT_NE(view, nullptr);
    w->frameTimer()->start();
    // A part of the 3D view, away from the window's own buttons.
    const QRect viewArea(view->mapToGlobal(QPoint(0, 0)), view->size());
    const QRect first(viewArea.center() - QPoint(260, 200), QSize(220, 160));
    const QRect second(viewArea.center() + QPoint(60, 60), QSize(200, 120));
    ASSERT_TRUE(viewArea.contains(first) && viewArea.contains(second));
    const quint64 framesBefore = view->framesRendered();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->framesRendered() > framesBefore + 2; }, zeltest::kPatientWaitMs));
    ASSERT_LT(blackShare(first), 0.2) << "the scene itself is black there";

    double uncovered = -1.0;
    bool secondShown = false;
    QTimer::singleShot(0, w, [&] {
        auto dialog = dialogAt(w, first);
        QTimer::singleShot(400, dialog.get(), [&, d = dialog.get()] {
            d->hide();
            auto next = dialogAt(w, second);
            QTimer::singleShot(600, next.get(), [&, n = next.get()] {
                secondShown = n->isVisible();
                uncovered = blackShare(first);
                n->reject();
            });
            next->exec();
            d->reject();
        });
        dialog->exec();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return uncovered >= 0.0; }, zeltest::kPatientWaitMs));
    EXPECT_TRUE(secondShown);
    EXPECT_LT(uncovered, 0.2) << "the first dialog's place stays black while the second is up";
    // The frames run again once the dialogs are gone.
    const quint64 framesAfter = view->framesRendered();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->framesRendered() > framesAfter; }, zeltest::kPatientWaitMs));
}
