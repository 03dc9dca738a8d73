// The scene reader and writer: works over a scene model it is given (the
// scene document's, or one its caller keeps beside it), turns it into the
// scene file (.osm) and back, and builds the OGRE scene from it. One job per
// source file: the document checks (ZelSceneDocument.cpp), reading
// (ZelSceneReader.cpp), writing (ZelSceneWriter.cpp), building the OGRE
// scene (ZelSceneBuilder.cpp), the reader's own members (ZelFileAccess.cpp).
//
// Text in scene files is 8-bit GB2312 (read as GB18030); in memory it is
// UTF-8. Numbers are written "%f" and read in the C locale. A file that is
// not a sound scene document (not XML, truncated, nested absurdly deep,
// numbers that are not numbers or not finite, names too long for their
// fields, resource names that are paths or name one of the program's
// resource groups) is refused as a whole: an "ERROR:" log line, lastError(),
// and the model, the skins and the effects stay as they were.
#pragma once

#include "SceneModel.h"
#include "ZelResource.h"
#include "ZelSceneEffects.h"
#include "ZelSceneProbe.h"
#include "ZelSceneRecords.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TiXmlDocument;
class TiXmlElement;
struct IZelEffectManager;

namespace Ogre {
class Camera;
class MovableObject;
class RenderWindow;
class SceneManager;
class SubEntity;
} // namespace Ogre

namespace ZelCore {

class OgreEditorSystem;

class CHouseSkin;
struct FloorWallSkin;
struct House;

// Limits of the document check done before a scene file is parsed.
constexpr long long kMaxSceneFileBytes = 256LL * 1024 * 1024;
constexpr int kMaxSceneDepth = 64;
constexpr int kMaxAttributesPerElement = 64;

// The mesh every placed object shows until its product is loaded.
constexpr const char* kDownloadPlaceholderMesh = "DownLoadBox.mesh";

// Loads a scene, model or effect file as a TinyXML document: the file's
// size and nesting are checked first, a file in UTF-8 (byte-order mark or
// declaration) is brought to the stored code page, and the document is
// parsed in TinyXML's 8-bit mode. False with a readable reason otherwise;
// the file is only read.
bool loadSceneDocument(const std::string& path, TiXmlDocument& doc, std::string* error);
// The same for a document held in memory (e.g. a member of a package).
bool parseSceneDocument(std::string bytes, TiXmlDocument& doc, std::string* error);
// Saves a scene, model or effect document through a temporary file in the
// same folder that replaces the file only once it is complete. False, with
// the reason and the old file untouched, when that fails.
bool saveSceneDocument(const TiXmlDocument& doc, const std::string& path, std::string* error);

class ZelFileAccess : public ZelResource {
public:
    // Reads into and writes from `model` (not owned; it outlives the
    // reader). The engine (when there is one) gives the selection, the
    // package archive and the program folder to the model, effect and merge
    // files.
    explicit ZelFileAccess(SceneModel& model, OgreEditorSystem* engine = nullptr);
    ~ZelFileAccess() override;
    ZelFileAccess(const ZelFileAccess&) = delete;
    ZelFileAccess& operator=(const ZelFileAccess&) = delete;

    // ---- The model it works over (SceneModel.h) ------------------------------------
    SceneModel& model() { return m_model; }
    // The scene's records: what the file says and the editor changes.
    ZelSceneInfo& records() { return m_model.records; }
    const ZelSceneInfo& records() const { return m_model.records; }
    std::map<std::string, std::vector<std::string>>& sharedMaterials() { return m_model.sharedMaterials; }
    std::uint32_t fileContent() const { return m_model.fileContent; }
    void setFileContent(std::uint32_t bits) { m_model.fileContent |= bits; }
    const std::vector<std::string>& selectedNames() const { return m_model.selectedNames; }
    void setSelectedNames(std::vector<std::string> names) { m_model.selectedNames = std::move(names); }

    // Sets the effects library (not owned) and the reader's and writer's
    // bridge to it; building the scene talks to it directly, reading and
    // writing through sceneEffects().
    void setEffectMgr(IZelEffectManager* manager);
    IZelEffectManager* getEffectMgr() const { return m_effectMgr; }
    void setSceneEffects(std::unique_ptr<SceneEffects> effects)
    {
        m_defaultProbe.reset();
        m_effects = std::move(effects);
    }
    SceneEffects* sceneEffects() const { return m_effects.get(); }
    void setSceneMgr(Ogre::SceneManager* manager);
    // The camera the scene is seen through; a save records where it stands.
    void setCamera(Ogre::Camera* cam)
    {
        m_defaultProbe.reset();
        m_camera = cam;
    }
    Ogre::Camera* getCamera() const { return m_camera; }
    // Empties the model (SceneModel::clear).
    void clear();

    void setEffectColor(Ogre::SubEntity* sub, Ogre::ColourValue colour, EFFECTKIND kind);
    void setEffectValue(Ogre::SubEntity* sub, float value, EFFECTKIND kind);

    // ---- What reading needs of the engine ----------------------------------------
    // The skins that a file's "skins" element fills and the writer stores.
    void setHouseSkin(CHouseSkin* skins) { m_houseSkin = skins; }
    // Whether a product or picture file is on disk: (name, known) -> present;
    // by default true only when known (the engine's local-resource map is
    // hooked in by the engine).
    using ResourceCheck = std::function<bool(const std::string& name, bool known)>;
    void setResourceCheck(ResourceCheck check) { m_resourceCheck = std::move(check); }
    // Whether a resource group holds a file: (group, file) -> bool; by
    // default asks OGRE's resource group manager.
    using GroupFileCheck = std::function<bool(const std::string& group, const std::string& file)>;
    void setGroupFileCheck(GroupFileCheck check) { m_groupFileCheck = std::move(check); }

    // ---- Reading ----------------------------------------------------------------
    // Reads the whole document into the model. False (nothing changed) when
    // the document is refused.
    bool parseXml(const char* path, const char* sceneName, TiXmlElement* root) override;
    // Loads the file (loadSceneDocument) and reads it with the scene name
    // taken from the path.
    bool readSceneFile(const std::string& path);

    bool parseResGroup(TiXmlElement* element, OwnedList<ZelSingleResource>& out);
    bool parseEntity(TiXmlElement* element, OwnedList<ZelEntityNode>& nodes,
                     OwnedList<ZelEntityEffect>& effects, Ogre::Vector3 offset);
    bool parseEffects(TiXmlElement* element, OwnedList<ZelEntityEffect>& out, std::string name);

    // ---- Writing ----------------------------------------------------------------
    // Writes the scene to path, asking the engine's scene manager and
    // effects library about the live scene. False when nothing was written.
    bool writeXmlFile(const char* path) override;
    // The same with the live scene given by a probe.
    bool writeXmlFile(const char* path, SceneProbe& probe);
    // Builds the document of the whole scene without saving it; the model
    // stays as it was. (A save also brings the model's glow flags in line
    // with the live scene.)
    void buildSceneDocument(TiXmlDocument& doc, SceneProbe& probe);

    bool writeEntitys(TiXmlElement* parent, std::vector<ZelEntityNode*> entities);
    bool writeEffects(TiXmlElement* parent, std::vector<ZelEntityEffect*> effects,
                      std::string elementName);
    bool writeSkins(TiXmlElement* parent, std::vector<House*> skins);

    // ---- Effect files and model files (ZelEffectFile.cpp, ZelModelFile.cpp) ----------
    // Writes the effect file of every selected product into a copy of its
    // package under "Module/EffectMesh/". False when nothing is selected or a
    // package could not be written.
    virtual bool writeXmlEffect();
    // The effect file of one object: its effect records in the scene-file
    // vocabulary.
    std::string effectFileText(const std::string& entityName);
    // Applies an effect file to an entity; records the scene already holds
    // for the entity win over the file's.
    virtual bool parseSingleEffectXml(std::string text, std::string entityName);
    // Writes the selected objects with the resources and skins they use.
    virtual bool writeModelFile(const char* path);
    bool writeModelResGroup(TiXmlElement* parent, std::vector<ZelSingleResource*> resources,
                            std::vector<House*> skins);
    // Merges a scene or model file into the open scene, its first object at
    // offset; clashing names are renamed. The file is read and checked whole
    // first: false (scene unchanged) when it cannot be merged.
    virtual bool parseMergeXml(const char* path, const char* group, Ogre::Vector3 offset);

    // ---- Building the OGRE scene ---------------------------------------------------
    // Turns the model's cameras, placed objects and lights into OGRE objects.
    // Placed objects show kDownloadPlaceholderMesh, light markers their own
    // mesh. An object OGRE refuses (a mesh it cannot load, a name already
    // used) is logged as "ERROR:..." and left out whole. False only without a
    // scene manager. The render window is not used.
    bool createScene(Ogre::SceneManager* sceneManager, Ogre::RenderWindow* renderWindow);
    // Places one object: its node is the node `name` (made under the root
    // when missing) or, with a parent, a new child `name` of the node
    // `parent` (made under the root when missing); then transform, the
    // object, and the animation (made once per name). False, with nothing
    // left behind, when OGRE refuses the node or the object.
    bool createNode(Ogre::SceneManager* sceneManager, const char* name, const char* parent,
                    Ogre::Vector3 position, Ogre::Quaternion orientation, Ogre::Vector3 scale,
                    ZelNodeAnimation* animation, Ogre::MovableObject* object);
    // Applies effect records to their sub-entities on the scene manager
    // given by setSceneMgr (the argument only when none was). Records of
    // missing entities or sub-entities are destroyed and leave the model and
    // the list; records of objects that still show the placeholder stay.
    bool createEffect(Ogre::SceneManager* sceneManager, OwnedList<ZelEntityEffect>& records);
    // The same for records the model owns: a dropped record leaves this list
    // and is destroyed by the model.
    bool createEffect(Ogre::SceneManager* sceneManager, std::vector<ZelEntityEffect*>& records);
    // createEffect on the records of one entity; false when it has none.
    bool createSingleEffect(std::string name);
    // The highlight treatment of an imported scene's objects.
    bool setImprotSceneEffect(Ogre::SceneManager* sceneManager);

    // Why the last read or write was refused or failed.
    const std::string& lastError() const { return m_lastError; }
    // The system's error number of the last scene file write that could not
    // be written (a full disk, a read-only folder); 0 when it was written or
    // refused for another reason.
    int lastWriteErrorNumber() const { return m_lastWriteErrorNumber; }

private:
    struct Staged;
    class Reader;
    friend class Reader;
    // Writing pieces, over TinyXML elements or straight into text.
    template <class Out>
    class Writer;

    bool refuse(const std::string& message);
    SceneProbe& probe();
    std::vector<House*> currentSkins() const;
    void rebuildSharedMaterials();

    SceneModel& m_model;
    Ogre::SceneManager* m_sceneMgr = nullptr;
    Ogre::Camera* m_camera = nullptr;
    IZelEffectManager* m_effectMgr = nullptr;
    OgreEditorSystem* m_engine = nullptr;
    std::unique_ptr<SceneEffects> m_effects;
    CHouseSkin* m_houseSkin = nullptr;
    ResourceCheck m_resourceCheck;
    GroupFileCheck m_groupFileCheck;
    std::unique_ptr<SceneProbe> m_defaultProbe; // the engine's scene, for writes given none
    ZelSceneInfo* m_readInto = nullptr;         // model the reading pieces fill
    std::string m_lastError;
    int m_lastWriteErrorNumber = 0;
};

} // namespace ZelCore
