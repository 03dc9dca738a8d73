// Effect files: the material effects of single products, stored as a small
// document of the scene-file vocabulary inside a copy of the product's
// package, and read back when the product is placed.
#include "ZelFileAccess.h"

#include "LibraryFolders.h"
#include "OgreEditorSystem.h"
#include "ZelSceneLog.h"
#include "ZelSceneText.h"
#include "ZelZipArchive.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>
#include <OgreSubEntity.h>

#include <tinyxml.h>

#include <filesystem>

namespace ZelCore {

namespace {

bool hasFolderSeparator(const std::string& folder)
{
    return folder.find('/') != std::string::npos || folder.find('\\') != std::string::npos;
}

} // namespace

// Works through the selection one object at a time. A package that fails sets lastError and makes
// the result false, but the remaining objects are still written; after several failures lastError
// names the last one. Skipped objects do not affect the result.
bool ZelFileAccess::writeXmlEffect()
{
    SceneLog::normal(SceneLog::banner("begin Effect xml", 30));
    OgreEditorSystem* engine = m_engine;
    SceneEditing* editing = engine ? engine->getSceneEditing() : nullptr;
    m_model.selectedNames = editing ? editing->getAllSelVector() : std::vector<std::string>();
    // Without an engine the selection is empty, so this return also guards the use of engine
    // below.
    if (m_model.selectedNames.empty())
        return false;
    ZelZipArchive* zip = engine->getZipArchive();
    bool allWritten = true;
    for (const std::string& name : m_model.selectedNames) {
        // Lights (and their marker entities) have no product package.
        if (!m_sceneMgr || !m_sceneMgr->hasEntity(name) || name.compare(0, 5, "light") == 0)
            continue;
        Ogre::Entity* entity = m_sceneMgr->getEntity(name);
        const std::string mesh = entity->getMesh() ? entity->getMesh()->getName() : std::string();
        // The name is cut at its first dot: "sofa.v2.mesh" gives "sofa", hence "sofa.zip" and
        // "sofa.effect". A mesh name without a dot is used whole.
        const std::string base = mesh.substr(0, mesh.find('.'));
        const std::string package = base + ".zip";
        const std::string member = base + ".effect";
        std::string folder = ZelPlatform::kProductPackageFolder;
        if (const ZelSingleResource* resource = m_model.records.findResource(package))
            folder = resource->path;
        // A recorded path without any slash is not taken as a folder, and the default product
        // folder is used instead. Folder and package name are joined directly below, so a recorded
        // path has to end with its separator.
        if (!hasFolderSeparator(folder))
            folder = ZelPlatform::kProductPackageFolder;
        // Library paths are relative to the program folder, the working folder.
        const std::string source = folder + package;
        const std::string targetFolder = "Module/EffectMesh/";
        const std::string target = targetFolder + package;

        const std::string text = effectFileText(name);
        std::error_code ec;
        // The error code form does not throw, for instance when the folder cannot be made; success
        // is judged by the package copy that follows.
        std::filesystem::create_directories(targetFolder, ec);
        if (!zip || !zip->copyZipReplacing(target, source, member, text)) {
            m_lastError = "Effect file not written: " + target + (zip ? ": " + zip->lastError() : std::string());
            SceneLog::critical("ERROR:" + m_lastError);
            allWritten = false;
        }
    }
    SceneLog::normal(SceneLog::banner("end Effect xml", 30));
    return allWritten;
}

// Builds the document in memory from the records whose name equals entityName. LinkEndChild hands
// each new element to its parent, so the document frees the whole tree on return. The effects
// element is linked even when no record matches.
std::string ZelFileAccess::effectFileText(const std::string& entityName)
{
    TiXmlDocument doc;
    auto* root = new TiXmlElement("oe_scene");
    root->SetAttribute(kVersionAttribute, kSceneFileVersion);
    doc.LinkEndChild(root);
    auto* manager = new TiXmlElement("sceneManager");
    manager->SetAttribute("type", 1);
    root->LinkEndChild(manager);
    std::vector<ZelEntityEffect*> records;
    for (ZelEntityEffect* record : m_model.records.effects)
        if (record->name == entityName)
            records.push_back(record);
    SceneLog::normal("NORMAL:\nWrite effect!");
    auto* effects = new TiXmlElement("effects");
    root->LinkEndChild(effects);
    writeEffects(effects, records, "effectsingle");
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.Str();
}

// The file's records are read into a local list first, so a refused file returns false before the
// model is touched. True means the file was read; the result of createEffect is not passed on. A
// document without an effects element is accepted and adds no records.
bool ZelFileAccess::parseSingleEffectXml(std::string text, std::string entityName)
{
    TiXmlDocument doc;
    std::string why;
    if (!parseSceneDocument(text, doc, &why)) {
        SceneLog::critical("ERROR:Load xml file error");
        m_lastError = why;
        return false;
    }
    TiXmlElement* root = doc.RootElement();
    // The file's own version says nothing about the open scene: it is only
    // checked, never stored.
    if (!root || !root->Attribute(kVersionAttribute))
        return false;
    OwnedList<ZelEntityEffect> read;
    if (TiXmlElement* effects = root->FirstChildElement("effects")) {
        if (!parseEffects(effects, read, std::string()))
            return false;
    }
    // Records of the model; the ones read are dropped when it has some.
    std::vector<ZelEntityEffect*> apply = m_model.records.findEffects(entityName, -1);
    if (apply.empty()) {
        Ogre::Entity* entity = m_sceneMgr && m_sceneMgr->hasEntity(entityName) ? m_sceneMgr->getEntity(entityName) : nullptr;
        for (ZelEntityEffect* record : read) {
            // The file may have been written for another object, so its records are renamed to the
            // one they are applied to.
            record->name = entityName;
            // The material comes from the live entity only for an index it has: with two
            // sub-entities, 0 and 1 are looked up, while 2 or a negative index keeps the material
            // read from the file.
            if (entity && record->index >= 0 && static_cast<unsigned>(record->index) < entity->getNumSubEntities())
                record->material = entity->getSubEntity(static_cast<unsigned>(record->index))->getMaterialName();
            apply.push_back(record);
        }
        // Ownership moves to the model before createEffect runs, because that overload expects
        // records the model owns and may have it destroy some. Only the owning pointers move, so
        // the plain pointers gathered in apply stay valid.
        m_model.records.effects.append(std::move(read));
    }
    createEffect(m_sceneMgr, apply);
    return true;
}

} // namespace ZelCore
