// Model files and merging: the selected objects written as a scene file of
// their own with the resources and skins they use, and a scene or model file
// read into the open scene at a point.
#include "ZelFileAccess.h"

#include "CHouseSkin.h"
#include "OgreEditorSystem.h"
#include "ServiceAddresses.h"
#include "ZelPlatform.h"
#include "ZelSceneLog.h"
#include "ZelSceneText.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

namespace ZelCore {

namespace {

// A missing attribute and one that parseReal rejects both read as 0, so a damaged number does not
// make the file fail; the caller cannot tell the two apart from a real 0.
float realAttribute(const TiXmlElement* e, const char* name)
{
    float value = 0.0f;
    if (const char* text = e->Attribute(name))
        if (!parseReal(text, value))
            value = 0.0f;
    return value;
}

// The floor and wall skin records of the first skin set of a "skins" element.
bool readFirstSkinSet(const TiXmlElement* skins, OwnedList<FloorWallSkin>& out, std::string* error)
{
    // A missing "skins" element, or one without a set in it, is a success that leaves out empty,
    // because a file need not carry skins.
    const TiXmlElement* house = skins ? skins->FirstChildElement() : nullptr;
    if (!house)
        return true;
    for (const TiXmlElement* e = house->FirstChildElement("entity"); e; e = e->NextSiblingElement("entity")) {
        // The record joins the list before it is filled, so after a failure out may end in a
        // half-read record; the caller has to discard the whole list then.
        FloorWallSkin* record = out.emplace_back();
        const std::string name = storedToUtf8(e->Attribute("name") ? e->Attribute("name") : "");
        const std::string texture = storedToUtf8(e->Attribute("texture") ? e->Attribute("texture") : "");
        // A name that does not fit refuses the file instead of being shortened, since a cut name
        // would no longer match its object or its picture.
        if (!setName(record->name, name) || !setName(record->texture, texture)) {
            *error = "a skin record's name does not fit: " + name;
            return false;
        }
        // Without a "subidx" the record belongs to sub-entity 0; a negative or unreadable index is
        // an error, unlike the texture values below, which fall back to 0.
        int index = 0;
        if (const char* text = e->Attribute("subidx"))
            if (!parseInt(text, index) || index < 0) {
                *error = "a skin record's sub-entity index is not a number";
                return false;
            }
        record->subidx = index;
        record->uscroll = realAttribute(e, "uscroll");
        record->vscroll = realAttribute(e, "vscroll");
        record->uscale = realAttribute(e, "uscale");
        record->vscale = realAttribute(e, "vscale");
        record->uvrotate = realAttribute(e, "uvrotate");
    }
    return true;
}

} // namespace

// Reads m_model.selectedNames, so writeModelFile must have stored the selection before it calls
// this. A package is written with just its selected objects that exist in the scene, a picture
// only when a skin record of a selected object shows it. Resources that nothing selected uses are
// left out.
bool ZelFileAccess::writeModelResGroup(TiXmlElement* parent, std::vector<ZelSingleResource*> resources,
                                       std::vector<House*> skins)
{
    auto* group = new TiXmlElement("resourcesgroup");
    parent->LinkEndChild(group);
    const std::set<std::string> selected(m_model.selectedNames.begin(), m_model.selectedNames.end());
    for (const ZelSingleResource* resource : resources) {
        auto* element = new TiXmlElement("resource");
        element->SetAttribute("path", utf8ToStored(resource->path));
        element->SetAttribute("name", utf8ToStored(resource->name));
        bool used = false;
        // A package that lists no objects takes the other branch and is matched by name against
        // the skin textures, as a picture is.
        if (isZipName(resource->name) && !resource->entityNames.empty()) {
            for (std::size_t i = 0; i < resource->entityNames.size(); ++i) {
                const std::string& name = resource->entityNames[i];
                if (!selected.count(name) || !m_sceneMgr || !m_sceneMgr->hasEntity(name))
                    continue;
                auto* child = new TiXmlElement("entity");
                child->SetAttribute("name", utf8ToStored(name));
                // entityNames and meshNames run in parallel by index; where the mesh list is
                // shorter the object is still written, with an empty mesh name.
                child->SetAttribute("mesh", utf8ToStored(i < resource->meshNames.size() ? resource->meshNames[i]
                                                                                        : std::string()));
                element->LinkEndChild(child);
                used = true;
            }
        } else {
            for (const House* house : skins)
                for (const FloorWallSkin* record : house->skins)
                    if (selected.count(record->name) && std::strcmp(record->texture, resource->name) == 0)
                        used = true;
        }
        // LinkEndChild passes ownership to the group, which frees the element with the document.
        // An element that is not linked has no owner and must be deleted here, children included.
        if (used)
            group->LinkEndChild(element);
        else
            delete element;
    }
    return true;
}

// The selection is stored first because writeModelResGroup reads it, and the skins are gathered
// before the resources because they decide which pictures count as used. The document is built in
// memory and saved last, so an empty selection leaves an existing file alone. On failure the
// reason is in m_lastError.
bool ZelFileAccess::writeModelFile(const char* path)
{
    SceneLog::normal(SceneLog::banner("begin Write Model xml", 26));
    if (!path) {
        m_lastError = "no file to write";
        return false;
    }
    OgreEditorSystem* engine = m_engine;
    SceneEditing* editing = engine ? engine->getSceneEditing() : nullptr;
    // Without an engine or an editing object the selection counts as empty, and the function ends
    // with "nothing is selected".
    m_model.selectedNames = editing ? editing->getAllSelVector() : std::vector<std::string>();
    if (m_model.selectedNames.empty()) {
        m_lastError = "nothing is selected";
        return false;
    }

    TiXmlDocument doc;
    // The document owns the root once it is linked; the pointer stays valid, so the parts written
    // below still land in doc.
    auto* root = new TiXmlElement("oe_scene");
    root->SetAttribute(kVersionAttribute, kSceneFileVersion);
    doc.LinkEndChild(root);
    auto* manager = new TiXmlElement("sceneManager");
    manager->SetAttribute("type", 1);
    root->LinkEndChild(manager);

    // One skin set on the stack collects the records of all selected objects. The vector below
    // only points at it, so neither may outlive this call.
    House skin;
    setName(skin.name, "skin");
    for (const std::string& name : m_model.selectedNames)
        if (m_houseSkin && m_sceneMgr && m_sceneMgr->hasEntity(name))
            m_houseSkin->entityToSkin(m_sceneMgr->getEntity(name), skin.skins);
    const std::vector<House*> skins{&skin};

    SceneLog::normal("NORMAL:\nWrite resgroup!");
    writeModelResGroup(root, m_model.records.resources.view(), skins);

    // Selected names without an object record are passed over; the others keep the order of the
    // selection.
    std::vector<ZelEntityNode*> entities;
    for (const std::string& name : m_model.selectedNames)
        if (ZelEntityNode* entry = m_model.records.findEntity(name))
            entities.push_back(entry);
    SceneLog::normal("NORMAL:\nWrite entity!");
    // A model file has no lights: what the entity writer gathers stays in it.
    writeEntitys(root, entities);

    SceneLog::normal("NORMAL:\nWrite skin!");
    writeSkins(root, skins);
    SceneLog::normal("NORMAL:\n" + std::string(32, '*'));
    SceneLog::normal("**     end Write Model xml        **");
    SceneLog::normal(std::string(32, '*') + "\n");

    std::string why;
    if (!saveSceneDocument(doc, path, &why)) {
        m_lastError = "Model file not saved: " + why;
        SceneLog::critical("ERROR:" + m_lastError);
        return false;
    }
    // Clears the message of an earlier failure, so that m_lastError is empty after a success.
    m_lastError.clear();
    return true;
}

// Works in stages: read the file into local lists, give new names to objects whose names are
// taken, hand the records to the model, then build objects, effects and skins and select the
// result. Every return of false comes before this function writes to m_model.records; from there
// on a failure is logged and the merge goes on. The offset goes to parseEntity, so the records
// already hold their final places.
bool ZelFileAccess::parseMergeXml(const char* path, const char* /*group*/, Ogre::Vector3 offset)
{
    TiXmlDocument doc;
    std::string why;
    if (!path || !loadSceneDocument(path, doc, &why)) {
        SceneLog::critical("ERROR:Load xml file error");
        m_lastError = why;
        return false;
    }
    TiXmlElement* root = doc.RootElement();
    if (!root || !root->Attribute(kVersionAttribute)) {
        m_lastError = "not a scene file";
        return false;
    }

    // Everything is read and checked before the scene changes.
    OwnedList<ZelSingleResource> resources;
    OwnedList<ZelEntityNode> objects;
    OwnedList<ZelEntityEffect> effectRecords;
    OwnedList<FloorWallSkin> skins;
    // Each step runs only while ok holds, so the first failure ends the reading and its reason in
    // m_lastError is not replaced by a later one.
    bool ok = true;
    if (TiXmlElement* e = root->FirstChildElement("resourcesgroup"))
        ok = parseResGroup(e, resources);
    // parseEntity and parseEffects are given the same effectRecords list, so what both of them
    // read is renamed and applied together further down.
    if (ok)
        if (TiXmlElement* e = root->FirstChildElement("entities"))
            ok = parseEntity(e, objects, effectRecords, offset);
    // readFirstSkinSet reports through why, so its text is copied to m_lastError, which the log
    // line below prints.
    if (ok && !readFirstSkinSet(root->FirstChildElement("skins"), skins, &why)) {
        m_lastError = why;
        ok = false;
    }
    if (ok)
        if (TiXmlElement* e = root->FirstChildElement("effects"))
            ok = parseEffects(e, effectRecords, std::string());
    if (!ok) {
        SceneLog::critical("ERROR:Merge refused: " + m_lastError);
        return false;
    }
    if (objects.empty()) {
        m_lastError = "the file holds no objects to merge";
        SceneLog::critical(std::string("ERROR:Nothing merged from \"") + path + "\": " + m_lastError);
        return false;
    }
    m_model.records.version = root->Attribute(kVersionAttribute);

    OgreEditorSystem* engine = m_engine;
    const std::string programFolder = engine ? engine->getExePath() : std::string();
    const std::string server =
        ZelPlatform::getProfileString("ServerIP", "server", std::string(), programFolder + "serInfo.ini");
    // Without a server there is no address to fetch from.
    const std::string base = ZelService::productFilesAddress(server);

    // Names the file's objects hold at the moment. Their nodes are not in the scene until much
    // later, so a scene lookup alone would miss a clash between two objects of the same file.
    std::set<std::string> mergedNames;
    for (const ZelEntityNode* node : objects)
        mergedNames.insert(node->entity->name);
    // A new name replaces the old one in the object, its skins and its
    // effect records (whose material names may begin with the old name).
    auto renameObject = [&](const std::string& old, const std::string& fresh) {
        // One object takes the new name, but all matching skin and effect records do, as an object
        // can have a record for each of its sub-entities.
        for (ZelEntityNode* node : objects)
            if (old == node->entity->name) {
                setNameCut(node->entity->name, fresh);
                break;
            }
        for (FloorWallSkin* record : skins)
            if (old == record->name)
                setNameCut(record->name, fresh);
        for (ZelEntityEffect* record : effectRecords)
            if (record->name == old) {
                record->name = fresh;
                // Only a leading old name is exchanged: with old "chair_2" and fresh "chair_5",
                // the material "chair_2_wood" becomes "chair_5_wood", while "wood_chair_2" stays.
                if (record->material.compare(0, old.size(), old) == 0)
                    record->material = fresh + record->material.substr(old.size());
            }
        // Keeps the set current: the old name is free again for others in the file, the new one is
        // taken.
        mergedNames.erase(old);
        mergedNames.insert(fresh);
    };
    // Needs a scene manager; the caller checks that. With stem "lamp" and counter 2, "lamp_2" in
    // the scene and "lamp_3" in the file, the result is "lamp_4". The name is not reserved here;
    // renameObject does that.
    auto freeName = [&](const std::string& stem, int& counter) {
        for (;; ++counter) {
            const std::string name = stem + "_" + std::to_string(counter);
            if (!m_sceneMgr->hasSceneNode(name) && !mergedNames.count(name))
                return name;
        }
    };
    // Runs on through all packages and is not reset: if "sofa.zip" last used "sofa_3", an object
    // of "lamp.zip" is first tried as "lamp_3".
    int n = 2;
    for (ZelSingleResource* resource : resources) {
        SDownLoadedQueue download;
        download.folder = resource->path;
        download.fileName = resource->name;
        download.resourceText = resource->resourceText;
        const bool zip = isZipName(resource->name);
        download.kind = zip ? DATA_MODEL : DATA_PICTURE;
        if (!base.empty())
            download.url = base + (zip ? "file/" : "pic/") + resource->path + "/" + resource->name;

        // Everything before the first dot, so "sofa.big.zip" gives "sofa"; a name without a dot is
        // used whole.
        const std::string stem = std::string(resource->name).substr(0, std::string(resource->name).find('.'));
        for (std::size_t i = 0; i < resource->entityNames.size(); ++i) {
            const std::string old = resource->entityNames[i];
            // An object whose name no entity of the scene has keeps the name from the file.
            if (!m_sceneMgr || !m_sceneMgr->hasEntity(old))
                continue;
            std::string fresh;
            for (;; ++n) {
                // Scene nodes are tested because createNode gives an object's node the object's
                // own name, and OGRE refuses a second node of the same name.
                fresh = stem + "_" + std::to_string(n);
                if (m_sceneMgr->hasSceneNode(fresh) || mergedNames.count(fresh))
                    continue;
                // Matters when the previous entry is listed by the package but belongs to no
                // object in the file: mergedNames does not hold that name then.
                if (i > 0 && fresh == resource->entityNames[i - 1])
                    continue;
                break;
            }
            renameObject(old, fresh);
            resource->entityNames[i] = fresh;
        }
        // Copied after the renaming, so the model's resource record receives the names the objects
        // will really have.
        download.entityNames = resource->entityNames;
        download.meshNames = resource->meshNames;
        m_model.records.updateResource(&download);
        // Every merged object of the package is listed, not only the first.
        if (ZelSingleResource* recorded = m_model.records.findResource(resource->name))
            for (std::size_t i = 0; i < resource->entityNames.size(); ++i)
                if (std::find(recorded->entityNames.begin(), recorded->entityNames.end(), resource->entityNames[i])
                    == recorded->entityNames.end()) {
                    // Name and mesh are added as a pair, with an empty mesh if none is known, so
                    // that both lists stay parallel.
                    recorded->entityNames.push_back(resource->entityNames[i]);
                    recorded->meshNames.push_back(i < resource->meshNames.size() ? resource->meshNames[i]
                                                                                 : std::string());
                }
    }

    // Objects that no package lists (light markers) are renamed the same way
    // when their names are taken, so that no two records share a name.
    for (ZelEntityNode* node : objects) {
        const std::string old = node->entity->name;
        // Objects renamed in the loop above pass this test, since their new names were checked
        // against the scene nodes.
        if (!m_sceneMgr || !m_sceneMgr->hasSceneNode(old))
            continue;
        const std::string mesh = node->entity->meshFile;
        // The stem "light" keeps the prefix by which markers are recognised, so a marker becomes
        // "light_2" and still loads its own mesh below. Another object takes its mesh file's name:
        // "box.mesh" leads to "box_2".
        const bool light = old.compare(0, 5, "light") == 0;
        int counter = 2;
        renameObject(old, freeName(light ? std::string("light") : mesh.substr(0, mesh.find('.')), counter));
    }

    // The model takes the merged records; these views keep pointing at them.
    const std::vector<ZelEntityNode*> mergedObjects = objects.view();
    // Not const, unlike the view above: createEffect erases the pointers of the records it drops
    // from this vector.
    std::vector<ZelEntityEffect*> mergedEffects = effectRecords.view();
    m_model.records.entities.append(std::move(objects));
    m_model.records.effects.append(std::move(effectRecords));

    for (const ZelEntityNode* node : mergedObjects) {
        const ZelEntityFix* fix = node->entity.get();
        if (!m_sceneMgr || m_sceneMgr->hasEntity(fix->name))
            continue;
        // A marker is created with its own mesh at once; other objects begin with the placeholder
        // mesh until their product is loaded.
        const bool light = std::strncmp(fix->name, "light", 5) == 0;
        try {
            Ogre::Entity* entity = m_sceneMgr->createEntity(fix->name, light ? fix->meshFile : kDownloadPlaceholderMesh,
                                                          Ogre::RGN_AUTODETECT);
            entity->setCastShadows(fix->castShadows);
            entity->setQueryFlags(256);
            if (!createNode(m_sceneMgr, fix->name, fix->parent, fix->position, fix->orientation, fix->scale,
                            node->animation.get(), entity))
                SceneLog::critical(std::string("ERROR:merged object not placed: ") + fix->name);
        } catch (const Ogre::Exception& e) {
            // An object that OGRE cannot create is logged, and the remaining objects are still
            // built.
            SceneLog::critical("ERROR:" + e.getFullDescription());
        }
    }

    SceneEditing* editing = engine ? engine->getSceneEditing() : nullptr;
    if (editing) {
        // createEffect passes over objects that still show the placeholder, so between the two
        // createEntityList calls it reaches just those whose product is in place by then; the
        // records of the rest stay for later.
        editing->createEntityList(resources.view(), true, false);
        engine->setInitScene(true);
        createEffect(m_sceneMgr, mergedEffects);
        editing->createEntityList(resources.view(), true, true);
    } else {
        createEffect(m_sceneMgr, mergedEffects);
    }
    // Runs after the renaming, so the skin records name the merged objects and not objects of the
    // scene that had those names before.
    if (m_houseSkin && !skins.empty())
        m_houseSkin->changeSkinPic(skins);

    if (editing) {
        // The names come from the records after all renaming, so the selection falls on the merged
        // objects.
        std::vector<std::string> merged;
        for (const ZelEntityNode* node : mergedObjects)
            merged.push_back(node->entity->name);
        editing->selectObjects(merged);
    }
    m_lastError.clear();
    return true;
}

} // namespace ZelCore
