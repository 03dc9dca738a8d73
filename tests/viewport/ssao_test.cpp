// The 3D view's ambient occlusion on the demo house: it darkens the corners
// of the room and leaves the open sky alone; its listeners hand out exactly
// the values they own.
#include "ViewFixture.h"

#include "PFXSSAO.h"
#include "PatientWait.h"

#include <OgreCompositorInstance.h>
#include <OgreCompositorManager.h>
#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>

using zeltest::DemoView;
using zeltest::meanLuma;
using zeltest::project;

// Two pictures are taken from one unmoved camera, the first with the effect off and the second
// with it on, so a pixel area found in one shows the same spot in the other. The test then
// compares mean brightness area by area: the floor corners must drop, the sky strip must stay.
TEST_F(DemoView, AmbientOcclusionDarkensRoomCornersNotTheSky)
{
    openDemoHouse();
    ASSERT_NE(widget->ssao(), nullptr);
    ASSERT_NE(widget->ssao()->compositor(), nullptr) << "the \"ssao\" compositor is in the media";
    EXPECT_FALSE(widget->ssao()->isEnabled()) << "the effect starts switched off";

    // From above the front wall, looking into the room and over it at the sky.
    ZelCore::setCameraPosition(camera(), Ogre::Vector3(0, 9, 8));
    ZelCore::setCameraOrientation(camera(), Ogre::Quaternion(Ogre::Degree(-25), Ogre::Vector3::UNIT_X));
    // This picture has to come before the key press, because J switches the effect on for the next
    // one.
    const QImage off = grab();
    pressAndRelease(Qt::Key_J);
    ASSERT_TRUE(widget->ssao()->isEnabled());
    const QImage on = grab();
    saveToGallery(off, "ssao_off_demo_house");
    saveToGallery(on, "ssao_on_demo_house");

    const std::vector<Ogre::Vector3> corners = {Ogre::Vector3(-2.95f, 0.02f, -2.45f),
                                                Ogre::Vector3(2.95f, 0.02f, -2.45f)};
    for (const Ogre::Vector3& corner : corners) {
        const QPoint at = project(camera(), off, corner);
        ASSERT_TRUE(off.rect().contains(at)) << corner;
        // Three pixels to each side of the projected corner make a 7 by 7 square, which averages
        // out the noise of single pixels.
        const QRect area(at.x() - 3, at.y() - 3, 7, 7);
        const double plain = meanLuma(off, area), occluded = meanLuma(on, area);
        // The ratio in the next check means little on a nearly black corner, so the plain picture
        // needs some light there. With a plain mean of 100, the occluded mean must be under 90.
        EXPECT_GT(plain, 20) << "the corner is lit";
        EXPECT_LT(occluded, plain * 0.9) << "corner " << corner << ": " << plain << " -> " << occluded;
    }
    const QRect sky(0, 0, off.width(), off.height() / 8);
    const double skyOff = meanLuma(off, sky), skyOn = meanLuma(on, sky);
    EXPECT_GT(skyOff, 40) << "the top of the picture is sky";
    EXPECT_NEAR(skyOn, skyOff, 2.0) << "the sky changed with the effect";
}

namespace {

// A material whose first pass has programs declaring the named values.
Ogre::MaterialPtr programMaterial(const std::string& name, bool farCorner, bool ptMat, bool far)
{
    // Both program names derive from the material's name, so materials with different names never
    // ask the manager for the same program twice.
    auto& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
    const std::string vpName = name + "/VP", fpName = name + "/FP";
    Ogre::HighLevelGpuProgramPtr vp = programs.createProgram(vpName, Ogre::RGN_DEFAULT, "glsl", Ogre::GPT_VERTEX_PROGRAM);
    // A GLSL compiler may drop a uniform that nothing reads. Adding farCorner times zero keeps it
    // in use without moving the vertex.
    vp->setSource(std::string("#version 120\n") + (farCorner ? "uniform vec3 farCorner;\n" : "")
                  + "void main() { gl_Position = ftransform()" + (farCorner ? " + vec4(farCorner, 0.0) * 0.0" : "")
                  + "; }\n");
    vp->load();
    Ogre::HighLevelGpuProgramPtr fp =
        programs.createProgram(fpName, Ogre::RGN_DEFAULT, "glsl", Ogre::GPT_FRAGMENT_PROGRAM);
    // Each declared uniform is also multiplied into the colour, again to keep it in use. With both
    // flags set the result reads vec4(1.0) * ptMat[0][0] * far.
    std::string body = "#version 120\n";
    if (ptMat)
        body += "uniform mat4 ptMat;\n";
    if (far)
        body += "uniform float far;\n";
    body += "void main() { gl_FragColor = vec4(1.0)";
    if (ptMat)
        body += " * ptMat[0][0]";
    if (far)
        body += " * far";
    body += "; }\n";
    fp->setSource(body);
    fp->load();
    Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
    Ogre::Pass* pass = m->getTechnique(0)->getPass(0);
    // The pass finds its programs by name, so both must have been created before this.
    pass->setVertexProgram(vpName);
    pass->setFragmentProgram(fpName);
    m->load();
    return m;
}

float floatValue(const Ogre::GpuProgramParametersSharedPtr& params, const char* name)
{
    // An undeclared name gives -1, which differs from both values the test expects, 0 and 321. For
    // a vector or matrix this would read the first float only.
    const Ogre::GpuConstantDefinition* def = params->_findNamedConstantDefinition(name);
    return def ? *params->getFloatPointer(def->physicalIndex) : -1.0f;
}

} // namespace

// The listener is called directly, with no frame rendered, and the values are read back from the
// pass's own program parameters.
TEST_F(DemoView, SsaoPassValuesGoOnlyToPass42AndOnlyWhereDeclared)
{
    ASSERT_NE(widget->ssao(), nullptr);
    Ogre::MaterialPtr both = programMaterial("ZelTest/SsaoBoth", true, true, true);
    Ogre::MaterialPtr onlyPt = programMaterial("ZelTest/SsaoPtOnly", false, true, false);
    // An unusual distance, so that finding 321 in the program shows it came from this camera.
    camera()->setFarClipDistance(321.0f);

    Ogre::Pass* pass = both->getTechnique(0)->getPass(0);
    // The foreign pass id must go first: after the call with kPassId the value would already be
    // 321 and this check could prove nothing.
    widget->ssao()->notifyMaterialRender(7, both);
    EXPECT_FLOAT_EQ(floatValue(pass->getFragmentProgramParameters(), "far"), 0.0f) << "pass 7 gets nothing";
    widget->ssao()->notifyMaterialRender(PFXSSAO::kPassId, both);
    EXPECT_FLOAT_EQ(floatValue(pass->getFragmentProgramParameters(), "far"), 321.0f);
    // Ogre lists the four near corners first, so index 4 is the first far corner. The view matrix
    // brings it from world to view space, the space farCorner is compared in.
    const Ogre::Vector3 corner = camera()->getViewMatrix(true) * camera()->getWorldSpaceCorners()[4];
    const Ogre::GpuConstantDefinition* fc =
        pass->getVertexProgramParameters()->_findNamedConstantDefinition("farCorner");
    ASSERT_NE(fc, nullptr);
    const float* value = pass->getVertexProgramParameters()->getFloatPointer(fc->physicalIndex);
    EXPECT_TRUE(Ogre::Vector3(value[0], value[1], value[2]).positionEquals(corner, 1e-2f));
    // ptMat maps the view-space point on the view axis at the near plane to
    // the middle of the picture.
    const Ogre::GpuConstantDefinition* pt = pass->getFragmentProgramParameters()->_findNamedConstantDefinition("ptMat");
    ASSERT_NE(pt, nullptr);
    const float* m = pass->getFragmentProgramParameters()->getFloatPointer(pt->physicalIndex);
    // A nonzero first element tells that the matrix was written.
    EXPECT_NE(m[0], 0.0f);

    // A program without "far" gets "ptMat" only, and no error.
    widget->ssao()->notifyMaterialRender(PFXSSAO::kPassId, onlyPt);
    Ogre::Pass* ptPass = onlyPt->getTechnique(0)->getPass(0);
    EXPECT_NE(ptPass->getFragmentProgramParameters()->_findNamedConstantDefinition("ptMat"), nullptr);
    EXPECT_EQ(ptPass->getFragmentProgramParameters()->_findNamedConstantDefinition("far"), nullptr);
}

TEST_F(DemoView, ShadowCamerasGetTheWideClipRange)
{
    ASSERT_NE(widget->ssao(), nullptr);
    Ogre::Camera* shadowCamera = engine->getOgreSceneManager()->createCamera("ZelTestShadowCamera");
    // Both start values differ from the expected ones, so the range checked below can only come
    // from the call.
    shadowCamera->setNearClipDistance(5);
    shadowCamera->setFarClipDistance(6);
    widget->ssao()->shadowTextureCasterPreViewProj(nullptr, shadowCamera, 0);
    EXPECT_FLOAT_EQ(shadowCamera->getNearClipDistance(), 0.01f);
    EXPECT_FLOAT_EQ(shadowCamera->getFarClipDistance(), 99990.0f);
}

// The effect lets go of the scene manager before it goes away, and a view
// deleted after the engine touches nothing.
TEST(SsaoLifetime, ListenersLeaveWithTheSceneManager)
{
    zeltest::guiApp();
    QDir::setCurrent(QString::fromUtf8(ZEL_TEST_BIN_DIR));
    // Declared before the session that keeps its address, so it is destroyed after it.
    zeltest::TestPorter porter;
    auto session = std::make_unique<Zel::SceneSession>(&porter);
    auto widget = std::make_unique<Zel::EventHandlingOgreWidget>(*session);
    widget->resize(64, 48);
    widget->show();
    ASSERT_TRUE(zeltest::waitExposed(widget.get()));
    ASSERT_TRUE(widget->initOgre());
    // Checked while the engine lives, so that the null found later is a real change.
    ASSERT_NE(widget->ssao()->compositor(), nullptr);
    session.reset();   // the shell's order: the engine first, then the view
    EXPECT_EQ(widget->ssao()->compositor(), nullptr);
    // The view's destructor runs here with the session already gone. There is nothing to compare
    // afterwards: getting through it is the check.
    widget.reset();
}
