// Writing the scene model as a scene document, asking the live scene (a
// SceneProbe) about what only OGRE and the effects library know, and saving
// it through a temporary file that replaces the old one once complete. The
// writing pieces read the model and never change it. The
// writing pieces run over an output: TinyXML elements (for callers that
// want a document) or the document's text written directly (saving a whole
// scene), which gives the bytes TinyXML would print.
#include "ZelFileAccess.h"

#include "CHouseSkin.h"
#include "ZelAtomicFile.h"
#include "ZelSceneLog.h"
#include "ZelSceneText.h"
#include "ZelXmlTextOut.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ZelCore {

namespace {

// Output into TinyXML nodes: every element opened is linked under the
// innermost open one.
class NodeOut {
public:
    explicit NodeOut(TiXmlNode* parent) { m_open.push_back(parent); }

    void open(const char* name) { m_open.push_back(m_open.back()->LinkEndChild(new TiXmlElement(name))); }
    void close() { m_open.pop_back(); }
    void word(const char* attr, const char* value) { element()->SetAttribute(attr, value); }
    void text(const char* attr, const std::string& utf8) { text(attr, utf8.c_str()); }
    void text(const char* attr, const char* utf8)
    {
        element()->SetAttribute(attr, utf8ToStored(utf8).c_str());
    }
    void integer(const char* attr, int value)
    {
        char buf[16];
        std::snprintf(buf, sizeof(buf), "%d", value);
        element()->SetAttribute(attr, buf);
    }
    void real(const char* attr, double value)
    {
        char buf[kRealTextRoom];
        buf[formatRealInto(buf, value)] = '\0'; // the longest text leaves room
        element()->SetAttribute(attr, buf);
    }

private:
    TiXmlElement* element() { return m_open.back()->ToElement(); }

    std::vector<TiXmlNode*> m_open;
};

// Output straight into the document's text.
class TextOut {
public:
    explicit TextOut(std::string& text) : m_xml(text) {}

    void open(const char* name) { m_xml.open(name); }
    void close() { m_xml.close(); }
    void word(const char* attr, const char* value) { m_xml.attribute(attr, value); }
    void text(const char* attr, const std::string& utf8) { text(attr, utf8.c_str()); }
    void text(const char* attr, const char* utf8)
    {
        const std::size_t length = std::strlen(utf8);
        if (isAscii(utf8, length))
            m_xml.attribute(attr, utf8, length);
        else
            m_xml.attribute(attr, utf8ToStored(std::string(utf8, length)));
    }
    void integer(const char* attr, int value) { m_xml.attribute(attr, value); }
    void real(const char* attr, double value)
    {
        char buf[kRealTextRoom];
        m_xml.attribute(attr, buf, formatRealInto(buf, value));
    }

private:
    ZelText::XmlTextOut m_xml;
};

const char* yesNo(bool v)
{
    return v ? "yes" : "no";
}

const char* trueFalse(bool v)
{
    return v ? "true" : "false";
}

const char* lightTypeName(int type)
{
    switch (type) {
    case 1: return "directional";
    case 2: return "spot";
    default: return "omni";
    }
}

// The glow each written effect record had in the live scene, as the
// writer saw it: a save brings the model's records in line with it
// afterwards (undo snapshots read them).
using GlowSeen = std::vector<std::pair<ZelEntityEffect*, bool>>;

void recordGlowAsWritten(const GlowSeen& seen)
{
    for (const auto& record : seen)
        record.first->halo = record.second;
}

} // namespace

bool saveSceneDocument(const TiXmlDocument& doc, const std::string& path, std::string* error)
{
    return saveFileAtomically(path, [&](std::FILE* fp) { return doc.SaveFile(fp); }, error);
}

template <class Out>
class ZelFileAccess::Writer {
public:
    Writer(ZelFileAccess& owner, Out& out) : Writer(owner, out, owner.probe()) {}
    Writer(ZelFileAccess& owner, Out& out, SceneProbe& liveScene) : m_owner(owner), m_scene(liveScene), m_out(out) {}

    // The live glow of every effect record written so far.
    const GlowSeen& glowSeen() const { return m_glowSeen; }

    void document()
    {
        SceneProbe& liveScene = m_scene;
        const ZelSceneInfo& info = m_owner.m_model.records;

        m_out.open(kSceneRootElement);
        m_out.word(kVersionAttribute, kSceneFileVersion);
        m_out.open("sceneManager");
        m_out.integer("type", 1);
        m_out.close();
        if (m_owner.m_model.fileContent != 0) {
            colour("SelfIllumination", info.selfIllumination, false);
            colour("Ambient", info.ambient, false);
            colour("Diffuse", info.diffuse, false);
            colour("Specular", info.specular, false);
            m_out.open("Shadow");
            m_out.real("factor", liveScene.shadowParam());
            m_out.real("soft", liveScene.shadowSoft());
            m_out.close();
        }

        SceneLog::normal("NORMAL:\nWrite resgroup!");
        resources(info.resources, m_owner.currentSkins());
        SceneLog::normal("NORMAL:\nWrite entity!");
        entities(info.entities);
        SceneLog::normal("NORMAL:\nWrite light!");
        lights(m_gatheredLights);
        SceneLog::normal("NORMAL:\nWrite skin!");
        skins(m_owner.currentSkins());
        SceneLog::normal("NORMAL:\nWrite effect!");
        SceneLog::normal("NORMAL:\nWrite camera!");
        cameras();
        m_out.close();
    }

    // Products with the objects of theirs that the scene still has, and
    // pictures that a skin uses; the rest is left out.
    // The list is the model's own or a non-owning one.
    template <class List>
    void resources(const List& list, const std::vector<House*>& skins)
    {
        m_out.open("resourcesgroup");
        SceneProbe& scene = m_scene;
        for (const ZelSingleResource* res : list) {
            if (isZipName(res->name) && !res->entityNames.empty()) {
                const std::size_t count = res->entityNames.size();
                // The element is written only when one of its objects is
                // still there; each object is asked about once.
                std::size_t first = 0;
                while (first < count && !scene.hasEntity(res->entityNames[first]))
                    ++first;
                if (first == count)
                    continue;
                openResource(*res);
                for (std::size_t i = first; i < count; ++i) {
                    if (i != first && !scene.hasEntity(res->entityNames[i]))
                        continue;
                    m_out.open("entity");
                    m_out.text("name", res->entityNames[i]);
                    m_out.text("mesh", i < res->meshNames.size() ? res->meshNames[i].c_str() : "");
                    m_out.close();
                }
                m_out.close();
            } else if (usedBySkin(*res, skins)) {
                openResource(*res);
                m_out.close();
            }
        }
        m_out.close();
    }

    // The placed objects with their effect records; gathers the light
    // records of light objects on the way (for lights(), never into the
    // model).
    template <class List>
    void entities(const List& list)
    {
        const ZelSceneInfo& info = m_owner.m_model.records;
        m_out.open("entities");
        SceneProbe& scene = m_scene;
        // The effect records of each object, in list order (one pass over the
        // records instead of one search per object).
        std::unordered_map<std::string, std::vector<ZelEntityEffect*>> effectsOf;
        for (ZelEntityEffect* fx : info.effects)
            effectsOf[fx->name].push_back(fx);
        const std::vector<ZelEntityEffect*> none;
        for (const ZelEntityNode* node : list) {
            const ZelEntityFix* fix = node ? node->entity.get() : nullptr;
            if (!fix)
                continue;
            m_out.open("entity");
            m_out.text("name", fix->name);
            m_out.word("hidden", trueFalse(fix->visible));
            m_out.text("filename", fix->meshFile);
            m_out.text("parent", fix->parent);
            m_out.word("CastShadows", yesNo(fix->castShadows));
            m_out.word("ReceiveShadows", yesNo(fix->receiveShadows));
            transform(fix->position, fix->orientation, fix->scale);
            m_out.open("subentities");
            auto found = effectsOf.find(fix->name);
            effects(found == effectsOf.end() ? none : found->second, "subentity");
            m_out.close();
            m_out.close();

            ZelLight light;
            if (std::strncmp(fix->name, "light", 5) == 0 && scene.lightRecord(fix->name, light)) {
                light.position = fix->position;
                light.orientation = fix->orientation;
                light.scale = Ogre::Vector3::ZERO;
                m_gatheredLights.push_back(light);
            }
        }
        m_out.close();
    }

    // Effect records as children of the open element; the live look of
    // each sub-entity is asked of the scene.
    void effects(const std::vector<ZelEntityEffect*>& list, const std::string& elementName)
    {
        SceneProbe& scene = m_scene;
        const bool named = elementName == "effectsingle";
        for (ZelEntityEffect* fx : list) {
            m_out.open(elementName.c_str());
            if (named)
                m_out.text("name", fx->name);
            m_out.integer("index", fx->index);
            m_out.text("material", fx->material);
            m_out.word("clone", yesNo(fx->clone));
            m_out.integer("type", fx->type);
            // The look the scene shows, or, for an object it does not show
            // (its package did not load), the look the record was read with:
            // what could not be shown is written back as the file had it.
            SubEntityLook look;
            if (scene.subEntityLook(fx->name, fx->index, look))
                m_glowSeen.emplace_back(fx, look.halo);
            else
                copyEffectLook(*fx, look);
            m_out.word("halo", yesNo(look.halo));
            m_out.integer("lighttype", look.lighttype);
            m_out.integer("coltex", fx->coltex);
            m_out.real("blend", fx->blend);
            m_out.integer("anisotropy", look.anisotropy);
            m_out.real("shininess", look.shininess);
            m_out.real("brightness", look.brightness);
            m_out.real("ssoft", look.ssoft);
            m_out.real("slight", look.slight);
            if (fx->emissive != Ogre::ColourValue::ZERO)
                colour("emissive", fx->emissive, true);
            if (fx->diffuse != Ogre::ColourValue::ZERO)
                colour("diffuse", fx->diffuse, true);
            if (fx->ambient != Ogre::ColourValue::ZERO)
                colour("ambient", fx->ambient, true);
            if (fx->specular != Ogre::ColourValue::ZERO)
                colour("specular", fx->specular, true);
            m_out.close();
        }
    }

    // Light records: those gathered while writing the objects (a full
    // save), or the model's own.
    void lights(const std::vector<ZelLight>& list)
    {
        m_out.open("lights");
        for (const ZelLight& record : list) {
            const ZelLight* light = &record;
            m_out.open("light");
            m_out.text("name", light->nodeName);
            m_out.text("parent", light->name);
            m_out.word("type", lightTypeName(light->type));
            m_out.word("on", trueFalse(light->on));
            m_out.word("CastShadows", yesNo(light->castShadows));
            m_out.real("inner", light->innerAngle);
            m_out.real("outer", light->outerAngle);
            transform(light->position, light->orientation, light->scale);
            colour("color", light->diffuse, false);
            colour("specular", light->specular, false);
            m_out.open("attenuation");
            m_out.real("range", light->range);
            m_out.real("constant", light->constant);
            m_out.real("linear", light->linear);
            m_out.real("quadratic", light->quadratic);
            m_out.close();
            m_out.close();
        }
        m_out.close();
    }

    void skins(const std::vector<House*>& houses)
    {
        m_out.open("skins");
        for (const House* h : houses) {
            if (h->skins.empty())
                continue;
            m_out.open("house");
            m_out.text("name", h->name);
            for (const FloorWallSkin* rec : h->skins) {
                m_out.open("entity");
                m_out.integer("subidx", rec->subidx);
                m_out.text("name", rec->name);
                m_out.text("texture", rec->texture);
                m_out.real("uscroll", rec->uscroll);
                m_out.real("vscroll", rec->vscroll);
                m_out.real("uscale", rec->uscale);
                m_out.real("vscale", rec->vscale);
                m_out.real("uvrotate", rec->uvrotate);
                m_out.close();
            }
            m_out.close();
        }
        m_out.close();
    }

    // The recorded cameras as they are, and the camera the scene is seen
    // through where it stands now (in place of the one the file was read
    // with).
    void cameras()
    {
        ZelCamera view;
        const bool seen = m_scene.viewCamera(view);
        m_out.open("cameras");
        for (const ZelCamera* cam : m_owner.m_model.records.cameras)
            if (!seen || std::strcmp(cam->name, view.name) != 0)
                camera(*cam);
        if (seen)
            camera(view);
        m_out.close();
    }

    void camera(const ZelCamera& cam)
    {
        m_out.open("camera");
        m_out.text("name", cam.name);
        m_out.text("parent", cam.parent);
        m_out.real("FOV", cam.fovY);
        m_out.real("NearClipDist", cam.nearClip);
        m_out.real("FarClipDist", cam.farClip);
        transform(cam.position, cam.orientation, cam.scale);
        if (cam.hasAnimation) {
            SceneLog::normal("Write animation!");
            if (cam.animation)
                animation(*cam.animation);
        }
        m_out.close();
    }

    void animation(const ZelNodeAnimation& anim)
    {
        m_out.open("animations");
        m_out.open("animation");
        m_out.text("name", anim.name);
        m_out.word("loop", trueFalse(anim.loop));
        if (!anim.keys.empty()) {
            m_out.real("length", anim.keys.back().time);
            for (const ZelNodeKey& key : anim.keys) {
                m_out.open("keyframe");
                m_out.real("time", key.time);
                transform(key.translate, key.rotation, Ogre::Vector3::ZERO);
                m_out.close();
            }
        }
        m_out.close();
        m_out.close();
    }

    // Position, rotation and scale as children of the open element.
    void transform(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                   const Ogre::Vector3& scale)
    {
        m_out.open("position");
        m_out.real("x", position.x);
        m_out.real("y", position.y);
        m_out.real("z", position.z);
        m_out.close();
        m_out.open("rotation");
        m_out.real("x", orientation.x);
        m_out.real("y", orientation.y);
        m_out.real("z", orientation.z);
        m_out.real("w", orientation.w);
        m_out.close();
        m_out.open("scale");
        m_out.real("x", scale.x);
        m_out.real("y", scale.y);
        m_out.real("z", scale.z);
        m_out.close();
    }

private:
    void colour(const char* name, const Ogre::ColourValue& c, bool withAlpha)
    {
        m_out.open(name);
        m_out.real("r", c.r);
        m_out.real("g", c.g);
        m_out.real("b", c.b);
        if (withAlpha)
            m_out.real("a", c.a);
        m_out.close();
    }

    void openResource(const ZelSingleResource& res)
    {
        m_out.open("resource");
        m_out.text("path", res.path);
        m_out.text("name", res.name);
    }

    static bool usedBySkin(const ZelSingleResource& res, const std::vector<House*>& skins)
    {
        for (const House* h : skins)
            for (const FloorWallSkin* rec : h->skins)
                if (std::strcmp(rec->texture, res.name) == 0)
                    return true;
        return false;
    }

    ZelFileAccess& m_owner;
    SceneProbe& m_scene;
    // The light records entities() gathered from the live scene.
    std::vector<ZelLight> m_gatheredLights;
    // What effects() saw of each record's glow.
    GlowSeen m_glowSeen;
    Out& m_out;
};

SceneProbe& ZelFileAccess::probe()
{
    if (!m_defaultProbe)
        m_defaultProbe.reset(new OgreSceneProbe(m_sceneMgr, m_effects.get(), m_camera));
    return *m_defaultProbe;
}

std::vector<House*> ZelFileAccess::currentSkins() const
{
    return m_houseSkin ? m_houseSkin->getHouseInfo().view() : std::vector<House*>();
}

bool ZelFileAccess::writeXmlFile(const char* path)
{
    OgreSceneProbe live(m_sceneMgr, m_effects.get(), m_camera);
    return writeXmlFile(path, live);
}

bool ZelFileAccess::writeXmlFile(const char* path, SceneProbe& liveScene)
{
    SceneLog::normal(SceneLog::banner("begin write xml", 26));
    m_lastWriteErrorNumber = 0;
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
    if (isReservedGroupName(newScene) || !nameFits(newScene, kFileNameStored))
        return refuse("Scene not saved: \"" + fileName
                      + "\" cannot be a scene name (it names a resource group of the program "
                        "or is too long)");

    // The house package takes the name of the file written.
    const std::string housePackage = packageOfHouse(m_model.records.sceneName);
    const std::string renamed = housePackageOfScene(target);
    ZelSingleResource* house = m_model.records.findResource(housePackage);
    if (house && !nameFits(renamed, kFileNameStored))
        return refuse("Scene not saved: the house package name \"" + renamed + "\" is too long");
    if (house)
        setName(house->name, renamed);

    // Room for the text up front (pages untouched cost nothing), so that
    // it is not copied while it grows.
    std::string text;
    text.reserve(4096 + 1024 * (m_model.records.entities.size() + m_model.records.effects.size())
                 + 256 * m_model.records.resources.size());
    TextOut out(text);
    Writer<TextOut> writer(*this, out, liveScene);
    writer.document();
    recordGlowAsWritten(writer.glowSeen());
    SceneLog::normal("NORMAL:\n" + std::string(32, '*'));
    SceneLog::normal("**     end write xml        **");
    SceneLog::normal(std::string(32, '*') + "\n");

    std::string why;
    const bool saved = saveFileAtomically(
        target, [&](std::FILE* fp) { return std::fwrite(text.data(), 1, text.size(), fp) == text.size(); },
        &why, &m_lastWriteErrorNumber);
    if (!saved) {
        if (house)
            setName(house->name, housePackage);
        return refuse("Scene not saved: " + why);
    }
    m_lastError.clear();
    return true;
}

void ZelFileAccess::buildSceneDocument(TiXmlDocument& doc, SceneProbe& liveScene)
{
    NodeOut out(&doc);
    Writer<NodeOut>(*this, out, liveScene).document();
}

bool ZelFileAccess::writeEntitys(TiXmlElement* parent, std::vector<ZelEntityNode*> entities)
{
    NodeOut out(parent);
    Writer<NodeOut> writer(*this, out);
    writer.entities(entities);
    recordGlowAsWritten(writer.glowSeen());
    return true;
}

bool ZelFileAccess::writeEffects(TiXmlElement* parent, std::vector<ZelEntityEffect*> effects,
                                 std::string elementName)
{
    NodeOut out(parent);
    Writer<NodeOut> writer(*this, out);
    writer.effects(effects, elementName);
    recordGlowAsWritten(writer.glowSeen());
    return true;
}

bool ZelFileAccess::writeSkins(TiXmlElement* parent, std::vector<House*> skins)
{
    NodeOut out(parent);
    Writer<NodeOut>(*this, out).skins(skins);
    return true;
}

} // namespace ZelCore
