// The recent skins panel on the demo house: its grid, the pictures of the
// schemes, a scheme laid on the house by a double-click (and not while a
// scene loads), and Delete taking a scheme out of the house's records.
#include "LightListFixture.h"

#include "CHouseSkin.h"
#include "PatientWait.h"

#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <QFile>
#include <QSignalSpy>

#include <cstdlib>

#include <unistd.h>

namespace zeltest {
namespace {

using RecentSkins = LightListPanel;

const QString kScheme = QStringLiteral("演示皮肤");

std::string floorPicture(ZelCore::OgreEditorSystem* engine)
{
    Ogre::Entity* house = engine->getOgreSceneManager()->getEntity("house_house");
    Ogre::Pass* pass = house->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0);
    return pass->getNumTextureUnitStates() ? pass->getTextureUnitState(0)->getTextureName() : std::string();
}

std::vector<std::string> schemeNames(ZelCore::OgreEditorSystem* engine)
{
    return engine->getHouseSkin()->getSkinAlias();
}

// The user's double-click: its first click makes the picture current.
void doubleClickScheme(QListWidget* list, int index)
{
    const QPoint at = list->visualItemRect(list->item(index)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Pixels of the two pictures whose colour differs by more than a little.
int changedPixels(const QImage& a, const QImage& b)
{
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 24)
                ++changed;
        }
    return changed;
}

// A scheme without a usable picture shows the drawn placeholder of the
// cell's size: light grey, no red cross.
#define expectPlaceholder(item)                                                                                  \
    do {                                                                                                         \
        const QImage expected = skins->placeholderPicture().toImage().convertToFormat(QImage::Format_RGB32);     \
        ASSERT_EQ(expected.size(), QSize(180, 130));                                                             \
        const QImage shown = (item)->icon().pixmap(expected.size()).toImage().convertToFormat(QImage::Format_RGB32); \
        EXPECT_EQ(shown, expected);                                                                              \
        const QImage redX = QImage(QStringLiteral(":/icons/picError.png")).convertToFormat(QImage::Format_RGB32);  \
        EXPECT_NE((item)->icon().pixmap(redX.size()).toImage().convertToFormat(QImage::Format_RGB32), redX);     \
        int reddish = 0;                                                                                         \
        for (int y = 0; y < shown.height(); ++y)                                                                 \
            for (int x = 0; x < shown.width(); ++x) {                                                            \
                const QColor c = shown.pixelColor(x, y);                                                         \
                reddish += c.red() > c.green() + 60 ? 1 : 0;                                                     \
            }                                                                                                    \
        EXPECT_EQ(reddish, 0) << "the placeholder shows red";                                                    \
    } while (false)

// Pictures of 180 by 130, each in a cell with a line more below it for the
// scheme's name.
TEST_F(RecentSkins, APanelOf400By300GetsPicturesOf180By130AndALineForTheName)
{
    QListWidget* list = skins->list();
    const QSize grid = list->gridSize();
    EXPECT_EQ(grid.width(), 180);
    EXPECT_GE(grid.height(), 130 + list->fontMetrics().height());
    EXPECT_LE(grid.height(), 130 + 2 * list->fontMetrics().height());
    EXPECT_EQ(list->iconSize(), QSize(180, 130));
    EXPECT_EQ(list->viewMode(), QListView::IconMode);
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(list->dragDropMode(), QAbstractItemView::DragOnly);
    EXPECT_EQ(list->parentWidget(), skins.get());
    // A later size keeps the cells of the size at set-up.
    skins->show();
    ASSERT_TRUE(zeltest::waitExposed(skins.get()));
    skins->resize(640, 480);
    ASSERT_TRUE(QTest::qWaitFor([&] { return skins->size() == QSize(640, 480); }, zeltest::kPatientWaitMs));
    EXPECT_EQ(list->gridSize(), grid);
}

TEST_F(RecentSkins, EachSchemeShowsItsPictureOrTheMissingPicture)
{
    const QString drawn = QStringLiteral("绿色方案_%1").arg(::getpid());
    const QString path = skins->picturePath(drawn);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/Module/House/DemoHouse/DemoHouse_") + drawn + ".jpg")) << path.toStdString();
    QImage green(128, 96, QImage::Format_RGB32);
    green.fill(QColor(0, 200, 0));
    ASSERT_TRUE(green.save(path, "JPG"));

    skins->fillSkins({kScheme.toStdString(), drawn.toStdString()});
    QFile::remove(path);
    QListWidget* list = skins->list();
    ASSERT_EQ(list->count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list->item(i)->toolTip(), list->item(i)->text());
        EXPECT_EQ(list->item(i)->statusTip(), list->item(i)->text());
    }
    EXPECT_EQ(list->item(0)->text(), kScheme);
    EXPECT_EQ(list->item(1)->text(), drawn);
    // The demo scheme has no picture of its own: it shows the placeholder,
    // never the red-X picture of a broken file.
    expectPlaceholder(list->item(0));
    const QColor centre = list->item(1)->icon().pixmap(QSize(128, 96)).toImage().pixelColor(64, 48);
    EXPECT_LT(centre.red(), 30);
    EXPECT_GT(centre.green(), 170);

    // An empty list gives an empty grid.
    skins->fillSkins({});
    EXPECT_EQ(list->count(), 0);
}

TEST_F(RecentSkins, AHousePictureIsShownWholeInItsCellAndABrokenOneAsMissing)
{
    // A picture as large as the 3D view: red left half, blue right half.
    const QString large = QStringLiteral("大图方案_%1").arg(::getpid());
    const QString broken = QStringLiteral("坏图方案_%1").arg(::getpid());
    QImage view(1280, 960, QImage::Format_RGB32);
    view.fill(QColor(220, 0, 0));
    for (int y = 0; y < view.height(); ++y)
        for (int x = view.width() / 2; x < view.width(); ++x)
            view.setPixel(x, y, qRgb(0, 0, 220));
    ASSERT_TRUE(view.save(skins->picturePath(large), "JPG"));
    {
        QFile file(skins->picturePath(broken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
    }

    skins->fillSkins({large.toStdString(), broken.toStdString()});
    QFile::remove(skins->picturePath(large));
    QFile::remove(skins->picturePath(broken));
    QListWidget* list = skins->list();
    ASSERT_EQ(list->count(), 2);

    // The whole picture fits the 180 by 130 cell at its own proportions.
    const QList<QSize> sizes = list->item(0)->icon().availableSizes();
    ASSERT_EQ(sizes.size(), 1);
    EXPECT_EQ(sizes.front(), QSize(173, 130));
    const QImage shown = list->item(0)->icon().pixmap(sizes.front()).toImage();
    EXPECT_GT(shown.pixelColor(20, 65).red(), 180);
    EXPECT_LT(shown.pixelColor(20, 65).blue(), 60);
    EXPECT_GT(shown.pixelColor(150, 65).blue(), 180);
    EXPECT_LT(shown.pixelColor(150, 65).red(), 60);

    expectPlaceholder(list->item(1));
}

// The house opens with its current scheme laid; the house's own pictures
// come back first.
void houseOwnPictures(ZelCore::OgreEditorSystem* engine)
{
    engine->getHouseSkin()->initSkin();
    ASSERT_NE(floorPicture(engine), "DemoOakFloor.jpg");
}

TEST_F(RecentSkins, DoubleClickLaysTheSchemeOnTheHouse)
{
    houseOwnPictures(engine);
    skins->show();
    ASSERT_TRUE(zeltest::waitExposed(skins.get()));
    const QImage before = grab(4);
    doubleClickScheme(skins->list(), 0);
    EXPECT_EQ(floorPicture(engine), "DemoOakFloor.jpg");
    EXPECT_EQ(engine->getHouseSkin()->getCurrentSkinName(), kScheme.toStdString());
    const QImage after = grab(4);
    saveToGallery(before, "recentskins_before");
    saveToGallery(after, "recentskins_applied");
    // The floor fills a good part of the picture: a good part changes.
    EXPECT_GT(changedPixels(before, after), before.width() * before.height() / 20);
}

TEST_F(RecentSkins, LayingASchemeSaysWhetherTheLookChanged)
{
    houseOwnPictures(engine);
    skins->show();
    ASSERT_TRUE(zeltest::waitExposed(skins.get()));
    QSignalSpy said(skins.get(), &Zel::RecentFloorWallSkin::statusMessage);
    // The house shows its own pictures: the scheme changes the look.
    doubleClickScheme(skins->list(), 0);
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.takeFirst().at(0).toString(), QString::fromUtf8("已应用配色方案“%1”").arg(kScheme));
    // Laid again, nothing changes on screen, and the user is told so.
    doubleClickScheme(skins->list(), 0);
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.takeFirst().at(0).toString(),
              QString::fromUtf8("配色方案“%1”已应用，画面没有变化：户型现在就是这个方案的样子").arg(kScheme));
    // A scheme the house has no record of is not laid, and says so.
    auto* stray = new QListWidgetItem(QStringLiteral("无此方案"), skins->list());
    skins->list()->setCurrentItem(stray);
    skins->DoubleClick(stray);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.takeFirst().at(0).toString().startsWith(QString::fromUtf8("配色方案“无此方案”无法应用")));
}

TEST_F(RecentSkins, ADoubleClickWhileASceneLoadsChangesNothing)
{
    houseOwnPictures(engine);
    const std::string pictureBefore = floorPicture(engine);
    // The request is made; the loading thread starts from the event loop.
    ASSERT_TRUE(session->open(QStringLiteral("Module/House/DemoHouse/DemoHouse.osm")));
    ASSERT_TRUE(session->isLoading());
    skins->list()->setCurrentRow(0);
    skins->DoubleClick(skins->list()->item(0));
    EXPECT_EQ(floorPicture(engine), pictureBefore);
    ASSERT_TRUE(waitForSceneLoaded(*session, widget.get()));
    // Once loaded, the same double-click applies it.
    houseOwnPictures(engine);
    skins->list()->setCurrentRow(0);
    skins->DoubleClick(nullptr);
    EXPECT_EQ(floorPicture(engine), "DemoOakFloor.jpg");
}

TEST_F(RecentSkins, DeleteRemovesTheCurrentSchemeFromTheHouseAtOnce)
{
    QListWidget* list = skins->list();
    list->setCurrentRow(0);
    // Any other key changes nothing.
    QTest::keyClick(skins.get(), Qt::Key_A);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(schemeNames(engine), (std::vector<std::string>{kScheme.toStdString()}));
    QTest::keyClick(skins.get(), Qt::Key_Delete);
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(schemeNames(engine).empty());
    // Nothing current: Delete does nothing more.
    QTest::keyClick(skins.get(), Qt::Key_Delete);
    EXPECT_TRUE(schemeNames(engine).empty());
}

} // namespace
} // namespace zeltest
