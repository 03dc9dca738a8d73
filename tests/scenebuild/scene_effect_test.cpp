// Recorded materials and effects reach the sub-entities: through OGRE for
// materials, colours and values, and as requests to the effects library.
#include "SceneBuildFixture.h"

#include <OgreHighLevelGpuProgramManager.h>

using namespace ZelCore;
using scenebuild::RecordingEffects;
using scenebuild::SceneBuild;

namespace {

// Flattens each record to "name/index", such as "chair_2/0", so a single comparison checks both
// which records are left and the order they are in.
std::vector<std::string> recordKeys(const std::vector<ZelEntityEffect*>& records)
{
    std::vector<std::string> keys;
    for (const ZelEntityEffect* r : records)
        keys.push_back(r->name + "/" + std::to_string(r->index));
    return keys;
}

// The presence flags of an attribute record that are set.
std::vector<std::string> presentFields(const EffectAttribInfo& info)
{
    // Any non-zero flag counts as set, and names come out in table order, whatever order the
    // fields were filled in. A presence flag missing from this table would go unnoticed by the
    // tests that compare the result, so a new attribute field needs a row here.
    const std::pair<const char*, std::int32_t> flags[] = {
        {"ambient", info.hasAmbient},         {"diffuse", info.hasDiffuse},
        {"specular", info.hasSpecular},       {"selfIllumination", info.hasSelfIllumination},
        {"shininess", info.hasShininess},     {"lightBri", info.hasLightBri},
        {"blend", info.hasBlend},             {"shadowSoft", info.hasShadowSoft},
        {"shadowParam", info.hasShadowParam}, {"castShadows", info.hasCastShadows},
        {"receiveShadows", info.hasReceiveShadows}, {"textureName", info.hasTextureName},
        {"uScale", info.hasUScale},           {"vScale", info.hasVScale},
        {"uvRotate", info.hasUvRotate},       {"uScroll", info.hasUScroll},
        {"vScroll", info.hasVScroll},
    };
    std::vector<std::string> out;
    for (const auto& f : flags)
        if (f.second)
            out.push_back(f.first);
    return out;
}

using Names = std::vector<std::string>;

} // namespace

// Mixes five records, of which two must go: index 5 lies beyond the two sub-entities of chair_2,
// and ghost_2 has no entity at all. The box_2 record survives because its entity exists, though
// still as a placeholder.
TEST_F(SceneBuild, RecordsThatCannotBeAppliedAreDroppedAndPlaceholdersWait)
{
    product("chair_2", 2);
    placeholder("box_2");
    addEffect("chair_2", 0)->material = "shared";
    addEffect("chair_2", 5);                       // no such sub-entity
    addEffect("ghost_2", 0)->material = "shared";  // no such entity
    addEffect("box_2", 0);                         // product not loaded yet
    addEffect("chair_2", 1);
    // Starts the sharing entry with both users. Once the ghost_2 record is dropped, chair_2 is the
    // last one naming the material, and the whole entry is expected to go rather than stay with a
    // single user.
    access.sharedMaterials()["shared"] = {"chair_2", "ghost_2"};

    // The model's own list, as the scene loading passes it.
    ASSERT_TRUE(access.createEffect(sm, access.records().effects));
    // The survivors keep their relative order, so dropping must not reorder the list.
    EXPECT_EQ((Names{"chair_2/0", "box_2/0", "chair_2/1"}), recordKeys(access.records().effects.view()));
    EXPECT_EQ(0u, access.sharedMaterials().count("shared")) << "a material named by one record left";

    Ogre::Entity* box = sm->getEntity("box_2");
    for (const RecordingEffects::Request& r : fx.requests)
        EXPECT_NE(box, r.sub->getParent()) << "nothing is asked for a placeholder";
    // One request for each of the two chair_2 records that are left.
    EXPECT_EQ(2u, fx.requests.size());

    // A list of the caller's own loses the dropped records too.
    addEffect("ghost_2", 1);
    // back() is the ghost_2/1 record just added, so this list starts as chair_2/0 and ghost_2/1.
    // Both lists hold the same pointer, so a record dropped from the model must leave the caller's
    // list as well; otherwise the caller would keep a pointer to a record the model no longer has.
    std::vector<ZelEntityEffect*> mine = {access.records().effects[0], access.records().effects.back()};
    ASSERT_TRUE(access.createEffect(sm, mine));
    EXPECT_EQ((Names{"chair_2/0"}), recordKeys(mine));
    EXPECT_EQ((Names{"chair_2/0", "box_2/0", "chair_2/1"}), recordKeys(access.records().effects.view()));
}

// The requested kind is 1 << type: type 2 gives 0x4 and type 8 gives 0x100. A type of -1 is taken
// as 0, asks for 0x1, and is written back to the record as 0.
TEST_F(SceneBuild, ExclusiveEffectIsOneShiftedByTheType)
{
    struct Case {
        int type;
        int kind;
        int storedType;
    };
    // Type 31 reaches the sign bit of an int, so its expected kind is written as an unsigned
    // constant and cast. storedType differs from type in the -1 row alone.
    const Case cases[] = {
        {-1, 0x1, 0}, {0, 0x1, 0}, {2, 0x4, 2}, {8, 0x100, 8}, {16, 0x10000, 16},
        {31, static_cast<int>(0x80000000u), 31},
    };
    Ogre::Entity* chair = product("chair_2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        fx.requests.clear();
        ZelEntityEffect* rec = addEffect("chair_2", 0);
        rec->type = c.type;
        rec->blend = 0.35f;
        // The records of earlier cases stay in the model and point at the same sub-entity. Passing
        // a list with just the new one keeps the request count at one for every case.
        std::vector<ZelEntityEffect*> one = {rec};
        ASSERT_TRUE(access.createEffect(sm, one));
        ASSERT_EQ(1u, fx.requests.size());
        EXPECT_EQ(c.kind, fx.requests[0].kind);
        EXPECT_EQ(chair->getSubEntity(0), fx.requests[0].sub);
        EXPECT_EQ(mainCamera, fx.requests[0].camera);
        EXPECT_FLOAT_EQ(0.35f, fx.requests[0].value);
        EXPECT_EQ(c.storedType, rec->type);
    }
}

TEST_F(SceneBuild, ShadowValuesAreSetOneAttributeAtATime)
{
    struct Case {
        float ssoft, slight;
        std::vector<std::pair<std::string, float>> sets;   // the one field set, and its value
    };
    const Case cases[] = {
        {0.0f, 0.3f, {{"shadowParam", 0.3f}}},
        {0.2f, 0.0f, {{"shadowSoft", 0.2f}}},
        {0.2f, 0.3f, {{"shadowSoft", 0.2f}, {"shadowParam", 0.3f}}},
        {0.0f, 0.0f, {}},
    };
    Ogre::Entity* chair = product("chair_2");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ssoft " << c.ssoft << ", slight " << c.slight);
        fx.attribSets.clear();
        ZelEntityEffect* rec = addEffect("chair_2", 0);
        rec->ssoft = c.ssoft;
        rec->slight = c.slight;
        std::vector<ZelEntityEffect*> one = {rec};
        ASSERT_TRUE(access.createEffect(sm, one));
        // Has to be an ASSERT: the loop below indexes attribSets by the expected count and would
        // read past the end if fewer calls had arrived.
        ASSERT_EQ(c.sets.size(), fx.attribSets.size());
        for (std::size_t i = 0; i < c.sets.size(); ++i) {
            const EffectAttribInfo& info = fx.attribSets[i].info;
            EXPECT_EQ(chair->getSubEntity(0), fx.attribSets[i].sub);
            // Comparing the complete list of set flags also catches a call that carries the right
            // value but marks further attributes as present.
            EXPECT_EQ(Names{c.sets[i].first}, presentFields(info));
            const float value = c.sets[i].first == "shadowSoft" ? info.shadowSoft : info.shadowParam;
            EXPECT_FLOAT_EQ(c.sets[i].second, value);
        }
    }
}

// Covers the three ways a record's material name is resolved: empty takes the name of the material
// shown, an existing name puts that material on the surface, and an unknown name makes a copy of
// the shown material under that name.
TEST_F(SceneBuild, TheRecordedMaterialIsShownOrMadeAsACopy)
{
    Ogre::MaterialPtr wood = scenebuild::makeMaterial("Wood/Oak");
    Ogre::Entity* chair = product("chair_2", 3);
    // Taken before createEffect, which puts another material on sub-entity 2; afterwards the
    // sub-entity could no longer tell what it showed first.
    const Ogre::MaterialPtr original = chair->getSubEntity(2)->getMaterial();
    const std::string originalTexture = pass0(chair->getSubEntity(2))->getTextureUnitState(0)->getTextureName();
    addEffect("chair_2", 0);                            // no material: takes the one shown
    addEffect("chair_2", 1)->material = "Wood/Oak";     // an existing material
    addEffect("chair_2", 2)->material = "chair_2_own";  // a copy of its own

    ASSERT_TRUE(access.createEffect(sm, access.records().effects));
    // product() names materials after the entity and part, so part 0 shows "chair_2_0", and that
    // name is filled into the record whose material was empty.
    EXPECT_EQ("chair_2_0", access.records().effects[0]->material);
    EXPECT_EQ(wood, chair->getSubEntity(1)->getMaterial());
    const Ogre::MaterialPtr own = chair->getSubEntity(2)->getMaterial();
    EXPECT_EQ("chair_2_own", own->getName());
    EXPECT_NE(original, own);
    // The copy must carry the passes and textures of the material it was made from; a fresh, empty
    // material under the new name would fail here.
    EXPECT_EQ(originalTexture, pass0(chair->getSubEntity(2))->getTextureUnitState(0)->getTextureName());
    EXPECT_EQ(original, Ogre::MaterialManager::getSingleton().getByName("chair_2_2")) << "the original stays";
}

// Light type 1 asks for 0x2000 and type 2 for 0x4000. If the first request is refused or throws,
// the surface gets a colour texture and the same bit is requested a second time. Other light
// types, such as 0 and 3, ask for no highlight, and the exclusive effect still follows.
TEST_F(SceneBuild, HighlightIsRequestedAndFallsBackToAColourTexture)
{
    struct Case {
        const char* what;
        int lighttype;
        int refusals, throws;
        std::vector<int> kinds;   // the requests before the exclusive one
        bool colourTexture;
    };
    const Case cases[] = {
        {"mode 1 accepted", 1, 0, 0, {0x2000}, false},
        {"mode 2 accepted", 2, 0, 0, {0x4000}, false},
        {"mode 2 refused once", 2, 1, 0, {0x4000, 0x4000}, true},
        {"mode 1 raising OGRE's exception", 1, 0, 1, {0x2000, 0x2000}, true},
        {"no highlight", 0, 0, 0, {}, false},
        {"unknown light type", 3, 0, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case builds lamp_2 again, and OGRE rejects a second entity of the same name, so
        // the records and the scene of the previous case have to be emptied first.
        access.clear();
        sm->clearScene();
        fx.requests.clear();
        fx.colourTextures.clear();
        log.lines.clear();
        // Made without a texture, so the single texture unit counted further down can only come
        // from the fallback.
        Ogre::Entity* lamp = product("lamp_2", 1, 1, false);
        ZelEntityEffect* rec = addEffect("lamp_2", 0);
        rec->lighttype = c.lighttype;
        rec->diffuse = Ogre::ColourValue(1.0f, 0.5f, 0.0f, 1.0f);
        // Both counts are written for each case because fx outlives the loop body. For light types
        // 0 and 3 this writes zero under 0x2000, which has no effect on them.
        fx.refusals[c.lighttype == 2 ? 0x4000 : 0x2000] = c.refusals;
        fx.throwsLeft[0x2000] = c.throws;

        ASSERT_TRUE(access.createEffect(sm, access.records().effects));
        std::vector<int> kinds;
        for (const RecordingEffects::Request& r : fx.requests)
            kinds.push_back(r.kind);
        ASSERT_FALSE(kinds.empty());
        EXPECT_EQ(0x1, kinds.back()) << "the exclusive effect comes last";
        kinds.pop_back();
        EXPECT_EQ(c.kinds, kinds);
        // The exception must end up in the log and not reach the caller: createEffect still
        // returned true above.
        EXPECT_EQ(c.throws, log.errorsAbout("0x2000"));
        if (c.colourTexture) {
            ASSERT_EQ(1u, fx.colourTextures.size());
            const RecordingEffects::ColourTexture& t = fx.colourTextures[0];
            EXPECT_EQ(lamp->getSubEntity(0), t.sub);
            // The diffuse (1.0, 0.5, 0.0) becomes the bytes 255, 128 and 0, which also make up the
            // texture name checked below.
            EXPECT_EQ(255, t.red);
            EXPECT_EQ(128, t.green);
            EXPECT_EQ(0, t.blue);
            EXPECT_EQ(1, t.apply) << "the pass had no texture unit";
            ASSERT_EQ(1u, pass0(lamp->getSubEntity(0))->getNumTextureUnitStates());
            EXPECT_EQ("col_255_128_0", pass0(lamp->getSubEntity(0))->getTextureUnitState(0)->getTextureName());
            // The fallback is written back to the record, which was added with coltex 0, so record
            // and surface agree afterwards.
            EXPECT_EQ(1, rec->coltex);
        } else {
            EXPECT_TRUE(fx.colourTextures.empty());
            EXPECT_EQ(0, rec->coltex);
        }
    }
}

// Gives both parts a second pass whose fragment program has a lightBri uniform, then checks that
// the recorded brightness arrives for the highlighted part alone.
TEST_F(SceneBuild, BrightnessReachesTheHighlightShaderOfTheSecondPass)
{
    Ogre::HighLevelGpuProgramManager& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
    Ogre::HighLevelGpuProgramPtr fp = programs.createProgram("scenebuild_test_fp", scenebuild::kTestGroup,
                                                             "glsl", Ogre::GPT_FRAGMENT_PROGRAM);
    // The uniform feeds the output colour because a GLSL compiler may drop one that is never used,
    // and setNamedConstant below would then find no such name.
    fp->setSource("#version 120\nuniform float lightBri;\nvoid main() { gl_FragColor = vec4(lightBri); }\n");
    fp->load();
    ASSERT_FALSE(fp->hasCompileError());

    Ogre::Entity* lit = product("lit_2", 2, 2);
    for (int i = 0; i < 2; ++i) {
        Ogre::Pass* pass1 = lit->getSubEntity(i)->getMaterial()->getTechnique(0)->getPass(1);
        pass1->setFragmentProgram("scenebuild_test_fp");
        // Both parts start at 1.0, a value neither record holds, so a write to the wrong part
        // would show.
        pass1->getFragmentProgramParameters()->setNamedConstant("lightBri", 1.0f);
    }
    ZelEntityEffect* highlighted = addEffect("lit_2", 0);
    highlighted->lighttype = 1;
    highlighted->brightness = 0.7f;
    ZelEntityEffect* plain = addEffect("lit_2", 1);
    plain->brightness = 0.2f;

    ASSERT_TRUE(access.createEffect(sm, access.records().effects));
    // Walks from the sub-entity to its parameters on each call, so it reads the material shown
    // after createEffect even if that one was replaced. The named definition gives the index at
    // which the float is stored.
    auto brightness = [&](int i) {
        Ogre::GpuProgramParametersSharedPtr params =
            lit->getSubEntity(i)->getMaterial()->getTechnique(0)->getPass(1)->getFragmentProgramParameters();
        return *params->getFloatPointer(params->_findNamedConstantDefinition("lightBri")->physicalIndex);
    };
    EXPECT_FLOAT_EQ(0.7f, brightness(0));
    EXPECT_FLOAT_EQ(1.0f, brightness(1)) << "only a highlighted record sets the brightness";
}

// With coltex set, the library is asked for a texture of the diffuse colour. The apply argument is
// 1 when the pass has no texture unit and 0 when it has one, in which case the existing unit is
// given the new texture and the count stays at 1.
TEST_F(SceneBuild, ColourTextureRecordsShowTheirDiffuseColour)
{
    struct Case {
        const char* what;
        bool textured;
        bool libraryMakesIt;
        int apply;
        unsigned short unitsAfter;
    };
    const Case cases[] = {
        {"pass without texture unit", false, true, 1, 1},
        {"pass with a texture unit", true, true, 0, 1},
        {"library makes no texture", false, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        access.clear();
        sm->clearScene();
        fx.colourTextures.clear();
        fx.makeColourTextures = c.libraryMakesIt;
        Ogre::Entity* chair = product("chair_2", 1, 1, c.textured);
        // The record names no material, so the surface keeps the one it has and this pass pointer
        // remains good after createEffect.
        Ogre::Pass* pass = pass0(chair->getSubEntity(0));
        // Starts both colours away from zero; otherwise the check that they are cleared would pass
        // without anything being done.
        pass->setSelfIllumination(0.5f, 0.5f, 0.5f);
        pass->setAmbient(0.5f, 0.5f, 0.5f);
        ZelEntityEffect* rec = addEffect("chair_2", 0);
        rec->coltex = 1;
        rec->diffuse = Ogre::ColourValue(0.5f, 0.588f, 0.25f, 1.0f);

        ASSERT_TRUE(access.createEffect(sm, access.records().effects));
        ASSERT_EQ(1u, fx.colourTextures.size());
        // The bytes fit scaling by 256 and dropping the fraction: 0.5 gives 128, 0.588 gives 150.5
        // and so 150, and 0.25 gives 64.
        EXPECT_EQ(128, fx.colourTextures[0].red);
        EXPECT_EQ(150, fx.colourTextures[0].green);
        EXPECT_EQ(64, fx.colourTextures[0].blue);
        EXPECT_EQ(c.apply, fx.colourTextures[0].apply);
        ASSERT_EQ(c.unitsAfter, pass->getNumTextureUnitStates());
        if (c.libraryMakesIt) {
            EXPECT_EQ("col_128_150_64", pass->getTextureUnitState(0)->getTextureName());
        }
        // Expected in all cases, including the one where the library makes no texture: the
        // clearing does not depend on its success.
        EXPECT_EQ(Ogre::ColourValue::ZERO, pass->getSelfIllumination());
        EXPECT_EQ(Ogre::ColourValue::ZERO, pass->getAmbient());
        EXPECT_EQ(rec->diffuse, pass->getDiffuse());
    }
}

// Fills nearly every field of one record to pin the order of the steps. The order matters for the
// ambient colour, which the colour texture step sets to zero and which must therefore be written
// later.
TEST_F(SceneBuild, ColoursValuesAndGlowFollowTheLibraryRequestsInOrder)
{
    Ogre::Entity* chair = product("chair_2", 1, 2);
    ZelEntityEffect* rec = addEffect("chair_2", 0);
    rec->coltex = 1;
    rec->lighttype = 2;
    rec->ssoft = 0.1f;
    rec->slight = 0.6f;
    rec->type = 2;
    rec->halo = true;
    rec->anisotropy = 4;
    rec->shininess = 20.0f;
    rec->emissive = Ogre::ColourValue(0.1f, 0.1f, 0.1f, 1);
    rec->diffuse = Ogre::ColourValue(0.2f, 0.3f, 0.4f, 1);
    rec->ambient = Ogre::ColourValue(0.3f, 0.3f, 0.3f, 1);
    rec->specular = Ogre::ColourValue(0.9f, 0.9f, 0.9f, 1);

    ASSERT_TRUE(access.createEffect(sm, access.records().effects));
    // Field by field: coltex gives the colour texture, lighttype 2 gives 0x4000, ssoft and slight
    // give one attrib each, type 2 gives 0x4, and halo gives 0x1000000 at the very end.
    EXPECT_EQ((Names{"colourTexture", "apply 0x4000", "attrib", "attrib", "apply 0x4", "apply 0x1000000"}),
              fx.calls);
    const Ogre::MaterialPtr& mat = chair->getSubEntity(0)->getMaterial();
    // The colours, the shininess and the anisotropy must reach both passes, not just the first.
    for (unsigned short p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        Ogre::Pass* pass = mat->getTechnique(0)->getPass(p);
        EXPECT_EQ(rec->emissive, pass->getSelfIllumination());
        EXPECT_EQ(rec->diffuse, pass->getDiffuse());
        EXPECT_EQ(rec->ambient, pass->getAmbient()) << "set after the colour texture cleared it";
        EXPECT_EQ(rec->specular, pass->getSpecular());
        EXPECT_FLOAT_EQ(20.0f, pass->getShininess());
        EXPECT_EQ(4u, pass->getTextureUnitState(0)->getTextureAnisotropy());
    }
}

// Applies the records of one named object. The chair_2 records are split by one for table_2, so
// they have to be picked by name and not as a run.
TEST_F(SceneBuild, SingleObjectEffectsWaitForTheProduct)
{
    placeholder("sofa_2");
    Ogre::Entity* chair = product("chair_2", 2);
    product("table_2");
    addEffect("sofa_2", 0);
    addEffect("chair_2", 0);
    addEffect("table_2", 0);
    addEffect("chair_2", 1);

    // A placeholder counts as handled: the call returns true although nothing is requested, and
    // the record stays for a later call.
    EXPECT_TRUE(access.createSingleEffect("sofa_2"));
    EXPECT_TRUE(fx.requests.empty());
    EXPECT_EQ(4u, access.records().effects.size()) << "the placeholder's record is kept";

    EXPECT_TRUE(access.createSingleEffect("chair_2"));
    ASSERT_EQ(2u, fx.requests.size());
    EXPECT_EQ(chair->getSubEntity(0), fx.requests[0].sub);
    EXPECT_EQ(chair->getSubEntity(1), fx.requests[1].sub);

    // No record or entity has this name, so the call reports false and leaves the earlier requests
    // as they were.
    EXPECT_FALSE(access.createSingleEffect("lamp_2"));
    EXPECT_EQ(2u, fx.requests.size());
}

// Runs three differently prepared parts through setImprotSceneEffect: part 0 ends with a new
// record, part 1 has its existing record updated, and part 2 gets neither a record nor a request.
TEST_F(SceneBuild, ImportedObjectsGetTheHighlightLook)
{
    Ogre::Entity* imp = product("imp_2", 3);
    addObject("imp_2");
    // Sub-entity 0: no texture, black diffuse. 1: textured. 2: highlighted
    // with a cube map already: left alone.
    Ogre::MaterialPtr bare = scenebuild::makeMaterial("imp_bare", 1, false);
    imp->getSubEntity(0)->setMaterial(bare);
    fx.flagsByMaterial["imp_2_2"] = 0x2000 | 0x2;
    EffectAttribInfo black;
    black.ambient = Ogre::ColourValue(0.2f, 0.2f, 0.2f, 1);
    black.specular = Ogre::ColourValue(0.4f, 0.4f, 0.4f, 1);
    black.blend = 0.25f;
    black.shininess = 12.0f;
    black.lightBri = 1.5f;
    // Attributes are looked up by material name. This one leaves the diffuse at its default, which
    // counts as black and leads to the grey 150 expected below.
    fx.attribsByMaterial["imp_bare"] = black;
    EffectAttribInfo red;
    red.diffuse = Ogre::ColourValue(0.8f, 0.1f, 0.1f, 1);
    fx.attribsByMaterial["imp_2_1"] = red;
    // Set on the texture unit and not on the record, to show that the record's anisotropy is read
    // back from the surface.
    pass0(imp->getSubEntity(1))->getTextureUnitState(0)->setTextureAnisotropy(6);
    addEffect("imp_2", 1)->material = "imp_2_1";   // an existing record is updated

    ASSERT_TRUE(access.setImprotSceneEffect(sm));

    ASSERT_EQ(1u, fx.colourTextures.size());
    EXPECT_EQ(imp->getSubEntity(0), fx.colourTextures[0].sub);
    EXPECT_EQ(150, fx.colourTextures[0].red);
    EXPECT_EQ(150, fx.colourTextures[0].green);
    EXPECT_EQ(150, fx.colourTextures[0].blue);
    EXPECT_EQ(1, fx.colourTextures[0].apply);
    EXPECT_EQ("col_150_150_150", pass0(imp->getSubEntity(0))->getTextureUnitState(0)->getTextureName());

    ASSERT_EQ(2u, fx.requests.size());
    for (std::size_t j = 0; j < 2; ++j) {
        EXPECT_EQ(0x2000, fx.requests[j].kind);
        EXPECT_EQ(imp->getSubEntity(j), fx.requests[j].sub);
    }
    // ColourValue compares its floats exactly, so the expected glow is written as the division
    // 126/255, about 0.494, rather than as a rounded decimal.
    const Ogre::ColourValue glow(126.0f / 255, 126.0f / 255, 126.0f / 255, 1.0f);
    EXPECT_EQ(glow, pass0(imp->getSubEntity(0))->getSelfIllumination());
    EXPECT_EQ(glow, pass0(imp->getSubEntity(1))->getSelfIllumination());
    EXPECT_NE(glow, pass0(imp->getSubEntity(2))->getSelfIllumination());

    ASSERT_EQ(2u, access.records().effects.size());
    const ZelEntityEffect* updated = access.records().findEffects("imp_2", 1).at(0);
    // Compares pointers: the existing record has to be changed in place, not replaced by a new one
    // with the same name and index.
    EXPECT_EQ(updated, access.records().effects[0]);
    EXPECT_EQ(1, updated->lighttype);
    EXPECT_EQ(6, updated->anisotropy);
    EXPECT_EQ(red.diffuse, updated->diffuse);
    EXPECT_EQ(glow, updated->emissive);

    const ZelEntityEffect* made = access.records().effects[1];
    EXPECT_EQ("imp_2", made->name);
    EXPECT_EQ(0, made->index);
    EXPECT_EQ("", made->material);
    // When createEffect later applies such a record, -1 is taken as type 0, as the exclusive
    // effect test shows.
    EXPECT_EQ(-1, made->type);
    EXPECT_EQ(1, made->lighttype);
    EXPECT_EQ(1, made->coltex);
    // 0.588 converts to the byte 150, so applying this record again leads to the same colour
    // texture the import made.
    EXPECT_EQ(Ogre::ColourValue(0.588f, 0.588f, 0.588f, 1.0f), made->diffuse);
    EXPECT_EQ(glow, made->emissive);
    EXPECT_EQ(black.ambient, made->ambient);
    EXPECT_EQ(black.specular, made->specular);
    EXPECT_FLOAT_EQ(0.25f, made->blend);
    EXPECT_FLOAT_EQ(12.0f, made->shininess);
    EXPECT_FLOAT_EQ(1.5f, made->brightness);
}

// Black is judged with a tolerance that ignores the sign: components of 1e-7 and -1e-7 still give
// the grey 150, while 0.01 is a colour of its own. Its byte is 2, since 0.01 * 256 is 2.56 and the
// fraction is dropped; 1.0 is held at 255.
TEST_F(SceneBuild, ImportedColourTextureTakesTheDiffuseUnlessBlack)
{
    struct Case {
        Ogre::ColourValue diffuse;
        int r, g, b;
    };
    const Case cases[] = {
        {Ogre::ColourValue(0, 0, 0, 1), 150, 150, 150},
        {Ogre::ColourValue(1e-7f, -1e-7f, 0, 1), 150, 150, 150},
        {Ogre::ColourValue(0.01f, 0, 0, 1), 2, 0, 0},
        {Ogre::ColourValue(1.0f, 0.5f, 0.25f, 1), 255, 128, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.diffuse);
        access.clear();
        sm->clearScene();
        fx.colourTextures.clear();
        Ogre::Entity* imp = product("imp_2", 1, 1, false);
        EffectAttribInfo info;
        info.diffuse = c.diffuse;
        fx.attribsByMaterial["imp_2_0"] = info;
        addObject("imp_2");

        ASSERT_TRUE(access.setImprotSceneEffect(sm));
        ASSERT_EQ(1u, fx.colourTextures.size());
        EXPECT_EQ(imp->getSubEntity(0), fx.colourTextures[0].sub);
        EXPECT_EQ(c.r, fx.colourTextures[0].red);
        EXPECT_EQ(c.g, fx.colourTextures[0].green);
        EXPECT_EQ(c.b, fx.colourTextures[0].blue);
    }
}

// A recorded anisotropy sharpens the material's pictures only: the shadow
// map and point-filtered lookups keep reading texel by texel.
TEST_F(SceneBuild, RecordedAnisotropyLeavesShadowMapsAndLookupsAlone)
{
    Ogre::Entity* chair = product("chair_2", 1, 1);
    Ogre::Pass* pass = chair->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0);
    // Guarantees that unit 0 is the picture; the shadow and lookup units are then appended after
    // it.
    while (pass->getNumTextureUnitStates() < 1)
        pass->createTextureUnitState();
    Ogre::TextureUnitState* picture = pass->getTextureUnitState(0);
    Ogre::TextureUnitState* shadow = pass->createTextureUnitState();
    shadow->setContentType(Ogre::TextureUnitState::CONTENT_SHADOW);
    Ogre::TextureUnitState* lookup = pass->createTextureUnitState();
    // TFO_NONE selects point filtering, which is what marks this unit as a lookup whose texels
    // must not be blended.
    lookup->setTextureFiltering(Ogre::TFO_NONE);
    ZelEntityEffect* rec = addEffect("chair_2", 0);
    rec->anisotropy = 8;

    ASSERT_TRUE(access.createEffect(sm, access.records().effects));
    EXPECT_EQ(8u, picture->getTextureAnisotropy());
    EXPECT_EQ(1u, shadow->getTextureAnisotropy());
    EXPECT_EQ(1u, lookup->getTextureAnisotropy());

    // The same through the stored-value path of the scene model.
    access.setEffectValue(chair->getSubEntity(0), 3.0f, EK_ANISOTROPY);
    // Going from 8 down to 3 shows that the second path really wrote the picture's unit, while the
    // other two still have the value 1.
    EXPECT_EQ(3u, picture->getTextureAnisotropy());
    EXPECT_EQ(1u, shadow->getTextureAnisotropy());
    EXPECT_EQ(1u, lookup->getTextureAnisotropy());
}
