// Paste through the 3D view: a floor's look copied onto a wall by a click
// in paste mode, and one Ctrl+Z takes it back.
#include "PaletteFixture.h"

#include "OperateObject.h"

#include <OgreCamera.h>
#include <OgreSceneNode.h>

namespace zeltest {
namespace {

// The view's host with the palette behind its palette calls.
class PaletteHost : public RecordingCommands
{
public:
    // Not owned, and null until PasteTest::SetUp sets it. The view already holds this host by
    // then, so each palette call below checks for null.
    Zel::EffectCopyView* palette = nullptr;
    void addMaterialToPalette(const ZelCore::ZelEntityEffect& record) override
    {
        if (palette)
            palette->addMaterial(record);
    }
    void removeFromPalette(const QString& name) override
    {
        if (palette)
            palette->removeCopy(name);
    }
    bool paletteCurrent(QString& name, int& index) const override
    {
        const ZelCore::ZelEntityEffect* copy = palette ? palette->currentCopy() : nullptr;
        // Without a chosen copy the answer is false and the caller's name and index stay as they
        // were.
        if (!copy)
            return false;
        name = QString::fromStdString(copy->name);
        index = copy->index;
        return true;
    }
};

class PasteTest : public Palette
{
protected:
    std::unique_ptr<Zel::EventHandlingOgreWidget> makeWidget(Zel::SceneSession& scene, Zel::ViewHost*) override
    {
        // The host passed in is ignored: the view gets this fixture's own, whose calls lead to the
        // palette.
        return std::make_unique<Zel::EventHandlingOgreWidget>(scene, &host);
    }
    void SetUp() override
    {
        Palette::SetUp();
        if (HasFatalFailure())
            return;
        // Widget and palette exist only after the base's SetUp, so the wiring comes here.
        host.setView(widget.get());
        host.palette = palette.get();
        // A second listener beside the recording one: it carries the palette's mode to the host,
        // where the view's side of a paste begins.
        QObject::connect(palette.get(), &Zel::EffectCopyView::paintModeRequested,
                         [this](Zel::PaintMode mode) { host.setPaintMode(mode); });
    }

    std::string textureOf(const std::string& name, int index) const
    {
        Ogre::Pass* pass = subEntity(name, index)->getMaterial()->getTechnique(0)->getPass(0);
        // Only the first texture unit is read; a pass without one gives an empty string.
        return pass->getNumTextureUnitStates() ? pass->getTextureUnitState(0)->getTextureName() : std::string();
    }
    // Looks at the back wall and clicks on it, high above the furniture.
    void clickBackWall()
    {
        // The node's own shift and turn are cleared first, so nothing left from the starting view
        // adds to the camera placement below.
        camera()->getParentSceneNode()->setPosition(Ogre::Vector3::ZERO);
        camera()->getParentSceneNode()->setOrientation(Ogre::Quaternion::IDENTITY);
        ZelCore::setCameraPosition(camera(), Ogre::Vector3(0.0f, 1.5f, 2.0f));
        ZelCore::lookCameraAt(camera(), Ogre::Vector3(0.0f, 1.5f, -2.5f));
        const QImage frame = grab();
        const QPoint at = project(camera(), frame, Ogre::Vector3(-0.4f, 2.1f, -2.45f));
        // The frame was drawn after the camera moved, so the point fits this view. A point outside
        // it would make a click that hits nothing.
        ASSERT_TRUE(QRect(QPoint(0, 0), frame.size()).contains(at));
        QTest::mouseClick(widget.get(), Qt::LeftButton, Qt::NoModifier, at);
    }

    PaletteHost host;
};

TEST_F(PasteTest, AFloorsLookPastedOntoAWallIsUndoneInOneStep)
{
    const std::string floorTexture = textureOf("house_house", 0);
    const std::string wallTexture = textureOf("house_house", 1);
    ASSERT_FALSE(floorTexture.empty());
    // With equal textures neither the paste nor its undo could be seen.
    ASSERT_NE(floorTexture, wallTexture);

    palette->addMaterial(copyOf("house_house", 0));
    palette->listItemClicked(palette->itemAt(0));
    ASSERT_EQ(host.paintMode(), Zel::PaintMode::Paste);

    // Kept just to compare addresses: another record at the cursor shows that the paste was
    // entered in the undo list.
    const Operate* last = session->controller()->undoList().cursorRecord();
    clickBackWall();
    // Index 1 is the wall's part of the same entity whose part 0 is the floor.
    ASSERT_EQ(session->controller()->selection().currentSubIndex(), 1) << "the click hit the wall";
    EXPECT_EQ(textureOf("house_house", 1), floorTexture) << "the wall wears the floor's picture";
    ASSERT_NE(session->controller()->undoList().cursorRecord(), last);
    EXPECT_EQ(session->controller()->undoList().cursorRecord()->kind, OPERATE_COLOURPANEL);
    saveToGallery(grab(), "copypalette_wall_pasted");

    // The keys go through the view, so its shortcut handling is tested along with the undo list.
    pressAndRelease(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(textureOf("house_house", 1), wallTexture) << "one Ctrl+Z gives the wall its own look back";
    palette->clearCopies();
}

} // namespace
} // namespace zeltest
