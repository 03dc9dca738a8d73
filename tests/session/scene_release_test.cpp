// What a scene loaded goes when the scene goes: a house of many objects
// with looks of their own (materials, colour textures), lights and a
// viewpoint, opened through the session as the open command does, leaves
// no resource, resource group, archive or camera of its own behind once it
// is closed or another house replaces it, and reopening it again and again
// keeps exactly what its second open kept.
#include "EditorSessionFixture.h"
#include "LargeHouse.h"
#include "OgreResourceCensus.h"
#include "ZelSceneCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace {

constexpr int kObjects = 140;

class SceneRelease : public zeltest::EditorSessionFixture
{
protected:
    void SetUp() override
    {
        EditorSessionFixture::SetUp();
        if (!HasFatalFailure())
            editor.scanLibrary();
    }

    zeltest::LargeHouse writeHouse(const std::string& name, int variant)
    {
        zeltest::LargeHouse house;
        std::string why;
        EXPECT_TRUE(zeltest::writeLargeHouse(ZEL_TEST_BIN_DIR, dir.path().toStdString() + "/" + name, name, kObjects,
                                             house, &why, variant))
            << why;
        return house;
    }

    // As the open command opens a file: checked once, then loaded on the
    // session's loading thread with the checked document, a frame drawn.
    bool open(const zeltest::LargeHouse& house)
    {
        std::string why;
        std::unique_ptr<ZelCore::CheckedSceneFile> checked = ZelCore::readCheckedSceneFile(house.sceneFile, &why);
        if (!checked) {
            ADD_FAILURE() << house.sceneFile << ": " << why;
            return false;
        }
        if (!editor.session->open(QString::fromStdString(house.sceneFile), Zel::SceneSession::Naming::Named,
                                  std::move(checked))
            || !zeltest::waitForSceneLoaded(*editor.session, editor.widget.get()))
            return false;
        editor.widget->renderFrame();
        return true;
    }

    zeltest::OgreResourceCensus census() const
    {
        return zeltest::takeOgreResourceCensus(editor.engine->getOgreSceneManager());
    }
};

} // namespace

// The program's own media (the download placeholder, the light marker)
// load with the first house and stay; everything the second house brought
// (its colour textures, its viewpoint camera, its package and products)
// goes with it, closed or replaced.
TEST_F(SceneRelease, AClosedHouseLeavesNothingOfItsOwn)
{
    const zeltest::LargeHouse first = writeHouse("ReleaseFirst", 0);
    const zeltest::LargeHouse second = writeHouse("ReleaseSecond", 1);
    const zeltest::LargeHouse third = writeHouse("ReleaseThird", 2);

    ASSERT_TRUE(open(first));
    ASSERT_TRUE(editor.session->close());
    editor.widget->renderFrame();
    const zeltest::OgreResourceCensus closed = census();
    ASSERT_EQ(closed.perType.count("Texture"), 1u);

    ASSERT_TRUE(open(second));
    const zeltest::OgreResourceCensus shown = census();
    ASSERT_FALSE(zeltest::censusAdded(closed, shown).empty()) << "the second house brought nothing of its own";
    ASSERT_TRUE(editor.session->close());
    editor.widget->renderFrame();
    EXPECT_TRUE(census() == closed) << "left behind by the closed house:\n" << zeltest::censusAdded(closed, census());

    // Replaced by an open instead of a close: the third house's own go when
    // the first one comes back.
    ASSERT_TRUE(open(first));
    const zeltest::OgreResourceCensus firstShown = census();
    ASSERT_TRUE(open(third));
    ASSERT_TRUE(open(first));
    EXPECT_TRUE(census() == firstShown) << "left behind by the replaced house:\n"
                                        << zeltest::censusAdded(firstShown, census());
}

// Reopening one house: every open after the second holds what the second
// held, resource by resource, group by group, camera by camera, and the
// scene has as many objects and lights as the house.
TEST_F(SceneRelease, ReopeningAHouseKeepsWhatItsSecondOpenKept)
{
    const zeltest::LargeHouse house = writeHouse("ReleaseAgain", 0);
    ASSERT_TRUE(open(house));
    ASSERT_TRUE(open(house));
    const zeltest::OgreResourceCensus second = census();
    Ogre::SceneManager* scene = editor.engine->getOgreSceneManager();
    const std::size_t entities = scene->getMovableObjects("Entity").size();
    const std::size_t lights = scene->getMovableObjects("Light").size();
    ASSERT_GT(entities, static_cast<std::size_t>(kObjects));
    for (int n = 3; n <= 5; ++n) {
        SCOPED_TRACE("open " + std::to_string(n));
        ASSERT_TRUE(open(house));
        EXPECT_TRUE(census() == second) << "kept beyond the second open:\n"
                                        << zeltest::censusAdded(second, census()) << "gone since:\n"
                                        << zeltest::censusAdded(census(), second);
        EXPECT_EQ(scene->getMovableObjects("Entity").size(), entities);
        EXPECT_EQ(scene->getMovableObjects("Light").size(), lights);
    }
}
