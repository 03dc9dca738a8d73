/*
 * Builds OGRE nodes, entities, lights, cameras, particle systems, fog and skies from an already
 * parsed dotScene tree, and copies each entity-bearing node into the file-access records when
 * there are some. parseScene stores the scene manager, group name, node prefix and attach node in
 * members that the process methods read, so it has to run first. The whole tree passes Check
 * before anything is made, and since Check merely queries the scene manager, a refused document
 * leaves the scene as it was. After that, entities, lights, cameras, particle systems and skies
 * each catch OGRE's exceptions and log them, so one failure does not stop the rest. Refusals end
 * up in m_lastError, meshes that did not load in m_meshProblems.
 */
#include "DotSceneLoader.h"

#include "EngineLog.h"
#include "ZelFileAccess.h"
#include "ZelSceneLog.h"
#include "PlainFileName.h"
#include "ZelSceneText.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreParticleSystem.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>

// OGRE 1.12 marks a light's and a camera's own position as deprecated; the
// dotScene format sets them.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace ZelCore {

namespace {

const char* const kLog = "[DotSceneLoader] ";

// def stands in for a missing attribute only; one that is present but empty gives the empty
// string.
std::string text(const TiXmlElement* e, const char* attr, const std::string& def = std::string())
{
    const char* value = e->Attribute(attr);
    return value ? std::string(value) : def;
}

// def is for a missing attribute. One that is present but that parseReal rejects gives 0, not def:
// with fov="abc" a camera gets 0 and not 45.
float real(const TiXmlElement* e, const char* attr, float def)
{
    const char* value = e->Attribute(attr);
    if (!value)
        return def;
    float out = 0;
    return parseReal(value, out) ? out : 0.0f;
}

// Just the exact word "true" counts as true. Any other value, such as "1" or "True", is false even
// where def is true.
bool flag(const TiXmlElement* e, const char* attr, bool def)
{
    const char* value = e->Attribute(attr);
    return value ? std::strcmp(value, "true") == 0 : def;
}

// A component left out is 0 whatever the vector is for: a scale element with only x="2" gives (2,
// 0, 0), not (2, 1, 1).
Ogre::Vector3 vector3(const TiXmlElement* e)
{
    return Ogre::Vector3(real(e, "x", 0), real(e, "y", 0), real(e, "z", 0));
}

// A colour without "a" is opaque, while missing r, g and b are 0.
Ogre::ColourValue colour(const TiXmlElement* e)
{
    return Ogre::ColourValue(real(e, "r", 0), real(e, "g", 0), real(e, "b", 0), real(e, "a", 1));
}

// The form is chosen by one attribute: qx selects the quaternion, otherwise axisX selects angle
// and axis, otherwise the result is no rotation. An element that has axisY and angle but no axisX
// therefore turns nothing. The angle is in OGRE's current angle unit, degrees unless changed: axis
// (0, 1, 0) with angle 90 gives about w = 0.707, y = 0.707. Neither the axis nor the quaternion is
// normalised here.
Ogre::Quaternion rotation(const TiXmlElement* e)
{
    if (e->Attribute("qx"))
        return Ogre::Quaternion(real(e, "qw", 0), real(e, "qx", 0), real(e, "qy", 0), real(e, "qz", 0));
    if (e->Attribute("axisX")) {
        const Ogre::Vector3 axis(real(e, "axisX", 0), real(e, "axisY", 0), real(e, "axisZ", 0));
        return Ogre::Quaternion(Ogre::Radian(Ogre::Angle(real(e, "angle", 0))), axis);
    }
    return Ogre::Quaternion::IDENTITY;
}

// Gives the first direct child of that name, or null; callers use the null to skip optional
// elements.
TiXmlElement* child(TiXmlElement* e, const char* name)
{
    return e->FirstChildElement(name);
}

// The attributes the format reads as numbers.
bool isNumberAttribute(const std::string& name)
{
    // Matched by attribute name alone, whichever element carries it. An attribute newly read
    // through real() has to be added here as well, or numbers() passes it unchecked.
    static const std::set<std::string> numbers = {
        "x", "y", "z", "qw", "qx", "qy", "qz", "axisX", "axisY", "axisZ", "angle", "r", "g", "b", "a",
        "inner", "outer", "falloff", "range", "constant", "linear", "quadratic", "fov", "aspectRatio",
        "near", "far", "expDensity", "linearStart", "linearEnd", "distance", "curvature", "tiling",
        "planeX", "planeY", "planeZ", "planeD", "scale", "bow"};
    return numbers.count(name) != 0;
}

} // namespace

// The check of a whole document before anything of it is made.
class DotSceneLoader::Check
{
public:
    Check(Ogre::SceneManager* scene, const std::string& prefix) : m_scene(scene), m_prefix(prefix) {}

    // Visits what processScene will build and throws std::runtime_error at the first problem,
    // which parseScene turns into its error text. The numbers are checked over the whole tree,
    // including elements the loader skips later.
    void scene(TiXmlElement* root)
    {
        numbers(root);
        if (TiXmlElement* nodes = child(root, "nodes"))
            for (TiXmlElement* n = nodes->FirstChildElement("node"); n; n = n->NextSiblingElement("node"))
                node(n);
        // The names met under the nodes are already in m_lights here, so a scene-level light with
        // the name of a node's light is refused as a duplicate.
        if (TiXmlElement* light = child(root, "light"))
            unique(m_lights, text(light, "name"), "light", m_scene->hasLight(text(light, "name")));
        if (TiXmlElement* camera = child(root, "camera"))
            unique(m_cameras, text(camera, "name"), "camera", m_scene->hasCamera(text(camera, "name")));
        // For the skies just the form of the material name is checked. Whether the material exists
        // shows when the sky is made.
        if (TiXmlElement* env = child(root, "environment"))
            for (const char* sky : {"skyBox", "skyDome", "skyPlane"})
                if (TiXmlElement* s = child(env, sky))
                    material(text(s, "material"));
    }

private:
    [[noreturn]] static void refuse(const std::string& why) { throw std::runtime_error(why); }

    void numbers(TiXmlElement* e)
    {
        for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            if (!isNumberAttribute(a->Name()))
                continue;
            // strtod leaves end at the start when the text does not begin with a number. Such text
            // passes here and is left to real(). What is refused is text that reads as infinity or
            // NaN, or overflows a double: "1e999" is refused, "abc" is not.
            char* end = nullptr;
            const double v = std::strtod(a->Value(), &end);
            if (end != a->Value() && !std::isfinite(v))
                refuse(std::string("the number ") + a->Name() + "=\"" + a->Value() + "\" of <" + e->Value()
                       + "> is not finite");
        }
        for (TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
            numbers(c);
    }

    // An empty name passes, because most names are optional; node() itself insists on one for
    // entities.
    static void name(const std::string& value, const char* what)
    {
        if (value.empty())
            return;
        if (!ZelPlatform::isPlainFileName(value))
            refuse(std::string("the ") + what + " name \"" + value + "\" is a path");
        if (!nameFits(value, kLongNameStored))
            refuse(std::string("the ") + what + " name \"" + value + "\" is too long");
        if (isReservedGroupName(groupOfResourceName(value)))
            refuse(std::string("the ") + what + " name \"" + value + "\" names one of the program's resource groups");
    }

    // Compares a name with the others of its kind in the document and, through inScene, with what
    // the scene already holds. Empty names are never put into the set, so several unnamed objects
    // of a kind do not clash here.
    void unique(std::set<std::string>& seen, const std::string& value, const char* what, bool inScene)
    {
        name(value, what);
        if (value.empty())
            return;
        // insert both records the name and tells whether it was new.
        if (!seen.insert(value).second)
            refuse(std::string("the ") + what + " name \"" + value + "\" is used twice");
        if (inScene)
            refuse(std::string("the ") + what + " name \"" + value + "\" is taken by the scene");
    }

    static void material(const std::string& value) { name(value, "material"); }

    void node(TiXmlElement* e)
    {
        // The same condition as in processNode. The two must agree, or names would be refused for
        // nodes that are never made, or nodes would be made unchecked.
        if (!child(e, "entity"))
            return;   // skipped with everything inside it
        // Has to be the name processNode will give the node: with the prefix "a_", "Chair" is
        // checked as "a_Chair", while a node without a name stays unnamed and does not become
        // "a_".
        const std::string nodeName = text(e, "name").empty() ? std::string() : m_prefix + text(e, "name");
        unique(m_nodes, nodeName, "node", !nodeName.empty() && m_scene->hasSceneNode(nodeName));
        // A scene node tells its objects apart by name, whatever their kind
        // (two lights or cameras without a name share the empty one): when
        // one of two objects of a name goes, the node forgets the other and
        // that one keeps pointing at it.
        std::set<std::string> objects;
        for (TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            const std::string kind = c->Value();
            // This set spans the kinds within one node, whereas unique() spans the document within
            // one kind. An entity "a" and a light "a" may thus exist in different nodes but not in
            // the same one.
            if ((kind == "entity" || kind == "light" || kind == "camera" || kind == "particleSystem")
                && !objects.insert(text(c, "name")).second)
                refuse("the node \"" + nodeName + "\" holds two objects named \"" + text(c, "name") + "\"");
            if (kind == "node") {
                node(c);
            } else if (kind == "entity") {
                // Entities are the one kind here that must be named; the mesh and material names
                // may be empty.
                const std::string entity = text(c, "name");
                if (entity.empty())
                    refuse("an entity has no name");
                unique(m_entities, entity, "entity", m_scene->hasEntity(entity));
                const std::string mesh = text(c, "meshFile");
                name(mesh, "mesh");
                material(text(c, "materialFile"));
            } else if (kind == "light") {
                unique(m_lights, text(c, "name"), "light", m_scene->hasLight(text(c, "name")));
            } else if (kind == "camera") {
                unique(m_cameras, text(c, "name"), "camera", m_scene->hasCamera(text(c, "name")));
            } else if (kind == "particleSystem") {
                unique(m_particles, text(c, "name"), "particle system",
                       m_scene->hasParticleSystem(text(c, "name")));
            }
        }
    }

    Ogre::SceneManager* m_scene;
    std::string m_prefix;
    // One set per kind, since the scene manager looks up names separately for each kind.
    std::set<std::string> m_nodes, m_entities, m_lights, m_cameras, m_particles;
};

// Both arguments may be empty. Without records the scene is still built and nothing is written
// down.
DotSceneLoader::DotSceneLoader(ZelFileAccess* records, PackageCheck packageCheck)
    : m_records(records)
    , m_packageCheck(std::move(packageCheck))
{
}

DotSceneLoader::~DotSceneLoader() = default;

ZelFileAccess* DotSceneLoader::records() const
{
    return m_records;
}

// Without a check function every package counts as absent.
bool DotSceneLoader::packagePresent(const std::string& name) const
{
    return m_packageCheck && m_packageCheck(name);
}

// Returns false with m_lastError set when the root element is wrong, the scene manager is null or
// the document is refused. True means that the document was accepted and processed, not that every
// object was made: single failures are logged, and meshes that did not load are in m_meshProblems.
// The path is used for the records and the error text only; the tree comes ready in root.
bool DotSceneLoader::parseScene(const std::string& path, const std::string& groupName,
                                Ogre::SceneManager* sceneManager, TiXmlElement* root, Ogre::SceneNode* attachNode,
                                const std::string& prependNode)
{
    SceneLog::normal(SceneLog::banner("begin parse Scene", 30));
    // The results of an earlier parse are dropped first, so that after a return both members speak
    // of this document alone.
    m_lastError.clear();
    m_meshProblems.clear();
    m_groupName = groupName;
    m_sceneManager = sceneManager;
    m_prependNode = prependNode;
    ZelFileAccess* model = records();
    if (model) {
        // Set before the checks, so the records carry this name and path even when the document is
        // then refused.
        model->records().sceneName = groupName;
        model->records().filePath = path;
    }
    if (!root || std::strcmp(root->Value(), "scene") != 0) {
        logLine(std::string(kLog) + "Error: Invalid .scene File. Missing <scene>");
        m_lastError = "Invalid .scene File. Missing <scene>";
        return false;
    }
    if (!sceneManager) {
        m_lastError = "no scene manager";
        return false;
    }
    try {
        // An empty group name is allowed: meshes are then searched in all groups and skies use the
        // default group. Sharing the try block with Check gives a bad group name the same refusal
        // and log line as a bad document.
        if (!groupName.empty() && (isReservedGroupName(groupName) || !ZelPlatform::isPlainFileName(groupName)))
            throw std::runtime_error("the scene name \"" + groupName + "\" cannot be the scene's resource group");
        Check(sceneManager, prependNode).scene(root);
    } catch (const std::exception& e) {
        m_lastError = path + ": " + e.what();
        SceneLog::critical(std::string("ERROR:") + kLog + "Scene file refused: " + m_lastError);
        return false;
    }
    // Nodes without a parent node in the document hang here; a null attachNode means the scene's
    // root node.
    m_attachNode = attachNode ? attachNode : sceneManager->getRootSceneNode();
    processScene(root);
    return true;
}

void DotSceneLoader::processScene(TiXmlElement* element)
{
    std::string line = std::string(kLog) + "Parsing dotScene file with version " + text(element, "formatVersion", "unknown");
    if (element->Attribute("ID"))
        line += ", id " + text(element, "ID");
    if (element->Attribute("sceneManager"))
        line += ", scene manager " + text(element, "sceneManager");
    if (element->Attribute("minOgreVersion"))
        line += ", min. Ogre version " + text(element, "minOgreVersion");
    if (element->Attribute("author"))
        line += ", author " + text(element, "author");
    logLine(line);

    if (TiXmlElement* nodes = child(element, "nodes"))
        processNodes(nodes);
    if (TiXmlElement* environment = child(element, "environment"))
        processEnvironment(environment);
    // The null parent leaves the light, and the camera below, unattached, so that its own position
    // is its place in the world.
    if (TiXmlElement* light = child(element, "light"))
        processLight(light, nullptr);
    if (TiXmlElement* camera = child(element, "camera"))
        processCamera(camera, nullptr);
}

// A position, rotation or scale directly under the nodes element is applied to the attach node
// itself, and so moves everything that hangs from it.
void DotSceneLoader::processNodes(TiXmlElement* element)
{
    if (ZelFileAccess* model = records())
        model->setFileContent(CONTENT_ENTITIES);
    for (TiXmlElement* node = element->FirstChildElement("node"); node; node = node->NextSiblingElement("node"))
        processNode(node, nullptr);
    if (TiXmlElement* e = child(element, "position")) {
        m_attachNode->setPosition(vector3(e));
        // Makes the new pose the one that resetToInitialState, and node animation with it, starts
        // from. Without this a reset would undo the placement.
        m_attachNode->setInitialState();
    }
    if (TiXmlElement* e = child(element, "rotation")) {
        m_attachNode->setOrientation(rotation(e));
        m_attachNode->setInitialState();
    }
    if (TiXmlElement* e = child(element, "scale")) {
        m_attachNode->setScale(vector3(e));
        m_attachNode->setInitialState();
    }
}

// Makes the node, its objects and its child nodes, depth first. Nodes without a direct entity
// child are left out together with everything inside them, even if a nested node has an entity.
void DotSceneLoader::processNode(TiXmlElement* element, Ogre::SceneNode* parent)
{
    if (!child(element, "entity"))
        return;
    const std::string name = m_prependNode + text(element, "name");
    ZelFileAccess* model = records();
    ZelEntityFix* fix = nullptr;
    // The record is added before the children are processed, so a parent precedes its children in
    // the list. fix points to the object held by the unique_ptr, not to the list's own storage,
    // and so stays valid while the recursion adds more records.
    if (model) {
        ZelEntityNode* record = model->records().entities.emplace_back();
        record->entity = std::make_unique<ZelEntityFix>();
        record->entity->flags = ENTITY_READ;
        setName(record->entity->name, name);
        fix = record->entity.get();
    }

    Ogre::SceneNode* under = parent ? parent : m_attachNode;
    // A node without a name must go to the overload that lets OGRE generate one, even when there
    // is a prefix. Otherwise two unnamed nodes would both be called by the bare prefix, and the
    // second creation would throw.
    Ogre::SceneNode* node = name.empty() || text(element, "name").empty()
        ? under->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY)
        : under->createChildSceneNode(name, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);

    if (TiXmlElement* e = child(element, "position")) {
        const Ogre::Vector3 position = vector3(e);
        if (fix)
            fix->position = position;
        node->setPosition(position);
        node->setInitialState();
    }
    if (TiXmlElement* e = child(element, "rotation")) {
        const Ogre::Quaternion orientation = rotation(e);
        if (fix)
            fix->orientation = orientation;
        node->setOrientation(orientation);
        node->setInitialState();
    }
    if (TiXmlElement* e = child(element, "scale")) {
        const Ogre::Vector3 scale = vector3(e);
        if (fix)
            fix->scale = scale;
        node->setScale(scale);
        node->setInitialState();
    }
    // Comes after position and rotation because lookAt works from the node's current position and
    // replaces its orientation.
    if (TiXmlElement* e = child(element, "lookTarget"))
        processLookTarget(e, node);
    if (TiXmlElement* e = child(element, "trackTarget"))
        processTrackTarget(e, node);

    // Objects are made in document order. fix goes to this node's entities alone; a child node
    // makes its own record in the recursive call.
    for (TiXmlElement* c = element->FirstChildElement(); c; c = c->NextSiblingElement()) {
        const std::string kind = c->Value();
        if (kind == "node")
            processNode(c, node);
        else if (kind == "entity")
            processEntity(c, node, fix);
        else if (kind == "light")
            processLight(c, node);
        else if (kind == "camera")
            processCamera(c, node);
        else if (kind == "particleSystem")
            processParticleSystem(c, node);
    }
    // Must follow the loop: processEntity fills in the mesh name by which the package is found.
    // The packages of child nodes are therefore recorded before that of their parent.
    if (fix)
        recordPackage(fix);
}

// Turns the node once, at load time. A named target node takes precedence over a position element.
void DotSceneLoader::processLookTarget(TiXmlElement* element, Ogre::SceneNode* parent)
{
    try {
        Ogre::Vector3 position = Ogre::Vector3::ZERO;
        if (TiXmlElement* e = child(element, "position"))
            position = vector3(e);
        const std::string nodeName = text(element, "nodeName");
        // getSceneNode throws for an unknown name, so the target has to exist by now: nodes are
        // made in document order, and one that comes later is not found. The look target is then
        // logged and skipped, and the node keeps its orientation.
        if (!nodeName.empty())
            position = m_sceneManager->getSceneNode(nodeName)->_getDerivedPosition();
        const std::string space = text(element, "relativeTo", "parent");
        Ogre::Node::TransformSpace relativeTo = Ogre::Node::TS_PARENT;
        if (space == "local")
            relativeTo = Ogre::Node::TS_LOCAL;
        else if (space == "world")
            relativeTo = Ogre::Node::TS_WORLD;
        // Negative z is the direction OGRE treats as a node's front; localDirection replaces it
        // for models that face another way.
        Ogre::Vector3 direction = Ogre::Vector3::NEGATIVE_UNIT_Z;
        if (TiXmlElement* e = child(element, "localDirection"))
            direction = vector3(e);
        parent->lookAt(position, relativeTo, direction);
    } catch (const Ogre::Exception&) {
        logLine(std::string(kLog) + "Error processing a look target!");
    }
}

// Unlike a look target this lasts: OGRE keeps turning the node towards the target as either moves.
// The target must already exist here too, or the element is logged and skipped.
void DotSceneLoader::processTrackTarget(TiXmlElement* element, Ogre::SceneNode* parent)
{
    try {
        Ogre::SceneNode* target = m_sceneManager->getSceneNode(text(element, "nodeName"));
        Ogre::Vector3 direction = Ogre::Vector3::NEGATIVE_UNIT_Z;
        if (TiXmlElement* e = child(element, "localDirection"))
            direction = vector3(e);
        Ogre::Vector3 offset = Ogre::Vector3::ZERO;
        if (TiXmlElement* e = child(element, "offset"))
            offset = vector3(e);
        parent->setAutoTracking(true, target, direction, offset);
    } catch (const Ogre::Exception&) {
        logLine(std::string(kLog) + "Error processing a track target!");
    }
}

void DotSceneLoader::processEntity(TiXmlElement* element, Ogre::SceneNode* parent, ZelEntityFix* record)
{
    const std::string name = text(element, "name");
    const std::string mesh = text(element, "meshFile");
    const std::string material = text(element, "materialFile");
    const bool castShadows = flag(element, "castShadows", true);
    // Written before the mesh is loaded, so an entity that fails to load still has its mesh in the
    // records and recordPackage can name the package it needs.
    if (record) {
        setName(record->meshFile, mesh);
        record->castShadows = castShadows;
    }
    bool found = false;
    try {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        // The scene's own group comes first, so a mesh of the same name in another group does not
        // replace the scene's. Otherwise OGRE searches all groups. found notes whether the file
        // was there at all, which later tells a missing mesh from one that exists but did not
        // load.
        const bool inScene = !m_groupName.empty() && groups.resourceGroupExists(m_groupName)
            && groups.resourceExists(m_groupName, mesh);
        const std::string group = inScene ? m_groupName : Ogre::RGN_AUTODETECT;
        found = inScene || (!mesh.empty() && groups.resourceExistsInAnyGroup(mesh));
        // Loaded explicitly before createEntity, which takes just the mesh name, so that the group
        // chosen above is the one used. The two true arguments ask for shadow copies of the vertex
        // and index buffers, which keep their data readable although the buffers are write-only.
        Ogre::MeshManager::getSingleton().load(mesh, group, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY,
                                               Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true, true);
        Ogre::Entity* entity = m_sceneManager->createEntity(name, mesh);
        entity->setCastShadows(castShadows);
        parent->attachObject(entity);
        // Replaces the material of all sub-entities; with an empty name they keep the mesh's own.
        if (!material.empty())
            entity->setMaterialName(material);
        // The id is stored as a std::string, so a reader has to cast the Any to exactly that type.
        // A missing id gives an empty string.
        if (TiXmlElement* user = child(element, "userDataReference"))
            entity->getUserObjectBindings().setUserAny(Ogre::Any(text(user, "id")));
    } catch (const Ogre::Exception& e) {
        logLine(std::string(kLog) + "Error loading an entity!");
        // Listed are the meshes that did not load, each once; an entity
        // whose mesh loaded failed for a reason of its own.
        const Ogre::MeshPtr loaded = Ogre::MeshManager::getSingleton().getByName(mesh, Ogre::RGN_AUTODETECT);
        const bool meshLoaded = loaded && loaded->isLoaded();
        const bool listed = std::any_of(m_meshProblems.begin(), m_meshProblems.end(),
                                        [&](const MeshProblem& p) { return p.mesh == mesh; });
        // found is stored inverted, as "missing": a mesh file that exists but cannot be read is
        // listed with false.
        if (!meshLoaded && !listed && !mesh.empty())
            m_meshProblems.push_back({mesh, !found, e.getDescription()});
    }
}

// Elements that are absent leave OGRE's defaults in place, and a missing or unknown type leaves a
// point light. The parent is null for the scene-level light.
void DotSceneLoader::processLight(TiXmlElement* element, Ogre::SceneNode* parent)
{
    try {
        Ogre::Light* light = m_sceneManager->createLight(text(element, "name"));
        if (parent)
            parent->attachObject(light);
        const std::string type = text(element, "type");
        if (type == "point" || type == "radPoint")
            light->setType(Ogre::Light::LT_POINT);
        else if (type == "directional")
            light->setType(Ogre::Light::LT_DIRECTIONAL);
        else if (type == "spot")
            light->setType(Ogre::Light::LT_SPOTLIGHT);
        light->setVisible(flag(element, "visible", true));
        light->setCastShadows(flag(element, "castShadows", true));
        if (TiXmlElement* e = child(element, "position"))
            light->setPosition(vector3(e));
        if (TiXmlElement* e = child(element, "normal"))
            light->setDirection(vector3(e));
        if (TiXmlElement* e = child(element, "colourDiffuse"))
            light->setDiffuseColour(colour(e));
        if (TiXmlElement* e = child(element, "colourSpecular"))
            light->setSpecularColour(colour(e));
        // The two angles are in OGRE's current angle unit, unlike the camera's field of view,
        // which is fixed to degrees.
        if (TiXmlElement* e = child(element, "lightRange"))
            light->setSpotlightRange(Ogre::Angle(real(e, "inner", 0)), Ogre::Angle(real(e, "outer", 0)),
                                     real(e, "falloff", 1));
        // Sets all four values together: an attribute left out of a present element becomes 0 and
        // does not keep the light's default.
        if (TiXmlElement* e = child(element, "lightAttenuation"))
            light->setAttenuation(real(e, "range", 0), real(e, "constant", 0), real(e, "linear", 0),
                                  real(e, "quadratic", 0));
    } catch (const Ogre::Exception& e) {
        logLine(std::string(kLog) + "Error creating a light: " + e.getDescription());
    }
}

void DotSceneLoader::processCamera(TiXmlElement* element, Ogre::SceneNode* parent)
{
    try {
        Ogre::Camera* camera = m_sceneManager->createCamera(text(element, "name"));
        if (parent)
            parent->attachObject(camera);
        camera->setFOVy(Ogre::Degree(real(element, "fov", 45)));
        camera->setAspectRatio(real(element, "aspectRatio", 1.3333f));
        // Only the exact word "orthographic" selects that projection; anything else gives
        // perspective.
        camera->setProjectionType(text(element, "projectionType", "perspective") == "orthographic"
                                      ? Ogre::PT_ORTHOGRAPHIC
                                      : Ogre::PT_PERSPECTIVE);
        if (TiXmlElement* e = child(element, "clipping")) {
            camera->setNearClipDistance(real(e, "near", 0));
            // A missing "far" gives 0, which OGRE takes as an infinite far distance.
            camera->setFarClipDistance(real(e, "far", 0));
        }
        if (TiXmlElement* e = child(element, "position"))
            camera->setPosition(vector3(e));
        if (TiXmlElement* e = child(element, "rotation"))
            camera->setOrientation(rotation(e));
    } catch (const Ogre::Exception& e) {
        logLine(std::string(kLog) + "Error creating a camera: " + e.getDescription());
    }
}

// The parent is used without a null test, which holds because processNode, the caller, passes the
// node it has just made. The "file" attribute is handed over as the name of a particle template,
// not opened as a file.
void DotSceneLoader::processParticleSystem(TiXmlElement* element, Ogre::SceneNode* parent)
{
    try {
        Ogre::ParticleSystem* system =
            m_sceneManager->createParticleSystem(text(element, "name"), text(element, "file"));
        parent->attachObject(system);
    } catch (const Ogre::Exception&) {
        logLine(std::string(kLog) + "Error creating a particle system!");
    }
}

// Each element is optional, and nothing is switched off for one that is absent: fog, sky or
// ambient light already set in the scene manager stays.
void DotSceneLoader::processEnvironment(TiXmlElement* element)
{
    if (TiXmlElement* e = child(element, "fog"))
        processFog(e);
    if (TiXmlElement* e = child(element, "skyBox"))
        processSkyBox(e);
    if (TiXmlElement* e = child(element, "skyDome"))
        processSkyDome(e);
    if (TiXmlElement* e = child(element, "skyPlane"))
        processSkyPlane(e);
    if (TiXmlElement* e = child(element, "colourAmbient"))
        m_sceneManager->setAmbientLight(colour(e));
}

// A fog element with a missing or unknown mode sets FOG_NONE and so turns fog off. Density matters
// for the two exponential modes, start and end for the linear one; all are passed regardless.
void DotSceneLoader::processFog(TiXmlElement* element)
{
    const std::string mode = text(element, "mode");
    Ogre::FogMode fog = Ogre::FOG_NONE;
    if (mode == "exp")
        fog = Ogre::FOG_EXP;
    else if (mode == "exp2")
        fog = Ogre::FOG_EXP2;
    else if (mode == "linear")
        fog = Ogre::FOG_LINEAR;
    Ogre::ColourValue diffuse = Ogre::ColourValue::White;
    if (TiXmlElement* e = child(element, "colourDiffuse"))
        diffuse = colour(e);
    m_sceneManager->setFog(fog, diffuse, real(element, "expDensity", 0.001f), real(element, "linearStart", 0),
                           real(element, "linearEnd", 1));
}

namespace {

// Falls back to the default group when the scene has none of its own. It tests that the group
// exists, not that the sky's material is in it.
std::string skyGroup(const std::string& group)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    return !group.empty() && groups.resourceGroupExists(group) ? group : Ogre::RGN_DEFAULT;
}

Ogre::Quaternion rotationChild(TiXmlElement* element)
{
    TiXmlElement* e = element->FirstChildElement("rotation");
    return e ? rotation(e) : Ogre::Quaternion::IDENTITY;
}

} // namespace

void DotSceneLoader::processSkyBox(TiXmlElement* element)
{
    // A material that cannot be found surfaces here as an OGRE exception; it is logged and loading
    // goes on with the next element.
    try {
        m_sceneManager->setSkyBox(true, text(element, "material"), real(element, "distance", 5000),
                                  flag(element, "drawFirst", true), rotationChild(element), skyGroup(m_groupName));
    } catch (const Ogre::Exception& e) {
        logLine(std::string(kLog) + "Error creating the sky box: " + e.getDescription());
    }
}

void DotSceneLoader::processSkyDome(TiXmlElement* element)
{
    try {
        // 16, 16 and -1 are the dome's segments across and down and "keep all of them". They are
        // spelled out because the group name comes after them in the parameter list.
        m_sceneManager->setSkyDome(true, text(element, "material"), real(element, "curvature", 10),
                                   real(element, "tiling", 8), real(element, "distance", 4000),
                                   flag(element, "drawFirst", true), rotationChild(element), 16, 16, -1,
                                   skyGroup(m_groupName));
    } catch (const Ogre::Exception& e) {
        logLine(std::string(kLog) + "Error creating the sky dome: " + e.getDescription());
    }
}

void DotSceneLoader::processSkyPlane(TiXmlElement* element)
{
    // The normal's z comes from "planeZ".
    const Ogre::Vector3 normal(real(element, "planeX", 0), real(element, "planeY", -1), real(element, "planeZ", 0));
    const Ogre::Plane plane(normal, real(element, "planeD", 5000));
    try {
        m_sceneManager->setSkyPlane(true, plane, text(element, "material"), real(element, "scale", 1000),
                                    real(element, "tiling", 10), flag(element, "drawFirst", true),
                                    real(element, "bow", 0), 1, 1, skyGroup(m_groupName));
    } catch (const Ogre::Exception& e) {
        logLine(std::string(kLog) + "Error creating the sky plane: " + e.getDescription());
    }
}

// Enters the node and its mesh under the package that supplies the mesh, making a package record
// when none fits. Does nothing without records or without a mesh name.
void DotSceneLoader::recordPackage(ZelEntityFix* record)
{
    ZelFileAccess* model = records();
    const std::string mesh = record->meshFile;
    if (!model || mesh.empty())
        return;
    OwnedList<ZelSingleResource>& resources = model->records().resources;
    bool inPackage = false;
    try {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        inPackage = !m_groupName.empty() && groups.resourceGroupExists(m_groupName)
            && groups.resourceExists(m_groupName, mesh);
    } catch (const Ogre::Exception&) {
        inPackage = false;
    }
    ZelSingleResource* owner = nullptr;
    if (!resources.empty()) {
        // A mesh in the scene's group goes to the first package record, with no comparison of
        // names. Any other goes to the record that already lists the mesh, so two nodes with the
        // same outside mesh share one package.
        if (inPackage) {
            owner = resources.front();
        } else {
            for (ZelSingleResource* r : resources)
                if (std::find(r->meshNames.begin(), r->meshNames.end(), mesh) != r->meshNames.end()) {
                    owner = r;
                    break;
                }
        }
    }
    if (!owner) {
        std::string name;
        if (inPackage) {
            name = packageOfHouse(m_groupName);
        } else {
            // The package of an outside mesh is named after it, with the last extension replaced:
            // "chair.mesh" gives "chair.zip", "a.b.mesh" gives "a.b.zip", and "chair" without a
            // dot gives "chair.zip".
            const std::size_t dot = mesh.rfind('.');
            name = (dot == std::string::npos ? mesh + "." : mesh.substr(0, dot + 1)) + "zip";
        }
        auto made = std::make_unique<ZelSingleResource>();
        // When setName does not accept the name, neither the package nor the node's entry is
        // recorded.
        if (!setName(made->name, name))
            return;
        // A mesh found in the scene's group proves its package present; for the others the check
        // function is asked.
        made->present = inPackage || packagePresent(name);
        made->noPath = true;
        // Taken before the move: the list then owns the same object, so the pointer stays good for
        // the two lines at the end.
        owner = made.get();
        resources.push_back(std::move(made));
    }
    // Both lists grow together, so equal positions belong together and a mesh used twice is listed
    // twice. The first list gets the node's name with its prefix, not the name of the entity
    // element.
    owner->entityNames.push_back(record->name);
    owner->meshNames.push_back(mesh);
}

} // namespace ZelCore
