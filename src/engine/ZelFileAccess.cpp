#include "ZelFileAccess.h"

#include "CHouseSkin.h"
#include "ZelAtomicFile.h"
#include "ZelSceneLog.h"
#include "ZelSceneText.h"

#include <OgreMaterial.h>
#include <OgreResourceGroupManager.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace ZelCore {

// ============================================================================
// Loading a document
// ============================================================================

namespace {

bool startsAt(const std::string& s, std::size_t i, const char* word)
{
    return s.compare(i, std::strlen(word), word) == 0;
}

// Nesting depth and attribute counts of an XML text, checked before TinyXML
// (which parses recursively) sees it.
bool checkShape(const std::string& s, std::string* error)
{
    int depth = 0;
    std::size_t i = 0;
    const std::size_t n = s.size();
    auto skipTo = [&](const char* end) {
        const std::size_t at = s.find(end, i);
        i = at == std::string::npos ? n : at + std::strlen(end);
    };
    while (i < n) {
        const std::size_t lt = s.find('<', i);
        if (lt == std::string::npos)
            break;
        i = lt;
        if (startsAt(s, i, "<!--")) {
            skipTo("-->");
        } else if (startsAt(s, i, "<![CDATA[")) {
            skipTo("]]>");
        } else if (startsAt(s, i, "<?")) {
            skipTo("?>");
        } else if (startsAt(s, i, "<!")) {
            skipTo(">");
        } else if (startsAt(s, i, "</")) {
            --depth;
            skipTo(">");
        } else {
            // A start tag: find its end outside quoted values.
            char quote = 0;
            int attributes = 0;
            std::size_t j = i + 1;
            for (; j < n; ++j) {
                const char c = s[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    ++attributes;
                } else if (c == '>') {
                    break;
                }
            }
            if (attributes > kMaxAttributesPerElement) {
                if (error)
                    *error = "an element has more than " + std::to_string(kMaxAttributesPerElement)
                           + " attributes";
                return false;
            }
            const bool selfClosing = j < n && j > i + 1 && s[j - 1] == '/';
            if (!selfClosing && ++depth > kMaxSceneDepth) {
                if (error)
                    *error = "elements nested deeper than " + std::to_string(kMaxSceneDepth);
                return false;
            }
            i = j < n ? j + 1 : n;
        }
    }
    return true;
}

// The declared encoding of a document's XML declaration, lower-cased.
std::string declaredEncoding(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
        ++i;
    if (!startsAt(s, i, "<?xml"))
        return std::string();
    const std::size_t end = s.find("?>", i);
    const std::string decl = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
    const std::size_t enc = decl.find("encoding");
    if (enc == std::string::npos)
        return std::string();
    const std::size_t q = decl.find_first_of("\"'", enc);
    if (q == std::string::npos)
        return std::string();
    const std::size_t q2 = decl.find(decl[q], q + 1);
    if (q2 == std::string::npos)
        return std::string();
    std::string value = decl.substr(q + 1, q2 - q - 1);
    for (char& c : value)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return value;
}

} // namespace

bool parseSceneDocument(std::string bytes, TiXmlDocument& doc, std::string* error)
{
    doc.Clear();
    // The stored code page is what the reader works on; a UTF-8 document is
    // brought to it first.
    const bool bom = bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF
                  && static_cast<unsigned char>(bytes[1]) == 0xBB
                  && static_cast<unsigned char>(bytes[2]) == 0xBF;
    if (bom)
        bytes.erase(0, 3);
    const std::string encoding = declaredEncoding(bytes);
    if (bom || encoding == "utf-8" || encoding == "utf8")
        bytes = utf8ToStored(bytes);
    if (bytes.find('\0') != std::string::npos) {
        if (error)
            *error = "the file holds zero bytes: not a text document";
        return false;
    }
    // Line ends as TinyXML's own file loading leaves them.
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            text.push_back('\n');
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            text.push_back(bytes[i]);
        }
    }
    if (!checkShape(text, error))
        return false;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (doc.Error()) {
        if (error)
            *error = std::string("not a well-formed XML document (") + doc.ErrorDesc() + ", line "
                   + std::to_string(doc.ErrorRow()) + ")";
        doc.Clear();
        return false;
    }
    if (!doc.RootElement()) {
        if (error)
            *error = "the document has no root element";
        return false;
    }
    return true;
}

bool loadSceneDocument(const std::string& path, TiXmlDocument& doc, std::string* error)
{
    doc.Clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (error)
            *error = "cannot read \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        if (error)
            *error = "\"" + path + "\" is not a regular file";
        return false;
    }
    if (st.st_size > kMaxSceneFileBytes) {
        if (error)
            *error = "\"" + path + "\" is larger than " + std::to_string(kMaxSceneFileBytes)
                   + " bytes";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot open \"" + path + "\"";
        return false;
    }
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    in.read(&bytes[0], st.st_size);
    if (in.gcount() != st.st_size) {
        if (error)
            *error = "cannot read \"" + path + "\" whole";
        return false;
    }
    std::string why;
    if (!parseSceneDocument(std::move(bytes), doc, &why)) {
        if (error)
            *error = "\"" + path + "\": " + why;
        return false;
    }
    return true;
}

// ============================================================================
// Reading
// ============================================================================

namespace {

struct SceneFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string at(const TiXmlElement* e)
{
    return "<" + std::string(e->Value()) + "> on line " + std::to_string(e->Row());
}

bool equalsNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return *a == *b;
}

// The attributes of one element as the reader takes them.
class In {
public:
    explicit In(const TiXmlElement* e) : m_e(e) {}

    const char* raw(const char* attr) const { return m_e->Attribute(attr); }
    bool has(const char* attr) const { return raw(attr) != nullptr; }
    std::string text(const char* attr) const
    {
        const char* v = raw(attr);
        return v ? storedToUtf8(v) : std::string();
    }
    bool is(const char* attr, const char* word) const
    {
        const char* v = raw(attr);
        return v && equalsNoCase(v, word);
    }
    float real(const char* attr, float absent) const
    {
        const char* v = raw(attr);
        if (!v)
            return absent;
        float out = 0.0f;
        if (!parseReal(v, out))
            throw SceneFileError("attribute \"" + std::string(attr) + "\" of " + at(m_e)
                                 + " is not a usable number: \"" + storedToUtf8(v) + "\"");
        return out;
    }
    int integer(const char* attr, int absent) const
    {
        const char* v = raw(attr);
        if (!v)
            return absent;
        int out = 0;
        if (!parseInt(v, out))
            throw SceneFileError("attribute \"" + std::string(attr) + "\" of " + at(m_e)
                                 + " is not a whole number: \"" + storedToUtf8(v) + "\"");
        return out;
    }
    int integerIn(const char* attr, int absent, int low, int high) const
    {
        const int v = integer(attr, absent);
        if (v < low || v > high)
            throw SceneFileError("attribute \"" + std::string(attr) + "\" of " + at(m_e) + " is "
                                 + std::to_string(v) + ", outside " + std::to_string(low) + " to "
                                 + std::to_string(high));
        return v;
    }
    template <std::size_t N>
    void name(char (&field)[N], const char* attr) const
    {
        fitting(attr, storedCapacityOfRoom(N));
        setName(field, text(attr));
    }
    // A name that must fit a field of that stored capacity.
    std::string fitting(const char* attr, std::size_t capacity) const
    {
        std::string v = text(attr);
        if (!nameFits(v, capacity))
            throw SceneFileError("attribute \"" + std::string(attr) + "\" of " + at(m_e)
                                 + " is longer than " + std::to_string(capacity - 1) + " bytes");
        return v;
    }
    // A file name: no folder in it.
    std::string fileName(const char* attr) const
    {
        std::string v = fitting(attr, kLongNameStored);
        if (!isBareFileName(v))
            throw SceneFileError("attribute \"" + std::string(attr) + "\" of " + at(m_e)
                                 + " is not a plain file name: \"" + v + "\"");
        return v;
    }

    const TiXmlElement* element() const { return m_e; }

private:
    const TiXmlElement* m_e;
};

// Forgets what a failed read appended to a list.
template <class T>
void rollBack(std::vector<T*>& list, std::size_t size)
{
    for (std::size_t i = size; i < list.size(); ++i)
        delete list[i];
    list.resize(size);
}

using SkinSet = std::pair<std::string, std::vector<FloorWallSkin*>>;

void destroySkinSets(std::vector<SkinSet>& sets)
{
    for (SkinSet& s : sets)
        destroyAll(s.second);
    sets.clear();
}

const TiXmlElement* firstChild(const TiXmlElement* e, const char* name)
{
    return e ? e->FirstChildElement(name) : nullptr;
}

Ogre::ColourValue readColour(const TiXmlElement* e, bool withAlpha)
{
    In in(e);
    return Ogre::ColourValue(in.real("r", 0.0f), in.real("g", 0.0f), in.real("b", 0.0f),
                             withAlpha ? in.real("a", 0.0f) : 0.0f);
}

} // namespace

// The reading pieces. They throw SceneFileError for a document that is
// refused; the public members turn that into false.
class ZelFileAccess::Reader {
public:
    explicit Reader(ZelFileAccess& owner) : m_owner(owner) {}

    void resources(const TiXmlElement* element, std::vector<ZelSingleResource*>& out)
    {
        m_owner.setFileContent(CONTENT_RESOURCES);
        for (const TiXmlElement* r = element->FirstChildElement(); r; r = r->NextSiblingElement()) {
            In in(r);
            auto* res = new ZelSingleResource;
            out.push_back(res);
            const std::string path = in.fitting("path", kLongNameStored);
            if (!path.empty()) {
                if (!isRelativeFolder(path))
                    throw SceneFileError("resource folder of " + at(r)
                                         + " is not a folder inside the program's: \"" + path + "\"");
                setName(res->path, path);
            } else {
                res->noPath = true;
            }
            const std::string name = in.fileName("name");
            checkResourceName(name, r);
            setName(res->name, name);
            res->present = present(name, path.find("User") != std::string::npos);
            for (const TiXmlElement* c = r->FirstChildElement(); c; c = c->NextSiblingElement()) {
                In ci(c);
                res->entityNames.push_back(ci.fitting("name", kLongNameStored));
                res->meshNames.push_back(ci.fileName("mesh"));
            }
        }
    }

    void entities(const TiXmlElement* element, std::vector<ZelEntityNode*>& nodes,
                  std::vector<ZelEntityEffect*>& effects, const Ogre::Vector3& offset)
    {
        m_owner.setFileContent(CONTENT_ENTITIES);
        ZelSceneInfo& model = *m_owner.m_readInto;
        bool first = true;
        Ogre::Vector3 origin = Ogre::Vector3::ZERO;
        for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
            In in(e);
            const bool billboard = e->FirstChildElement("billboard") != nullptr;
            const bool areades = e->FirstChildElement("areades") != nullptr;
            ZelEntityFix* fix = nullptr;
            if (billboard && areades)
                fix = new ZelEntityDesWithBillBoard;
            else if (billboard)
                fix = new ZelEntityBillBoard;
            else if (areades)
                fix = new ZelEntityDes;
            else
                fix = new ZelEntityFix;
            auto* node = new ZelEntityNode;
            node->entity = fix;
            nodes.push_back(node);

            fix->flags = ENTITY_READ | (billboard ? ENTITY_BILLBOARD : 0u)
                       | (areades ? ENTITY_DESCRIPTION : 0u);
            in.name(fix->name, "name");
            const std::string mesh = in.fileName("filename");
            setName(fix->meshFile, mesh);
            in.name(fix->parent, "parent");
            fix->castShadows = !in.is("CastShadows", "no");
            fix->visible = !in.is("hidden", "false");
            fix->receiveShadows = in.is("ReceiveShadows", "yes");
            transform(e, fix->position, fix->orientation, fix->scale);

            if (offset != Ogre::Vector3::ZERO) {
                if (first)
                    origin = fix->position;
                fix->position = offset + (fix->position - origin);
            }
            first = false;

            if (const TiXmlElement* subs = e->FirstChildElement("subentities"))
                effectRecords(subs, effects, fix->name);

            if (model.version.empty())
                deriveResource(model, fix->name, mesh, e);
        }
    }

    void effectRecords(const TiXmlElement* element, std::vector<ZelEntityEffect*>& out,
                       const std::string& name)
    {
        m_owner.setFileContent(CONTENT_EFFECTS);
        for (const TiXmlElement* s = element->FirstChildElement(); s; s = s->NextSiblingElement()) {
            In in(s);
            auto* fx = new ZelEntityEffect;
            out.push_back(fx);
            fx->name = name.empty() ? in.fitting("name", kLongNameStored) : name;
            const char* indexAttr = in.has("index") ? "index" : "subidx";
            fx->index = in.integerIn(indexAttr, 0, 0, INT_MAX);
            fx->material = in.text("material");
            fx->clone = in.is("clone", "yes");
            fx->halo = in.is("halo", "yes");
            fx->type = in.integerIn("type", 0, -1, 31);
            fx->lighttype = in.integer("lighttype", 0);
            fx->coltex = in.integer("coltex", 0);
            fx->shininess = in.real("shininess", 0.0f);
            fx->brightness = in.real("brightness", 1.0f);
            fx->blend = in.real("blend", 0.1f);
            fx->anisotropy = in.integer("anisotropy", 10);
            fx->ssoft = in.real("ssoft", 0.0f);
            fx->slight = in.real("slight", 0.0f);
            if (const TiXmlElement* c = s->FirstChildElement("emissive"))
                fx->emissive = readColour(c, true);
            if (const TiXmlElement* c = s->FirstChildElement("diffuse"))
                fx->diffuse = readColour(c, true);
            if (const TiXmlElement* c = s->FirstChildElement("ambient"))
                fx->ambient = readColour(c, true);
            if (const TiXmlElement* c = s->FirstChildElement("specular"))
                fx->specular = readColour(c, true);
        }
    }

    void lights(const TiXmlElement* element, std::vector<ZelLight*>& out)
    {
        m_owner.setFileContent(CONTENT_LIGHTS);
        for (const TiXmlElement* l = element->FirstChildElement(); l; l = l->NextSiblingElement()) {
            In in(l);
            auto* light = new ZelLight;
            out.push_back(light);
            in.name(light->nodeName, "name");
            in.name(light->name, "parent");
            if (in.is("type", "spot"))
                light->type = 2;
            else if (in.is("type", "directional"))
                light->type = 1;
            else
                light->type = 0;
            if (light->type == 2) {
                light->innerAngle = in.real("inner", 0.0f);
                light->outerAngle = in.real("outer", 0.0f);
            }
            light->on = in.is("on", "true");
            light->castShadows = !in.is("CastShadows", "no");
            if (const TiXmlElement* c = l->FirstChildElement("color"))
                light->diffuse = readColour(c, false);
            if (const TiXmlElement* c = l->FirstChildElement("specular"))
                light->specular = readColour(c, false);
            if (const TiXmlElement* a = l->FirstChildElement("attenuation")) {
                In ai(a);
                light->range = ai.real("range", 0.0f);
                light->constant = ai.real("constant", 0.0f);
                light->linear = ai.real("linear", 0.0f);
                light->quadratic = ai.real("quadratic", 0.0f);
            }
            transform(l, light->position, light->orientation, light->scale);
        }
    }

    void skinSets(const TiXmlElement* element, std::vector<SkinSet>& out)
    {
        m_owner.setFileContent(CONTENT_SKINS);
        for (const TiXmlElement* h = element->FirstChildElement(); h; h = h->NextSiblingElement()) {
            In in(h);
            out.emplace_back(in.fitting("name", kShortNameStored), std::vector<FloorWallSkin*>());
            std::vector<FloorWallSkin*>& records = out.back().second;
            for (const TiXmlElement* e = h->FirstChildElement(); e; e = e->NextSiblingElement()) {
                In ei(e);
                auto* rec = new FloorWallSkin;
                records.push_back(rec);
                ei.name(rec->name, "name");
                setName(rec->texture, ei.fileName("texture"));
                rec->subidx = ei.integerIn("subidx", 0, 0, INT_MAX);
                rec->uscroll = ei.real("uscroll", 0.0f);
                rec->vscroll = ei.real("vscroll", 0.0f);
                rec->uscale = ei.real("uscale", 0.0f);
                rec->vscale = ei.real("vscale", 0.0f);
                rec->uvrotate = ei.real("uvrotate", 0.0f);
            }
        }
    }

    void cameras(const TiXmlElement* element, std::vector<ZelCamera*>& out)
    {
        m_owner.setFileContent(CONTENT_CAMERAS);
        for (const TiXmlElement* c = element->FirstChildElement(); c; c = c->NextSiblingElement()) {
            In in(c);
            auto* cam = new ZelCamera;
            out.push_back(cam);
            in.name(cam->name, "name");
            in.name(cam->parent, "parent");
            cam->fovY = in.real("FOV", 0.0f);
            transform(c, cam->position, cam->orientation, cam->scale);
            cam->nearClip = in.real("NearClipDist", 0.05f);
            cam->farClip = in.real("FarClipDist", 100.0f);
            if (const TiXmlElement* anims = c->FirstChildElement("animations")) {
                cam->hasAnimation = true;
                cam->animation = new ZelNodeAnimation;
                animation(cam->animation, anims);
            }
        }
    }

    void animation(ZelNodeAnimation* anim, const TiXmlElement* element)
    {
        for (const TiXmlElement* a = element->FirstChildElement(); a; a = a->NextSiblingElement()) {
            In in(a);
            in.name(anim->name, "name");
            anim->length = in.real("length", 0.0f);
            anim->loop = in.is("loop", "true");
            for (const TiXmlElement* k = a->FirstChildElement(); k; k = k->NextSiblingElement()) {
                ZelNodeKey key;
                key.time = In(k).real("time", 0.0f);
                transform(k, key.translate, key.rotation, key.scale);
                anim->keys.push_back(key);
            }
        }
    }

    static void transform(const TiXmlElement* e, Ogre::Vector3& position,
                          Ogre::Quaternion& orientation, Ogre::Vector3& scale)
    {
        if (const TiXmlElement* p = e->FirstChildElement("position")) {
            In in(p);
            position = Ogre::Vector3(in.real("x", 0.0f), in.real("y", 0.0f), in.real("z", 0.0f));
        }
        if (const TiXmlElement* r = e->FirstChildElement("rotation")) {
            In in(r);
            orientation = Ogre::Quaternion(in.real("w", 0.0f), in.real("x", 0.0f),
                                           in.real("y", 0.0f), in.real("z", 0.0f));
        }
        if (const TiXmlElement* s = e->FirstChildElement("scale")) {
            In in(s);
            scale = Ogre::Vector3(in.real("x", 0.0f), in.real("y", 0.0f), in.real("z", 0.0f));
        }
    }

private:
    bool present(const std::string& name, bool known) const
    {
        return m_owner.m_resourceCheck ? m_owner.m_resourceCheck(name, known) : known;
    }

    bool groupHasFile(const std::string& group, const std::string& file) const
    {
        return m_owner.m_groupFileCheck && m_owner.m_groupFileCheck(group, file);
    }

    static void checkResourceName(const std::string& name, const TiXmlElement* e)
    {
        if (isReservedGroupName(groupOfResourceName(name)))
            throw SceneFileError("resource name \"" + name + "\" of " + at(e)
                                 + " names one of the program's resource groups");
    }

    // A file without resource list: the products are found from the objects.
    void deriveResource(ZelSceneInfo& model, const std::string& entity, const std::string& mesh,
                        const TiXmlElement* e)
    {
        const bool inScenePackage = groupHasFile(model.sceneName, mesh);
        ZelSingleResource* owner = nullptr;
        if (inScenePackage && !model.resources.empty()) {
            owner = model.resources.front();
        } else {
            for (ZelSingleResource* r : model.resources)
                if (std::find(r->meshNames.begin(), r->meshNames.end(), mesh) != r->meshNames.end()) {
                    owner = r;
                    break;
                }
        }
        if (owner) {
            owner->entityNames.push_back(entity);
            owner->meshNames.push_back(mesh);
            return;
        }
        std::string name;
        if (inScenePackage) {
            name = model.sceneName + ".zip";
        } else {
            const std::size_t dot = mesh.rfind('.');
            name = (dot == std::string::npos ? mesh : mesh.substr(0, dot)) + ".zip";
        }
        if (!nameFits(name, kLongNameStored))
            throw SceneFileError("product name made from the mesh of " + at(e) + " is too long");
        checkResourceName(name, e);
        auto* res = new ZelSingleResource;
        model.resources.push_back(res);
        setName(res->name, name);
        setName(res->path, "Module/Mesh/");
        res->entityNames.push_back(entity);
        res->meshNames.push_back(mesh);
        res->present = inScenePackage ? true : present(name, false);
    }

    ZelFileAccess& m_owner;
};

// What parseXml reads before anything of it reaches the model.
struct ZelFileAccess::Staged {
    ZelSceneInfo info;
    std::vector<ZelEntityEffect*> entityEffects;
    std::vector<ZelEntityEffect*> effects;
    std::vector<SkinSet> skins;
    ~Staged()
    {
        destroyAll(entityEffects);
        destroyAll(effects);
        destroySkinSets(skins);
    }
};

ZelFileAccess::ZelFileAccess()
{
    m_readInto = &sceneInfo;
    m_groupFileCheck = [](const std::string& group, const std::string& file) {
        Ogre::ResourceGroupManager* rgm = Ogre::ResourceGroupManager::getSingletonPtr();
        if (!rgm || group.empty())
            return false;
        try {
            return rgm->resourceGroupExists(group) && rgm->resourceExists(group, file);
        } catch (const Ogre::Exception&) {
            return false;
        }
    };
}

ZelFileAccess::~ZelFileAccess()
{
    clear();
}

void ZelFileAccess::setSceneMgr(Ogre::SceneManager* manager)
{
    sceneMgr = manager;
    sceneInfo.sceneManager = manager;
    m_defaultProbe.reset();
}

void ZelFileAccess::clear()
{
    selectedNames.clear();
    sceneInfo.clear();
    fileContent = 0;
}

bool ZelFileAccess::refuse(const std::string& message)
{
    m_lastError = message;
    SceneLog::critical("ERROR:" + message);
    return false;
}

bool ZelFileAccess::readSceneFile(const std::string& path)
{
    TiXmlDocument doc;
    std::string why;
    if (!loadSceneDocument(path, doc, &why))
        return refuse("Load xml file error: " + why);
    const std::string name = sceneNameOfPath(path);
    return parseXml(path.c_str(), name.c_str(), doc.RootElement());
}

bool ZelFileAccess::parseXml(const char* path, const char* sceneName, TiXmlElement* root)
{
    SceneLog::normal(SceneLog::banner("begin parse xml", 30));
    const std::string file = path ? path : "";
    const std::string name = sceneName ? sceneName : "";
    if (!root)
        return refuse("Scene file refused: " + file + ": no document");
    if (!nameFits(name, kLongNameStored) || isReservedGroupName(name) || !isBareFileName(name))
        return refuse("Scene file refused: " + file + ": the scene name \"" + name
                      + "\" cannot be used as the scene's resource group");

    Staged staged;
    staged.info.sceneName = name;
    staged.info.filePath = file;
    staged.info.version = sceneInfo.version;
    if (const char* v = root->Attribute("verison"))
        staged.info.version = storedToUtf8(v);

    const TiXmlElement* colours[4] = {
        firstChild(root, "SelfIllumination"), firstChild(root, "Ambient"),
        firstChild(root, "Diffuse"), firstChild(root, "Specular"),
    };
    Ogre::ColourValue colourValues[4];
    const TiXmlElement* shadow = firstChild(root, "Shadow");
    const TiXmlElement* resGroup = firstChild(root, "resourcesgroup");
    const TiXmlElement* entities = firstChild(root, "entities");
    const TiXmlElement* lights = firstChild(root, "lights");
    const TiXmlElement* skins = firstChild(root, "skins");
    const TiXmlElement* effects = firstChild(root, "effects");
    const TiXmlElement* cameras = firstChild(root, "cameras");
    float shadowFactor = 0.0f, shadowSoft = 0.0f;
    bool hasFactor = false, hasSoft = false;

    const std::uint32_t contentBefore = fileContent;
    m_readInto = &staged.info;
    Reader reader(*this);
    try {
        for (int i = 0; i < 4; ++i)
            if (colours[i])
                colourValues[i] = readColour(colours[i], false);
        if (shadow) {
            In in(shadow);
            hasFactor = in.has("factor");
            hasSoft = in.has("soft");
            shadowFactor = in.real("factor", 0.0f);
            shadowSoft = in.real("soft", 0.0f);
        }
        if (resGroup) {
            reader.resources(resGroup, staged.info.resources);
        } else {
            for (ZelSingleResource* r : sceneInfo.resources)
                staged.info.resources.push_back(new ZelSingleResource(*r));
        }
        if (entities)
            reader.entities(entities, staged.info.entities, staged.entityEffects,
                            Ogre::Vector3::ZERO);
        if (lights)
            reader.lights(lights, staged.info.lights);
        if (skins)
            reader.skinSets(skins, staged.skins);
        if (effects)
            reader.effectRecords(effects, staged.effects, std::string());
        if (cameras)
            reader.cameras(cameras, staged.info.cameras);
    } catch (const SceneFileError& e) {
        m_readInto = &sceneInfo;
        fileContent = contentBefore;
        return refuse("Scene file refused: " + file + ": " + e.what());
    }
    m_readInto = &sceneInfo;

    // Everything was read: the model takes it.
    sceneInfo.sceneName = staged.info.sceneName;
    sceneInfo.filePath = staged.info.filePath;
    sceneInfo.version = staged.info.version;
    Ogre::ColourValue* targets[4] = {
        &sceneInfo.selfIllumination, &sceneInfo.ambient, &sceneInfo.diffuse, &sceneInfo.specular,
    };
    for (int i = 0; i < 4; ++i) {
        if (!colours[i])
            continue;
        targets[i]->r = colourValues[i].r;
        targets[i]->g = colourValues[i].g;
        targets[i]->b = colourValues[i].b;
    }
    if (m_effects && hasFactor)
        m_effects->setShadowParam(shadowFactor);
    if (m_effects && hasSoft)
        m_effects->setShadowSoft(shadowSoft);
    if (resGroup || (entities && staged.info.version.empty()))
        std::swap(sceneInfo.resources, staged.info.resources);
    if (entities) {
        std::swap(sceneInfo.entities, staged.info.entities);
        destroyAll(sceneInfo.effects);
        std::swap(sceneInfo.effects, staged.entityEffects);
    }
    if (lights)
        std::swap(sceneInfo.lights, staged.info.lights);
    if (skins && m_houseSkin) {
        m_houseSkin->clearHouseInfo();
        for (SkinSet& set : staged.skins) {
            m_houseSkin->writeSkinInfo(set.first.c_str(), set.second);
            set.second.clear();
        }
    }
    if (effects) {
        destroyAll(sceneInfo.effects);
        std::swap(sceneInfo.effects, staged.effects);
    }
    sceneInfo.cameras.insert(sceneInfo.cameras.end(), staged.info.cameras.begin(),
                             staged.info.cameras.end());
    staged.info.cameras.clear();

    SceneLog::normal(SceneLog::banner("end parse xml", 29));
    rebuildSharedMaterials();
    m_lastError.clear();
    return true;
}

void ZelFileAccess::rebuildSharedMaterials()
{
    sharedMaterials.clear();
    for (const ZelEntityEffect* e : sceneInfo.effects)
        sharedMaterials[e->material].push_back(e->name);
    for (auto it = sharedMaterials.begin(); it != sharedMaterials.end();) {
        if (it->second.size() == 1)
            it = sharedMaterials.erase(it);
        else
            ++it;
    }
}

bool ZelFileAccess::parseResGroup(TiXmlElement* element, std::vector<ZelSingleResource*>& out)
{
    if (!element)
        return false;
    const std::size_t before = out.size();
    try {
        Reader(*this).resources(element, out);
    } catch (const SceneFileError& e) {
        rollBack(out, before);
        return refuse(e.what());
    }
    return true;
}

bool ZelFileAccess::parseEntity(TiXmlElement* element, std::vector<ZelEntityNode*>& nodes,
                                std::vector<ZelEntityEffect*>& effects, Ogre::Vector3 offset)
{
    if (!element)
        return false;
    const std::size_t nodesBefore = nodes.size(), effectsBefore = effects.size();
    try {
        Reader(*this).entities(element, nodes, effects, offset);
    } catch (const SceneFileError& e) {
        rollBack(nodes, nodesBefore);
        rollBack(effects, effectsBefore);
        return refuse(e.what());
    }
    return true;
}

bool ZelFileAccess::parseEffects(TiXmlElement* element, std::vector<ZelEntityEffect*>& out,
                                 std::string name)
{
    if (!element)
        return false;
    const std::size_t before = out.size();
    try {
        Reader(*this).effectRecords(element, out, name);
    } catch (const SceneFileError& e) {
        rollBack(out, before);
        return refuse(e.what());
    }
    return true;
}

bool ZelFileAccess::parseLights(TiXmlElement* element, std::vector<ZelLight*>& out)
{
    if (!element)
        return false;
    const std::size_t before = out.size();
    try {
        Reader(*this).lights(element, out);
    } catch (const SceneFileError& e) {
        rollBack(out, before);
        return refuse(e.what());
    }
    return true;
}

bool ZelFileAccess::parseSkins(TiXmlElement* element)
{
    if (!element)
        return false;
    std::vector<SkinSet> sets;
    try {
        Reader(*this).skinSets(element, sets);
    } catch (const SceneFileError& e) {
        destroySkinSets(sets);
        return refuse(e.what());
    }
    if (m_houseSkin) {
        for (SkinSet& set : sets) {
            m_houseSkin->writeSkinInfo(set.first.c_str(), set.second);
            set.second.clear();
        }
    }
    destroySkinSets(sets);
    return true;
}

bool ZelFileAccess::parseCamera(TiXmlElement* element)
{
    if (!element)
        return false;
    const std::size_t before = m_readInto->cameras.size();
    try {
        Reader(*this).cameras(element, m_readInto->cameras);
    } catch (const SceneFileError& e) {
        rollBack(m_readInto->cameras, before);
        return refuse(e.what());
    }
    return true;
}

bool ZelFileAccess::createAnimation(ZelNodeAnimation* animation, TiXmlElement* element)
{
    if (!animation || !element)
        return false;
    try {
        Reader(*this).animation(animation, element);
    } catch (const SceneFileError& e) {
        return refuse(e.what());
    }
    return true;
}

bool ZelFileAccess::parsePRS(TiXmlElement* element, Ogre::Vector3& position,
                             Ogre::Quaternion& orientation, Ogre::Vector3& scale)
{
    if (!element)
        return false;
    try {
        Ogre::Vector3 p = position, s = scale;
        Ogre::Quaternion q = orientation;
        Reader::transform(element, p, q, s);
        position = p;
        orientation = q;
        scale = s;
    } catch (const SceneFileError& e) {
        return refuse(e.what());
    }
    return true;
}

// ============================================================================
// Material colours and values
// ============================================================================

void ZelFileAccess::setEffectColor(Ogre::SubEntity* sub, Ogre::ColourValue colour, EFFECTKIND kind)
{
    if (!sub || !sub->getMaterial())
        return;
    const Ogre::MaterialPtr& mat = sub->getMaterial();
    for (unsigned short i = 0; i < mat->getNumTechniques(); ++i) {
        Ogre::Technique* t = mat->getTechnique(i);
        switch (kind) {
        case EK_SELFILLUMINATION: t->setSelfIllumination(colour); break;
        case EK_AMBIENT: t->setAmbient(colour); break;
        case EK_DIFFUSE: t->setDiffuse(colour); break;
        case EK_SPECULAR: t->setSpecular(colour); break;
        default: break;
        }
    }
}

void ZelFileAccess::setEffectValue(Ogre::SubEntity* sub, float value, EFFECTKIND kind)
{
    if (!sub || !sub->getMaterial())
        return;
    const Ogre::MaterialPtr& mat = sub->getMaterial();
    for (unsigned short i = 0; i < mat->getNumTechniques(); ++i) {
        Ogre::Technique* t = mat->getTechnique(i);
        if (kind == EK_SHININESS)
            t->setShininess(value);
        else if (kind == EK_ANISOTROPY)
            t->setTextureAnisotropy(value > 0.0f ? static_cast<unsigned int>(value) : 0u);
    }
}

// ============================================================================
// Writing
// ============================================================================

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
