// The size and distance labels in the program as it starts itself: the
// label font comes from the program's own resources, and a selected
// object's labels carry their numbers.
#include "ShellWindowFixture.h"

#include "EditorSession.h"
#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "SceneSession.h"
#include "ZelFileAccess.h"
#include "PatientWait.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreTextureManager.h>
#include <Overlay/OgreFontManager.h>

#include <QAction>
#include <QRegularExpression>

namespace {

// Names of the label textures: each begins with the text it shows.
QStringList labelTextures()
{
    QStringList names;
    auto textures = Ogre::TextureManager::getSingleton().getResourceIterator();
    while (textures.hasMoreElements()) {
        const QString name = QString::fromStdString(textures.getNext()->getName());
        if (name.contains(QLatin1String("_measureTex")))
            names << name;
    }
    return names;
}

} // namespace

TEST(MeasureLabels, SizeLabelsShowTheirNumbersInTheProgram)
{
    zeltest::ShellWindow& shell = zeltest::ShellWindow::get();
    ASSERT_TRUE(shell.startError().isEmpty()) << shell.startError().toStdString();
    Zel::OgreMainWindow* w = shell.window();
    ZelCore::OgreEditorSystem* engine = w->engine();
    const QString demo = QCoreApplication::applicationDirPath() + QStringLiteral("/Module/House/DemoHouse/DemoHouse.osm");
    ASSERT_TRUE(w->session()->open(demo));
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    shell.takeLog();

    // The first product of the house, selected as a click selects it.
    ZelCore::OperateObject* ctl = w->session()->controller();
    ASSERT_NE(ctl, nullptr);
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    Ogre::Entity* product = nullptr;
    for (const ZelCore::ZelEntityNode* node : engine->getSceneLoader()->records().entities) {
        const std::string name = node->entity->name;
        if (name.compare(0, 5, "light") != 0 && !ctl->objects().isHouseEntity(name) && scene->hasEntity(name)) {
            product = scene->getEntity(name);
            break;
        }
    }
    ASSERT_NE(product, nullptr) << "the demo house has products";
    ctl->selection().selectPart(product);

    // 显示物体尺寸 on: the frames draw the labels.
    QAction* showSize = w->action(QStringLiteral("showSizeAction"));
    ASSERT_NE(showSize, nullptr);
    showSize->trigger();
    const QRegularExpression number(QStringLiteral("^\\d+\\.\\d\\dM_measureTex"));
    QTest::qWaitFor([&] { return !labelTextures().filter(number).isEmpty(); }, zeltest::kPatientWaitMs);
    const QStringList log = shell.takeLog();
    EXPECT_TRUE(log.filter(QStringLiteral("can not create BlueHighway font")).isEmpty());
    ASSERT_NE(Ogre::FontManager::getSingletonPtr(), nullptr) << "the program starts without fonts";
    EXPECT_TRUE(Ogre::FontManager::getSingleton().getByName("BlueHighway", "General"));
    EXPECT_FALSE(labelTextures().filter(number).isEmpty()) << "no label with a number: " << labelTextures().join(QLatin1Char(' ')).toStdString();

    showSize->trigger();
    ctl->selection().clear();
}
