// The log window: levels and colours of incoming messages, the order in which
// queued messages reach the list, the level filter, the keyword search and the
// bound on the number of lines.
#include "ZelLogView.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>

#include <OgreLogManager.h>

#include <QLabel>
#include <QListWidget>

namespace {

// Every test gets a new view, but the queue of pending lines is shared by the whole process, so
// SetUp has to empty it. The view is a member and is therefore built before SetUp runs: the
// application object its widgets need must already come from the base class.
class LogViewTest : public zeltest::WithGuiApp, public ::testing::Test {
protected:
    void SetUp() override
    {
        zeltest::guiApp();
        // Start from an empty program-wide queue.
        Zel::PendingLogLines& queue = Zel::pendingLogLines();
        // Entries and the dropped count are reset together under the queue's lock, so lines left
        // by an earlier test cannot turn up in this one.
        QMutexLocker lock(&queue.lock);
        queue.entries.clear();
        queue.dropped = 0;
    }

    // Calls the view's log listener method directly, so no OGRE log manager is needed. The skip
    // flag is only there because the signature takes it by reference.
    void log(const std::string& text, Ogre::LogMessageLevel lml = Ogre::LML_NORMAL)
    {
        bool skip = false;
        view.messageLogged(text, lml, false, "Ogre.log", skip);
    }

    // Walks the items by index, so rows hidden by the level filter are included.
    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < view.list()->count(); ++i)
            texts << view.list()->item(i)->text();
        return texts;
    }

    Zel::ZelLogView view;
};

// The level is compared with the item's type() and the colour with QColor::name(), which gives
// lower-case #rrggbb, so colours must be written that way here.
struct LevelCase {
    const char* text;
    Ogre::LogMessageLevel lml;
    int level;
    const char* colour;
};

TEST_F(LogViewTest, EveryMessageGetsTheLevelAndColourOfItsKind)
{
    // A marker in the text lifts a trivial or normal message to level 4, but a critical one stays
    // at 3 even when its text starts with WARNING.
    const LevelCase cases[] = {
        {"Loading mesh", Ogre::LML_TRIVIAL, 1, "#c0c0c0"},
        {"Parsing scripts", Ogre::LML_NORMAL, 2, "#c0c0c0"},
        {"Texture missing", Ogre::LML_CRITICAL, 3, "#ee1100"},
        {"WARNING: the material is unknown", Ogre::LML_CRITICAL, 3, "#ee1100"},
        {"NORMAL line", Ogre::LML_TRIVIAL, 4, "#ffcc00"},
        {"Compiler error in shader", Ogre::LML_NORMAL, 4, "#ffcc00"},
        {"WARNING: size", Ogre::LML_NORMAL, 4, "#ffcc00"},
        // OGRE's own warning level is shown as a warning, whatever the text.
        {"deprecated call", Ogre::LML_WARNING, 4, "#ffcc00"},
        // The markers are case-sensitive.
        {"warning in lower case", Ogre::LML_NORMAL, 2, "#c0c0c0"},
    };
    for (const LevelCase& c : cases)
        log(c.text, c.lml);
    view.flushMessages();
    // Asserted before the loop because item(i) is null past the end.
    ASSERT_EQ(view.list()->count(), static_cast<int>(std::size(cases)));
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].text);
        QListWidgetItem* item = view.list()->item(i);
        EXPECT_EQ(item->text(), QString::fromLatin1(cases[i].text));
        EXPECT_EQ(item->type(), cases[i].level);
        EXPECT_EQ(item->foreground().color().name(), QString::fromLatin1(cases[i].colour));
    }
}

TEST_F(LogViewTest, QueuedMessagesReachTheListInOrderOnlyWhenFlushed)
{
    log("first");
    log("second", Ogre::LML_CRITICAL);
    // Logging alone must leave the list untouched; the rows appear with flushMessages.
    EXPECT_EQ(view.list()->count(), 0);
    view.flushMessages();
    EXPECT_EQ(rows(), (QStringList{"first", "second"}));
    // A second flush with nothing queued adds nothing.
    view.flushMessages();
    EXPECT_EQ(view.list()->count(), 2);
}

TEST_F(LogViewTest, LevelFilterHidesOldAndNewRowsOfAHiddenLevel)
{
    log("debug", Ogre::LML_TRIVIAL);
    log("info", Ogre::LML_NORMAL);
    log("error", Ogre::LML_CRITICAL);
    log("WARNING", Ogre::LML_NORMAL);
    view.flushMessages();
    // The flags stand for levels 1 to 4 in order, so this hides "debug" (1) and "WARNING" (4) and
    // leaves rows 1 and 2 visible.
    view.setLevelsShown(false, true, true, false);
    const bool hidden[] = {true, false, false, true};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(view.list()->item(i)->isHidden(), hidden[i]) << i;
    log("later debug", Ogre::LML_TRIVIAL);
    view.flushMessages();
    // Row 4 was added after the filter was set, so the filter must also be applied to rows as they
    // arrive.
    EXPECT_TRUE(view.list()->item(4)->isHidden());
    view.setLevelsShown(true, true, true, true);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(view.list()->item(i)->isHidden()) << i;
}

TEST_F(LogViewTest, SearchFindsTheNextRowBelowTheCurrentOneAndWrapsToTheTop)
{
    // Rows 2 and 7 match. From row 4 the search reaches 7 first; from 7 it passes row 8, wraps to
    // row 0 and stops at 2. Case is ignored both times.
    for (int i = 0; i < 9; ++i)
        log(i == 2 || i == 7 ? "the Mesh was loaded" : "something else");
    view.flushMessages();
    view.list()->setCurrentRow(4);
    EXPECT_EQ(view.selectNextMatch(QStringLiteral("mesh")), 7);
    EXPECT_EQ(view.list()->currentRow(), 7);
    EXPECT_EQ(view.selectNextMatch(QStringLiteral("MESH")), 2);
    // The match replaces the earlier selection instead of adding to it.
    EXPECT_EQ(view.list()->selectedItems().size(), 1);
    EXPECT_EQ(view.list()->selectedItems().first()->text(), QStringLiteral("the Mesh was loaded"));
}

TEST_F(LogViewTest, SearchForAMissingKeywordLeavesTheSelectionAlone)
{
    log("alpha");
    log("beta");
    view.flushMessages();
    view.list()->setCurrentRow(1);
    EXPECT_EQ(view.selectNextMatch(QStringLiteral("gamma")), -1);
    EXPECT_EQ(view.list()->currentRow(), 1);
    // An empty keyword counts as no match, although a plain substring test would find it in every
    // row.
    EXPECT_EQ(view.selectNextMatch(QString()), -1);
}

TEST_F(LogViewTest, ABurstKeepsOnlyTheNewestLinesAndCountsTheRest)
{
    // More than three times the row limit, so lines must be dropped before the first flush.
    const int burst = 3 * Zel::ZelLogView::kMaxRows + 17;
    for (int i = 0; i < burst; ++i)
        log("line " + std::to_string(i));
    {
        // The inner block releases the lock before the flush. QMutex is not recursive by default,
        // so holding it into a call that locks the queue would deadlock.
        Zel::PendingLogLines& queue = Zel::pendingLogLines();
        QMutexLocker lock(&queue.lock);
        EXPECT_LE(queue.entries.size(), Zel::ZelLogView::kMaxRows);
    }
    view.flushMessages();
    const int rowsAfterFirst = view.list()->count();
    EXPECT_LE(rowsAfterFirst, Zel::ZelLogView::kMaxRows);
    EXPECT_EQ(view.list()->item(rowsAfterFirst - 1)->text(), QStringLiteral("line %1").arg(burst - 1));
    // No line may vanish uncounted: rows shown plus lines dropped equal lines logged.
    EXPECT_EQ(view.droppedLines(), burst - rowsAfterFirst);

    // The list itself is bounded too: a second burst pushes out the oldest rows.
    for (int i = 0; i < Zel::ZelLogView::kMaxRows; ++i)
        log("more " + std::to_string(i));
    view.flushMessages();
    EXPECT_EQ(view.list()->count(), Zel::ZelLogView::kMaxRows);
    EXPECT_EQ(view.list()->item(0)->text(), QStringLiteral("more 0"));
    // In total burst + kMaxRows lines were logged and kMaxRows remain, so exactly burst are gone.
    // Rows pushed out of the list therefore count as dropped too.
    EXPECT_EQ(view.droppedLines(), burst);
    // Finds a label by type alone, so another QLabel in the view could be picked up instead.
    auto* label = view.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().contains(QString::number(burst))) << label->text().toStdString();
}

TEST_F(LogViewTest, LinesLoggedWithoutOgreGoIntoTheQueue)
{
    // The case depends on no log manager existing in this process; a test that left one alive
    // would stop it here.
    ASSERT_EQ(Ogre::LogManager::getSingletonPtr(), nullptr);
    Zel::logLine(QStringLiteral("not available yet: opening a scene"), Zel::LogWarning);
    view.flushMessages();
    ASSERT_EQ(view.list()->count(), 1);
    EXPECT_EQ(view.list()->item(0)->type(), Zel::LogWarning);
}

} // namespace
