// The media the editor expects by name: every name resolves through the
// resource locations of resources.cfg and has a sound content.

#include "MediaSession.h"

#include <Overlay/OgreFont.h>
#include <Overlay/OgreFontManager.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

using namespace MediaTest;

namespace {

// Loads the editor's resources through Ogre's managers and asserts on the resulting objects; no
// frame is rendered here. Each test runs REQUIRE_OGRE() before it touches a manager, then looks
// its subject up by name with group autodetection. The two helpers serve the later tests: one
// fetches a material, the other asks whether a program declares a named parameter. Tests that
// watch for script or shader errors compare the shared session log against a mark. ASSERT guards
// what later lines dereference or index, while EXPECT lets one run report several faults.
Ogre::MaterialPtr material(const std::string& name)
{
    return Ogre::MaterialManager::getSingleton().getByName(name, Ogre::RGN_AUTODETECT);
}

// Null parameters count as not exposed. The false argument makes Ogre return null for an unknown
// name instead of throwing, so a missing parameter becomes a failed expectation that can be
// reported by name.
bool exposes(const Ogre::GpuProgramParametersSharedPtr& params, const char* name)
{
    return params && params->_findNamedConstantDefinition(name, false) != nullptr;
}

} // namespace

TEST(MediaResources, EveryConfiguredLocationExists)
{
    REQUIRE_OGRE();
    Ogre::ConfigFile cfg;
    // A key ends at the first tab, colon or equals sign, so "FileSystem=media/x" splits into the
    // key "FileSystem" and the path "media/x"; the last argument trims whitespace.
    cfg.load("resources.cfg", "\t:=", true);
    // Counted because a file without entries would run the loops zero times and pass unnoticed.
    int locations = 0;
    for (const auto& section : cfg.getSettingsBySection()) {
        for (const auto& entry : section.second) {
            ++locations;
            EXPECT_EQ(entry.first, "FileSystem") << section.first;
            // A relative path is resolved against the working directory, as is resources.cfg
            // itself, so the test has to start in the directory the paths are written for.
            EXPECT_TRUE(std::filesystem::is_directory(entry.second)) << section.first << ": " << entry.second;
        }
    }
    EXPECT_GT(locations, 0) << "resources.cfg declares no location";
}

TEST(MediaResources, ScriptsAndProgramsParseWithoutErrors)
{
    REQUIRE_OGRE();
    // The range begins at the session's own mark, not at one taken here, so an error logged before
    // this test began can also fail it.
    EXPECT_EQ(session()->log.errorsSince(session()->startLine), "");
}

// Every material the core asks for by name: found, loaded, with a technique
// the GL render system supports (GLSL programs compiled).
TEST(MediaMaterials, ExpectedMaterialsLoadWithSupportedTechnique)
{
    REQUIRE_OGRE();
    const char* names[] = {"hlight",       "shadow_caster", "PSSM/shadow_caster", "model_2_glassshader",
                           "AxisGizmo_Material", "MAT_GIZMO_X", "MAT_GIZMO_Y", "MAT_GIZMO_Z",
                           "MAT_GIZMO_XY", "MAT_GIZMO_YZ",  "MAT_GIZMO_ZX",       "MAT_GIZMO_XY_L",
                           "Axes/grid",   "mGlowBlack",    "Dfs_Material_Black", "CloudySky",
                           "Zel/SSAO/GBuffer", "Zel/SSAO/Occlusion", "Zel/SSAO/Composite"};
    // Taken before the first load, so that the final check sees only what these materials logged.
    const size_t logStart = session()->log.size();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Ogre::MaterialPtr mat = material(name);
        // A missing material ends the whole test; names further down the list are then not checked
        // in that run.
        ASSERT_TRUE(mat) << "material missing";
        // The list of supported techniques is filled when the material is compiled, which load()
        // brings about; asked earlier it could be empty for a sound material.
        mat->load();
        ASSERT_FALSE(mat->getSupportedTechniques().empty()) << mat->getUnsupportedTechniquesExplanation();
        for (Ogre::Pass* pass : mat->getBestTechnique()->getPasses()) {
            for (Ogre::GpuProgramType type : {Ogre::GPT_VERTEX_PROGRAM, Ogre::GPT_FRAGMENT_PROGRAM}) {
                // A pass may lack either program, so its presence is asked before the program is
                // fetched.
                if (!pass->hasGpuProgram(type))
                    continue;
                const Ogre::GpuProgramPtr& prog = pass->getGpuProgram(type);
                EXPECT_TRUE(prog->isLoaded()) << prog->getName();
                // Ogre can mark a program as loaded although its compilation failed, so the loaded
                // state alone proves too little.
                EXPECT_FALSE(prog->hasCompileError()) << prog->getName();
            }
        }
    }
    EXPECT_EQ(session()->log.errorsSince(logStart), "");
}

// The per-pixel lighting template: the layout the effects library copies and
// programs, and the program parameters it binds by name.
TEST(MediaMaterials, HighlightTemplateHasAmbientAndPerLightPass)
{
    REQUIRE_OGRE();
    Ogre::MaterialPtr mat = material("hlight");
    ASSERT_TRUE(mat);
    mat->load();
    Ogre::Technique* tech = mat->getTechnique(0);
    // The passes are addressed by index from here on: 0 is ambient, 1 is the light pass. A pass
    // inserted between them would shift every check below.
    ASSERT_EQ(tech->getNumPasses(), 2u);
    Ogre::Pass* ambient = tech->getPass(0);
    Ogre::Pass* light = tech->getPass(1);
    EXPECT_EQ(ambient->getNumTextureUnitStates(), 2u);
    // Fatal, unlike the ambient count above, because units 1 and 2 are indexed next.
    ASSERT_EQ(light->getNumTextureUnitStates(), 3u);
    EXPECT_EQ(light->getTextureUnitState(1)->getContentType(), Ogre::TextureUnitState::CONTENT_SHADOW);
    EXPECT_EQ(light->getTextureUnitState(2)->getTextureName(), "KernelRotation.png");
    // Iteration and ONE/ONE blending belong together: the pass runs again for each light and adds
    // its result. An ambient 0.2 and two lights of 0.3 give 0.8; with replacing blending only the
    // last light would remain.
    EXPECT_TRUE(light->getIteratePerLight());
    EXPECT_EQ(light->getSourceBlendFactor(), Ogre::SBF_ONE);
    EXPECT_EQ(light->getDestBlendFactor(), Ogre::SBF_ONE);
    EXPECT_FALSE(ambient->getIteratePerLight());

    ASSERT_TRUE(light->hasFragmentProgram());
    // Looked up in the light pass only. Each name is a separate expectation, so a run lists all
    // the missing ones.
    auto fp = light->getFragmentProgramParameters();
    for (const char* name : {"lightPos0", "lightDif0", "lightAtt0", "useHighlight", "lightBri", "shadowParam",
                             "shadowSoft", "bCastShadow", "spotlightParams"})
        EXPECT_TRUE(exposes(fp, name)) << name;
    auto vp = light->getVertexProgramParameters();
    for (const char* name : {"wMat", "wvpMat", "tvpMat"})
        EXPECT_TRUE(exposes(vp, name)) << name;
    ASSERT_TRUE(ambient->hasFragmentProgram());
    EXPECT_TRUE(exposes(ambient->getFragmentProgramParameters(), "subemissive"));
}

// Gizmo parts draw on top of the scene, each axis in its own colour, the
// highlight in a colour of its own, the plane handles see-through.
TEST(MediaMaterials, GizmoMaterialsAreDistinctAndDrawOnTop)
{
    REQUIRE_OGRE();
    // dominant indexes the channels: 0 red, 1 green, 2 blue. A plane handle takes the colour of
    // the axis it does not contain, so XY has 2, the blue of Z.
    struct Part { const char* name; int dominant; bool seeThrough; };
    const Part parts[] = {{"MAT_GIZMO_X", 0, false},  {"MAT_GIZMO_Y", 1, false},  {"MAT_GIZMO_Z", 2, false},
                          {"MAT_GIZMO_XY", 2, true},  {"MAT_GIZMO_YZ", 0, true},  {"MAT_GIZMO_ZX", 1, true}};
    Ogre::MaterialPtr highlight = material("MAT_GIZMO_XY_L");
    ASSERT_TRUE(highlight);
    const Ogre::ColourValue lit = highlight->getTechnique(0)->getPass(0)->getSelfIllumination();
    for (const Part& p : parts) {
        SCOPED_TRACE(p.name);
        Ogre::MaterialPtr mat = material(p.name);
        ASSERT_TRUE(mat);
        Ogre::Pass* pass = mat->getTechnique(0)->getPass(0);
        EXPECT_FALSE(pass->getDepthCheckEnabled());
        Ogre::ColourValue c = pass->getSelfIllumination();
        float channels[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) {
            if (i != p.dominant) {
                // The dominant channel must lead both others by more than 0.3. For X, (1, 0.2,
                // 0.2) passes since 1 > 0.5, while (0.9, 0.7, 0) fails since 0.9 < 1.0.
                EXPECT_GT(channels[p.dominant], channels[i] + 0.3f);
            }
        }
        // An equality, so a see-through axis fails just as an opaque plane handle does.
        EXPECT_EQ(pass->isTransparent(), p.seeThrough);
        // Summed channel differences from the highlight: red (1, 0, 0) against yellow (1, 1, 0)
        // gives 1.0 and passes, while a shift of 0.1 in every channel gives 0.3 and fails.
        EXPECT_GT(std::fabs(c.r - lit.r) + std::fabs(c.g - lit.g) + std::fabs(c.b - lit.b), 0.5f);
    }
    EXPECT_FALSE(highlight->getTechnique(0)->getPass(0)->getDepthCheckEnabled());
}

TEST(MediaMaterials, ShadowCastersAndGlassExposeTheirInputs)
{
    REQUIRE_OGRE();
    Ogre::MaterialPtr caster = material("shadow_caster");
    ASSERT_TRUE(caster);
    Ogre::Pass* cp = caster->getTechnique(0)->getPass(0);
    ASSERT_TRUE(cp->hasFragmentProgram());
    EXPECT_TRUE(exposes(cp->getFragmentProgramParameters(), "lightPos"));
    EXPECT_TRUE(exposes(cp->getFragmentProgramParameters(), "lightAtt"));

    Ogre::MaterialPtr glass = material("model_2_glassshader");
    ASSERT_TRUE(glass);
    glass->load();
    Ogre::Pass* gp = glass->getTechnique(0)->getPass(0);
    EXPECT_TRUE(gp->isTransparent());
    // Exactly one unit, which also makes index 0 valid for the cube map check.
    ASSERT_EQ(gp->getNumTextureUnitStates(), 1u);
    EXPECT_EQ(gp->getTextureUnitState(0)->getTextureType(), Ogre::TEX_TYPE_CUBE_MAP);
    EXPECT_TRUE(exposes(gp->getFragmentProgramParameters(), "blend"));
    EXPECT_TRUE(exposes(gp->getVertexProgramParameters(), "eyePositionWorld"));
}

TEST(MediaTextures, ExpectedTexturesLoadWithSaneSize)
{
    REQUIRE_OGRE();
    const char* names[] = {"darklight.jpg", "spherical_steel.jpg", "spherical_ceramics.jpg", "KernelRotation.png"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Ogre::TexturePtr tex = Ogre::TextureManager::getSingleton().load(name, Ogre::RGN_AUTODETECT);
        ASSERT_TRUE(tex);
        EXPECT_TRUE(tex->isLoaded());
        EXPECT_GE(tex->getWidth(), 32u);
        EXPECT_LE(tex->getWidth(), 1024u);
        EXPECT_EQ(tex->getWidth(), tex->getHeight());
        // A power of two shares no bit with its predecessor: 256 & 255 is 0, while 300 & 299 is
        // 296. The height needs no check of its own because it must equal the width.
        EXPECT_EQ(tex->getWidth() & (tex->getWidth() - 1), 0u) << "not a power of two";
    }
}

// The pictures carry what their users read from them: no flat fills.
TEST(MediaTextures, PicturesHaveStructure)
{
    REQUIRE_OGRE();
    for (const char* name : {"darklight.jpg", "spherical_steel.jpg", "spherical_ceramics.jpg"}) {
        SCOPED_TRACE(name);
        // Decoded into main memory, so pixels can be read without a texture or a buffer lock.
        Ogre::Image img;
        img.load(name, Ogre::RGN_AUTODETECT);
        double sum = 0, sum2 = 0;
        const size_t n = img.getWidth() * img.getHeight();
        for (uint32_t y = 0; y < img.getHeight(); ++y) {
            for (uint32_t x = 0; x < img.getWidth(); ++x) {
                // Red alone stands in for brightness.
                float l = img.getColourAt(x, y, 0).r;
                sum += l;
                sum2 += l * l;
            }
        }
        // Variance as the mean of squares minus the square of the mean, which needs one pass only.
        // Half black and half white gives 0.5 - 0.25 = 0.25, a deviation of 0.5. A flat picture
        // gives 0, or NaN if rounding turns the difference negative, and both fail the next check.
        const double mean = sum / n, stddev = std::sqrt(sum2 / n - mean * mean);
        EXPECT_GT(stddev, 0.05) << "flat picture";
        EXPECT_LT(mean, 0.75) << "too bright to be added to a surface's colour";
    }
    // The glow is brightest in its middle and black at its corners.
    Ogre::Image glow;
    glow.load("darklight.jpg", Ogre::RGN_AUTODETECT);
    // The width serves both axes; ExpectedTexturesLoadWithSaneSize checks that this picture is
    // square.
    const uint32_t w = glow.getWidth();
    EXPECT_GT(glow.getColourAt(w / 2, w / 2, 0).r, 0.9f);
    EXPECT_LT(glow.getColourAt(0, 0, 0).r, 0.05f);
}

// The rotation texture: every pixel a unit 2D vector (red, green mapped to
// -1..1), directions spread all round.
TEST(MediaTextures, KernelRotationHoldsRandomUnitVectors)
{
    REQUIRE_OGRE();
    Ogre::Image img;
    img.load("KernelRotation.png", Ogre::RGN_AUTODETECT);
    ASSERT_GE(img.getWidth(), 16u);
    double sx = 0, sy = 0;
    int quadrants[4] = {0, 0, 0, 0};
    const size_t n = img.getWidth() * img.getHeight();
    for (uint32_t y = 0; y < img.getHeight(); ++y) {
        for (uint32_t x = 0; x < img.getWidth(); ++x) {
            Ogre::ColourValue c = img.getColourAt(x, y, 0);
            // Maps 0..1 to -1..1: red 0.8 and green 0.9 become (0.6, 0.8), whose length is 1.
            const float vx = c.r * 2 - 1, vy = c.g * 2 - 1;
            // Storing a channel in 8 bits shifts a component by at most 1/255, about 0.004, so
            // 0.02 leaves room for rounding but not for an unnormalised vector.
            ASSERT_NEAR(std::sqrt(vx * vx + vy * vy), 1.0f, 0.02f) << x << "," << y;
            sx += vx;
            sy += vy;
            // Bit 0 is set for negative x, bit 1 for negative y: (-0.6, 0.8) counts in 1, (-0.6,
            // -0.8) in 3. Zero counts as positive.
            ++quadrants[(vx < 0 ? 1 : 0) + (vy < 0 ? 2 : 0)];
        }
    }
    // Directions spread evenly cancel out, whereas vectors all pointing one way would average to
    // length 1.
    EXPECT_LT(std::fabs(sx / n), 0.1);
    EXPECT_LT(std::fabs(sy / n), 0.1);
    // An even spread puts n / 4 in each quadrant and more than half of that is required: for 16 x
    // 16 pixels, more than 32 where 64 would be even.
    for (int q : quadrants)
        EXPECT_GT(q, int(n / 8));
}

// Meshes: they load, their parts use materials that exist, their triangles
// face the way their normals do, their bounds are those of their use.
TEST(MediaMeshes, ExpectedMeshesLoadWithSoundGeometry)
{
    REQUIRE_OGRE();
    struct Case { const char* name; size_t parts; Ogre::Vector3 min, max; };
    const Case cases[] = {
        {"DownLoadBox.mesh", 1, {-0.3f, 0.0f, -0.3f}, {0.3f, 0.6f, 0.3f}},
        {"scbLight_Direct.mesh", 2, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.8f, 0.5f}},
        {"huePanel.mesh", 72, {-0.6f, 0.0f, -0.3f}, {0.6f, 0.0f, 0.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load(c.name, Ogre::RGN_AUTODETECT);
        ASSERT_TRUE(mesh);
        ASSERT_EQ(mesh->getNumSubMeshes(), c.parts);
        const Ogre::AxisAlignedBox& box = mesh->getBounds();
        // Compares the bounds stored in the mesh; the vertex loop below then checks that the
        // geometry really lies within them.
        EXPECT_TRUE(box.getMinimum().positionEquals(c.min, 0.02f)) << box.getMinimum();
        EXPECT_TRUE(box.getMaximum().positionEquals(c.max, 0.02f)) << box.getMaximum();
        for (Ogre::SubMesh* sub : mesh->getSubMeshes()) {
            EXPECT_TRUE(material(sub->getMaterialName())) << sub->getMaterialName();
            // A submesh either uses the mesh's shared vertices or owns its own, and only the
            // pointer chosen by the flag is valid.
            Ogre::VertexData* vd = sub->useSharedVertices ? mesh->sharedVertexData : sub->vertexData;
            const Ogre::VertexElement* pos = vd->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
            const Ogre::VertexElement* nor = vd->vertexDeclaration->findElementBySemantic(Ogre::VES_NORMAL);
            ASSERT_TRUE(pos && nor);
            ASSERT_TRUE(vd->vertexDeclaration->findElementBySemantic(Ogre::VES_TEXTURE_COORDINATES));
            Ogre::HardwareVertexBufferSharedPtr vb = vd->vertexBufferBinding->getBuffer(pos->getSource());
            // The guard unlocks when its scope ends, also when an ASSERT below returns early.
            Ogre::HardwareBufferLockGuard vlock(vb, Ogre::HardwareBuffer::HBL_READ_ONLY);
            // Steps i whole vertices into the locked buffer, then lets the element add its own
            // offset. With 32-byte vertices and a normal at offset 12, vertex 3 is read at byte 96
            // + 12 = 108. Valid only while vlock is alive.
            auto vertex = [&](size_t i, const Ogre::VertexElement* e) {
                float* f;
                e->baseVertexPointerToElement(static_cast<char*>(vlock.pData) + i * vb->getVertexSize(), &f);
                return Ogre::Vector3(f[0], f[1], f[2]);
            };
            Ogre::IndexData* id = sub->indexData;
            // The indices are read as uint16_t below; 32-bit ones would be misread as pairs.
            ASSERT_EQ(id->indexBuffer->getType(), Ogre::HardwareIndexBuffer::IT_16BIT);
            // The loop reads three indices per step and would run past the end on an incomplete
            // triangle.
            ASSERT_EQ(id->indexCount % 3, 0u);
            ASSERT_GT(id->indexCount, 0u);
            Ogre::HardwareBufferLockGuard ilock(id->indexBuffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
            // The start is added after the cast, so it counts indices and not bytes.
            const auto* idx = static_cast<const uint16_t*>(ilock.pData) + id->indexStart;
            for (size_t t = 0; t < id->indexCount; t += 3) {
                Ogre::Vector3 p[3], n(0, 0, 0);
                for (int k = 0; k < 3; ++k) {
                    // Has to precede the reads, since the index is used to address the vertex
                    // buffer.
                    ASSERT_LT(idx[t + k], vd->vertexCount);
                    p[k] = vertex(idx[t + k], pos);
                    ASSERT_LE(p[k].length(), mesh->getBoundingSphereRadius() + 1e-4f);
                    ASSERT_TRUE(box.contains(p[k]));
                    Ogre::Vector3 vn = vertex(idx[t + k], nor);
                    ASSERT_NEAR(vn.length(), 1.0f, 1e-3f);
                    // The sum is left unnormalised because only the sign of its dot product with
                    // the face matters.
                    n += vn;
                }
                // Points towards the side from which the corners run counter-clockwise: (0,0,0),
                // (1,0,0), (0,1,0) gives +Z. Its length is twice the triangle's area, hence near
                // zero for a degenerate one, which is ruled out before the direction is compared.
                Ogre::Vector3 face = (p[1] - p[0]).crossProduct(p[2] - p[0]);
                ASSERT_GT(face.length(), 1e-8f) << "degenerate triangle " << t / 3;
                ASSERT_GT(face.dotProduct(n), 0.0f) << "triangle " << t / 3 << " faces inwards";
            }
        }
    }
}

// The hue panel: every cell shows a colour of its own through its diffuse
// colour, the first row runs through the hues, the last is grey.
TEST(MediaMeshes, HuePanelCellsHaveDistinctColours)
{
    REQUIRE_OGRE();
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load("huePanel.mesh", Ogre::RGN_AUTODETECT);
    ASSERT_TRUE(mesh);
    std::set<std::tuple<int, int, int>> colours;
    std::vector<Ogre::ColourValue> diffuse;
    for (Ogre::SubMesh* sub : mesh->getSubMeshes()) {
        Ogre::MaterialPtr mat = material(sub->getMaterialName());
        ASSERT_TRUE(mat);
        Ogre::ColourValue c = mat->getTechnique(0)->getPass(0)->getDiffuse();
        diffuse.push_back(c);
        // Compared in 8-bit steps, so colours that would look the same on screen collide: 0.500
        // and 0.501 both become 128.
        colours.insert({int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))});
    }
    EXPECT_EQ(colours.size(), diffuse.size()) << "two cells share a colour";
    // Cells are taken row by row in submesh order. The 72 parts make 6 rows, the first being cells
    // 0 to 11 and the last 60 to 71, so reordering submeshes breaks the checks below.
    const size_t columns = 12;
    ASSERT_EQ(diffuse.size() % columns, 0u);
    // Below every valid hue, so a first cell of pure red with hue 0 still passes the strict
    // comparison.
    Ogre::Real hue0 = -1;
    for (size_t col = 0; col < columns; ++col) {
        Ogre::Real h, s, b;
        diffuse[col].getHSB(h, s, b);
        EXPECT_GT(s, 0.9f);
        EXPECT_GT(h, hue0) << "hues of the first row are not in order";
        hue0 = h;
        const Ogre::ColourValue grey = diffuse[diffuse.size() - columns + col];
        EXPECT_FLOAT_EQ(grey.r, grey.g);
        EXPECT_FLOAT_EQ(grey.g, grey.b);
    }
}

// The dimension labels' font, made as the effects library makes it.
TEST(MediaFont, LabelFontLoadsFromBluehigh)
{
    REQUIRE_OGRE();
    // The name is freed by the removal at the end, so the test can create it again when repeated
    // in the same process.
    auto font = Ogre::FontManager::getSingleton().create("MediaTestBlueHighway", "General");
    font->setType(Ogre::FT_TRUETYPE);
    font->setSource("bluehigh.ttf");
    font->setTrueTypeSize(18);
    font->setTrueTypeResolution(96);
    // Must be set before load(), which rasterises only the listed code points. The three glyphs
    // checked below, 77, 48 and 46, lie inside the range.
    font->addCodePointRange(Ogre::Font::CodePointRange(33, 255));
    ASSERT_NO_THROW(font->load());
    for (Ogre::Font::CodePoint cp : {Ogre::Font::CodePoint('M'), Ogre::Font::CodePoint('0'),
                                     Ogre::Font::CodePoint('.')}) {
        const Ogre::Font::UVRect& uv = font->getGlyphTexCoords(cp);
        EXPECT_GT(uv.width(), 0.0f) << char(cp);
        EXPECT_GT(uv.height(), 0.0f) << char(cp);
    }
    Ogre::TextureUnitState* unit = font->getMaterial()->getTechnique(0)->getPass(0)->getTextureUnitState(0);
    EXPECT_GE(unit->_getTexturePtr()->getWidth(), 64u);
    Ogre::FontManager::getSingleton().remove(font);
}

// The ambient occlusion compositor and what its listener relies on: a
// render-quad pass with the identifier 42 whose material declares farCorner
// (vertex), ptMat and far (fragment).
TEST(MediaCompositor, SsaoHasIdentifiedPassWithCameraInputs)
{
    REQUIRE_OGRE();
    Ogre::CompositorPtr comp = Ogre::CompositorManager::getSingleton().getByName("ssao", Ogre::RGN_AUTODETECT);
    ASSERT_TRUE(comp);
    comp->load();
    ASSERT_GT(comp->getNumSupportedTechniques(), 0u);
    Ogre::MaterialPtr quadMaterial;
    Ogre::CompositionTechnique* tech = comp->getSupportedTechnique();
    // A copy, so that adding the output target, which Ogre keeps apart from the other targets,
    // leaves the technique unchanged. Without it a quad drawn straight to the output would be
    // missed.
    std::vector<Ogre::CompositionTargetPass*> targets = tech->getTargetPasses();
    targets.push_back(tech->getOutputTargetPass());
    // The search does not stop at a match, so the last pass with the identifier is the one
    // examined.
    for (Ogre::CompositionTargetPass* target : targets)
        for (Ogre::CompositionPass* pass : target->getPasses())
            if (pass->getType() == Ogre::CompositionPass::PT_RENDERQUAD && pass->getIdentifier() == 42)
                quadMaterial = pass->getMaterial();
    ASSERT_TRUE(quadMaterial) << "no render quad with identifier 42";
    quadMaterial->load();
    Ogre::Pass* p = quadMaterial->getBestTechnique()->getPass(0);
    // SsaoCameraValues in the render tests sets these three only if it finds them, so a renamed
    // one would be skipped there without an error; here it fails by name.
    EXPECT_TRUE(exposes(p->getVertexProgramParameters(), "farCorner"));
    EXPECT_TRUE(exposes(p->getFragmentProgramParameters(), "ptMat"));
    EXPECT_TRUE(exposes(p->getFragmentProgramParameters(), "far"));
}
