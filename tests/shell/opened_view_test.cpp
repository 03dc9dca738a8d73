// The view an open shows in the signed-in window, as a user meets it: a
// house whose file records no camera opens with the house in front of the
// camera.
#include "PictureCompare.h"
#include "ShellWindowFixture.h"
#include "ViewGallery.h"

#include "CameraPose.h"
#include "EditorSession.h"
#include "OgreEditorSystem.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <QDir>

#include <tinyxml.h>

#include <filesystem>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A copy of the demo house in a folder of its own whose scene file records
// no camera at all (its "cameras" element emptied, as a house generated and
// saved by an earlier version has it). Gone however the test ends.
struct HouseWithoutCamera {
    fs::path folder;
    std::string sceneFile;
    explicit HouseWithoutCamera(const fs::path& library)
        : folder(library / ("demo_nocamera" + std::to_string(::getpid())))
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(library / "DemoHouse"))
            fs::copy_file(entry.path(), folder / entry.path().filename());
        sceneFile = (folder / "DemoHouse.osm").string();
    }
    bool dropCameras() const
    {
        TiXmlDocument doc;
        if (!doc.LoadFile(sceneFile.c_str()) || !doc.RootElement())
            return false;
        TiXmlElement* cameras = doc.RootElement()->FirstChildElement("cameras");
        if (!cameras || !cameras->FirstChildElement("camera"))
            return false;
        cameras->Clear();
        return doc.SaveFile(sceneFile.c_str());
    }
    ~HouseWithoutCamera()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

// Where a point of the world falls in the camera's picture: x and y from -1
// to 1 across it; false when it lies behind the camera.
bool onPicture(Ogre::Camera* camera, const Ogre::Vector3& point, Ogre::Vector2* at)
{
    const Ogre::Vector3 seen = camera->getViewMatrix() * point;
    if (seen.z >= 0)
        return false;
    const Ogre::Vector3 projected = camera->getProjectionMatrix() * seen;
    *at = Ogre::Vector2(projected.x, projected.y);
    return true;
}

} // namespace

TEST(OpenedView, AHouseWhoseFileRecordsNoCameraOpensWithTheHouseInView)
{
    Zel::OgreMainWindow* w = zeltest::signedInWindow();
    ASSERT_NE(w, nullptr);
    const fs::path library = fs::path(QCoreApplication::applicationDirPath().toStdString()) / "Module/House";
    const HouseWithoutCamera house(library);
    ASSERT_TRUE(house.dropCameras());
    Ogre::Camera* camera = w->engine()->getOgreCamera();
    Ogre::SceneManager* sm = w->engine()->getOgreSceneManager();

    // The camera stands where the scene before left it: far off, looking away.
    Ogre::SceneNode* node = camera->getParentSceneNode();
    const Ogre::Vector3 away(400, 300, 400);
    ZelCore::setCameraPosition(camera, node ? node->convertWorldToLocalPosition(away) : away);
    ZelCore::setCameraDirection(camera, Ogre::Vector3(1, 0.2f, 1));

    w->sceneSaves()->setSceneOpen(true);   // no save question about the scene before
    w->sceneFiles()->openDownloadedHouse(QString::fromStdString(house.sceneFile),
                                         QString::fromStdString(house.folder.filename().string()));
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    ASSERT_TRUE(sm->hasEntity("house_house"));
    Ogre::Entity* walls = sm->getEntity("house_house");

    // The whole house is on the picture, its middle near the picture's.
    const Ogre::AxisAlignedBox box = walls->getWorldBoundingBox(true);
    Ogre::Vector2 middle;
    ASSERT_TRUE(onPicture(camera, box.getCenter(), &middle)) << "the house is behind the camera";
    EXPECT_LT(std::abs(middle.x), 0.3f) << middle;
    EXPECT_LT(std::abs(middle.y), 0.3f) << middle;
    for (const Ogre::Vector3& corner : box.getAllCorners()) {
        Ogre::Vector2 at;
        ASSERT_TRUE(onPicture(camera, corner, &at)) << corner << " is behind the camera";
        EXPECT_LE(std::abs(at.x), 1.0f) << corner << " is off the picture at " << at;
        EXPECT_LE(std::abs(at.y), 1.0f) << corner << " is off the picture at " << at;
    }

    // What the middle of the view shows is the house: without it the middle
    // looks otherwise.
    const QImage withHouse = zeltest::shownInGallery(w, QStringLiteral("opened_without_camera"));
    walls->setVisible(false);
    const QImage withoutHouse = zeltest::shownInGallery(w, QStringLiteral("opened_without_camera_house_hidden"));
    walls->setVisible(true);
    const QRect centre(withHouse.width() / 3, withHouse.height() / 3, withHouse.width() / 3, withHouse.height() / 3);
    EXPECT_GT(zeltest::meanDifference(withHouse.copy(centre), withoutHouse.copy(centre)), 10.0)
        << "the middle of the view does not show the house";
    ASSERT_TRUE(w->session()->close());
}
