// Reader of dotScene (".scene") documents: nodes with their entities,
// lights, cameras and particle systems, and the environment (fog, sky,
// ambient light). Nodes that carry an entity are also recorded in the scene
// model, with the product packages their meshes come from.
//
// A document is checked whole before anything is made: a node, entity,
// mesh, material, light or camera name that is no plain file name (a path,
// "." or "..", a control character),
// names one of the program's resource groups, is too long for the scene
// records, repeats, or clashes with an object the scene already has, and
// numbers that are not finite, refuse the file; the scene then stays as it
// was. A mesh that cannot be loaded is logged and the rest loads; the
// meshes that could not be loaded are listed for the caller to tell
// (meshProblems).
#pragma once

#include <functional>
#include <string>
#include <vector>

class TiXmlElement;

namespace Ogre {
class SceneManager;
class SceneNode;
}

namespace ZelCore {

class ZelFileAccess;
struct ZelEntityFix;

class DotSceneLoader
{
public:
    // Whether a product package is in the local library (bare file name).
    using PackageCheck = std::function<bool(const std::string& name)>;

    // Records go to the given scene reader (the engine's when null); the
    // package check defaults to the editing controller's.
    explicit DotSceneLoader(ZelFileAccess* records = nullptr, PackageCheck packageCheck = PackageCheck());
    virtual ~DotSceneLoader();

    // Reads the document into the scene. False when it was refused (or its
    // root is not "scene"); the reason is in lastError().
    bool parseScene(const std::string& path, const std::string& groupName, Ogre::SceneManager* sceneManager,
                    TiXmlElement* root, Ogre::SceneNode* attachNode = nullptr,
                    const std::string& prependNode = std::string());

    const std::string& lastError() const { return m_lastError; }

    // A mesh the document names that could not be loaded: no package or
    // folder of the scene holds it, or it is there and does not load.
    struct MeshProblem {
        std::string mesh;
        bool missing = true;
        std::string detail;   // OGRE's own words, for the log
    };
    // Each such mesh once, in reading order.
    const std::vector<MeshProblem>& meshProblems() const { return m_meshProblems; }

protected:
    void processScene(TiXmlElement* element);
    void processNodes(TiXmlElement* element);
    void processNode(TiXmlElement* element, Ogre::SceneNode* parent);
    void processEntity(TiXmlElement* element, Ogre::SceneNode* parent, ZelEntityFix* record);
    void processLight(TiXmlElement* element, Ogre::SceneNode* parent);
    void processCamera(TiXmlElement* element, Ogre::SceneNode* parent);
    void processParticleSystem(TiXmlElement* element, Ogre::SceneNode* parent);
    void processLookTarget(TiXmlElement* element, Ogre::SceneNode* parent);
    void processTrackTarget(TiXmlElement* element, Ogre::SceneNode* parent);
    void processEnvironment(TiXmlElement* element);
    void processFog(TiXmlElement* element);
    void processSkyBox(TiXmlElement* element);
    void processSkyDome(TiXmlElement* element);
    void processSkyPlane(TiXmlElement* element);
    void recordPackage(ZelEntityFix* record);

    std::string m_groupName;
    Ogre::SceneManager* m_sceneManager = nullptr;
    Ogre::SceneNode* m_attachNode = nullptr;
    std::string m_prependNode;

private:
    class Check;
    ZelFileAccess* records() const;
    bool packagePresent(const std::string& name) const;

    ZelFileAccess* m_records = nullptr;
    PackageCheck m_packageCheck;
    std::string m_lastError;
    std::vector<MeshProblem> m_meshProblems;
};

} // namespace ZelCore
