// Writing the scene model as a scene document, asking the live scene (a
// SceneProbe) about what only OGRE and the effects library know, and saving
// it through a temporary file that replaces the old one once complete.
#include "ZelFileAccess.h"

#include "CHouseSkin.h"
#include "ZelAtomicFile.h"
#include "ZelSceneLog.h"
#include "ZelSceneText.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ZelCore {

namespace {

TiXmlElement* addElement(TiXmlNode* parent, const char* name)
{
    return static_cast<TiXmlElement*>(parent->LinkEndChild(new TiXmlElement(name)));
}

void putText(TiXmlElement* e, const char* attr, const std::string& utf8)
{
    e->SetAttribute(attr, utf8ToStored(utf8).c_str());
}

void putReal(TiXmlElement* e, const char* attr, double value)
{
    e->SetAttribute(attr, formatReal(value).c_str());
}

void putInt(TiXmlElement* e, const char* attr, int value)
{
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%d", value);
    e->SetAttribute(attr, buf);
}

void putColour(TiXmlElement* parent, const char* name, const Ogre::ColourValue& c, bool withAlpha)
{
    TiXmlElement* e = addElement(parent, name);
    putReal(e, "r", c.r);
    putReal(e, "g", c.g);
    putReal(e, "b", c.b);
    if (withAlpha)
        putReal(e, "a", c.a);
}

const char* yesNo(bool v)
{
    return v ? "yes" : "no";
}

const char* trueFalse(bool v)
{
    return v ? "true" : "false";
}

bool isZip(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && name.compare(dot + 1, std::string::npos, "zip") == 0;
}

const char* lightTypeName(int type)
{
    switch (type) {
    case 1: return "directional";
    case 2: return "spot";
    default: return "omni";
    }
}

bool saveDocument(const TiXmlDocument& doc, const std::string& path, std::string* error)
{
    AtomicFile out(path);
    const int fd = out.create();
    if (fd < 0) {
        *error = out.error();
        return false;
    }
    FILE* fp = ::fdopen(fd, "wb");
    if (!fp) {
        *error = std::string("cannot write \"") + out.tempPath() + "\": " + std::strerror(errno);
        return false;
    }
    out.releaseDescriptor();
    bool ok = doc.SaveFile(fp);
    ok = std::fflush(fp) == 0 && ok && !std::ferror(fp);
    const int writeErrno = errno;
    ok = std::fclose(fp) == 0 && ok;
    if (!ok) {
        *error = std::string("cannot write \"") + path + "\": " + std::strerror(writeErrno);
        return false;
    }
    if (!out.commit()) {
        *error = out.error();
        return false;
    }
    return true;
}

} // namespace

SceneProbe& ZelFileAccess::probe()
{
    if (m_probe)
        return *m_probe;
    if (!m_defaultProbe)
        m_defaultProbe.reset(new OgreSceneProbe(sceneMgr, m_effects.get()));
    return *m_defaultProbe;
}

std::vector<House*> ZelFileAccess::currentSkins() const
{
    return m_houseSkin ? m_houseSkin->getHouseInfo() : std::vector<House*>();
}

bool ZelFileAccess::writeXmlFile(const char* path)
{
    OgreSceneProbe live(sceneMgr, m_effects.get());
    return writeXmlFile(path, live);
}

bool ZelFileAccess::writeXmlFile(const char* path, SceneProbe& liveScene)
{
    SceneLog::normal(SceneLog::banner("begin write xml", 26));
    if (!path) {
        m_lastError = "no file to write";
        return false;
    }
    const std::string target = path;
    const std::size_t slash = target.rfind('/');
    const std::string fileName = slash == std::string::npos ? target : target.substr(slash + 1);
    if (fileName.empty())
        return refuse("Scene not saved: \"" + target + "\" names no file");
    const std::string newScene = sceneNameOfPath(target);
    if (isReservedGroupName(newScene) || !nameFits(newScene, kLongNameStored))
        return refuse("Scene not saved: \"" + fileName
                      + "\" cannot be a scene name (it names a resource group of the program "
                        "or is too long)");

    // The house package takes the name of the file written.
    const std::string housePackage = sceneInfo.sceneName + ".zip";
    const std::string renamed = fileName.substr(0, fileName.find('.')) + ".zip";
    ZelSingleResource* house = sceneInfo.findResource(housePackage);
    if (house && !nameFits(renamed, kLongNameStored))
        return refuse("Scene not saved: the house package name \"" + renamed + "\" is too long");
    if (house)
        setName(house->name, renamed);

    TiXmlDocument doc;
    buildSceneDocument(doc, liveScene);
    SceneLog::normal("NORMAL:\n" + std::string(32, '*'));
    SceneLog::normal("**     end write xml        **");
    SceneLog::normal(std::string(32, '*') + "\n");

    std::string why;
    if (!saveDocument(doc, target, &why)) {
        if (house)
            setName(house->name, housePackage);
        return refuse("Scene not saved: " + why);
    }
    m_lastError.clear();
    return true;
}

void ZelFileAccess::buildSceneDocument(TiXmlDocument& doc, SceneProbe& liveScene)
{
    SceneProbe* previous = m_probe;
    m_probe = &liveScene;

    TiXmlElement* root = addElement(&doc, "oe_scene");
    root->SetAttribute("verison", "1.0");
    putInt(addElement(root, "sceneManager"), "type", 1);
    if (fileContent != 0) {
        putColour(root, "SelfIllumination", sceneInfo.selfIllumination, false);
        putColour(root, "Ambient", sceneInfo.ambient, false);
        putColour(root, "Diffuse", sceneInfo.diffuse, false);
        putColour(root, "Specular", sceneInfo.specular, false);
        TiXmlElement* shadow = addElement(root, "Shadow");
        putReal(shadow, "factor", liveScene.shadowParam());
        putReal(shadow, "soft", liveScene.shadowSoft());
    }
    selectedNames.clear();

    SceneLog::normal("NORMAL:\nWrite resgroup!");
    writeResGroup(root, sceneInfo.resources, currentSkins());
    destroyAll(sceneInfo.lights);
    SceneLog::normal("NORMAL:\nWrite entity!");
    writeEntitys(root, sceneInfo.entities);
    SceneLog::normal("NORMAL:\nWrite light!");
    writeXmlLights(root);
    SceneLog::normal("NORMAL:\nWrite skin!");
    writeSkins(root, currentSkins());
    SceneLog::normal("NORMAL:\nWrite effect!");
    SceneLog::normal("NORMAL:\nWrite camera!");
    writeXmlCameras(root);

    m_probe = previous;
}

bool ZelFileAccess::writeResGroup(TiXmlElement* parent, std::vector<ZelSingleResource*> resources,
                                  std::vector<House*> skins)
{
    TiXmlElement* group = addElement(parent, "resourcesgroup");
    SceneProbe& scene = probe();
    for (const ZelSingleResource* res : resources) {
        auto* element = new TiXmlElement("resource");
        putText(element, "path", res->path);
        putText(element, "name", res->name);
        bool used = false;
        if (isZip(res->name) && !res->entityNames.empty()) {
            for (std::size_t i = 0; i < res->entityNames.size(); ++i) {
                if (!scene.hasEntity(res->entityNames[i]))
                    continue;
                TiXmlElement* child = addElement(element, "entity");
                putText(child, "name", res->entityNames[i]);
                putText(child, "mesh", i < res->meshNames.size() ? res->meshNames[i] : std::string());
                used = true;
            }
        } else {
            for (const House* h : skins)
                for (const FloorWallSkin* rec : h->skins)
                    if (std::strcmp(rec->texture, res->name) == 0)
                        used = true;
        }
        if (used)
            group->LinkEndChild(element);
        else
            delete element;
    }
    return true;
}

bool ZelFileAccess::writeEntitys(TiXmlElement* parent, std::vector<ZelEntityNode*> entities)
{
    TiXmlElement* list = addElement(parent, "entities");
    SceneProbe& scene = probe();
    // The effect records of each object, in list order (one pass over the
    // records instead of one search per object).
    std::unordered_map<std::string, std::vector<ZelEntityEffect*>> effectsOf;
    for (ZelEntityEffect* fx : sceneInfo.effects)
        effectsOf[fx->name].push_back(fx);
    for (const ZelEntityNode* node : entities) {
        const ZelEntityFix* fix = node ? node->entity : nullptr;
        if (!fix)
            continue;
        TiXmlElement* e = addElement(list, "entity");
        putText(e, "name", fix->name);
        e->SetAttribute("hidden", trueFalse(fix->visible));
        putText(e, "filename", fix->meshFile);
        putText(e, "parent", fix->parent);
        e->SetAttribute("CastShadows", yesNo(fix->castShadows));
        e->SetAttribute("ReceiveShadows", yesNo(fix->receiveShadows));
        writeFRS(e, fix->position, fix->orientation, fix->scale);
        auto found = effectsOf.find(fix->name);
        writeEffects(addElement(e, "subentities"),
                     found == effectsOf.end() ? std::vector<ZelEntityEffect*>() : found->second,
                     "subentity");

        ZelLight light;
        if (std::strncmp(fix->name, "light", 5) == 0 && scene.lightRecord(fix->name, light)) {
            auto* record = new ZelLight(light);
            record->position = fix->position;
            record->orientation = fix->orientation;
            record->scale = Ogre::Vector3::ZERO;
            sceneInfo.lights.push_back(record);
        }
    }
    return true;
}

bool ZelFileAccess::writeEffects(TiXmlElement* parent, std::vector<ZelEntityEffect*> effects,
                                 std::string elementName)
{
    SceneProbe& scene = probe();
    const bool named = elementName == "effectsingle";
    for (ZelEntityEffect* fx : effects) {
        TiXmlElement* e = addElement(parent, elementName.c_str());
        if (named)
            putText(e, "name", fx->name);
        putInt(e, "index", fx->index);
        putText(e, "material", fx->material);
        e->SetAttribute("clone", yesNo(fx->clone));
        putInt(e, "type", fx->type);
        SubEntityLook look;
        if (scene.subEntityLook(fx->name, fx->index, look)) {
            fx->halo = look.halo;
            e->SetAttribute("halo", yesNo(look.halo));
            putInt(e, "lighttype", look.lighttype);
            putInt(e, "coltex", fx->coltex);
            putReal(e, "blend", fx->blend);
            putInt(e, "anisotropy", look.anisotropy);
            putReal(e, "shininess", look.shininess);
            putReal(e, "brightness", look.brightness);
            putReal(e, "ssoft", look.ssoft);
            putReal(e, "slight", look.slight);
        }
        if (fx->emissive != Ogre::ColourValue::ZERO)
            putColour(e, "emissive", fx->emissive, true);
        if (fx->diffuse != Ogre::ColourValue::ZERO)
            putColour(e, "diffuse", fx->diffuse, true);
        if (fx->ambient != Ogre::ColourValue::ZERO)
            putColour(e, "ambient", fx->ambient, true);
        if (fx->specular != Ogre::ColourValue::ZERO)
            putColour(e, "specular", fx->specular, true);
    }
    return true;
}

bool ZelFileAccess::writeXmlLights(TiXmlElement* parent)
{
    TiXmlElement* list = addElement(parent, "lights");
    for (const ZelLight* light : sceneInfo.lights) {
        TiXmlElement* e = addElement(list, "light");
        putText(e, "name", light->nodeName);
        putText(e, "parent", light->name);
        e->SetAttribute("type", lightTypeName(light->type));
        e->SetAttribute("on", trueFalse(light->on));
        e->SetAttribute("CastShadows", yesNo(light->castShadows));
        putReal(e, "inner", light->innerAngle);
        putReal(e, "outer", light->outerAngle);
        writeFRS(e, light->position, light->orientation, light->scale);
        putColour(e, "color", light->diffuse, false);
        putColour(e, "specular", light->specular, false);
        TiXmlElement* att = addElement(e, "attenuation");
        putReal(att, "range", light->range);
        putReal(att, "constant", light->constant);
        putReal(att, "linear", light->linear);
        putReal(att, "quadratic", light->quadratic);
    }
    destroyAll(sceneInfo.lights);
    return true;
}

bool ZelFileAccess::writeSkins(TiXmlElement* parent, std::vector<House*> skins)
{
    TiXmlElement* list = addElement(parent, "skins");
    for (const House* h : skins) {
        if (h->skins.empty())
            continue;
        TiXmlElement* house = addElement(list, "house");
        putText(house, "name", h->name);
        for (const FloorWallSkin* rec : h->skins) {
            TiXmlElement* e = addElement(house, "entity");
            putInt(e, "subidx", rec->subidx);
            putText(e, "name", rec->name);
            putText(e, "texture", rec->texture);
            putReal(e, "uscroll", rec->uscroll);
            putReal(e, "vscroll", rec->vscroll);
            putReal(e, "uscale", rec->uscale);
            putReal(e, "vscale", rec->vscale);
            putReal(e, "uvrotate", rec->uvrotate);
        }
    }
    return true;
}

bool ZelFileAccess::writeXmlCameras(TiXmlElement* parent)
{
    TiXmlElement* list = addElement(parent, "cameras");
    for (const ZelCamera* cam : sceneInfo.cameras) {
        TiXmlElement* e = addElement(list, "camera");
        putText(e, "name", cam->name);
        putText(e, "parent", cam->parent);
        putReal(e, "FOV", cam->fovY);
        putReal(e, "NearClipDist", cam->nearClip);
        putReal(e, "FarClipDist", cam->farClip);
        writeFRS(e, cam->position, cam->orientation, cam->scale);
        if (cam->hasAnimation) {
            SceneLog::normal("Write animation!");
            writeAnimation(cam->animation, e);
        }
    }
    return true;
}

bool ZelFileAccess::writeAnimation(ZelNodeAnimation* animation, TiXmlElement* parent)
{
    if (!animation || !parent)
        return false;
    TiXmlElement* anim = addElement(addElement(parent, "animations"), "animation");
    putText(anim, "name", animation->name);
    anim->SetAttribute("loop", trueFalse(animation->loop));
    if (!animation->keys.empty()) {
        putReal(anim, "length", animation->keys.back().time);
        for (const ZelNodeKey& key : animation->keys) {
            TiXmlElement* k = addElement(anim, "keyframe");
            putReal(k, "time", key.time);
            writeFRS(k, key.translate, key.rotation, Ogre::Vector3::ZERO);
        }
    }
    return true;
}

bool ZelFileAccess::writeFRS(TiXmlElement* element, Ogre::Vector3 position,
                             Ogre::Quaternion orientation, Ogre::Vector3 scale)
{
    if (!element)
        return false;
    TiXmlElement* p = addElement(element, "position");
    putReal(p, "x", position.x);
    putReal(p, "y", position.y);
    putReal(p, "z", position.z);
    TiXmlElement* r = addElement(element, "rotation");
    putReal(r, "x", orientation.x);
    putReal(r, "y", orientation.y);
    putReal(r, "z", orientation.z);
    putReal(r, "w", orientation.w);
    TiXmlElement* s = addElement(element, "scale");
    putReal(s, "x", scale.x);
    putReal(s, "y", scale.y);
    putReal(s, "z", scale.z);
    return true;
}

} // namespace ZelCore
