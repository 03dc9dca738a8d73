// The status bar of the signed-in window, as a user meets it: a message is
// written whole where it can be read, clear of the frame-stats panel and the
// buttons standing over the bar, and neither its coming nor its going
// changes the 3D view's size.
#include "QImageButtonP.h"
#include "ShellWindowFixture.h"
#include "PatientWait.h"

#include <QDir>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include <cstdlib>

namespace {

// The screen's pixels under a widget.
QImage onScreen(const QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
            ->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
}

// The box of the pixels that differ between two pictures of one place,
// leaving out the part of the place in `skip`.
QRect differing(const QImage& a, const QImage& b, const QRect& skip)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (skip.contains(x, y))
                continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 60)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// The box of the ink of a line of text in a font, drawn on its own.
QRect inkOf(const QString& text, const QFont& font)
{
    QImage page(QFontMetrics(font).horizontalAdvance(text) + 40, QFontMetrics(font).height() + 40,
                QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(20, 20 + QFontMetrics(font).ascent()), text);
    }
    QImage blank(page.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    return differing(page, blank, QRect());
}

} // namespace

TEST(StatusLine, AMessageIsWrittenWholeWhereItCanBeReadAndTheViewKeepsItsSize)
{
    Zel::OgreMainWindow* w = zeltest::signedInWindow();
    ASSERT_NE(w, nullptr);
    Zel::EventHandlingOgreWidget* view = w->view();
    const auto settle = [w] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (QLayout* layout = w->layout())
            layout->activate();
    };
    settle();
    const QSize before = view->size();

    // Ctrl+Z in the 3D view with nothing to undo: the status bar says so.
    QTest::keyPress(view, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyPress(view, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyRelease(view, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyRelease(view, Qt::Key_Control, Qt::NoModifier);
    QStatusBar* bar = w->findChild<QStatusBar*>();
    ASSERT_NE(bar, nullptr) << "no status bar";
    const QString message = QString::fromUtf8("没有可撤销的操作");
    ASSERT_EQ(bar->currentMessage(), message);
    settle();
    EXPECT_EQ(view->size(), before) << "the 3D view changed its size for the message";

    // On the screen the message's whole line of ink shows, clear of the
    // frame-stats panel standing over the bottom of the window.
    ASSERT_TRUE(zeltest::waitExposed(bar));
    bar->repaint();
    const QImage withMessage = onScreen(bar);
    bar->clearMessage();
    bar->repaint();
    const QImage without = onScreen(bar);
    settle();
    EXPECT_EQ(view->size(), before) << "the 3D view changed its size when the message went";
    // The stats panel's own numbers change from frame to frame: its place is
    // not looked at.
    const QRect stats = w->ui().statsPanel->isVisible()
                                ? QRect(bar->mapFromGlobal(w->ui().statsPanel->geometry().topLeft()),
                                        w->ui().statsPanel->size())
                                : QRect();
    const QRect seen = differing(withMessage, without, stats);
    const QRect ink = inkOf(message, bar->font());
    ASSERT_FALSE(ink.isEmpty());
    QDir().mkpath(QStringLiteral(ZEL_TEST_BUILD_DIR "/gallery"));
    withMessage.save(QStringLiteral(ZEL_TEST_BUILD_DIR "/gallery/status_line_message.png"));
    EXPECT_GE(seen.width(), ink.width() - 1) << "only part of the message shows: " << seen.width() << " of "
                                             << ink.width() << " pixels across";
    EXPECT_GE(seen.height(), ink.height() - 1) << "only part of the message shows: " << seen.height() << " of "
                                               << ink.height() << " pixels high";
    EXPECT_FALSE(seen.intersects(stats)) << "the message is written under the frame-stats panel";
    // Nor under a button standing over the bar.
    for (QWidget* button : w->ui().toolButtons)
        if (button->isVisible())
            EXPECT_FALSE(seen.intersects(QRect(bar->mapFromGlobal(button->geometry().topLeft()), button->size())))
                << "the message is written under a button";
}
