// The product panel's views and what choosing an item makes of the editing
// controller's current resource.
#include "ProductPanelFixture.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>

namespace zeltest {
namespace {

// These names serve twice: the menu shows them and openCategory() takes them, so the tests steer
// the panel by the same text a user reads. What a choice does is then read in one of three places:
// the rows of the list, the panel's own category and path action, or
// controller().productToPlace(), which a click and selectionChanged() fill in.
const QString kPictures = QString::fromUtf8("常用图片");
const QString kModels = QString::fromUtf8("常用模型");
const QString kModules = QString::fromUtf8("常用模块");

using ProductPanelTest = ProductPanel;

TEST_F(ProductPanelTest, TheMenuShowsTheThreeCategoriesWithTheirNamesAsTipsAndData)
{
    // Opening a category first puts its name on the path action, so the empty text checked below
    // is the work of initMenu() and not just the starting state.
    panel->openCategory(kModels);
    panel->initMenu();
    ASSERT_EQ(texts(), (QStringList{kPictures, kModels, kModules}));
    for (int i = 0; i < 3; ++i) {
        QListWidgetItem* item = list()->item(i);
        EXPECT_EQ(item->toolTip(), item->text());
        EXPECT_EQ(item->statusTip(), item->text());
        EXPECT_EQ(item->data(Qt::UserRole).toString(), item->text());
        EXPECT_FALSE(item->icon().isNull());
    }
    EXPECT_TRUE(panel->pathAction()->text().isEmpty());
    EXPECT_EQ(panel->size(), QSize(488, 557));
}

TEST_F(ProductPanelTest, TheScanListsEachFolderOnceWithNamesInTheirStoredEncodingShownRight)
{
    panel->scanUserFolders();
    // The second scan must replace what the first one found. If it appended, each name below would
    // come up twice.
    panel->scanUserFolders();
    auto names = [&](int category) {
        QStringList n;
        for (const Zel::UserFolderFile& f : panel->folderFiles(category))
            n << f.name;
        return n;
    };
    const QString wood = QString::fromUtf8("木地板.jpg");
    const QString sofa = QString::fromUtf8("沙发.zip");
    // Sorted by name; the extension test is a containment test and keeps case.
    EXPECT_EQ(names(Zel::EntityViewWidget::Picture), (QStringList{"broken.jpg", wood}));
    // "a.zip.bak" gets in because ".zip" occurs inside it, not because the name ends that way. Its
    // row is later expected to read just "a".
    EXPECT_EQ(names(Zel::EntityViewWidget::Model), (QStringList{"a.zip.bak", sofa}));
    EXPECT_TRUE(names(Zel::EntityViewWidget::Module).isEmpty());
    // The stored bytes stay what is on disk.
    for (const Zel::UserFolderFile& f : panel->folderFiles(Zel::EntityViewWidget::Picture))
        if (f.name == wood)
            EXPECT_EQ(f.diskName, kWoodFloorGb + ".jpg");
}

TEST_F(ProductPanelTest, ACategoryShowsItsFilesByNameWithTheirPicturesAndThePlaceholderForABrokenOne)
{
    panel->scanUserFolders();
    panel->openCategory(kPictures);
    EXPECT_EQ(panel->currentCategory(), Zel::EntityViewWidget::Picture);
    EXPECT_EQ(panel->pathAction()->text(), kPictures);
    const QString wood = QString::fromUtf8("木地板");
    ASSERT_EQ(texts(), (QStringList{"broken", wood}));
    for (int i = 0; i < 2; ++i) {
        QListWidgetItem* item = list()->item(i);
        EXPECT_EQ(item->toolTip(), item->text());
        // For a file the user data is its folder, while a menu entry carries its own name there
        // and a catalogue item its number. The click test expects this same folder in the current
        // resource.
        EXPECT_EQ(item->data(Qt::UserRole).toString(), "User/UserPic/");
    }
    EXPECT_EQ(icon(row("broken")), folderErrorIcon());
    const QImage woodIcon = icon(row(wood));
    EXPECT_EQ(woodIcon.size(), QSize(128, 128));
    EXPECT_NE(woodIcon, folderErrorIcon());
    // JPEG is lossy, so the colour is held to limits instead of pure red. The centre lies inside
    // the picture even if fitting it to the square leaves bands at the edges.
    const QColor centre = woodIcon.pixelColor(64, 64);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);

    // A model stands for itself through the picture beside it.
    panel->openCategory(kModels);
    const QString sofa = QString::fromUtf8("沙发");
    ASSERT_EQ(texts(), (QStringList{"a", sofa}));
    EXPECT_EQ(icon(row("a")), folderErrorIcon());
    const QColor sofaCentre = icon(row(sofa)).pixelColor(64, 64);
    EXPECT_GT(sofaCentre.green(), 200);
    EXPECT_LT(sofaCentre.red(), 60);

    // The empty class lists nothing.
    panel->openCategory(kModules);
    EXPECT_EQ(panel->currentCategory(), Zel::EntityViewWidget::Module);
    EXPECT_EQ(list()->count(), 0);
}

TEST_F(ProductPanelTest, AMissingUserFolderListsNothing)
{
    // A panel of its own on the same session, since the fixture's panel has a root with folders in
    // it. The category must still change to Picture although there is nothing to list.
    Zel::EntityViewWidget empty(*session, nullptr, folder.path() + "/nowhere");
    empty.scanUserFolders();
    empty.openCategory(kPictures);
    EXPECT_EQ(empty.listWidget()->count(), 0);
    EXPECT_EQ(empty.currentCategory(), Zel::EntityViewWidget::Picture);
}

TEST_F(ProductPanelTest, ClickingAFileMakesItTheCurrentResourceOfItsCategory)
{
    panel->scanUserFolders();
    struct Case {
        QString category;
        QString item;
        std::string name, folder, number;
        DataAttribute kind;
    };
    // The file behind "a" is a.zip.bak, yet the click gives "a.zip": the name in the current
    // resource need not be the one on disk. Names are expected in UTF-8, also for the files stored
    // in GB2312.
    const Case cases[] = {
        {kModels, "a", "a.zip", "User/UserZip/", "a", DATA_MODEL},
        {kModels, QString::fromUtf8("沙发"), "沙发.zip", "User/UserZip/", "沙发", DATA_MODEL},
        {kPictures, QString::fromUtf8("木地板"), "木地板.jpg", "User/UserPic/", "木地板", DATA_PICTURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->openCategory(c.category);
        // Both flags are set to the opposite of what the click should leave, so a value kept from
        // the case before cannot satisfy the checks.
        controller().productToPlace().local = false;
        panel->setDragEntered(true);
        const int r = row(c.item);
        ASSERT_GE(r, 0);
        click(r);
        EXPECT_EQ(controller().productToPlace().fileName, c.name);
        EXPECT_EQ(controller().productToPlace().folder, c.folder);
        EXPECT_EQ(controller().productToPlace().number, c.number);
        EXPECT_EQ(controller().productToPlace().kind, c.kind);
        EXPECT_TRUE(controller().productToPlace().local);
        EXPECT_FALSE(panel->dragEntered()) << "a click lets the item be dragged in once more";
    }
}

TEST_F(ProductPanelTest, ACategoryEntryClickedBeforeAnyCategoryGivesItsNameAndNoKind)
{
    panel->initMenu();
    // Row 0 is the pictures entry. No category is open, so its text is taken as it stands, with no
    // extension added, for file name, folder and number alike.
    click(0);
    EXPECT_EQ(controller().productToPlace().fileName, kPictures.toStdString());
    EXPECT_EQ(controller().productToPlace().folder, kPictures.toStdString());
    EXPECT_EQ(controller().productToPlace().number, kPictures.toStdString());
    EXPECT_EQ(controller().productToPlace().kind, DATA_NONE);
}

TEST_F(ProductPanelTest, TheMenuBarReopensTheNamedCategoryAndTheLibraryActionGoesBackToTheMenu)
{
    panel->scanUserFolders();
    // Nothing opened yet: the path action shows the current category, none.
    panel->clickAction(panel->pathAction());
    EXPECT_EQ(list()->count(), 0);
    panel->openCategory(kModels);
    // A double click on a file re-opens the same category under that name.
    panel->listItemDClicked(list()->item(0));
    // "a" names no category, so the double click changes only the path text; the models stay open
    // and listed.
    EXPECT_EQ(panel->currentCategory(), Zel::EntityViewWidget::Model);
    EXPECT_EQ(panel->pathAction()->text(), "a");
    EXPECT_EQ(texts(), (QStringList{"a", QString::fromUtf8("沙发")}));
    // The path action opens whichever category its text names, so setting the text is enough to
    // send the click to the pictures.
    panel->pathAction()->setText(kPictures);
    panel->clickAction(panel->pathAction());
    EXPECT_EQ(panel->currentCategory(), Zel::EntityViewWidget::Picture);
    EXPECT_EQ(list()->count(), 2);
    panel->clickAction(panel->libraryAction());
    EXPECT_EQ(texts(), (QStringList{kPictures, kModels, kModules}));
    // The pause keeps thumbnails still waiting for catalogue items from being handed over while
    // the menu is shown.
    EXPECT_TRUE(panel->handOffPaused());
}

TEST_F(ProductPanelTest, ACatalogueRecordBecomesTheCurrentResourceWithItsSizeAndFolder)
{
    // The path is split into folder and file name: the leading ".\" goes and the backslashes turn,
    // so this one gives "Module/Mesh/" and "20002.zip".
    Record chair(".\\Module\\Mesh\\20002.zip", "20002", DATA_MODEL, "20002.jpg");
    Record tile(".\\Module\\Pic\\tile.jpg", "P1", DATA_PICTURE, "tile.jpg", "120x60");
    Record plain(".\\Module\\Pic\\plain.jpg", "P2", DATA_PICTURE, "plain.jpg", "");
    Record mine(".\\User\\UserPic\\mine.jpg", "P3", DATA_PICTURE, "mine.jpg", "30x40");
    panel->clearList();
    panel->addProductItem({&chair.product, &tile.product, &plain.product, &mine.product});
    ASSERT_EQ(texts(), (QStringList{"20002.zip", "tile.jpg", "plain.jpg", "mine.jpg"}));
    EXPECT_EQ(list()->item(1)->statusTip(), "120x60");
    EXPECT_EQ(list()->item(1)->whatsThis(), "tile.jpg");
    EXPECT_EQ(list()->item(1)->data(Qt::UserRole).toString(), "P1");

    panel->setDragEntered(true);
    panel->selectionChanged(list()->item(0));
    EXPECT_EQ(controller().productToPlace().fileName, "20002.zip");
    EXPECT_EQ(controller().productToPlace().folder, "Module/Mesh/");
    EXPECT_EQ(controller().productToPlace().number, "20002");
    EXPECT_EQ(controller().productToPlace().kind, DATA_MODEL);
    EXPECT_FALSE(controller().productToPlace().local);
    EXPECT_FALSE(panel->dragEntered());

    panel->selectionChanged(list()->item(1));
    EXPECT_EQ(controller().productToPlace().kind, DATA_PICTURE);
    // The size text reads U first, then V: "120x60" gives sizeU 120 and sizeV 60.
    EXPECT_EQ(controller().productToPlace().sizeV, 60.0f);
    EXPECT_EQ(controller().productToPlace().sizeU, 120.0f);
    panel->selectionChanged(list()->item(2));
    // An empty size falls back to 50 by 50. The tile chosen just before left 60 and 120, so these
    // values cannot be leftovers.
    EXPECT_EQ(controller().productToPlace().sizeV, 50.0f);
    EXPECT_EQ(controller().productToPlace().sizeU, 50.0f);
    panel->selectionChanged(list()->item(3));
    // This record lies under User, and that makes it local; the chair under Module was not.
    EXPECT_TRUE(controller().productToPlace().local);
    EXPECT_EQ(controller().productToPlace().folder, "User/UserPic/");
    EXPECT_EQ(controller().productToPlace().sizeV, 40.0f);
    EXPECT_EQ(controller().productToPlace().sizeU, 30.0f);
}

TEST_F(ProductPanelTest, AnItemWithoutARecordChangesOnlyTheDragFlag)
{
    panel->initMenu();
    // A marker value: a menu entry has no catalogue record behind it, so selectionChanged() must
    // leave this name alone and still clear the drag flag.
    controller().productToPlace().fileName = "before.zip";
    panel->setDragEntered(true);
    panel->selectionChanged(list()->item(0));
    EXPECT_EQ(controller().productToPlace().fileName, "before.zip");
    EXPECT_FALSE(panel->dragEntered());
}

// F3 let go, with any modifiers, hides the shown panel and shows it again;
// F3 going down and other keys let go leave it as it is.
TEST_F(ProductPanelTest, F3LetGoHidesThePanelAndShowsItAgain)
{
    struct Case {
        QEvent::Type type;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool switches;
    };
    // The order matters, as the cases share one panel. The four switching ones take it from shown
    // to hidden, shown, hidden and shown again, so those that must change nothing start with it
    // visible.
    const Case cases[] = {
        {QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier, true},
        {QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier, true},
        {QEvent::KeyRelease, Qt::Key_F3, Qt::ControlModifier, true},
        {QEvent::KeyRelease, Qt::Key_F3, Qt::ShiftModifier | Qt::AltModifier, true},
        {QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier, false},
        {QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier, false},
        {QEvent::KeyRelease, Qt::Key_F4, Qt::NoModifier, false},
        {QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, false},
    };
    ASSERT_TRUE(panel->isVisible());
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | static_cast<int>(c.modifiers)).toString().toStdString()
                     + (c.type == QEvent::KeyPress ? " down" : " let go"));
        const bool before = panel->isVisible();
        // sendEvent() delivers at once and also to a hidden widget, which the second and fourth
        // cases need. It does not take ownership, so the event may live on the stack.
        QKeyEvent event(c.type, c.key, c.modifiers);
        QCoreApplication::sendEvent(panel.get(), &event);
        EXPECT_EQ(panel->isVisible(), c.switches ? !before : before);
    }
}

} // namespace
} // namespace zeltest
