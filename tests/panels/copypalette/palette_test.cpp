// The palette's copies: four at most, once each, their icons, dropping the
// copies of deleted objects, choosing one for pasting, emptying.
#include "PaletteFixture.h"

#include "OperateObject.h"

#include <QPushButton>
#include <QSignalSpy>

namespace zeltest {
namespace {

using PaletteTest = Palette;

// Six products with textures of their own in the demo house.
const char* const kProducts[] = {"20001_2", "20002_2", "20002_3", "20003_2", "20004_2", "20006_2"};

// The records go straight to the palette, so no selection or click in the 3D view is involved.
// With room for four, the fifth copy drops kProducts[0] and the others move up one place:
// copyAt(0) is then kProducts[1]. Copies and icons are checked at the same index because the two
// lists must stay in step.
TEST_F(PaletteTest, AFifthCopyPushesTheOldestOut)
{
    for (int i = 0; i < 5; ++i)
        palette->addMaterial(copyOf(kProducts[i], 0));
    ASSERT_EQ(palette->copyCount(), 4);
    EXPECT_EQ(palette->iconList()->count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(palette->copyAt(i).name, kProducts[i + 1]);
        EXPECT_EQ(palette->itemAt(i)->whatsThis().toStdString(), kProducts[i + 1]);
    }
    EXPECT_EQ(palette->iconList()->currentItem(), palette->itemAt(3)) << "the newest icon is selected";
}

TEST_F(PaletteTest, CopyingTheSameMaterialTwiceSelectsItsIconAgain)
{
    palette->addMaterial(copyOf("20001_2", 0));
    palette->addMaterial(copyOf("20003_2", 0));
    // By now the second copy's icon is the selected one, so the selection has to go back to place
    // 0. The repeated copy neither adds an icon nor moves the first.
    palette->addMaterial(copyOf("20001_2", 0));
    EXPECT_EQ(palette->copyCount(), 2);
    EXPECT_EQ(palette->iconList()->currentItem(), palette->itemAt(0));
}

TEST_F(PaletteTest, GlassShowsTheGlassIconAndAColourTextureItsOwnPicture)
{
    IZelEffectManager* fx = engine->getEffectsManager();
    EffectRequest glass;
    glass.kind = 0x4;
    glass.subEntity = subEntity("20001_2", 0);
    glass.camera = engine->getOgreCamera();
    // The glass is applied before copying, since the copy is expected to show the look the object
    // has at that moment.
    ASSERT_NE(fx->applyEffect(&glass), 0);
    // Reads the effect back first, so that a wrong icon below points to the palette and not to the
    // effect.
    ASSERT_NE(fx->getEffectFlags(subEntity("20001_2", 0)) & 0x4, 0);
    palette->addMaterial(copyOf("20001_2", 0));
    ASSERT_EQ(palette->copyCount(), 1);
    const QImage glassIcon = QPixmap(QStringLiteral(":/bolicaizhi11.jpg")).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(glassIcon.isNull()) << "the palette's pictures are compiled in";
    // Equal images have equal sizes, so the icon must show the picture at its own size, pixel for
    // pixel.
    EXPECT_EQ(iconAt(0), glassIcon);

    Ogre::MaterialPtr plain = Ogre::MaterialManager::getSingleton().create(
        "PalettePlainColour", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    Ogre::TextureUnitState* unit = plain->getTechnique(0)->getPass(0)->createTextureUnitState();
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    Ogre::Entity* cube = scene->createEntity("palette_colour", Ogre::SceneManager::PT_CUBE);
    cube->setMaterial(plain);
    scene->getRootSceneNode()->createChildSceneNode("palette_colour")->attachObject(cube);
    const std::string texture = fx->createColourTexture(cube->getSubEntity(0), 20, 40, 230, 0);
    ASSERT_EQ(texture.compare(0, 4, "col_"), 0);
    // The cube shares this material, so naming the texture now still reaches it. It has to happen
    // before the copy, as a unit without a texture is not copied.
    unit->setTextureName(texture);
    palette->addMaterial(copyOf("palette_colour", 0));
    ASSERT_EQ(palette->copyCount(), 2);
    const QImage icon = iconAt(1);
    ASSERT_EQ(icon.size(), QSize(64, 64));
    // The centre is read because it lies away from any border of the icon.
    const QColor centre = icon.pixelColor(32, 32);
    EXPECT_NEAR(centre.red(), 20, 2);
    EXPECT_NEAR(centre.green(), 40, 2);
    EXPECT_NEAR(centre.blue(), 230, 2);
}

// Textures of 24 and 16 bits a pixel are read through OGRE's conversion,
// never as 32-bit pixels past their buffers' ends (run under the sanitizers
// too).
TEST_F(PaletteTest, TwentyFourAndSixteenBitTexturesMakeTheirPictures)
{
    struct Case {
        const char* name;
        Ogre::PixelFormat format;
        int tolerance;
    };
    // The tolerance follows the colour depth. Five bits give steps of 255 / 31, about 8.2, so red
    // and blue may be off by nearly that much and 9 is allowed; eight bits need only 2 for
    // rounding.
    const Case cases[] = {{"col_probe24", Ogre::PF_R8G8B8, 2}, {"col_probe16", Ogre::PF_R5G6B5, 9}};
    const Ogre::ColourValue colour(0.8f, 0.3f, 0.1f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cubeWithTexture(c.name, c.format, colour);
        // The count before adding is also the index of the new icon, as copies are appended and
        // the two cases stay below the limit of four.
        const int before = palette->copyCount();
        palette->addMaterial(copyOf(c.name, 0));
        ASSERT_EQ(palette->copyCount(), before + 1);
        const QColor centre = iconAt(before).pixelColor(32, 32);
        // 0.8 of 255 is 204; 0.3 gives 76.5 and 0.1 gives 25.5, rounded to 77 and 26 below.
        EXPECT_NEAR(centre.red(), 204, c.tolerance);
        EXPECT_NEAR(centre.green(), 77, c.tolerance);
        EXPECT_NEAR(centre.blue(), 26, c.tolerance);
    }
}

TEST_F(PaletteTest, AMaterialWithoutATextureInItsUnitIsNotCopied)
{
    Ogre::MaterialPtr empty = Ogre::MaterialManager::getSingleton().create(
        "PaletteEmptyUnit", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    // The unit exists but names no texture, so a check that merely counts units would let this
    // material through.
    empty->getTechnique(0)->getPass(0)->createTextureUnitState();
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    Ogre::Entity* cube = scene->createEntity("palette_empty", Ogre::SceneManager::PT_CUBE);
    cube->setMaterial(empty);
    scene->getRootSceneNode()->createChildSceneNode("palette_empty")->attachObject(cube);
    palette->addMaterial(copyOf("palette_empty", 0));
    EXPECT_EQ(palette->copyCount(), 0);
    // An unknown object must be turned away quietly, without an exception and without an empty
    // entry.
    palette->addMaterial(copyOf("no_such_object", 0));
    EXPECT_EQ(palette->copyCount(), 0);
}

TEST_F(PaletteTest, ClickingAnIconChoosesItForPasting)
{
    palette->addMaterial(copyOf("20001_2", 0));
    palette->addMaterial(copyOf("20003_2", 0));
    // Adding a copy selects its icon but does not choose it for pasting; that takes a click.
    EXPECT_EQ(palette->currentCopy(), nullptr);
    palette->listItemClicked(palette->itemAt(0));
    ASSERT_NE(palette->currentCopy(), nullptr);
    EXPECT_EQ(palette->currentCopy()->name, "20001_2");
    ASSERT_FALSE(requestedModes.empty());
    EXPECT_EQ(requestedModes.back(), Zel::PaintMode::Paste);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BitmapCursor);
    // The override cursor belongs to the application, not to the palette. Clearing sets it back to
    // the arrow, so later tests do not start with the paste cursor.
    palette->clearCopies();
}

TEST_F(PaletteTest, DeletingAnObjectDropsEveryCopyOfItAndTheChoice)
{
    palette->addMaterial(copyOf("20002_2", 0));
    palette->addMaterial(copyOf("20003_2", 0));
    // The same object with another index is a copy of its own. The two stand at places 0 and 2
    // around another object's copy, and the chosen one is the last.
    palette->addMaterial(copyOf("20002_2", 1));
    palette->listItemClicked(palette->itemAt(2));
    // The object goes first, so removeCopy has to work from the stored name and cannot look the
    // object up.
    session->controller()->removeSelectObj({"20002_2"});
    palette->removeCopy(QStringLiteral("20002_2"));
    ASSERT_EQ(palette->copyCount(), 1);
    EXPECT_EQ(palette->copyAt(0).name, "20003_2");
    EXPECT_EQ(palette->iconList()->count(), 1);
    EXPECT_EQ(palette->currentCopy(), nullptr) << "a paste never uses the deleted object's copy";
    palette->clearCopies();
}

TEST_F(PaletteTest, ClearingEmptiesHidesAndEndsPasteMode)
{
    palette->addMaterial(copyOf("20001_2", 0));
    palette->listItemClicked(palette->itemAt(0));
    palette->clearCopies();
    EXPECT_EQ(palette->copyCount(), 0);
    EXPECT_EQ(palette->iconList()->count(), 0);
    EXPECT_EQ(palette->currentCopy(), nullptr);
    EXPECT_FALSE(palette->isVisible());
    ASSERT_FALSE(requestedModes.empty());
    EXPECT_EQ(requestedModes.back(), Zel::PaintMode::None);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
}

TEST_F(PaletteTest, CloseButtonOnlyHidesWhileClosingEndsPasteMode)
{
    palette->addMaterial(copyOf("20001_2", 0));
    palette->listItemClicked(palette->itemAt(0));
    // Counted after the icon was clicked, so the request for paste mode is already included.
    const std::size_t modes = requestedModes.size();
    // Takes the first push button found, so the palette's close button has to be that one.
    QPushButton* close = palette->findChild<QPushButton*>();
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(requestedModes.size(), modes) << "the close button leaves the paint mode";
    EXPECT_NE(palette->currentCopy(), nullptr);
    palette->show();
    // Closing the window, unlike the button's hiding, must end the paste mode. It is shown again
    // first so that a visible window is closed.
    palette->close();
    ASSERT_GT(requestedModes.size(), modes);
    EXPECT_EQ(requestedModes.back(), Zel::PaintMode::None);
    palette->clearCopies();
}

TEST_F(PaletteTest, ButtonImagesMakeAThreeStateStyleSheet)
{
    QPushButton button;
    // The pictures need not exist, because the sheet is compared as text; its order and spacing
    // therefore count.
    Zel::EffectCopyView::setButtonImages(&button, QStringLiteral(":/a.png"), QStringLiteral(":/b.png"),
                                         QStringLiteral(":/c.png"));
    EXPECT_EQ(button.styleSheet(),
              QStringLiteral("QPushButton{background-image: url(:/a.png);}QPushButton:hover{background-image: "
                             "url(:/b.png);}QPushButton:pressed{background-image: url(:/c.png);}QPushButton{border: 0;}"));
    EXPECT_TRUE(button.isFlat());
    EXPECT_TRUE(button.autoFillBackground());
}

} // namespace
} // namespace zeltest
