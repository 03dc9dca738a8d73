/*
 * Drives a tree property browser with simulated mouse, key and input method events, then checks
 * the property's value, the row that shows it, the signals sent and whether an editor is still
 * open. The fixture gives each test one manager, one factory and one shown browser; a test adds
 * properties, puts them in the browser and works on the items it gets back. The helpers turn an
 * item into its tree row, the row into a point to click, and the click into an open editor found
 * in the tree's viewport. Deferred work has to run before anything is checked, so the clicking and
 * key helpers end by draining the event queue. Signal spies are created after the starting values
 * are set, so that they count only what the step under test causes.
 */
#include "qttreepropertybrowser.h"
#include "qtvariantproperty.h"
#include "PatientWait.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs pending events until the widgets are at rest. processEvents() alone can leave objects
// released by deleteLater() alive, so their delete events are sent explicitly. One round can post
// work for the next, hence three; the number is fixed, so the function ends even if events keep
// coming.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Finds the browser's inner tree by type, so the tests depend on there being a QTreeWidget
// somewhere below the browser but not on its name or depth.
QTreeWidget* treeOf(QtTreePropertyBrowser* browser)
{
    return browser->findChild<QTreeWidget*>();
}

// The tree row of an item, reached through the item's place among its
// siblings, so a row and an item that disagree show up as a wrong row.
QTreeWidgetItem* rowOf(QtBrowserItem* item)
{
    // Child positions from the top level down to the item. The walk goes upwards and prepends, so
    // the second child of the first top-level item gives [0, 1].
    QList<int> path;
    for (QtBrowserItem* at = item; at; at = at->parent()) {
        const QList<QtBrowserItem*> siblings = at->parent() ? at->parent()->children() : at->browser()->topLevelItems();
        path.prepend(siblings.indexOf(at));
    }
    // takeFirst() also removes the top-level index, which leaves just the child indexes for the
    // loop below.
    QTreeWidgetItem* row = treeOf(item->browser())->topLevelItem(path.takeFirst());
    for (int index : path)
        row = row ? row->child(index) : nullptr;
    // Null when the tree has no row at that place: a missing level is carried through the rest of
    // the path instead of being dereferenced.
    return row;
}

// Counts as open what is a visible direct child of the viewport, where an item view puts its
// editors. Widgets nested inside an editor are left out, and so is an editor that is hidden but
// not yet deleted.
QList<QWidget*> openEditors(QtTreePropertyBrowser* browser)
{
    QList<QWidget*> editors;
    for (QWidget* child : treeOf(browser)->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            editors.append(child);
    }
    return editors;
}

// The single open editor as a T. Null covers three cases: no editor, more than one, or one of
// another type, so a non-null result also proves that nothing else is open.
template <class T>
T* openEditor(QtTreePropertyBrowser* browser)
{
    const QList<QWidget*> editors = openEditors(browser);
    return editors.size() == 1 ? qobject_cast<T*>(editors.first()) : nullptr;
}

// A point inside the given cell, in viewport coordinates. Only the height is centred: across, it
// lies 8 pixels from the left edge of the column, where the tests also hit the check box of a bool
// row.
QPoint cellCentre(QtBrowserItem* item, int column)
{
    QTreeWidget* tree = treeOf(item->browser());
    QTreeWidgetItem* row = rowOf(item);
    // Scrolling comes first because it moves the rows; a rectangle read before it could point at
    // another row.
    tree->scrollToItem(row);
    const QRect rect = tree->visualItemRect(row);
    return QPoint(tree->header()->sectionViewportPosition(column) + 8, rect.center().y());
}

// Clicks the cell through the viewport, which is the widget that receives an item view's mouse
// events, and lets the resulting editor open or close before returning.
void click(QtBrowserItem* item, int column)
{
    QTest::mouseClick(treeOf(item->browser())->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(item, column));
    settle();
}

void clickValue(QtBrowserItem* item) { click(item, 1); }

// Sends one key and drains the queue. The key may close the editor and the draining then deletes
// it, so callers must not use the widget afterwards unless they know that it stays.
void key(QWidget* widget, Qt::Key k)
{
    QTest::keyClick(widget, k);
    settle();
}

// Answers the colour dialog that the next step opens, from inside its loop.
void answerColourDialog(const QColor& colour, bool accept)
{
    // The timer has to be armed before the click that opens the dialog, because that click does
    // not return while the dialog runs. With a delay of 0 it fires as soon as the dialog's own
    // loop handles events.
    QTimer::singleShot(0, [colour, accept] {
        QColorDialog* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        // Fallback for when the active modal widget is not the colour dialog: the first visible
        // top-level window that is one gets taken.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!dialog && top->isVisible())
                dialog = qobject_cast<QColorDialog*>(top);
        }
        // A failed assertion here leaves only this lambda, not the test that armed it.
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(colour);
        accept ? dialog->accept() : dialog->reject();
    });
}

// Opens the colour editor of a row, arms the answer and then presses the button, in that order.
// With accept false the dialog is rejected after the colour was set in it, so a cancelled choice
// still had something to lose.
void chooseColour(QtBrowserItem* item, const QColor& colour, bool accept)
{
    clickValue(item);
    QWidget* editor = openEditors(item->browser()).value(0);
    ASSERT_NE(editor, nullptr);
    QToolButton* button = editor->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    answerColourDialog(colour, accept);
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

// Picks an entry, counted from 0, by clicking it in the popup, as a user would. Setting the
// current index from code would skip the path that commits the choice.
void chooseFromCombo(QComboBox* combo, int index)
{
    combo->showPopup();
    // The popup has to be laid out before the rectangle of an entry means anything.
    settle();
    QAbstractItemView* view = combo->view();
    const QRect rect = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    settle();
}

// Types text into the open spin box or line edit, replacing what it shows.
// Chinese text arrives as an input method commits it.
void typeIntoEditor(QtTreePropertyBrowser* browser, const QString& text)
{
    QWidget* editor = openEditors(browser).value(0);
    ASSERT_NE(editor, nullptr);
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor))
        spin->selectAll();
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
    // One character of 128 or above is enough to send the whole text as a single commit. An empty
    // text counts as ASCII and types nothing.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(editor, text);
        return;
    }
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(editor, &event);
}

// Returns a browser that is on screen and active. Both waits matter: clicks need a laid-out
// window, and editors that close on focus loss need an active one. The checks are EXPECT because a
// fatal assertion cannot be used in a function that returns a value.
std::unique_ptr<QtTreePropertyBrowser> shownBrowser(int x)
{
    auto browser = std::make_unique<QtTreePropertyBrowser>();
    browser->setGeometry(x, 0, 400, 500);
    browser->show();
    EXPECT_TRUE(zeltest::waitExposed(browser.get()));
    browser->activateWindow();
    EXPECT_TRUE(zeltest::waitActive(browser.get()));
    return browser;
}

// The common ground of the tests. The manager is connected to the factory in SetUp(), so rows are
// editable from the start, and a test about read-only rows has to undo that first.
class BrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browser = shownBrowser(0);
        browser->setFactoryForManager(&manager, &factory);
    }

    QtVariantProperty* add(int type, const QString& name)
    {
        return manager.addProperty(type, name);
    }

    // The order of these members is the order of their lifetimes: the browser is destroyed first,
    // then the factory, then the manager, so the browser never outlives what it points to. It is
    // held by pointer so that a test can delete it early.
    QtVariantPropertyManager manager;
    QtVariantEditorFactory factory;
    std::unique_ptr<QtTreePropertyBrowser> browser;
};

// ------------------------------------------------------------------ editing

struct EditCase {
    const char* what;
    int type;
    // Runs before the property is put in the browser and before the spy exists, so the attributes
    // it sets are not counted as edits.
    std::function<void(QtVariantProperty*)> prepare;
    // Does the whole edit, including what closes the editor, since the test checks straight
    // afterwards that none is open.
    std::function<void(QtBrowserItem*)> edit;
    // The value as the manager stores it, which for an enumeration is the index of the name and
    // not its text.
    QVariant expected;
    // The text expected in the value column, which can differ from the value: 2.5 is shown as
    // "2.50".
    QString shown;
};

// Runs the same checks over a table of types: the value, exactly one signal naming the right
// property, the row's text and no editor left behind.
TEST_F(BrowserTest, EachTypeIsEditedThroughItsEditorWithOneValueChanged)
{
    // Builds an edit step for types that are typed into. The text is captured by value because the
    // step runs long after this call has returned.
    const auto enterText = [](const QString& text) {
        return [text](QtBrowserItem* item) {
            clickValue(item);
            typeIntoEditor(item->browser(), text);
            key(openEditors(item->browser()).value(0), Qt::Key_Return);
        };
    };
    // The bool case has no editor at all: one click on the value is the whole edit. The colour
    // case uses an alpha of 40 to show that alpha travels through the dialog as well, giving "[10,
    // 20, 30] (40)".
    const EditCase cases[] = {
        {"int", QVariant::Int, [](QtVariantProperty* p) { p->setAttribute("maximum", 100); }, enterText("42"), 42, "42"},
        {"double", QVariant::Double, [](QtVariantProperty*) {}, enterText("2.5"), 2.5, "2.50"},
        {"string", QVariant::String, [](QtVariantProperty*) {}, enterText(QStringLiteral("卧室")), QStringLiteral("卧室"), QStringLiteral("卧室")},
        {"enumeration", QtVariantPropertyManager::enumTypeId(),
         [](QtVariantProperty* p) { p->setAttribute("enumNames", QStringList{"点光源", "定向光", "聚光灯"}); },
         [](QtBrowserItem* item) {
             clickValue(item);
             QComboBox* combo = openEditor<QComboBox>(item->browser());
             ASSERT_NE(combo, nullptr);
             ASSERT_EQ(combo->count(), 3);
             EXPECT_EQ(combo->itemText(2), QStringLiteral("聚光灯"));
             chooseFromCombo(combo, 2);
         },
         2, QStringLiteral("聚光灯")},
        {"bool", QVariant::Bool, [](QtVariantProperty*) {}, [](QtBrowserItem* item) { clickValue(item); }, true, QString::fromUtf8("是")},
        {"colour", QVariant::Color, [](QtVariantProperty*) {},
         [](QtBrowserItem* item) { chooseColour(item, QColor(10, 20, 30, 40), true); },
         QColor(10, 20, 30, 40), "[10, 20, 30] (40)"},
    };
    for (const EditCase& c : cases) {
        // Deletes the properties of the previous case, and their rows go with them, so each case
        // starts from an empty browser.
        manager.clear();
        // An untouched neighbour above the edited row. Without it, an edit that reached the wrong
        // property could not be told from a correct one.
        QtVariantProperty* other = add(QVariant::Int, "other");
        QtVariantProperty* property = add(c.type, "edited");
        c.prepare(property);
        browser->addProperty(other);
        QtBrowserItem* item = browser->addProperty(property);
        QSignalSpy spy(&manager, &QtVariantPropertyManager::valueChanged);

        c.edit(item);

        EXPECT_EQ(property->value(), c.expected) << c.what;
        // Fatal, because the lines below read the first signal and would run past the end of an
        // empty spy.
        ASSERT_EQ(spy.count(), 1) << c.what;
        EXPECT_EQ(spy.at(0).at(0).value<QtProperty*>(), property) << c.what;
        EXPECT_EQ(spy.at(0).at(1), c.expected) << c.what;
        EXPECT_EQ(rowOf(item)->text(1), c.shown) << c.what;
        EXPECT_TRUE(openEditors(browser.get()).isEmpty()) << c.what;
    }
}

// How an edit ends: Return and leaving commit, Escape cancels.
TEST_F(BrowserTest, EditorCommitsOnEnterAndFocusLossAndCancelsOnEscape)
{
    // One way to end an edit. An empty typed text means the editor is opened and left alone, and
    // emits is the number of valueChanged signals expected from the whole edit.
    struct Case {
        const char* what;
        double start;
        QString typed;
        std::function<void(QtBrowserItem* edited, QtBrowserItem* elsewhere)> finish;
        double expected;
        int emits;
    };
    const auto press = [](Qt::Key k) {
        return [k](QtBrowserItem* edited, QtBrowserItem*) { key(openEditors(edited->browser()).value(0), k); };
    };
    // Clicks the name column of the other row, not its value, so that leaving one editor does not
    // open the next.
    const auto leave = [](QtBrowserItem*, QtBrowserItem* elsewhere) { click(elsewhere, 0); };
    // The maximum is 90, so a typed 120 is expected to end as 90, with one signal. The last case
    // guards precision: 0.123 is shown with two decimals as 0.12, and confirming that untouched
    // text must not write 0.12 back.
    const Case cases[] = {
        {"Return commits", 30, "45", press(Qt::Key_Return), 45, 1},
        {"Enter commits", 30, "45", press(Qt::Key_Enter), 45, 1},
        {"leaving commits", 30, "45", leave, 45, 1},
        {"Escape cancels", 30, "45", press(Qt::Key_Escape), 30, 0},
        {"typed past the maximum", 30, "120", press(Qt::Key_Return), 90, 1},
        {"typed past the maximum, then leaving", 30, "120", leave, 90, 1},
        {"shown value left as it was", 0.123, "", press(Qt::Key_Return), 0.123, 0},
    };
    for (const Case& c : cases) {
        manager.clear();
        QtVariantProperty* fov = add(QVariant::Double, "视野");
        // The range and decimals are set before the start value, and the spy is created after it,
        // so none of this set-up is counted in emits.
        fov->setAttribute("singleStep", 1);
        fov->setAttribute("decimals", 2);
        fov->setAttribute("minimum", 0);
        fov->setAttribute("maximum", 90);
        fov->setValue(c.start);
        QtVariantProperty* other = add(QVariant::String, "名称");
        QtBrowserItem* edited = browser->addProperty(fov);
        QtBrowserItem* elsewhere = browser->addProperty(other);
        QSignalSpy spy(&manager, &QtVariantPropertyManager::valueChanged);

        clickValue(edited);
        ASSERT_NE(openEditor<QDoubleSpinBox>(browser.get()), nullptr) << c.what;
        if (!c.typed.isEmpty())
            typeIntoEditor(browser.get(), c.typed);
        c.finish(edited, elsewhere);

        EXPECT_DOUBLE_EQ(fov->value().toDouble(), c.expected) << c.what;
        EXPECT_EQ(spy.count(), c.emits) << c.what;
        EXPECT_TRUE(openEditors(browser.get()).isEmpty()) << c.what;
    }
}

// Checks that the attributes set on a property reach the spin box opened for it, first by reading
// them from the widget and then by stepping with the arrow key.
TEST_F(BrowserTest, SpinBoxesCarryStepBoundsAndDecimals)
{
    QtVariantProperty* blend = add(QVariant::Double, "效果系数");
    blend->setAttribute("singleStep", 0.1);
    blend->setAttribute("decimals", 2);
    blend->setAttribute("minimum", 0);
    blend->setAttribute("maximum", 1);
    blend->setValue(0.5);
    QtVariantProperty* roll = add(QVariant::Int, "X轴旋转");
    roll->setAttribute("singleStep", 5);
    roll->setValue(10);
    QtBrowserItem* blendItem = browser->addProperty(blend);
    QtBrowserItem* rollItem = browser->addProperty(roll);

    clickValue(blendItem);
    auto* real = openEditor<QDoubleSpinBox>(browser.get());
    ASSERT_NE(real, nullptr);
    EXPECT_DOUBLE_EQ(real->singleStep(), 0.1);
    EXPECT_EQ(real->decimals(), 2);
    EXPECT_DOUBLE_EQ(real->minimum(), 0.0);
    EXPECT_DOUBLE_EQ(real->maximum(), 1.0);
    // One step up from 0.5 with a step of 0.1 gives 0.6. The comparison has a tolerance because
    // the sum is made in floating point.
    key(real, Qt::Key_Up);
    key(real, Qt::Key_Return);
    EXPECT_NEAR(blend->value().toDouble(), 0.6, 1e-9);

    clickValue(rollItem);
    auto* whole = openEditor<QSpinBox>(browser.get());
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->singleStep(), 5);
    // Two steps of 5 from 10 give 20; with a default step of 1 the result would be 12.
    key(whole, Qt::Key_Up);
    key(whole, Qt::Key_Up);
    key(whole, Qt::Key_Return);
    EXPECT_EQ(roll->value(), QVariant(20));
}

// Goes through the tree by keyboard alone: Space toggles a bool row, while F2 and Return each open
// the editor of a text row.
TEST_F(BrowserTest, KeyboardOpensEditorsAndTogglesChecks)
{
    QtVariantProperty* name = add(QVariant::String, "名称");
    QtVariantProperty* shadow = add(QVariant::Bool, "阴影");
    QtBrowserItem* nameItem = browser->addProperty(name);
    QtBrowserItem* shadowItem = browser->addProperty(shadow);
    QTreeWidget* tree = treeOf(browser.get());

    tree->setFocus();
    // Keys act on the current row of the focused tree, so both the focus and the current row must
    // be set before a key is sent.
    tree->setCurrentItem(rowOf(shadowItem), 0);
    key(tree, Qt::Key_Space);
    EXPECT_EQ(shadow->value(), QVariant(true));
    EXPECT_EQ(rowOf(shadowItem)->data(1, Qt::CheckStateRole), QVariant(Qt::Checked));

    tree->setCurrentItem(rowOf(nameItem), 0);
    key(tree, Qt::Key_F2);
    ASSERT_NE(openEditor<QLineEdit>(browser.get()), nullptr);
    typeIntoEditor(browser.get(), "room");
    key(openEditor<QLineEdit>(browser.get()), Qt::Key_Return);
    EXPECT_EQ(name->value(), QVariant("room"));

    tree->setCurrentItem(rowOf(nameItem), 0);
    key(tree, Qt::Key_Return);
    EXPECT_NE(openEditor<QLineEdit>(browser.get()), nullptr);
}

TEST_F(BrowserTest, DoubleClickOnACheckBoxTogglesTwice)
{
    QtVariantProperty* flag = add(QVariant::Bool, "光晕");
    QtBrowserItem* item = browser->addProperty(flag);
    QSignalSpy spy(&manager, &QtVariantPropertyManager::valueChanged);
    // What a double click delivers: press, release, double-click, release.
    QWidget* viewport = treeOf(browser.get())->viewport();
    // Both clicks must land on the same spot, so the point is worked out once, before the first
    // toggle.
    const QPoint at = cellCentre(item, 1);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    settle();
    // The value goes from false to true and back to false. The final value alone would also fit a
    // row that ignored the clicks, so the count of 2 is what proves both toggles.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(flag->value(), QVariant(false));
}

// Rejects a dialog that already holds another colour and expects neither a new value nor a signal.
TEST_F(BrowserTest, ColourDialogCancelChangesNothing)
{
    QtVariantProperty* colour = add(QVariant::Color, "背景颜色");
    colour->setValue(QColor(1, 2, 3));
    QtBrowserItem* item = browser->addProperty(colour);
    QSignalSpy spy(&manager, &QtVariantPropertyManager::valueChanged);
    chooseColour(item, QColor(200, 0, 0), false);
    EXPECT_EQ(colour->value().value<QColor>(), QColor(1, 2, 3));
    EXPECT_EQ(spy.count(), 0);
    // The editor stays open after a cancelled dialog, over the whole value
    // cell (the row's own swatch hidden under it); Escape closes it.
    QWidget* editor = openEditors(browser.get()).value(0);
    ASSERT_NE(editor, nullptr);
    QTreeWidget* tree = treeOf(browser.get());
    EXPECT_EQ(editor->geometry().left(), tree->header()->sectionViewportPosition(1));
    EXPECT_EQ(editor->geometry().width(), tree->header()->sectionSize(1));
    key(editor, Qt::Key_Escape);
    EXPECT_TRUE(openEditors(browser.get()).isEmpty());
}

// Under a window manager the browser's window can lose the focus before the
// dialog gets it: the editor must stay open and take the chosen colour.
TEST_F(BrowserTest, ColourEditorSurvivesLosingFocusWhileItsDialogRuns)
{
    QtVariantProperty* colour = add(QVariant::Color, "自发光");
    QtBrowserItem* item = browser->addProperty(colour);
    clickValue(item);
    QWidget* editor = openEditors(browser.get()).value(0);
    ASSERT_NE(editor, nullptr);
    QToolButton* button = editor->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);

    QTimer::singleShot(0, [editor] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Imitates the window losing the focus: the focused widget gives it up, and the editor is
        // told so directly with the reason a window change would carry.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(editor, &out);
        // Runs deferred deletes while the dialog is still open. An editor that closed itself on
        // losing focus would be gone by now, and the colour accepted below would not reach the
        // property.
        settle();
        dialog->setCurrentColor(QColor(5, 6, 7));
        dialog->accept();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    settle();

    EXPECT_EQ(colour->value().value<QColor>(), QColor(5, 6, 7));
}

// A colour has four child rows, one for each component, and editing one of them must change the
// colour as a whole.
TEST_F(BrowserTest, ColourRowsEditTheColour)
{
    QtVariantProperty* colour = add(QVariant::Color, "灯光颜色");
    colour->setValue(QColor(10, 20, 30));
    QtBrowserItem* item = browser->addProperty(colour);
    ASSERT_EQ(item->children().size(), 4);
    EXPECT_EQ(rowOf(item->children()[1])->text(0), QString::fromUtf8("绿"));
    EXPECT_EQ(rowOf(item->children()[1])->text(1), "20");
    EXPECT_EQ(rowOf(item)->data(1, Qt::DecorationRole).value<QColor>(), QColor(10, 20, 30));

    QSignalSpy spy(&manager, &QtVariantPropertyManager::valueChanged);
    // The first child is red: typing 200 turns (10, 20, 30) into (200, 20, 30) and leaves the
    // other components alone.
    clickValue(item->children()[0]);
    typeIntoEditor(browser.get(), "200");
    key(openEditors(browser.get()).value(0), Qt::Key_Return);

    EXPECT_EQ(colour->value().value<QColor>(), QColor(200, 20, 30));
    ASSERT_EQ(spy.count(), 1);
    // The one signal names the colour, not the component row that was edited.
    EXPECT_EQ(spy.at(0).at(0).value<QtProperty*>(), colour);
    EXPECT_EQ(rowOf(item)->text(1), "[200, 20, 30] (255)");
    EXPECT_EQ(rowOf(item)->data(1, Qt::DecorationRole).value<QColor>(), QColor(200, 20, 30));
}

// ------------------------------------------------------------ structure

TEST_F(BrowserTest, GroupShowsItsSubPropertiesInOrder)
{
    // The group is filled before it is added, so adding it must build the child rows too; a later
    // step covers a child that arrives when the group is already shown.
    QtVariantProperty* group = add(QtVariantPropertyManager::groupTypeId(), "效果");
    QtVariantProperty* type = add(QtVariantPropertyManager::enumTypeId(), "效果类型");
    type->setAttribute("enumNames", QStringList{"无效果", "玻璃"});
    QtVariantProperty* blend = add(QVariant::Double, "效果系数");
    group->addSubProperty(type);
    group->addSubProperty(blend);
    QtBrowserItem* item = browser->addProperty(group);

    ASSERT_EQ(item->children().size(), 2);
    EXPECT_EQ(item->children()[0]->property(), type);
    EXPECT_EQ(item->children()[1]->property(), blend);
    EXPECT_EQ(item->children()[0]->parent(), item);
    EXPECT_EQ(rowOf(item)->childCount(), 2);
    EXPECT_EQ(rowOf(item->children()[0])->text(0), "效果类型");
    EXPECT_EQ(rowOf(item->children()[0])->text(1), "无效果");
    EXPECT_TRUE(browser->isExpanded(item));

    // The group has no editor; its rows do.
    clickValue(item);
    EXPECT_TRUE(openEditors(browser.get()).isEmpty());
    clickValue(item->children()[1]);
    EXPECT_NE(openEditor<QDoubleSpinBox>(browser.get()), nullptr);
    key(openEditors(browser.get()).value(0), Qt::Key_Escape);

    // A sub-property added later appears under the shown group.
    QtVariantProperty* late = add(QVariant::Int, "late");
    group->addSubProperty(late);
    ASSERT_EQ(item->children().size(), 3);
    EXPECT_EQ(item->children()[2]->property(), late);
    EXPECT_EQ(rowOf(item->children()[2])->text(0), "late");

    // And one deleted leaves it.
    delete blend;
    // The late row moves from index 2 to index 1 once the one before it is gone, in the items and
    // in the tree alike.
    ASSERT_EQ(item->children().size(), 2);
    EXPECT_EQ(rowOf(item)->childCount(), 2);
    EXPECT_EQ(rowOf(item->children()[1])->text(0), "late");
}

// A second add of the same property returns the existing item and makes no new row, and a null
// property gives a null item without adding anything.
TEST_F(BrowserTest, AddingTheSameTopLevelPropertyAgainKeepsItsItem)
{
    QtVariantProperty* property = add(QVariant::Int, "x");
    QtBrowserItem* first = browser->addProperty(property);
    EXPECT_EQ(browser->addProperty(property), first);
    EXPECT_EQ(browser->addProperty(nullptr), nullptr);
    EXPECT_EQ(browser->topLevelItems().size(), 1);
    EXPECT_EQ(browser->topLevelItem(property), first);
    EXPECT_EQ(browser->properties(), QList<QtProperty*>{property});
    EXPECT_EQ(first->browser(), browser.get());
}

// Checks each state twice, through the browser's own query and on the tree row. The colour is used
// for expansion because it has child rows.
TEST_F(BrowserTest, ExpandedVisibleAndBoldStates)
{
    QtVariantProperty* colour = add(QVariant::Color, "漫反射");
    QtVariantProperty* named = add(QVariant::String, "名称");
    QtBrowserItem* colourItem = browser->addProperty(colour);
    QtBrowserItem* namedItem = browser->addProperty(named);

    EXPECT_TRUE(browser->isExpanded(colourItem));
    browser->setExpanded(colourItem, false);
    EXPECT_FALSE(browser->isExpanded(colourItem));
    EXPECT_FALSE(rowOf(colourItem)->isExpanded());

    EXPECT_TRUE(browser->isItemVisible(namedItem));
    browser->setItemVisible(namedItem, false);
    EXPECT_FALSE(browser->isItemVisible(namedItem));
    EXPECT_TRUE(rowOf(namedItem)->isHidden());

    EXPECT_FALSE(rowOf(namedItem)->font(0).bold());
    named->setModified(true);
    EXPECT_TRUE(rowOf(namedItem)->font(0).bold());
    named->setModified(false);
    EXPECT_FALSE(rowOf(namedItem)->font(0).bold());

    named->setPropertyName("renamed");
    EXPECT_EQ(rowOf(namedItem)->text(0), "renamed");
}

TEST_F(BrowserTest, ResizeModeSetsTheNameColumn)
{
    QHeaderView* header = treeOf(browser.get())->header();
    EXPECT_EQ(browser->resizeMode(), QtTreePropertyBrowser::Stretch);
    // Stretch is the initial mode, so it comes last: there it has to be set back from another mode
    // to pass.
    const QPair<QtTreePropertyBrowser::ResizeMode, QHeaderView::ResizeMode> modes[] = {
        {QtTreePropertyBrowser::Interactive, QHeaderView::Interactive},
        {QtTreePropertyBrowser::Fixed, QHeaderView::Fixed},
        {QtTreePropertyBrowser::ResizeToContents, QHeaderView::ResizeToContents},
        {QtTreePropertyBrowser::Stretch, QHeaderView::Stretch},
    };
    for (const auto& mode : modes) {
        browser->setResizeMode(mode.first);
        EXPECT_EQ(browser->resizeMode(), mode.first);
        EXPECT_EQ(header->sectionResizeMode(0), mode.second);
    }

    // Interactive: the user drags the border between the columns.
    browser->setResizeMode(QtTreePropertyBrowser::Interactive);
    header->resizeSection(0, 150);
    settle();
    // The last pixel of the name column, where the header takes a press as the start of a resize.
    // With the column starting at 0 and 150 wide, that is x = 149.
    const QPoint border(header->sectionViewportPosition(0) + header->sectionSize(0) - 1, header->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, border, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The move must report the left button as held, otherwise the header treats it as hovering.
    // Dragging by 60 widens the column from 150 to 210.
    QMouseEvent move(QEvent::MouseMove, border + QPoint(60, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, border + QPoint(60, 0), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &press);
    QApplication::sendEvent(header->viewport(), &move);
    QApplication::sendEvent(header->viewport(), &release);
    EXPECT_EQ(header->sectionSize(0), 210);
}

// ------------------------------------------------------- two browsers

TEST_F(BrowserTest, ManagerInTwoBrowsersKeepsBothInStep)
{
    // Declared before the second browser, so that it is destroyed after it.
    QtVariantEditorFactory otherFactory;
    // The fixture's browser is 400 wide and starts at 0, so an x of 420 keeps the two windows from
    // overlapping.
    auto other = shownBrowser(420);
    other->setFactoryForManager(&manager, &otherFactory);

    QtVariantProperty* range = add(QVariant::Double, "光照范围");
    QtVariantProperty* onoff = add(QVariant::Bool, "灯光开关");
    QtBrowserItem* here = browser->addProperty(range);
    QtBrowserItem* hereFlag = browser->addProperty(onoff);
    QtBrowserItem* there = other->addProperty(range);
    QtBrowserItem* thereFlag = other->addProperty(onoff);
    EXPECT_EQ(there->browser(), other.get());

    range->setValue(12.5);
    EXPECT_EQ(rowOf(here)->text(1), "12.50");
    EXPECT_EQ(rowOf(there)->text(1), "12.50");

    // An edit in the second browser shows in the first; one signal.
    QSignalSpy spy(&manager, &QtVariantPropertyManager::valueChanged);
    // The second window has to be active before its editor opens, since an editor that loses the
    // focus commits and closes.
    other->activateWindow();
    ASSERT_TRUE(zeltest::waitActive(other.get()));
    clickValue(there);
    typeIntoEditor(other.get(), "7");
    key(openEditors(other.get()).value(0), Qt::Key_Return);
    EXPECT_EQ(range->value(), QVariant(7.0));
    EXPECT_EQ(rowOf(here)->text(1), "7.00");
    EXPECT_EQ(spy.count(), 1);

    clickValue(hereFlag);
    EXPECT_EQ(rowOf(thereFlag)->data(1, Qt::CheckStateRole), QVariant(Qt::Checked));

    // Each browser keeps its own factory: unsetting one leaves the other.
    browser->unsetFactoryForManager(&manager);
    clickValue(here);
    EXPECT_TRUE(openEditors(browser.get()).isEmpty());
    clickValue(there);
    EXPECT_NE(openEditor<QDoubleSpinBox>(other.get()), nullptr);
    key(openEditors(other.get()).value(0), Qt::Key_Escape);

    // State changes reach both.
    onoff->setEnabled(false);
    EXPECT_FALSE(rowOf(hereFlag)->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(rowOf(thereFlag)->flags() & Qt::ItemIsEnabled);
}

// Clears the manager while a spin box with uncommitted text is open on one of its properties, and
// expects both browsers to be emptied and still usable.
TEST_F(BrowserTest, ClearRemovesPropertiesFromBothBrowsersWithAnEditorOpen)
{
    QtVariantEditorFactory otherFactory;
    auto other = shownBrowser(420);
    other->setFactoryForManager(&manager, &otherFactory);

    QtVariantProperty* group = add(QtVariantPropertyManager::groupTypeId(), "旋转");
    QtVariantProperty* colour = add(QVariant::Color, "高光颜色");
    QtVariantProperty* angle = add(QVariant::Int, "内角度");
    group->addSubProperty(angle);
    for (QtTreePropertyBrowser* b : {browser.get(), other.get()}) {
        b->addProperty(group);
        b->addProperty(colour);
    }
    // The first child of the group, that is, the integer row.
    clickValue(browser->topLevelItems()[0]->children()[0]);
    ASSERT_NE(openEditor<QSpinBox>(browser.get()), nullptr);
    typeIntoEditor(browser.get(), "33");

    // Created after the typing, so it counts only what clearing sends: the unfinished 33 must not
    // be committed on the way out.
    QSignalSpy spy(&manager, &QtVariantPropertyManager::valueChanged);
    manager.clear();
    settle();

    for (QtTreePropertyBrowser* b : {browser.get(), other.get()}) {
        EXPECT_TRUE(b->topLevelItems().isEmpty());
        EXPECT_TRUE(b->properties().isEmpty());
        EXPECT_EQ(treeOf(b)->topLevelItemCount(), 0);
        EXPECT_TRUE(openEditors(b).isEmpty());
    }
    EXPECT_EQ(spy.count(), 0);

    // Both go on working with new properties.
    QtVariantProperty* fresh = add(QVariant::Int, "new");
    QtBrowserItem* item = browser->addProperty(fresh);
    other->addProperty(fresh);
    fresh->setValue(4);
    EXPECT_EQ(rowOf(item)->text(1), "4");
    EXPECT_EQ(treeOf(other.get())->topLevelItem(0)->text(1), "4");
}

// Clearing a browser drops its items and rows, but the properties belong to the manager and stay
// alive.
TEST_F(BrowserTest, BrowserClearKeepsTheProperties)
{
    QtVariantProperty* property = add(QVariant::Int, "x");
    browser->addProperty(property);
    browser->clear();
    EXPECT_TRUE(browser->topLevelItems().isEmpty());
    EXPECT_EQ(treeOf(browser.get())->topLevelItemCount(), 0);
    EXPECT_TRUE(manager.properties().contains(property));

    // A cleared-off property no longer updates anything; re-adding works.
    property->setValue(5);
    QtBrowserItem* item = browser->addProperty(property);
    // The value was changed while no row showed the property, so 5 proves that a new row reads the
    // current value.
    EXPECT_EQ(rowOf(item)->text(1), "5");
}

// ------------------------------------------------------------ read-only

TEST_F(BrowserTest, WithoutFactoryRowsAreReadOnly)
{
    // SetUp() has connected the factory, so it is taken away first.
    browser->unsetFactoryForManager(&manager);
    QtVariantProperty* number = add(QVariant::Int, "索引");
    QtVariantProperty* text = add(QVariant::String, "名称");
    QtVariantProperty* flag = add(QVariant::Bool, "阴影");
    QtVariantProperty* colour = add(QVariant::Color, "环境光");
    QList<QtBrowserItem*> items;
    for (QtProperty* p : QList<QtProperty*>{number, text, flag, colour})
        items.append(browser->addProperty(p));
    // Adds the colour's first component row as a fifth item, because a child row must be read-only
    // along with its colour.
    items.append(items.last()->children().first());
    QSignalSpy spy(&manager, &QtVariantPropertyManager::valueChanged);

    for (QtBrowserItem* item : items) {
        clickValue(item);
        EXPECT_TRUE(openEditors(browser.get()).isEmpty()) << item->property()->propertyName().toStdString();
        EXPECT_FALSE(rowOf(item)->flags() & Qt::ItemIsEditable);
        // Read-only is not the same as disabled: the row loses the editable flag but stays
        // enabled.
        EXPECT_TRUE(rowOf(item)->flags() & Qt::ItemIsEnabled);
    }
    QTreeWidget* tree = treeOf(browser.get());
    // Item 2 is the bool row. It needs no editor to change, so Space is tried on it separately.
    tree->setCurrentItem(rowOf(items[2]), 0);
    key(tree, Qt::Key_Space);
    EXPECT_EQ(flag->value(), QVariant(false));
    EXPECT_EQ(spy.count(), 0);

    // The same rows become editable once a factory is set.
    browser->setFactoryForManager(&manager, &factory);
    clickValue(items[0]);
    EXPECT_NE(openEditor<QSpinBox>(browser.get()), nullptr);
}

TEST_F(BrowserTest, DisabledPropertyAndItsRowsAreNotEditable)
{
    QtVariantProperty* group = add(QtVariantPropertyManager::groupTypeId(), "移动");
    QtVariantProperty* x = add(QVariant::Double, "X轴移动");
    group->addSubProperty(x);
    QtVariantProperty* soft = add(QVariant::Double, "阴影柔化度");
    QtBrowserItem* groupItem = browser->addProperty(group);
    QtBrowserItem* softItem = browser->addProperty(soft);
    QtBrowserItem* xItem = groupItem->children().first();

    // Two ways to be disabled: this property directly, and the group's child only through its
    // parent.
    soft->setEnabled(false);
    group->setEnabled(false);
    for (QtBrowserItem* item : {softItem, xItem}) {
        clickValue(item);
        EXPECT_TRUE(openEditors(browser.get()).isEmpty());
        EXPECT_FALSE(rowOf(item)->flags() & Qt::ItemIsEnabled);
    }
    EXPECT_EQ(rowOf(xItem)->text(1), "0.00"); // still shown

    group->setEnabled(true);
    clickValue(xItem);
    EXPECT_NE(openEditor<QDoubleSpinBox>(browser.get()), nullptr);

    // Disabling a row while its editor is open cancels the edit.
    typeIntoEditor(browser.get(), "9");
    x->setEnabled(false);
    settle();
    EXPECT_TRUE(openEditors(browser.get()).isEmpty());
    // The typed 9 was never committed, so the value is still the initial 0.0.
    EXPECT_EQ(x->value(), QVariant(0.0));
}

// ------------------------------------------------------------ lifetimes

TEST_F(BrowserTest, ChangeHandlerMayRebuildThePageDuringAnEdit)
{
    QtVariantProperty* type = add(QtVariantPropertyManager::enumTypeId(), "效果类型");
    type->setAttribute("enumNames", QStringList{"无效果", "玻璃", "反射"});
    QtBrowserItem* item = browser->addProperty(type);
    // Like a panel, the handler ignores the changes its own rebuilding makes.
    int rebuilt = 0;
    // Without this guard the handler would call itself: setting the new page's value to 1 sends
    // valueChanged again, which would start another rebuild.
    bool rebuilding = false;
    QObject::connect(&manager, &QtVariantPropertyManager::valueChanged, [&](QtProperty*, const QVariant& value) {
        if (rebuilding)
            return;
        rebuilding = true;
        ++rebuilt;
        // Deletes the property whose change is being reported while its editor is still handling
        // the choice, so the browser and the editor must cope with losing both item and property
        // in mid-edit.
        manager.clear();
        browser->clear();
        QtVariantProperty* page = add(QVariant::Int, "rebuilt");
        page->setValue(value);
        browser->addProperty(page);
        rebuilding = false;
    });

    clickValue(item);
    QComboBox* combo = openEditor<QComboBox>(browser.get());
    ASSERT_NE(combo, nullptr);
    chooseFromCombo(combo, 1);

    EXPECT_EQ(rebuilt, 1);
    ASSERT_EQ(browser->topLevelItems().size(), 1);
    EXPECT_EQ(rowOf(browser->topLevelItems()[0])->text(0), "rebuilt");
    // The handler passes on the chosen enumeration index, 1, which an integer row shows as "1".
    EXPECT_EQ(rowOf(browser->topLevelItems()[0])->text(1), "1");
    EXPECT_TRUE(openEditors(browser.get()).isEmpty());
}

TEST_F(BrowserTest, FactoryOrManagerGoingAwayIsFollowed)
{
    auto ownFactory = std::make_unique<QtVariantEditorFactory>();
    auto ownManager = std::make_unique<QtVariantPropertyManager>();
    // A second manager with its own factory in the same browser, so both can be destroyed while
    // the browser lives on.
    browser->setFactoryForManager(ownManager.get(), ownFactory.get());
    QtVariantProperty* value = ownManager->addProperty(QVariant::Int, "x");
    QtBrowserItem* item = browser->addProperty(value);

    // The factory goes first, while the row still exists: the browser must forget it, and the row
    // becomes read-only instead of asking a deleted factory for an editor.
    ownFactory.reset();
    clickValue(item);
    EXPECT_TRUE(openEditors(browser.get()).isEmpty());

    // Takes its properties with it, so value and item must not be used after this line.
    ownManager.reset();
    EXPECT_TRUE(browser->topLevelItems().isEmpty());
    EXPECT_EQ(treeOf(browser.get())->topLevelItemCount(), 0);
}

TEST_F(BrowserTest, BrowserDeletedWithAnEditorOpenLeavesTheManagerIntact)
{
    QtVariantProperty* value = add(QVariant::Int, "x");
    browser->addProperty(value);
    clickValue(browser->topLevelItems()[0]);
    typeIntoEditor(browser.get(), "5");
    QSignalSpy spy(&manager, &QtVariantPropertyManager::valueChanged);

    // Destroys the browser with 5 typed but not committed. The checks below expect the text to be
    // dropped, leaving the value at 0 with no signal sent.
    browser.reset();
    settle();

    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(value->value(), QVariant(0));
    value->setValue(3); // no browser is left to reach
    EXPECT_EQ(value->value(), QVariant(3));
}

} // namespace
