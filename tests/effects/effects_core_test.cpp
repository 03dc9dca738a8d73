// The core of the effects library, used through libZelEffect.so as the
// program uses it: its shader programs on Mesa, material attributes, colour
// textures, surface areas, shadow lights and the shadow-update switch, the
// glow techniques and the G-buffer scheme.
#include "EffectLibraryLoader.h"
#include "EffectTestScene.h"

#include <OgreCompositorManager.h>
#include <OgreHardwareBufferManager.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreLight.h>
#include <OgreMesh.h>
#include <OgreRenderTexture.h>
#include <OgreSubMesh.h>
#include <OgreTextureManager.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

using EffectTest::LibraryManager;
using EffectTest::OgreScene;

namespace {

// The initializer runs before main, so the environment is in place when the tests start.
// GoogleTest takes over the object, sets it up before the first test and deletes it at the end, so
// nothing here may delete it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new OgreScene);

// One expected program: the name it is looked up by and the stage it must belong to. The compile
// test and the second-library test both walk this table.
struct ProgramRow {
    const char* name;
    Ogre::GpuProgramType type;
};

// Every program the library makes, in the order it makes them.
const ProgramRow kPrograms[] = {
    {"zel_ch_vp", Ogre::GPT_VERTEX_PROGRAM},           {"zel_ch_fp", Ogre::GPT_FRAGMENT_PROGRAM},
    {"zel_ambient_ch_vp", Ogre::GPT_VERTEX_PROGRAM},   {"zel_ambient_ch_fp", Ogre::GPT_FRAGMENT_PROGRAM},
    {"zel_chn_vp", Ogre::GPT_VERTEX_PROGRAM},          {"zel_chn_fp", Ogre::GPT_FRAGMENT_PROGRAM},
    {"zel_ambient_chn_vp", Ogre::GPT_VERTEX_PROGRAM},  {"zel_ambient_chn_fp", Ogre::GPT_FRAGMENT_PROGRAM},
    {"zel_chr_vp", Ogre::GPT_VERTEX_PROGRAM},          {"zel_chr_fp", Ogre::GPT_FRAGMENT_PROGRAM},
    {"zel_ambient_chr_vp", Ogre::GPT_VERTEX_PROGRAM},  {"zel_ambient_chr_fp", Ogre::GPT_FRAGMENT_PROGRAM},
    {"zel_chrn_vp", Ogre::GPT_VERTEX_PROGRAM},         {"zel_chrn_fp", Ogre::GPT_FRAGMENT_PROGRAM},
    {"zel_ambient_chrn_vp", Ogre::GPT_VERTEX_PROGRAM}, {"zel_ambient_chrn_fp", Ogre::GPT_FRAGMENT_PROGRAM},
    {"zel_glass_x2_vp", Ogre::GPT_VERTEX_PROGRAM},     {"zel_glass_x2_fp", Ogre::GPT_FRAGMENT_PROGRAM},
    {"zel_dark_light_vp", Ogre::GPT_VERTEX_PROGRAM},   {"zel_dark_light_fp", Ogre::GPT_FRAGMENT_PROGRAM},
    {"zel_glow_fp_a", Ogre::GPT_FRAGMENT_PROGRAM},     {"zel_glow_fp_b", Ogre::GPT_FRAGMENT_PROGRAM},
};

// GoogleTest builds a fresh fixture for each test, so each one starts with its own manager,
// already initialised on the scene and viewport. Effects, shadow lights and scene values set in
// one test are therefore not carried on in m to the next.
class Core : public EffectTest::SceneTest {
protected:
    void SetUp() override
    {
        // The pointer is checked before its first use. A failed ASSERT leaves SetUp, and
        // GoogleTest then skips the test body.
        ASSERT_NE(m.ptr, nullptr);
        ASSERT_TRUE(m->init(scene(), viewport()));
    }
    void TearDown() override
    {
        // The render texture's viewport refers to the fixture's camera, so it goes first, before
        // the base class's TearDown at the end.
        destroyTarget();
        m->clearAllEffects();
        // init puts a "Glow" compositor on the viewport's chain, and clearAllEffects leaves it
        // there. Removing the whole chain lets the next test's init start from a viewport without
        // one.
        Ogre::CompositorManager::getSingleton().removeCompositorChain(viewport());
        EffectTest::SceneTest::TearDown();
    }

    // Short form for an effect request on this fixture's manager; the result is the one the
    // request returns.
    int apply(Ogre::SubEntity* sub, int kind) { return EffectTest::requestEffect(m.ptr, sub, kind); }

    // Draws one frame of the test camera into a small render texture.
    void renderFrame()
    {
        // The target is made on the first call and reused later. A second createManual under the
        // same name would fail, and so would a second viewport at the same Z-order.
        if (!m_rtt) {
            // Nothing reads the picture, so 16 x 16 pixels are enough; what counts is that OGRE
            // really draws a frame.
            m_rtt = Ogre::TextureManager::getSingleton().createManual(
                "core_rtt", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 16, 16, 0, Ogre::PF_BYTE_RGBA,
                Ogre::TU_RENDERTARGET);
            m_rtt->getBuffer()->getRenderTarget()->addViewport(camera());
        }
        // update() draws at once, so the frame is done when renderFrame returns and needs no
        // render loop.
        m_rtt->getBuffer()->getRenderTarget()->update();
    }
    void destroyTarget()
    {
        // Tests that never draw a frame have no target, and TearDown calls this for them too.
        if (!m_rtt)
            return;
        // Viewports are taken off while the texture still exists, then the manager drops the
        // texture, and last the fixture lets go of its own reference.
        m_rtt->getBuffer()->getRenderTarget()->removeAllViewports();
        Ogre::TextureManager::getSingleton().remove(m_rtt);
        m_rtt.reset();
    }

    // Null until renderFrame is first called and again after destroyTarget; both functions use
    // that as their test.
    Ogre::TexturePtr m_rtt;

    LibraryManager m;
};

// ---- Programs ----------------------------------------------------------------------

TEST_F(Core, EveryProgramCompilesOnThisDriver)
{
    Ogre::HighLevelGpuProgramManager& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
    for (const ProgramRow& row : kPrograms) {
        // Adds the program's name to each failure message in this pass of the loop, since the
        // checks themselves do not show it.
        SCOPED_TRACE(row.name);
        Ogre::HighLevelGpuProgramPtr program = Ogre::static_pointer_cast<Ogre::HighLevelGpuProgram>(
            programs.getByName(row.name, Ogre::RGN_DEFAULT));
        // ASSERT and not EXPECT: the checks below go through this pointer, which is null when the
        // name is unknown.
        ASSERT_TRUE(program);
        EXPECT_EQ(program->getLanguage(), "glsl");
        EXPECT_EQ(program->getType(), row.type);
        EXPECT_FALSE(program->hasCompileError());
        // The test itself never loads a program, so one that was merely declared and left for its
        // first use would fail here.
        EXPECT_TRUE(program->isLoaded());
        EXPECT_TRUE(program->isSupported());
    }
}

// Links a vertex and a fragment source (or a fragment source alone, with
// the fixed-function vertex stage) in the current GL context; the linker's
// message when it fails.
std::string linkError(const std::string& vertex, const std::string& fragment)
{
    // Plain GL calls are used here, outside OGRE's own program objects, so a GL context must be
    // current when the function is called. An empty result means that everything compiled and
    // linked.
    GLuint program = glCreateProgram();
    std::vector<GLuint> shaders;
    std::string error;
    // Compiles one stage and attaches it even when compilation fails. The link then fails as well,
    // so the returned text holds both the "compile failed" mark and the linker's message.
    auto compile = [&](GLenum type, const std::string& source) {
        GLuint shader = glCreateShader(type);
        const char* text = source.c_str();
        // The null length array tells GL that the text ends at its terminator, which c_str()
        // guarantees.
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok)
            error += "compile failed; ";
        glAttachShader(program, shader);
        shaders.push_back(shader);
    };
    // With no vertex shader attached, the fixed-function stage feeds the fragment shader. That is
    // how the glow programs are linked.
    if (!vertex.empty())
        compile(GL_VERTEX_SHADER, vertex);
    compile(GL_FRAGMENT_SHADER, fragment);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        // The buffer starts as zeros and GL is given 2047 bytes including its terminator, so a
        // longer message is cut to 2046 characters and always ends properly.
        char info[2048] = {};
        glGetProgramInfoLog(program, sizeof(info) - 1, nullptr, info);
        error += std::string("link failed: ") + info;
    }
    // Deleting an attached shader only marks it; GL frees it when the program is deleted below.
    // This order leaves no GL objects behind, whether the link worked or not.
    for (GLuint shader : shaders)
        glDeleteShader(shader);
    glDeleteProgram(program);
    return error;
}

std::string sourceOf(const std::string& name)
{
    Ogre::HighLevelGpuProgramPtr program = Ogre::static_pointer_cast<Ogre::HighLevelGpuProgram>(
        Ogre::HighLevelGpuProgramManager::getSingleton().getByName(name, Ogre::RGN_DEFAULT));
    // An unknown name gives an empty string and not a null pointer access, so callers can test the
    // result with empty().
    return program ? program->getSource() : std::string();
}

// Each vertex program with the fragment program it serves (the glow
// programs with the fixed-function vertex stage) links on this driver; a
// pair whose varyings do not agree is caught by the same check.
TEST_F(Core, EveryProgramPairLinksOnThisDriver)
{
    // One combination to link. A null vertex name stands for the fixed-function stage, and links
    // says whether the linker has to accept the pair.
    struct Pair {
        const char* vertex;
        const char* fragment;
        bool links;
    };
    // The first twelve rows use each of the 22 programs of kPrograms once: ten vertex and fragment
    // pairs and the two glow programs. The last row must fail, which shows that the check can tell
    // a bad pair from a good one.
    const Pair pairs[] = {
        {"zel_ch_vp", "zel_ch_fp", true},
        {"zel_ambient_ch_vp", "zel_ambient_ch_fp", true},
        {"zel_chn_vp", "zel_chn_fp", true},
        {"zel_ambient_chn_vp", "zel_ambient_chn_fp", true},
        {"zel_chr_vp", "zel_chr_fp", true},
        {"zel_ambient_chr_vp", "zel_ambient_chr_fp", true},
        {"zel_chrn_vp", "zel_chrn_fp", true},
        {"zel_ambient_chrn_vp", "zel_ambient_chrn_fp", true},
        {"zel_glass_x2_vp", "zel_glass_x2_fp", true},
        {"zel_dark_light_vp", "zel_dark_light_fp", true},
        {nullptr, "zel_glow_fp_a", true},
        {nullptr, "zel_glow_fp_b", true},
        {"zel_ambient_ch_vp", "zel_glass_x2_fp", false}, // N and V never written
    };
    // Valid GLSL 1.20 by itself, so a failure comes from its varyings not agreeing with those of
    // the fragment program and not from the compiler.
    const std::string mismatched = "#version 120\nvarying vec4 uv;\nvarying vec3 a;\n"
                                   "void main() { uv = gl_Vertex; a = vec3(1.0); gl_Position = ftransform(); }\n";
    renderFrame(); // the GL context of the test window is current from here on
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(std::string(pair.vertex ? pair.vertex : "fixed function") + " + " + pair.fragment);
        const std::string fragment = sourceOf(pair.fragment);
        // An empty source would fail to build as well, and in the row that expects an error this
        // would pass for the right result. The test therefore stops here first.
        ASSERT_FALSE(fragment.empty());
        // A null name is turned into the empty string that linkError reads as "no vertex shader".
        const std::string error = linkError(pair.vertex ? sourceOf(pair.vertex) : std::string(), fragment);
        if (pair.links)
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error, "");
    }
    EXPECT_NE(linkError(mismatched, sourceOf("zel_ambient_ch_fp")), "");
}

// A second library in the process finds every name taken: one line per
// program, in table order, and nothing created anew.
TEST_F(Core, SecondLibraryObjectReportsEveryProgramAsTaken)
{
    // SetUp has already initialised one library and may have logged the same lines. Clearing the
    // log makes sure that those found below come from the second one.
    log().clear();
    // The manager of SetUp already owns the names when this one starts, so the test gives the same
    // result alone or after others.
    LibraryManager second;
    // Taken names are only reported, not treated as a failure: init still succeeds.
    ASSERT_TRUE(second->init(scene(), viewport()));
    for (const ProgramRow& row : kPrograms)
        EXPECT_TRUE(log().contains(std::string("Warnning in bool ZelGpuEffectManager::createGpuProgram(): ")
                                   + row.name + " exists."))
            << row.name;
    // TearDown clears only m, so the second manager gives up its effects here while the scene
    // still stands.
    second->clearAllEffects();
}

// ---- Material attributes ---------------------------------------------------------------

// Every field of the record reaches the material; a read reports what a
// plain material has: self-illumination, the shadow flag and the texture.
TEST_F(Core, AttributesOfAPlainMaterialRoundTrip)
{
    Ogre::SubEntity* sub = surface("attrib");
    // A has... field says whether the value next to it counts. Light brightness, blend and the two
    // shadow values stay off here, since they depend on a highlight or an exclusive effect and
    // have a test of their own.
    EffectAttribInfo in;
    in.hasAmbient = in.hasDiffuse = in.hasSpecular = in.hasSelfIllumination = in.hasShininess = 1;
    in.hasCastShadows = in.hasReceiveShadows = in.hasTextureName = 1;
    in.hasUScale = in.hasVScale = in.hasUvRotate = in.hasUScroll = in.hasVScroll = 1;
    // The components all differ, within a colour and between the first three colours, so swapped
    // channels or swapped fields would show up.
    in.ambient = Ogre::ColourValue(0.1f, 0.2f, 0.3f, 1.0f);
    in.diffuse = Ogre::ColourValue(0.4f, 0.5f, 0.6f, 1.0f);
    in.specular = Ogre::ColourValue(0.7f, 0.8f, 0.9f, 1.0f);
    in.selfIllumination = Ogre::ColourValue(0.25f, 0.5f, 0.75f, 1.0f);
    in.shininess = 42.0f;
    in.castShadows = 0;
    in.receiveShadows = 0;
    std::strcpy(in.textureName, "wood_floor.png");
    in.uScale = 2.0f;
    in.vScale = 3.0f;
    in.uvRotate = 30.0f;
    in.uScroll = 0.25f;
    in.vScroll = 0.5f;
    ASSERT_EQ(m->setEffectAttrib(sub, &in), 1);

    // Ambient, diffuse, specular and shininess are read from the pass itself, because
    // getEffectAttrib does not report them for a plain material, as the sum of flags further down
    // checks.
    Ogre::Pass* pass = sub->getMaterial()->getTechnique(0)->getPass(0);
    EXPECT_EQ(pass->getAmbient(), in.ambient);
    EXPECT_EQ(pass->getDiffuse(), in.diffuse);
    EXPECT_EQ(pass->getSpecular(), in.specular);
    EXPECT_FLOAT_EQ(pass->getShininess(), 42.0f);
    // In OGRE receiving shadows belongs to the material, while casting belongs to the whole
    // entity. The second check therefore asks the parent, and casting set through one sub-entity
    // applies to its siblings too.
    EXPECT_FALSE(sub->getMaterial()->getReceiveShadows());
    EXPECT_FALSE(sub->getParent()->getCastShadows());

    EffectAttribInfo out;
    out.colourTexture = 0;
    ASSERT_EQ(m->getEffectAttrib(sub, &out), 1);
    EXPECT_EQ(out.hasSelfIllumination, 1);
    EXPECT_EQ(out.selfIllumination, in.selfIllumination);
    EXPECT_EQ(out.hasCastShadows, 1);
    EXPECT_EQ(out.castShadows, 0);
    // A set flag in the answer means that the library filled in the value, so flag and value are
    // checked together.
    EXPECT_EQ(out.hasTextureName, 1);
    EXPECT_STREQ(out.textureName, "wood_floor.png");
    EXPECT_FLOAT_EQ(out.uScale, 2.0f);
    EXPECT_FLOAT_EQ(out.vScale, 3.0f);
    EXPECT_NEAR(out.uvRotate, 30.0f, 1e-4);
    EXPECT_FLOAT_EQ(out.uScroll, 0.25f);
    EXPECT_FLOAT_EQ(out.vScroll, 0.5f);
    // Nothing a plain material does not have.
    EXPECT_EQ(out.hasAmbient + out.hasDiffuse + out.hasSpecular + out.hasShininess + out.hasLightBri
                  + out.hasBlend + out.hasShadowSoft + out.hasShadowParam + out.hasReceiveShadows,
              0);

    // Casting back on, and a name too long for the record is cut to 63.
    EffectAttribInfo again;
    // Only the casting flag is set, so this call leaves the colours, texture and scroll from above
    // as they are.
    again.hasCastShadows = 1;
    again.castShadows = 1;
    ASSERT_EQ(m->setEffectAttrib(sub, &again), 1);
    EXPECT_TRUE(sub->getParent()->getCastShadows());
    // 80 characters is longer than the record can hold. The name is put on the texture unit
    // directly, since it could not be passed in through the record.
    const std::string longName(80, 'x');
    pass->getTextureUnitState(0)->setTextureName(longName);
    // The same record is filled a second time, so the old "wood_floor.png" has to be overwritten
    // completely. Making a std::string of it also needs the terminator after the 63rd character.
    ASSERT_EQ(m->getEffectAttrib(sub, &out), 1);
    EXPECT_EQ(std::string(out.textureName), longName.substr(0, 63));
}

// An empty record changes nothing; a diffuse colour on a material that is
// not highlighted sets the colour and no colour texture.
TEST_F(Core, EmptyRecordChangesNothingAndPlainDiffuseMakesNoTexture)
{
    Ogre::SubEntity* sub = surface("empty");
    Ogre::Pass* pass = sub->getMaterial()->getTechnique(0)->getPass(0);
    // Both values are copies, not references into the pass, so they still hold the old state after
    // the calls below.
    const Ogre::ColourValue diffuse = pass->getDiffuse();
    const std::string texture = pass->getTextureUnitState(0)->getTextureName();
    // A new record has every has... flag at 0 but colourTexture at 1. That switch alone must not
    // cause a change, and the call still returns 1.
    EffectAttribInfo nothing;
    ASSERT_EQ(m->setEffectAttrib(sub, &nothing), 1);
    EXPECT_EQ(pass->getDiffuse(), diffuse);
    EXPECT_EQ(pass->getTextureUnitState(0)->getTextureName(), texture);

    EffectAttribInfo colour;
    colour.hasDiffuse = 1;
    colour.diffuse = Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1.0f);
    ASSERT_EQ(m->setEffectAttrib(sub, &colour), 1);
    EXPECT_EQ(pass->getDiffuse(), colour.diffuse);
    // colourTexture is still at its default of 1 here, so it is the missing highlight that keeps
    // the texture as it was.
    EXPECT_EQ(pass->getTextureUnitState(0)->getTextureName(), texture);
}

// Without a highlight the per-material values are the scene's; blends need
// an exclusive effect.
TEST_F(Core, MaterialShadowValuesFallBackToTheScene)
{
    Ogre::SubEntity* sub = surface("values");
    EffectAttribInfo in;
    // All four values are sent at once. The refused blend is only written to the log, and the call
    // as a whole still returns 1.
    in.hasShadowParam = in.hasShadowSoft = in.hasLightBri = in.hasBlend = 1;
    in.shadowParam = 0.9f;
    in.shadowSoft = 0.3f;
    in.lightBri = 2.0f;
    in.blend = 0.5f;
    ASSERT_EQ(m->setEffectAttrib(sub, &in), 1);
    EXPECT_TRUE(log().contains("setBlend error"));
    // A setter of a scene value returns 1 only for a new value within range: here 0.4 becomes 0.6.
    ASSERT_EQ(m->setShadowParam(0.6f), 1);
    EffectAttribInfo out;
    ASSERT_EQ(m->getEffectAttrib(sub, &out), 1);
    // The 0.9 sent above was not kept for this material: the flag stays 0, which tells the caller
    // that the scene's value applies.
    EXPECT_EQ(out.hasShadowParam, 0);
    EXPECT_EQ(out.hasBlend, 0);
    ASSERT_EQ(m->setShadowParam(0.4f), 1);
}

// ---- Colour textures --------------------------------------------------------------------

TEST_F(Core, ColourTexturesHaveOneNamePerColourAndShowIt)
{
    Ogre::SubEntity* sub = surface("colour");
    struct Case { int r, g, b; };
    // The colours are picked so that names made by simply joining the numbers would clash: 255,0,0
    // and 25,50,0 both give 25500, and 12,3,45 and 1,23,45 both give 12345. Black covers the case
    // where every component is zero.
    const Case cases[] = {{255, 0, 0}, {25, 50, 0}, {2, 55, 0}, {0, 0, 0}, {12, 3, 45}, {1, 23, 45}};
    std::set<std::string> names;
    Ogre::Pass* pass = sub->getMaterial()->getTechnique(0)->getPass(0);
    const std::string before = pass->getTextureUnitState(0)->getTextureName();
    for (const Case& c : cases) {
        // The last argument, 0, asks for the texture without putting it on the material, so the
        // pass must still show its former texture. The call with 1 after the loop does put it on.
        const std::string name = m->createColourTexture(sub, c.r, c.g, c.b, 0);
        SCOPED_TRACE(name);
        // rfind with start position 0 can only match at the very beginning, so this tests for the
        // prefix.
        EXPECT_EQ(name.rfind("col_", 0), 0u);
        // insert reports false when the name is already in the set, that is, when an earlier
        // colour got the same one.
        EXPECT_TRUE(names.insert(name).second) << "two colours share " << name;
        EXPECT_EQ(pass->getTextureUnitState(0)->getTextureName(), before);

        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(name, Ogre::RGN_AUTODETECT);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->getWidth(), 8u);
        EXPECT_EQ(texture->getHeight(), 8u);
        std::vector<float> pixels(8 * 8 * 4);
        // Reading into a box of float RGBA lets OGRE convert from whatever format the texture has,
        // so the test does not depend on it. The 256 floats are 8 x 8 pixels of four channels.
        Ogre::PixelBox box(8, 8, 1, Ogre::PF_FLOAT32_RGBA, pixels.data());
        texture->getBuffer()->blitToMemory(box);
        // A step of 9 in rows of 8 walks the diagonal: 0 is column 0 of row 0, 9 is column 1 of
        // row 1, up to 63 in the last corner. Eight samples touch every row and every column.
        for (int i = 0; i < 64; i += 9) {
            // The leeway is half a step of an 8-bit channel. A red of 25 is expected at about
            // 0.098, and 24 or 26 would already be too far off.
            EXPECT_NEAR(pixels[i * 4 + 0], c.r / 255.0f, 0.5f / 255);
            EXPECT_NEAR(pixels[i * 4 + 1], c.g / 255.0f, 0.5f / 255);
            EXPECT_NEAR(pixels[i * 4 + 2], c.b / 255.0f, 0.5f / 255);
            EXPECT_NEAR(pixels[i * 4 + 3], 1.0f, 0.5f / 255);
        }
        // The same colour again: the same texture.
        EXPECT_EQ(m->createColourTexture(sub, c.r, c.g, c.b, 0), name);
        // Compares the texture objects, not just the names, so replacing the texture by a new one
        // of the same name would fail.
        EXPECT_EQ(Ogre::TextureManager::getSingleton().getByName(name, Ogre::RGN_AUTODETECT), texture);
    }
    const std::string applied = m->createColourTexture(sub, 10, 20, 30, 1);
    EXPECT_EQ(pass->getTextureUnitState(0)->getTextureName(), applied);
}

// ---- Surface areas -----------------------------------------------------------------------

// A mesh of one sub-mesh from positions and indices, with its vertices in
// the mesh's shared data or its own, and 16- or 32-bit indices.
std::string makeMesh(const std::string& name, const std::vector<Ogre::Vector3>& positions,
                     const std::vector<Ogre::uint32>& indices, bool shared, bool wide)
{
    // A manual mesh has no file behind it, so buffers, counts, material and bounds all have to be
    // filled in here before an entity can use it.
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, Ogre::RGN_DEFAULT);
    Ogre::SubMesh* sub = mesh->createSubMesh();
    // The mesh or the sub-mesh takes over this object, depending on shared, and deletes it with
    // itself. It must not be deleted here or given to both.
    auto* data = new Ogre::VertexData();
    data->vertexCount = positions.size();
    // One tightly packed element of three floats per vertex. The positions are copied as raw bytes
    // below, so this needs Ogre::Vector3 to be three floats, as it is with single-precision Real.
    data->vertexDeclaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    // The last argument asks for a copy in system memory, so that the contents of a write-only
    // buffer can still be read back by the processor.
    Ogre::HardwareVertexBufferSharedPtr vb = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        sizeof(float) * 3, positions.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    vb->writeData(0, vb->getSizeInBytes(), positions.data(), true);
    data->vertexBufferBinding->setBinding(0, vb);
    if (shared) {
        mesh->sharedVertexData = data;
        sub->useSharedVertices = true;
    } else {
        sub->vertexData = data;
        sub->useSharedVertices = false;
    }
    const auto type = wide ? Ogre::HardwareIndexBuffer::IT_32BIT : Ogre::HardwareIndexBuffer::IT_16BIT;
    Ogre::HardwareIndexBufferSharedPtr ib = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
        type, indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    if (wide) {
        ib->writeData(0, ib->getSizeInBytes(), indices.data(), true);
    } else {
        // Each index is cut down to 16 bits, so meshes built this way must stay below 65536
        // vertices. The largest index used here is 3.
        std::vector<Ogre::uint16> narrow(indices.begin(), indices.end());
        ib->writeData(0, ib->getSizeInBytes(), narrow.data(), true);
    }
    sub->indexData->indexBuffer = ib;
    sub->indexData->indexCount = indices.size();
    sub->indexData->indexStart = 0;
    sub->setMaterialName("BaseWhite");
    // OGRE does not work out the bounds of a manual mesh from its vertices. The box is chosen to
    // hold all positions used in these tests, the farthest being 4 units from the origin.
    mesh->_setBounds(Ogre::AxisAlignedBox(-10, -10, -10, 10, 10, 10));
    mesh->load();
    return name;
}

// The area is expected in world units, so a uniform scale counts squared: the unit square gives 4
// at scale 2 and 9 at scale 3. The rows also cover the four combinations of shared or own vertices
// and 16- or 32-bit indices.
TEST_F(Core, SurfaceAreaByHeronOnKnownMeshes)
{
    const std::vector<Ogre::Vector3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    struct Case {
        const char* what;
        std::vector<Ogre::Vector3> positions;
        std::vector<Ogre::uint32> indices;
        bool shared, wide;
        float scale;
        double area;
    };
    // For sides 3, 4 and 5 half the perimeter is 6, and the root of 6 * 3 * 2 * 1 is 6. In the
    // coinciding row the first triangle has no area and the second gives 0.5. Four indices are no
    // whole number of triangles and give 0, not the 0.5 of the first three.
    const Case cases[] = {
        {"unit square, scale 2", square, {0, 1, 2, 0, 2, 3}, false, false, 2.0f, 4.0},
        {"unit square, shared vertices", square, {0, 1, 2, 0, 2, 3}, true, false, 1.0f, 1.0},
        {"unit square, 32-bit indices", square, {0, 1, 2, 0, 2, 3}, false, true, 1.0f, 1.0},
        {"shared and 32-bit, scale 3", square, {0, 1, 2, 0, 2, 3}, true, true, 3.0f, 9.0},
        {"right triangle 3-4-5", {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}}, {0, 1, 2}, false, false, 1.0f, 6.0},
        {"coinciding vertices add nothing", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 1, 3},
         false, false, 1.0f, 0.5},
        {"four indices", square, {0, 1, 2, 3}, false, false, 1.0f, 0.0},
    };
    // Numbers the meshes and entities, whose names must be unique while all of them exist side by
    // side.
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string mesh = makeMesh("area_mesh_" + std::to_string(index), c.positions, c.indices, c.shared,
                                          c.wide);
        m_meshes.push_back(mesh);
        Ogre::Entity* entity = scene()->createEntity("area_" + std::to_string(index), mesh);
        Ogre::SceneNode* node = scene()->getRootSceneNode()->createChildSceneNode();
        node->attachObject(entity);
        node->setScale(Ogre::Vector3(c.scale));
        // Moving and turning must not change an area, so both are set to uneven values. No frame
        // is drawn before the question, so the answer may not rely on one having updated the node.
        node->setPosition(5, -2, 7);
        node->yaw(Ogre::Degree(33));
        EXPECT_NEAR(m->getSubEntityArea(entity->getSubEntity(0)), c.area, 1e-4);
        ++index;
    }
}

// ---- Shadow lights ------------------------------------------------------------------------

TEST_F(Core, ShadowLightsSetTheShadowTextureCount)
{
    std::vector<Ogre::Light*> points;
    for (int i = 0; i < 5; ++i) {
        points.push_back(scene()->createLight("shadow_point_" + std::to_string(i)));
        points.back()->setType(Ogre::Light::LT_POINT);
    }
    Ogre::Light* spot = scene()->createLight("shadow_spot");
    spot->setType(Ogre::Light::LT_SPOTLIGHT);
    Ogre::Light* sun = scene()->createLight("shadow_sun");
    sun->setType(Ogre::Light::LT_DIRECTIONAL);
    // Reads the scene manager's list anew on each call, so every check sees the current count.
    auto count = [&] { return scene()->getShadowTextureConfigList().size(); };

    // Only point lights are accepted. Null, a spotlight and a directional light are turned down
    // with 0.
    EXPECT_EQ(m->addShadowLight(nullptr), 0);
    EXPECT_EQ(m->addShadowLight(spot), 0);
    EXPECT_EQ(m->addShadowLight(sun), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m->addShadowLight(points[i]), 1);
    EXPECT_EQ(count(), 3u);
    // Each registered light gets a texture of its own, with the same size and format that
    // setupTextureShadows uses.
    EXPECT_EQ(scene()->getShadowTextureConfigList()[0].width, 512u);
    EXPECT_EQ(scene()->getShadowTextureConfigList()[0].format, Ogre::PF_FLOAT16_RGB);
    // A light that is already registered is refused, and the count stays the same.
    EXPECT_EQ(m->addShadowLight(points[0]), 0);
    EXPECT_EQ(count(), 3u);

    // The results differ by kind: removing null or a spotlight counts as done and returns 1, while
    // a point light that was never added returns 0. None of the three changes the count.
    EXPECT_EQ(m->removeShadowLight(spot), 1);
    EXPECT_EQ(m->removeShadowLight(nullptr), 1);
    EXPECT_EQ(m->removeShadowLight(points[3]), 0);
    EXPECT_EQ(count(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m->removeShadowLight(points[i]), 1);
    // With no light left one texture remains, so the count is the number of lights but at least 1.
    EXPECT_EQ(count(), 1u);

    for (Ogre::Light* light : points)
        EXPECT_EQ(m->addShadowLight(light), 1);
    EXPECT_EQ(count(), 5u);
    // Clearing forgets all five lights. points[4] can then be added again as the first one, and
    // the count stays at 1 and does not become 6.
    m->clearAllEffects();
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(m->addShadowLight(points[4]), 1);
    EXPECT_EQ(count(), 1u);
    scene()->destroyAllLights();
}

// Texture shadows as the editor sets them up, and the shadow camera of a
// shadow-casting light placed at the light and turned per iteration.
TEST_F(Core, TextureShadowSetUpAndShadowCamera)
{
    ASSERT_EQ(m->setupTextureShadows(), 1);
    EXPECT_EQ(scene()->getShadowTechnique(), Ogre::SHADOWTYPE_TEXTURE_ADDITIVE_INTEGRATED);
    EXPECT_EQ(scene()->getShadowTextureConfigList().size(), 1u);
    EXPECT_EQ(scene()->getShadowTextureConfigList()[0].width, 512u);
    EXPECT_EQ(scene()->getShadowTextureConfigList()[0].format, Ogre::PF_FLOAT16_RGB);
    EXPECT_FALSE(scene()->getShadowTextureSelfShadow());

    Ogre::Light* light = scene()->createLight("camera_light");
    light->setType(Ogre::Light::LT_POINT);
    // The first number is the light's range; the shadow camera is expected to take it as its far
    // clip distance.
    light->setAttenuation(25, 1, 0, 0);
    scene()->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(1, 2, 3))->attachObject(light);
    Ogre::Camera* shadowCam = scene()->createCamera("listener_camera");
    Ogre::SceneNode* camNode = scene()->getRootSceneNode()->createChildSceneNode();
    camNode->attachObject(shadowCam);

    struct Expect { size_t iteration; Ogre::Vector3 direction; };
    // One direction for each face of a cube around the light, in pairs along each axis. Mind the
    // last pair: iteration 4 looks along negative Z and 5 along positive Z, the reverse of the X
    // and Y pairs.
    const Expect expects[] = {{0, Ogre::Vector3::UNIT_X}, {1, Ogre::Vector3::NEGATIVE_UNIT_X},
                              {2, Ogre::Vector3::UNIT_Y},  {3, Ogre::Vector3::NEGATIVE_UNIT_Y},
                              {4, Ogre::Vector3::NEGATIVE_UNIT_Z}, {5, Ogre::Vector3::UNIT_Z}};
    // The scene manager's own notification of its listeners before a shadow
    // caster pass, as OGRE makes it while it renders shadow textures.
    struct Access : Ogre::SceneManager {
        using Ogre::SceneManager::fireShadowTexturesPreCaster;
    };
    // The using declaration makes the protected member accessible, but the pointer still has the
    // type of a member of Ogre::SceneManager. It can thus be called on the real scene manager
    // without a cast.
    auto notify = &Access::fireShadowTexturesPreCaster;
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.iteration);
        // The camera is moved and turned away before each pass, so a correct pose cannot be left
        // over from the pass before.
        camNode->setPosition(9, 9, 9);
        camNode->setOrientation(Ogre::Quaternion(Ogre::Degree(17), Ogre::Vector3::UNIT_Z));
        // The scene manager tells its listeners before each shadow caster pass.
        (scene()->*notify)(light, shadowCam, e.iteration);
        EXPECT_TRUE(shadowCam->getDerivedPosition().positionEquals(Ogre::Vector3(1, 2, 3), 1e-4f));
        EXPECT_TRUE(shadowCam->getDerivedDirection().directionEquals(e.direction, Ogre::Degree(0.1f)));
        EXPECT_FLOAT_EQ(shadowCam->getFarClipDistance(), 25.0f);
        EXPECT_FLOAT_EQ(shadowCam->getNearClipDistance(), 0.01f);
        EXPECT_FLOAT_EQ(shadowCam->getAspectRatio(), 1.0f);
        // A square view of 90 degrees covers exactly one cube face, so the six passes together see
        // all around the light without gaps.
        EXPECT_NEAR(shadowCam->getFOVy().valueRadians(), Ogre::Math::HALF_PI, 1e-5);
    }
    scene()->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
    scene()->destroyCamera(shadowCam);
    scene()->destroyAllLights();
}

// ---- Glow -------------------------------------------------------------------------------

int glowTechniques(Ogre::Material* mat)
{
    // The comparison adds 1 or 0, so this counts the techniques of the glow scheme; a material
    // that does not glow gives 0.
    int n = 0;
    for (unsigned short i = 0; i < mat->getNumTechniques(); ++i)
        n += mat->getTechnique(i)->getSchemeName() == "Scheme/Glow";
    return n;
}

TEST_F(Core, GlowAddsOneGlowTechniqueAndTakesExactlyThatOff)
{
    Ogre::SubEntity* sub = surface("glowing");
    Ogre::Material* mat = sub->getMaterial().get();
    // A technique that has nothing to do with the glow. It must survive at index 1 when the glow
    // is added and taken off, which a removal by position or of everything but the first would
    // break.
    mat->createTechnique()->setSchemeName("other");
    ASSERT_EQ(mat->getNumTechniques(), 2);
    EXPECT_EQ(apply(sub, EFFECT_GLOW), 1);
    // The second request succeeds but adds nothing: two techniques plus one glow technique make 3,
    // not 4.
    EXPECT_EQ(apply(sub, EFFECT_GLOW), 1);
    EXPECT_EQ(glowTechniques(mat), 1);
    EXPECT_EQ(mat->getNumTechniques(), 3);
    EXPECT_NE(m->getEffectFlags(sub) & EFFECT_GLOW, 0);
    Ogre::Pass* glowPass = mat->getTechnique(2)->getPass(0);
    EXPECT_EQ(glowPass->getSelfIllumination(), Ogre::ColourValue(0.1f, 0.1f, 0.1f));

    // In the glow scheme every other surface is drawn with the black material.
    Ogre::SubEntity* other = surface("dark");
    // getBestTechnique chooses among compiled techniques, so both materials are compiled before
    // the scheme is changed.
    other->getMaterial()->compile();
    mat->compile();
    // The active scheme is one setting for the whole process. It is put back right after the
    // lookup and before the ASSERT, so a failure cannot leave later tests in the glow scheme.
    Ogre::MaterialManager::getSingleton().setActiveScheme("Scheme/Glow");
    Ogre::Technique* chosen = other->getMaterial()->getBestTechnique(0, other);
    Ogre::MaterialManager::getSingleton().setActiveScheme(Ogre::MaterialManager::DEFAULT_SCHEME_NAME);
    ASSERT_NE(chosen, nullptr);
    // The other material has no technique for this scheme, so OGRE asks its listeners for one and
    // gets that of the black material.
    EXPECT_EQ(chosen->getParent()->getName(), "mGlowBlack");

    EXPECT_EQ(m->removeCompositorEffect(sub, EFFECT_GLOW), 1);
    EXPECT_EQ(glowTechniques(mat), 0);
    EXPECT_EQ(mat->getNumTechniques(), 2);
    EXPECT_EQ(mat->getTechnique(1)->getSchemeName(), "other");
    // 50 is OGRE's main render queue, the one entities are in by default.
    EXPECT_EQ(sub->getParent()->getRenderQueueGroup(), 50);
    EXPECT_EQ(m->getEffectFlags(sub), EFFECT_NO_HIGHLIGHT | EFFECT_NO_EFFECT);
}

// ---- G-buffer scheme and the run-time shader generator ---------------------------------

TEST_F(Core, GBufferSchemeDrawsNothingForMaterialsWithoutItsTechnique)
{
    Ogre::SubEntity* sub = surface("gbuffer");
    sub->getMaterial()->compile();
    Ogre::MaterialManager::getSingleton().setActiveScheme("GBuffer");
    Ogre::Technique* chosen = sub->getMaterial()->getBestTechnique(0, sub);
    Ogre::MaterialManager::getSingleton().setActiveScheme(Ogre::MaterialManager::DEFAULT_SCHEME_NAME);
    ASSERT_NE(chosen, nullptr);
    // The chosen technique belongs to a different material, and with colour and depth writes both
    // off it leaves no trace in the target.
    EXPECT_NE(chosen->getParent(), sub->getMaterial().get());
    EXPECT_FALSE(chosen->getPass(0)->getColourWriteEnabled());
    EXPECT_FALSE(chosen->getPass(0)->getDepthWriteEnabled());
    EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists("Dfs_Material_Black", Ogre::RGN_INTERNAL));

    // A "GBuffer" technique gets the record's texture.
    Ogre::Technique* gbuffer = sub->getMaterial()->createTechnique();
    gbuffer->setSchemeName("GBuffer");
    // The pass needs a texture unit with a different name beforehand, so that the change made
    // through the record can be seen.
    gbuffer->createPass()->createTextureUnitState("before.png");
    EffectAttribInfo in;
    in.hasTextureName = 1;
    std::strcpy(in.textureName, "after.png");
    ASSERT_EQ(m->setEffectAttrib(sub, &in), 1);
    EXPECT_EQ(gbuffer->getPass(0)->getTextureUnitState(0)->getTextureName(), "after.png");
}

TEST_F(Core, ShaderGeneratorNeedsItsLibraryLocation)
{
    // The test program has no "RTShaderLib" location.
    EXPECT_FALSE(m->initRTShaderSystem());
    // Shutting down after a failed start has to be harmless and must leave the default material
    // scheme active.
    m->shutdownRTShaderSystem();
    EXPECT_EQ(Ogre::MaterialManager::getSingleton().getActiveScheme(), Ogre::MaterialManager::DEFAULT_SCHEME_NAME);
}

} // namespace
