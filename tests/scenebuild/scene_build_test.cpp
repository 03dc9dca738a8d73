// Cameras, placed objects and lights of the scene model become OGRE objects.
#include "SceneBuildFixture.h"

#include <tinyxml.h>

#include <functional>
#include <memory>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace ZelCore;
using scenebuild::SceneBuild;
using scenebuild::meshOf;

namespace {

// Compares component by component with an absolute tolerance of 1e-5, enough for the float error
// of derived positions. A failure is reported at the line in here, not at the caller's, so callers
// in a loop need SCOPED_TRACE to show which case failed.
void expectNear(const Ogre::Vector3& expected, const Ogre::Vector3& actual)
{
    EXPECT_TRUE(expected.positionEquals(actual, 1e-5f)) << expected << " vs " << actual;
}

} // namespace

// OGRE's work queue runs no threads beside the tests: a worker would write
// into OGRE's unlocked log while a test reads the lines it collected, and can
// hang OGRE's shutdown.
TEST_F(SceneBuild, OgreRunsNoWorkerThreads)
{
    // The thread count belongs to DefaultWorkQueueBase, not to the WorkQueue interface. A queue of
    // another kind makes the cast null, and the ASSERT then stops the test before the pointer is
    // used.
    auto* queue = dynamic_cast<Ogre::DefaultWorkQueueBase*>(Ogre::Root::getSingleton().getWorkQueue());
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->getWorkerThreadCount(), 0u);
}

TEST_F(SceneBuild, ObjectsShowThePlaceholderAndHangUnderTheirParents)
{
    // The room is raised by 3 so that the parent shows in the result: table_2 at (4, 0, 0) under
    // it must have the derived position (4, 3, 0), where directly under the root it would have (4,
    // 0, 0).
    root()->createChildSceneNode("room", Ogre::Vector3(0, 3, 0));
    meshOf(1);
    ZelEntityFix* sofa = addObject("sofa_2");
    sofa->position = Ogre::Vector3(1, 2, 3);
    sofa->orientation = Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
    sofa->scale = Ogre::Vector3(2, 2, 2);
    sofa->castShadows = false;
    sofa->visible = false;          // shown all the same until effects and skins are laid
    sofa->receiveShadows = true;
    addObject("table_2", "room")->position = Ogre::Vector3(4, 0, 0);
    addObject("cup_2", "shelf");
    addObject("light_3", "", meshOf(1));

    ASSERT_TRUE(access.createScene(sm, nullptr));
    EXPECT_EQ(0, log.errors());

    struct Expect {
        const char* name;
        const char* parent;     // nullptr: the root
        std::string mesh;
        bool castShadows;
    };
    // The first three records name chair.mesh, addObject's default, and still show the
    // placeholder; the light marker shows the mesh it names. Only sofa_2 sets castShadows, so the
    // three values of true also check the record's default.
    const Expect expected[] = {
        {"sofa_2", nullptr, kDownloadPlaceholderMesh, false},
        {"table_2", "room", kDownloadPlaceholderMesh, true},
        {"cup_2", "shelf", kDownloadPlaceholderMesh, true},
        {"light_3", nullptr, meshOf(1), true},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(sm->hasEntity(e.name));
        Ogre::Entity* entity = sm->getEntity(e.name);
        EXPECT_EQ(e.mesh, entity->getMesh()->getName());
        EXPECT_EQ(e.castShadows, entity->getCastShadows());
        EXPECT_TRUE(entity->getVisible());
        Ogre::SceneNode* n = entity->getParentSceneNode();
        ASSERT_NE(nullptr, n);
        // The node carries the object's name. Lights find their marker by that name, and the tests
        // look nodes up by it.
        EXPECT_EQ(e.name, n->getName());
        Ogre::Node* parent = n->getParent();
        ASSERT_NE(nullptr, parent);
        if (e.parent) {
            EXPECT_EQ(e.parent, parent->getName());
            EXPECT_EQ(root(), parent->getParent()) << "a missing parent is made under the root";
        } else {
            EXPECT_EQ(root(), parent);
        }
    }
    Ogre::SceneNode* sofaNode = node("sofa_2");
    expectNear(Ogre::Vector3(1, 2, 3), sofaNode->getPosition());
    expectNear(Ogre::Vector3(2, 2, 2), sofaNode->getScale());
    // Compares the angle between the two rotations, with 1e-3 radians (about 0.06 degrees)
    // allowed, so a quaternion and its negative, which turn alike, count as equal.
    EXPECT_TRUE(sofaNode->getOrientation().equals(sofa->orientation, Ogre::Radian(1e-3f)));
    expectNear(Ogre::Vector3(4, 3, 0), node("table_2")->_getDerivedPosition());
}

// An entity that is already in the scene makes createScene pass over its record: sofa_2 stays at
// (1, 1, 1) although the record says (5, 5, 5). The record of chair_2 comes after it to show that
// the skip does not end the pass.
TEST_F(SceneBuild, AnObjectWhoseEntityExistsIsLeftAsItIs)
{
    Ogre::Entity* existing = placeholder("sofa_2");
    node("sofa_2")->setPosition(1, 1, 1);
    addObject("sofa_2")->position = Ogre::Vector3(5, 5, 5);
    addObject("chair_2")->position = Ogre::Vector3(7, 0, 0);

    ASSERT_TRUE(access.createScene(sm, nullptr));
    EXPECT_EQ(existing, sm->getEntity("sofa_2"));
    expectNear(Ogre::Vector3(1, 1, 1), node("sofa_2")->getPosition());
    ASSERT_TRUE(sm->hasEntity("chair_2"));
    expectNear(Ogre::Vector3(7, 0, 0), node("chair_2")->getPosition());
}

// Each case puts a record that cannot be built in front of a good one, after_2. The bad one must
// cost one error line and leave neither entity nor node behind, while the good one is still built.
TEST_F(SceneBuild, ObjectsOgreRefusesAreLoggedAndLeftOutWhole)
{
    struct Case {
        const char* what;
        // Prepares the scene for the case. A nullptr in the table gives an empty std::function,
        // and calling that would throw, hence the check in the loop.
        std::function<void(Ogre::SceneManager*)> arrange;
        std::string name, parent, mesh;
        const char* mentioned;          // text of the error line
        std::vector<std::string> gone;  // nodes that must not be there afterwards
    };
    // In the second case the name belongs to a node without an entity, so the skip for existing
    // entities does not apply and the name clash itself is met. new_parent would exist for this
    // object alone and so must not remain, while "taken" was there before and stays.
    const std::vector<Case> cases = {
        {"light marker whose mesh no location holds", nullptr, "light_7", "", "no_such_lamp.mesh",
         "light_7", {"light_7"}},
        {"name used by a node, under a parent made for it",
         [](Ogre::SceneManager* scene) { scene->getRootSceneNode()->createChildSceneNode("taken"); }, "taken", "new_parent",
         "chair.mesh", "taken", {"new_parent"}},
        {"empty name", nullptr, "", "", "chair.mesh", "without name", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Records, scene and log are emptied together. An after_2 kept from the case before would
        // be skipped as existing, and its old error lines would be counted again.
        access.clear();
        sm->clearScene();
        log.lines.clear();
        if (c.arrange)
            c.arrange(sm);
        // Counted after arrange, so that a node made there belongs to the starting number: with
        // "taken" the root goes from 1 child to 2, in the other cases from 0 to 1.
        const std::size_t nodesBefore = root()->numChildren();
        addObject(c.name, c.parent, c.mesh);
        addObject("after_2");

        ASSERT_TRUE(access.createScene(sm, nullptr));
        EXPECT_EQ(1, log.errorsAbout(c.mentioned));
        if (!c.name.empty()) {
            EXPECT_FALSE(sm->hasEntity(c.name));
        }
        for (const std::string& n : c.gone)
            EXPECT_EQ(nullptr, node(n)) << n;
        EXPECT_TRUE(sm->hasEntity("after_2")) << "the next object is still created";
        EXPECT_EQ(nodesBefore + 1, root()->numChildren()) << "only the next object's node was added";
    }
}

TEST_F(SceneBuild, WithoutThePlaceholderMeshOnlyLightMarkersAppear)
{
    // Meshes belong to the OGRE instance shared by the whole program, not to this test's scene, so
    // the removal lasts until ensurePlaceholderMesh makes the mesh again.
    Ogre::MeshManager::getSingleton().remove(kDownloadPlaceholderMesh, Ogre::RGN_DEFAULT);
    addObject("sofa_2");
    // No "room" exists here, so it would have to be made for table_2. When the entity cannot be
    // created, the parent must not stay behind as an empty node.
    addObject("table_2", "room");
    addObject("light_1", "", meshOf(1));

    ASSERT_TRUE(access.createScene(sm, nullptr));
    EXPECT_FALSE(sm->hasEntity("sofa_2"));
    EXPECT_FALSE(sm->hasEntity("table_2"));
    EXPECT_EQ(nullptr, node("sofa_2"));
    EXPECT_EQ(nullptr, node("room")) << "no parent is left without its object";
    EXPECT_EQ(1, log.errorsAbout("sofa_2"));
    EXPECT_EQ(1, log.errorsAbout("table_2"));
    EXPECT_TRUE(sm->hasEntity("light_1"));
}

TEST_F(SceneBuild, LightsAreBuiltFromTheirRecordsUnderTheirMarkers)
{
    // The marker is the object that shares the light's name; addLight's second argument names the
    // light's own node beneath it. One createScene call builds both, so objects have to come
    // before lights, or the marker would not be found.
    addObject("light_1", "", meshOf(1))->position = Ogre::Vector3(0, 2, 0);
    ZelLight* spot = addLight("light_1", "light_1_node");
    spot->type = 2;
    // Cone angles are recorded in degrees, while OGRE is compared in radians: 20 degrees is
    // 0.349066 and 40 degrees is 0.698132.
    spot->innerAngle = 20;
    spot->outerAngle = 40;
    spot->castShadows = false;
    // The alpha of 0 differs from ColourValue's default of 1, and whole colours are compared
    // below, so alpha has to be carried over as well.
    spot->diffuse = Ogre::ColourValue(0.9f, 0.8f, 0.7f, 0);
    spot->specular = Ogre::ColourValue(0.1f, 0.2f, 0.3f, 0);
    spot->range = 50;
    // Three different powers of two: floats hold them exactly, and a mix-up of the constant,
    // linear and quadratic terms would show.
    spot->constant = 0.5f;
    spot->linear = 0.25f;
    spot->quadratic = 0.125f;
    ZelLight* bare = addLight("light_2", "light_2_node");   // no marker in the scene
    // Record types follow OGRE's result as checked below: 1 becomes a directional light and 2 a
    // spot light.
    bare->type = 1;
    bare->on = false;
    bare->castShadows = true;

    ASSERT_TRUE(access.createScene(sm, nullptr));
    ASSERT_TRUE(sm->hasLight("light_1"));
    Ogre::Light* l1 = sm->getLight("light_1");
    EXPECT_EQ(Ogre::Light::LT_SPOTLIGHT, l1->getType());
    EXPECT_NEAR(Ogre::Degree(20).valueRadians(), l1->getSpotlightInnerAngle().valueRadians(), 1e-5);
    EXPECT_NEAR(Ogre::Degree(40).valueRadians(), l1->getSpotlightOuterAngle().valueRadians(), 1e-5);
    EXPECT_FLOAT_EQ(1.0f, l1->getSpotlightFalloff());
    EXPECT_TRUE(l1->getVisible());
    EXPECT_FALSE(l1->getCastShadows());
    EXPECT_EQ(spot->diffuse, l1->getDiffuseColour());
    EXPECT_EQ(spot->specular, l1->getSpecularColour());
    EXPECT_FLOAT_EQ(50, l1->getAttenuationRange());
    EXPECT_FLOAT_EQ(0.5f, l1->getAttenuationConstant());
    EXPECT_FLOAT_EQ(0.25f, l1->getAttenuationLinear());
    EXPECT_FLOAT_EQ(0.125f, l1->getAttenuationQuadric());

    // The light hangs on its own node under the hidden marker.
    Ogre::SceneNode* holder = l1->getParentSceneNode();
    ASSERT_NE(nullptr, holder);
    EXPECT_EQ("light_1_node", holder->getName());
    EXPECT_EQ(node("light_1"), holder->getParent());
    // The holder adds no offset of its own, so the light stands where its marker stands, here at
    // (0, 2, 0).
    expectNear(Ogre::Vector3::ZERO, holder->getPosition());
    // Building the light is what hides the marker; when OGRE refuses the light, the marker remains
    // visible, as ALightOgreRefusesIsNotLeftHalfBuilt checks.
    EXPECT_FALSE(sm->getEntity("light_1")->getVisible());

    ASSERT_TRUE(sm->hasLight("light_2"));
    Ogre::Light* l2 = sm->getLight("light_2");
    EXPECT_EQ(Ogre::Light::LT_DIRECTIONAL, l2->getType());
    EXPECT_FALSE(l2->getVisible());
    EXPECT_TRUE(l2->getCastShadows());
    EXPECT_FALSE(l2->isAttached()) << "without a marker node the light stays unattached";
    // Serves as the yardstick for untouched attenuation: light_2's record never sets a range, and
    // reading OGRE's own default here avoids writing a number that belongs to OGRE.
    const Ogre::Light defaults;
    EXPECT_FLOAT_EQ(defaults.getAttenuationRange(), l2->getAttenuationRange())
        << "a range of 0 leaves the attenuation alone";

    // Both lights are handed to the effects library, in the order of their records, even though
    // light_1 casts no shadows and light_2 is switched off.
    EXPECT_EQ((std::vector<Ogre::Light*>{l1, l2}), fx.shadowLights);
    EXPECT_FALSE(mainLight->getVisible());
}

// Five records share three light names, so three lights are built and two records are skipped with
// an error line each. An OGRE light name must be unique within its scene manager.
TEST_F(SceneBuild, ALightNameUsedTwiceIsSkippedAndTheLightsAfterItAreBuilt)
{
    ZelLight* first = addLight("light_1", "n1");
    first->diffuse = Ogre::ColourValue(0.2f, 0.4f, 0.6f, 0);
    // The node name differs from the first record's, so the repeated light name alone is the
    // reason for the skip, not a clash of nodes.
    ZelLight* again = addLight("light_1", "n1b");
    again->diffuse = Ogre::ColourValue(1, 0, 0, 0);
    addLight("light_3", "n3");
    addLight("light_1", "n1c");
    addLight("light_4", "n4");

    ASSERT_TRUE(access.createScene(sm, nullptr));
    ASSERT_TRUE(sm->hasLight("light_1"));
    // The pointer returned by the first addLight is read after four more were added, so a record
    // has to keep its address while the list grows.
    EXPECT_EQ(first->diffuse, sm->getLight("light_1")->getDiffuseColour()) << "the first of the name is kept";
    EXPECT_TRUE(sm->hasLight("light_3")) << "a light after the repeated name is built";
    EXPECT_TRUE(sm->hasLight("light_4"));
    EXPECT_EQ(3u, fx.shadowLights.size());
    EXPECT_EQ(2, log.errorsAbout("light \"light_1\"")) << "each skipped light is logged";
}

TEST_F(SceneBuild, TheMainLightIsHiddenOnlyWhenTheSceneHasLights)
{
    struct Case {
        bool withLight;
        bool visibleBefore;
        bool visibleAfter;
    };
    // The first two cases show that without lights the main light keeps its state either way:
    // createScene does not switch on one that was hidden. The third shows that one light in the
    // scene is enough to hide it.
    const Case cases[] = {{false, true, true}, {false, false, false}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lights " << c.withLight << ", shown before " << c.visibleBefore);
        // Clearing the records does not take the built light out of the scene, so light_9 is
        // destroyed separately before the next case adds its record.
        access.clear();
        if (sm->hasLight("light_9"))
            sm->destroyLight("light_9");
        if (c.withLight)
            addLight("light_9", "n9");
        mainLight->setVisible(c.visibleBefore);
        ASSERT_TRUE(access.createScene(sm, nullptr));
        EXPECT_EQ(c.visibleAfter, mainLight->getVisible());
    }
}

// The failure comes from the node: "holder" already exists, and OGRE refuses a second scene node
// of that name. The light must then be undone as a whole, leaving no OGRE light and no entry in
// the effects library, and light_2 must still be built.
TEST_F(SceneBuild, ALightOgreRefusesIsNotLeftHalfBuilt)
{
    addObject("light_1", "", meshOf(1));
    root()->createChildSceneNode("holder");
    addLight("light_1", "holder");   // its node name is taken
    addLight("light_2", "light_2_node");

    ASSERT_TRUE(access.createScene(sm, nullptr));
    EXPECT_FALSE(sm->hasLight("light_1"));
    EXPECT_EQ(1, log.errorsAbout("light_1"));
    EXPECT_TRUE(sm->getEntity("light_1")->getVisible()) << "the marker stays as it was";
    // The refused light is taken back from the effects library too, which would otherwise keep a
    // pointer to a destroyed light.
    ASSERT_EQ(1u, fx.removedShadowLights.size());
    ASSERT_TRUE(sm->hasLight("light_2"));
    EXPECT_EQ((std::vector<Ogre::Light*>{sm->getLight("light_2")}), fx.shadowLights);
}

// Two cameras share the work: CameraViewPoint has valid values and a track of three keys,
// CameraTrack has a near clip that OGRE refuses, a parent still to be made and an animation name
// already in use. Running createScene twice then shows that the second pass finds what the first
// one made.
TEST_F(SceneBuild, CamerasGetTheirLensTheirNodeAndTheirTrackOnce)
{
    ZelCamera* views = addCamera("CameraViewPoint");
    views->fovY = 0.9f;
    views->nearClip = 0.2f;
    views->farClip = 500.0f;
    views->position = Ogre::Vector3(1, 1.5f, 2);
    views->hasAnimation = true;
    views->animation = std::make_unique<ZelNodeAnimation>();
    std::strcpy(views->animation->name, "views");
    views->animation->loop = true;
    views->animation->length = 2.0f;
    // Keys at 0, 1 and 2 seconds fill the length of 2. They move 1 along x and turn by 30 degrees
    // per step, so that swapped or lost keys are noticed. The scale of 9 is there to show up if it
    // were ever passed on.
    for (int k = 0; k < 3; ++k) {
        ZelNodeKey key;
        key.time = static_cast<float>(k);
        key.translate = Ogre::Vector3(static_cast<float>(k), 0, 0);
        key.rotation = Ogre::Quaternion(Ogre::Degree(30.0f * k), Ogre::Vector3::UNIT_Y);
        key.scale = Ogre::Vector3(9, 9, 9);
        views->animation->keys.push_back(key);
    }
    ZelCamera* track = addCamera("CameraTrack", "rig");
    track->nearClip = 0.0f;   // OGRE refuses a near clip that is not above 0
    track->hasAnimation = true;
    track->animation = std::make_unique<ZelNodeAnimation>();
    std::strcpy(track->animation->name, "views");   // the same name: no second animation
    track->animation->keys.push_back(ZelNodeKey());

    ASSERT_TRUE(access.createScene(sm, nullptr));
    ASSERT_TRUE(access.createScene(sm, nullptr)) << "a second pass makes nothing twice";

    ASSERT_TRUE(sm->hasCamera("CameraViewPoint"));
    Ogre::Camera* cam = sm->getCamera("CameraViewPoint");
    EXPECT_FLOAT_EQ(0.9f, cam->getFOVy().valueRadians());
    EXPECT_FLOAT_EQ(0.2f, cam->getNearClipDistance());
    EXPECT_FLOAT_EQ(500.0f, cam->getFarClipDistance());
    ASSERT_EQ(node("CameraViewPoint"), cam->getParentSceneNode());
    expectNear(Ogre::Vector3(1, 1.5f, 2), node("CameraViewPoint")->getPosition());

    ASSERT_TRUE(sm->hasCamera("CameraTrack"));
    Ogre::Camera* trackCam = sm->getCamera("CameraTrack");
    // The refused 0 gives way to 0.05, the same near clip that a camera gets in
    // ASceneFileBecomesAScene, where the text names none.
    EXPECT_FLOAT_EQ(0.05f, trackCam->getNearClipDistance());
    // At least one line rather than exactly one, because createScene ran twice over the same
    // record.
    EXPECT_GE(log.errorsAbout("CameraTrack"), 1);
    ASSERT_NE(nullptr, trackCam->getParentSceneNode());
    EXPECT_EQ("rig", trackCam->getParentSceneNode()->getParent()->getName());

    ASSERT_TRUE(sm->hasAnimation("views"));
    Ogre::Animation* anim = sm->getAnimation("views");
    EXPECT_FLOAT_EQ(2.0f, anim->getLength());
    EXPECT_EQ(Ogre::Animation::IM_SPLINE, anim->getInterpolationMode());
    // One track, although two camera records use the name "views" and createScene ran twice:
    // neither the second record nor the second pass may add a track or keys to the existing
    // animation.
    ASSERT_EQ(1u, anim->getNumNodeTracks());
    Ogre::NodeAnimationTrack* nodeTrack = anim->getNodeTrack(0);
    EXPECT_EQ(node("CameraViewPoint"), nodeTrack->getAssociatedNode());
    ASSERT_EQ(3u, nodeTrack->getNumKeyFrames());
    for (unsigned short k = 0; k < 3; ++k) {
        Ogre::TransformKeyFrame* frame = nodeTrack->getNodeKeyFrame(k);
        EXPECT_FLOAT_EQ(static_cast<float>(k), frame->getTime());
        expectNear(views->animation->keys[k].translate, frame->getTranslate());
        EXPECT_TRUE(frame->getRotation().equals(views->animation->keys[k].rotation, Ogre::Radian(1e-3f)));
        expectNear(Ogre::Vector3::UNIT_SCALE, frame->getScale());   // the key's scale is not used
    }
    // OGRE plays an animation through its state. The state is made with the loop flag of the
    // record but left disabled, so building the scene does not start any movement.
    ASSERT_TRUE(sm->hasAnimationState("views"));
    EXPECT_TRUE(sm->getAnimationState("views")->getLoop());
    EXPECT_FALSE(sm->getAnimationState("views")->getEnabled());
}

TEST_F(SceneBuild, AnExistingCameraIsReusedOnItsOwnNode)
{
    // The fixture's camera of this name already exists, and OGRE throws when a second one is
    // created under the same name. The record therefore has to act on the existing camera, moving
    // its node to the recorded place.
    addCamera("MainCamera")->position = Ogre::Vector3(0, 1.7f, 0);
    ASSERT_TRUE(access.createScene(sm, nullptr));
    EXPECT_EQ(mainCamera, sm->getCamera("MainCamera"));
    EXPECT_EQ(node("MainCamera"), mainCamera->getParentSceneNode());
    expectNear(Ogre::Vector3(0, 1.7f, 0), node("MainCamera")->getPosition());
    EXPECT_EQ(0, log.errors());
}

TEST_F(SceneBuild, NoSceneManagerNoScene)
{
    // A valid record is present, so the false below comes from the missing scene manager and not
    // from having nothing to build.
    addObject("sofa_2");
    EXPECT_FALSE(access.createScene(nullptr, nullptr));
    EXPECT_FALSE(sm->hasEntity("sofa_2"));
    EXPECT_FALSE(access.createNode(nullptr, "x", "", Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                                   Ogre::Vector3::UNIT_SCALE, nullptr, nullptr));
}

TEST_F(SceneBuild, ASceneFileBecomesAScene)
{
    const char* text =
        "<oe_scene verison=\"1.0\">"
        "<resourcesgroup><resource path=\"Module/Mesh/\" name=\"sofa.zip\">"
        "<entity name=\"sofa_2\" mesh=\"sofa.mesh\"/></resource></resourcesgroup>"
        "<entities>"
        "<entity name=\"sofa_2\" hidden=\"true\" filename=\"sofa.mesh\" parent=\"\" CastShadows=\"no\">"
        "<position x=\"1\" y=\"0\" z=\"2\"/><rotation x=\"0\" y=\"0\" z=\"0\" w=\"1\"/>"
        "<scale x=\"1\" y=\"1\" z=\"1\"/>"
        "<subentities><subentity index=\"0\" material=\"\" clone=\"no\" type=\"-1\"/></subentities>"
        "</entity>"
        "<entity name=\"light_1\" filename=\"parts1.mesh\" parent=\"\"><position x=\"0\" y=\"2\" z=\"0\"/>"
        "</entity></entities>"
        "<lights><light name=\"light_1_node\" parent=\"light_1\" type=\"omni\" on=\"true\">"
        "<attenuation range=\"30\" constant=\"1\" linear=\"0\" quadratic=\"0\"/></light></lights>"
        "<cameras><camera name=\"CameraViewPoint\" parent=\"\" FOV=\"0.8\"><position x=\"0\" y=\"1.6\" z=\"5\"/>"
        "<animations><animation name=\"vp\" loop=\"false\"><keyframe time=\"0\"/></animation></animations>"
        "</camera></cameras>"
        "</oe_scene>";
    // Called for its effect, with the returned name unused: the marker light_1 in the text shows
    // parts1.mesh itself instead of the placeholder, so that mesh must exist before createScene
    // runs.
    meshOf(1);
    TiXmlDocument doc;
    std::string why;
    ASSERT_TRUE(parseSceneDocument(text, doc, &why)) << why;
    ASSERT_TRUE(access.parseXml("User/UserOsm/flat.osm", "flat", doc.RootElement()));
    ASSERT_TRUE(access.createScene(sm, nullptr));

    ASSERT_TRUE(sm->hasEntity("sofa_2"));
    // The text names sofa.mesh, but createScene does not load products; the entity shows the
    // placeholder until the product arrives.
    EXPECT_EQ(kDownloadPlaceholderMesh, sm->getEntity("sofa_2")->getMesh()->getName());
    EXPECT_FALSE(sm->getEntity("sofa_2")->getCastShadows());
    expectNear(Ogre::Vector3(1, 0, 2), node("sofa_2")->getPosition());
    // The text's light element is called light_1_node and has light_1 as parent. The OGRE light
    // takes the parent's name, and the element's own name goes to the node that holds it.
    ASSERT_TRUE(sm->hasLight("light_1"));
    EXPECT_EQ("light_1_node", sm->getLight("light_1")->getParentSceneNode()->getName());
    EXPECT_FLOAT_EQ(30, sm->getLight("light_1")->getAttenuationRange());
    ASSERT_TRUE(sm->hasCamera("CameraViewPoint"));
    EXPECT_FLOAT_EQ(0.05f, sm->getCamera("CameraViewPoint")->getNearClipDistance());
    EXPECT_TRUE(sm->hasAnimationState("vp"));
    EXPECT_FALSE(mainLight->getVisible());

    // The product is not loaded yet: its record waits for it.
    ASSERT_TRUE(access.createEffect(sm, access.records().effects));
    // The one subentity of sofa_2 gives this record; light_1 has none and adds nothing. The record
    // keeps the type -1 of the text and no request reaches the effects library, so createEffect
    // returns true even when a record has to wait.
    ASSERT_EQ(1u, access.records().effects.size());
    EXPECT_EQ(-1, access.records().effects[0]->type);
    EXPECT_TRUE(fx.requests.empty());
}

TEST_F(SceneBuild, ASaveWritesBackTheLightAnglesItRead)
{
    // Three lights as a hand-written file gives them: an omni light and a
    // directional light without a cone (angles are read for spot lights
    // only), and a spot light.
    const char* text =
        "<oe_scene verison=\"1.0\"><entities>"
        "<entity name=\"light_1\" filename=\"parts1.mesh\" parent=\"\"><position x=\"0\" y=\"2\" z=\"0\"/></entity>"
        "<entity name=\"light_2\" filename=\"parts1.mesh\" parent=\"\"><position x=\"1\" y=\"2\" z=\"0\"/></entity>"
        "<entity name=\"light_3\" filename=\"parts1.mesh\" parent=\"\"><position x=\"2\" y=\"2\" z=\"0\"/></entity>"
        "</entities><lights>"
        "<light name=\"light_1_node\" parent=\"light_1\" type=\"omni\" on=\"true\" inner=\"0\" outer=\"0\">"
        "<attenuation range=\"30\" constant=\"1\" linear=\"0\" quadratic=\"0\"/></light>"
        "<light name=\"light_2_node\" parent=\"light_2\" type=\"spot\" on=\"true\" inner=\"25\" outer=\"40\">"
        "<attenuation range=\"30\" constant=\"1\" linear=\"0\" quadratic=\"0\"/></light>"
        "<light name=\"light_3_node\" parent=\"light_3\" type=\"directional\" on=\"true\" inner=\"0\" "
        "outer=\"0\"><attenuation range=\"30\" constant=\"1\" linear=\"0\" quadratic=\"0\"/></light>"
        "</lights></oe_scene>";
    meshOf(1);
    TiXmlDocument doc;
    std::string why;
    ASSERT_TRUE(parseSceneDocument(text, doc, &why)) << why;
    ASSERT_TRUE(access.parseXml("User/UserOsm/lit.osm", "lit", doc.RootElement()));
    ASSERT_TRUE(access.createScene(sm, nullptr));
    ASSERT_TRUE(sm->hasLight("light_1") && sm->hasLight("light_2") && sm->hasLight("light_3"));

    // mkdtemp replaces the six X characters in place, so this has to be a writable array ending in
    // them, not a pointer to a literal.
    char folder[] = "/tmp/zel-light-angles-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string saved = std::string(folder) + "/lit.osm";
    ASSERT_TRUE(access.writeXmlFile(saved.c_str())) << access.lastError();
    TiXmlDocument written;
    // The result is kept and asserted only after the file and folder are removed, because a
    // failing ASSERT leaves the test at once and would leave them in /tmp. The file goes first,
    // since rmdir takes only an empty folder.
    const bool read = written.LoadFile(saved.c_str());
    std::remove(saved.c_str());
    rmdir(folder);
    ASSERT_TRUE(read) << written.ErrorDesc();

    struct Expected {
        const char* node;
        double inner;
        double outer;
    };
    // Written lights are found by their node names, as in the text that was read, while the OGRE
    // lights are called light_1 to light_3.
    const Expected expected[] = {{"light_1_node", 0, 0}, {"light_2_node", 25, 40}, {"light_3_node", 0, 0}};
    const TiXmlElement* lights = written.RootElement()->FirstChildElement("lights");
    ASSERT_NE(lights, nullptr);
    for (const Expected& e : expected) {
        const TiXmlElement* found = nullptr;
        for (const TiXmlElement* l = lights->FirstChildElement("light"); l; l = l->NextSiblingElement("light"))
            if (l->Attribute("name") && std::string(l->Attribute("name")) == e.node)
                found = l;
        ASSERT_NE(found, nullptr) << e.node;
        double inner = -1, outer = -1;
        // Success requires that the attribute is present and numeric, so an omitted angle fails
        // here instead of passing as 0.
        ASSERT_EQ(found->QueryDoubleAttribute("inner", &inner), TIXML_SUCCESS) << e.node;
        ASSERT_EQ(found->QueryDoubleAttribute("outer", &outer), TIXML_SUCCESS) << e.node;
        // Compared exactly, without a tolerance: an angle that went through radians and back could
        // come out slightly off 25 or 40, and a save would then change a value nobody edited.
        EXPECT_EQ(inner, e.inner) << e.node << " inner written as " << found->Attribute("inner");
        EXPECT_EQ(outer, e.outer) << e.node << " outer written as " << found->Attribute("outer");
    }
    // The spot light shines by the cone it read.
    EXPECT_NEAR(sm->getLight("light_2")->getSpotlightInnerAngle().valueDegrees(), 25.0f, 1e-4f);
    EXPECT_NEAR(sm->getLight("light_2")->getSpotlightOuterAngle().valueDegrees(), 40.0f, 1e-4f);
}

namespace {

// The "camera" children of a written scene's "cameras", by name, in order.
std::vector<const TiXmlElement*> writtenCameras(const TiXmlDocument& doc)
{
    // The pointers belong to the document and are valid only while it lives. A document without a
    // root or without "cameras" gives an empty list.
    std::vector<const TiXmlElement*> found;
    const TiXmlElement* cameras = doc.RootElement() ? doc.RootElement()->FirstChildElement("cameras") : nullptr;
    for (const TiXmlElement* c = cameras ? cameras->FirstChildElement("camera") : nullptr; c;
         c = c->NextSiblingElement("camera"))
        found.push_back(c);
    return found;
}

// Reads a number from the named child, or from the element itself when child is null. If the child
// or the attribute is missing, the value stays -12345, which no expectation here comes near, so
// the check fails with a telling number.
double attribute(const TiXmlElement* element, const char* child, const char* name)
{
    const TiXmlElement* e = child ? element->FirstChildElement(child) : element;
    double value = -12345;
    if (e)
        e->QueryDoubleAttribute(name, &value);
    return value;
}

} // namespace

// A save records where the view's camera stands in the world, in place of
// the place the file was read with, and keeps the recorded viewpoints as
// they are: the scene opens again where it was left.
TEST_F(SceneBuild, ASaveRecordsWhereTheViewsCameraStands)
{
    // Only the record is made; createScene is not called, so no OGRE camera of this name exists.
    // The writer has to take the viewpoints from the records.
    ZelCamera* views = addCamera("CameraViewPoint");
    views->position = Ogre::Vector3(1, 1.5f, 2);
    views->hasAnimation = true;
    views->animation = std::make_unique<ZelNodeAnimation>();
    std::strcpy(views->animation->name, "CameraViewPoint");
    ZelNodeKey key;
    key.translate = Ogre::Vector3(3, 1.6f, 4);
    key.rotation = Ogre::Quaternion::IDENTITY;
    views->animation->keys.push_back(key);
    // Where the file that was opened had the camera.
    addCamera("MainCamera")->position = Ogre::Vector3(9, 9, 9);

    // The camera's node one step along x; the camera 1.6 above it and 5 on,
    // turned a quarter round the vertical.
    node("MainCamera")->setPosition(1, 0, 0);
    // Written in radians: 60 degrees is the 1.047198 expected below.
    mainCamera->setFOVy(Ogre::Degree(60));
    mainCamera->setNearClipDistance(0.01f);
    mainCamera->setFarClipDistance(500.0f);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // Gives the camera an offset from its node, which takes OGRE's deprecated setters, hence the
    // silenced warning. Neither place alone is right: the node is at (1, 0, 0) and the camera at
    // (0, 1.6, 5) within it, so the writer must combine them into (1, 1.6, 5).
    mainCamera->setPosition(0, 1.6f, 5);
    mainCamera->setOrientation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y));
#pragma GCC diagnostic pop

    char folder[] = "/tmp/zel-view-camera-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string saved = std::string(folder) + "/seen.osm";
    ASSERT_TRUE(access.writeXmlFile(saved.c_str())) << access.lastError();
    TiXmlDocument written;
    const bool read = written.LoadFile(saved.c_str());
    std::remove(saved.c_str());
    rmdir(folder);
    ASSERT_TRUE(read) << written.ErrorDesc();

    const std::vector<const TiXmlElement*> cameras = writtenCameras(written);
    // Two records give two cameras: the live view replaces the MainCamera record at (9, 9, 9) and
    // is not written beside it.
    ASSERT_EQ(cameras.size(), 2u);
    // The viewpoints as they were recorded.
    EXPECT_STREQ(cameras[0]->Attribute("name"), "CameraViewPoint");
    EXPECT_NEAR(attribute(cameras[0], "position", "z"), 2.0, 1e-5);
    // Holds the "animation" element at first; the step down to its first "keyframe" follows once
    // this is known not to be null.
    const TiXmlElement* keyframe = cameras[0]->FirstChildElement("animations")
                                           ? cameras[0]->FirstChildElement("animations")->FirstChildElement("animation")
                                           : nullptr;
    ASSERT_NE(keyframe, nullptr);
    keyframe = keyframe->FirstChildElement("keyframe");
    ASSERT_NE(keyframe, nullptr);
    EXPECT_NEAR(attribute(keyframe, "position", "x"), 3.0, 1e-5);
    // The view's camera once, where it stands now: (1 + 0, 0 + 1.6, 0 + 5),
    // turned 90 degrees about y (w = cos 45°, y = sin 45°).
    const TiXmlElement* view = cameras[1];
    EXPECT_STREQ(view->Attribute("name"), "MainCamera");
    // The position is written in world space, so no parent may be named, or it would be applied
    // again on opening. EXPECT_STREQ tells null from "", so the attribute itself must be there.
    EXPECT_STREQ(view->Attribute("parent"), "");
    EXPECT_NEAR(attribute(view, nullptr, "FOV"), 1.047198, 1e-5);
    EXPECT_NEAR(attribute(view, nullptr, "NearClipDist"), 0.01, 1e-6);
    EXPECT_NEAR(attribute(view, nullptr, "FarClipDist"), 500.0, 1e-4);
    EXPECT_NEAR(attribute(view, "position", "x"), 1.0, 1e-5);
    EXPECT_NEAR(attribute(view, "position", "y"), 1.6, 1e-5);
    EXPECT_NEAR(attribute(view, "position", "z"), 5.0, 1e-5);
    EXPECT_NEAR(attribute(view, "rotation", "w"), 0.707107, 1e-5);
    EXPECT_NEAR(attribute(view, "rotation", "x"), 0.0, 1e-5);
    EXPECT_NEAR(attribute(view, "rotation", "y"), 0.707107, 1e-5);
    EXPECT_NEAR(attribute(view, "rotation", "z"), 0.0, 1e-5);
    EXPECT_NEAR(attribute(view, "scale", "x"), 1.0, 1e-6);
    EXPECT_EQ(view->FirstChildElement("animations"), nullptr);
}

TEST_F(SceneBuild, AMarkerMeshMissingAtFirstLoadsOnceItIsThere)
{
    const std::string lamp = "lamp_late.mesh";
    addObject("light_7", "", lamp);
    ASSERT_TRUE(access.createScene(sm, nullptr));
    EXPECT_FALSE(sm->hasEntity("light_7"));
    // The error line has to name the mesh, not just the object, so that it tells what is missing.
    EXPECT_EQ(1, log.errorsAbout(lamp));

    // The package with the mesh arrives; the same record is built again.
    Ogre::ManualObject mo("late_builder");
    mo.begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST);
    mo.position(0, 0, 0);
    mo.position(1, 0, 0);
    mo.position(0, 1, 0);
    mo.triangle(0, 1, 2);
    mo.end();
    // convertToMesh creates a mesh under this name, and OGRE throws if the name is taken. The
    // failed load must therefore not have left an empty mesh resource registered.
    ASSERT_NO_THROW(mo.convertToMesh(lamp, scenebuild::kTestGroup));
    // The same record is tried again, which works only if the first failure kept the record and
    // left no node called light_7 in the way.
    ASSERT_TRUE(access.createScene(sm, nullptr));
    ASSERT_TRUE(sm->hasEntity("light_7"));
    EXPECT_EQ(lamp, sm->getEntity("light_7")->getMesh()->getName());
}

TEST_F(SceneBuild, ACameraAttachedElsewhereIsNotTaken)
{
    Ogre::Camera* spy = sm->createCamera("spy");
    // The camera hangs on a node that does not bear its name, unlike the reused one in
    // AnExistingCameraIsReusedOnItsOwnNode. createScene must log this, leave the camera on the
    // tripod, make no node "spy" and go on to the next record.
    root()->createChildSceneNode("tripod")->attachObject(spy);
    addCamera("spy");
    addCamera("CameraViewPoint");

    ASSERT_TRUE(access.createScene(sm, nullptr));
    EXPECT_EQ(1, log.errorsAbout("spy"));
    EXPECT_EQ(nullptr, node("spy"));
    ASSERT_TRUE(sm->hasCamera("spy"));
    EXPECT_EQ(node("tripod"), spy->getParentSceneNode());
    EXPECT_TRUE(sm->hasCamera("CameraViewPoint"));
}

TEST_F(SceneBuild, WithoutEffectsLibraryTheSceneIsStillBuilt)
{
    // The recorder stays alive in the fixture but is no longer attached, so the empty call list at
    // the end proves that no earlier pointer to it is still used.
    access.setEffectMgr(nullptr);
    EXPECT_EQ(nullptr, access.sceneEffects());
    addObject("light_1", "", meshOf(1));
    addLight("light_1", "light_1_node");
    ASSERT_TRUE(access.createScene(sm, nullptr));
    ASSERT_TRUE(sm->hasLight("light_1"));
    EXPECT_EQ("light_1_node", sm->getLight("light_1")->getParentSceneNode()->getName());

    // The entity shows its own mesh and not the placeholder, so the record is applied at once
    // instead of waiting as in ASceneFileBecomesAScene.
    Ogre::Entity* chair = product("chair_2");
    ZelEntityEffect* rec = addEffect("chair_2", 0);
    rec->lighttype = 1;
    rec->halo = true;
    rec->diffuse = Ogre::ColourValue(0.2f, 0.4f, 0.6f, 1);
    ASSERT_TRUE(access.createEffect(sm, access.records().effects));
    // The record is matched to the entity by name and to sub-entity 0 by its index. The colour
    // goes straight to the material's pass and so does not depend on the library.
    EXPECT_EQ(rec->diffuse, pass0(chair->getSubEntity(0))->getDiffuse());
    EXPECT_EQ(0, rec->coltex) << "no fallback without a library to ask";
    EXPECT_TRUE(fx.calls.empty());
}
