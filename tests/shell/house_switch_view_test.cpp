// Two houses with the same package names in one run, as a user meets them:
// the demo house, then a copy of the same work fetched from the library
// into a folder of its own (its scene as the program saved it, its files
// under the names the package gives them, as the library's unpacking
// writes them), then the demo house again, then a copy an earlier version
// unpacked under lower-case names, then the demo house once more. Each time
// the view shows the house's own pictures, the same as the first time, with
// no stand-in texture of a picture that could not be loaded.
#include "PictureCompare.h"
#include "ShellWindowFixture.h"
#include "ViewGallery.h"

#include "EditorSession.h"
#include "OgreEditorSystem.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"
#include "ZelFileAccess.h"

#include <OgreRenderWindow.h>

#include <QDir>

#include <cctype>
#include <filesystem>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Pixels of OGRE's stand-in for a texture that failed to load: saturated
// yellow, which nothing of the demo house is.
int standInPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() < 60)
                ++count;
        }
    return count;
}

// The fetched copy, unpacked as a house from the library is: its files in a
// folder of its own, under the names the package gives them or, as an
// earlier version wrote them, in lower case (the test writes its scene as
// the program saved it). Gone however the test ends.
struct FetchedCopy {
    fs::path folder;
    std::string sceneFile;
    FetchedCopy(const fs::path& library, const std::string& tag, bool lowerCase)
        : folder(library / ("demo_" + tag + std::to_string(::getpid())))
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(library / "DemoHouse")) {
            std::string name = entry.path().filename().string();
            if (lowerCase)
                for (char& c : name)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            fs::copy_file(entry.path(), folder / name);
        }
        sceneFile = (folder / (lowerCase ? "demohouse.osm" : "DemoHouse.osm")).string();
    }
    ~FetchedCopy()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

} // namespace

TEST(HouseSwitchView, EachHouseOfTheSamePackageNamesShowsItsOwnPictures)
{
    Zel::OgreMainWindow* w = zeltest::signedInWindow();
    ASSERT_NE(w, nullptr);
    const fs::path library = fs::path(QCoreApplication::applicationDirPath().toStdString()) / "Module/House";
    const FetchedCopy fetched(library, "kept", false);
    const FetchedCopy earlier(library, "lower", true);
    const QString demo = QString::fromStdString((library / "DemoHouse/DemoHouse.osm").string());
    const QString copy = QString::fromStdString(fetched.sceneFile);
    const QString lowerCopy = QString::fromStdString(earlier.sceneFile);

    struct Step {
        QString scene;
        QString folder;
        QString galleryName;
    };
    const Step steps[] = {
        {demo, QStringLiteral("DemoHouse"), QStringLiteral("house_switch_demo_first")},
        {copy, QString::fromStdString(fetched.folder.filename().string()), QStringLiteral("house_switch_fetched")},
        {demo, QStringLiteral("DemoHouse"), QStringLiteral("house_switch_demo_again")},
        {lowerCopy, QString::fromStdString(earlier.folder.filename().string()),
         QStringLiteral("house_switch_fetched_lower_case")},
        {demo, QStringLiteral("DemoHouse"), QStringLiteral("house_switch_demo_last")},
    };
    std::vector<QImage> pictures;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.galleryName.toStdString());
        w->sceneSaves()->setSceneOpen(true);   // no save question about the house before
        if (step.scene != demo)
            w->sceneFiles()->openDownloadedHouse(step.scene, step.folder);
        else
            ASSERT_TRUE(w->session()->open(step.scene));
        ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
        if (step.scene == demo && pictures.empty())
            for (const QString& copied : {copy, lowerCopy})
                ASSERT_TRUE(w->engine()->getSceneLoader()->writeXmlFile(copied.toStdString().c_str()));
        pictures.push_back(zeltest::shownInGallery(w, step.galleryName));
        EXPECT_EQ(0, standInPixels(pictures.back()));
    }
    // The same work from the same place: the same picture each time.
    for (std::size_t i = 1; i < pictures.size(); ++i)
        EXPECT_LT(zeltest::meanDifference(pictures[0], pictures[i]), 2.0) << steps[i].galleryName.toStdString();
    ASSERT_TRUE(w->session()->close());
}
