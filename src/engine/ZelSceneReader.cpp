// Reading a scene document into the scene model. A document is refused as
// a whole: the reading pieces throw SceneFileError, and nothing read reaches
// the model, the skins or the effects before the whole document was read.
#include "ZelFileAccess.h"

#include "LibraryFolders.h"
#include "CHouseSkin.h"
#include "ZelSceneLog.h"
#include "InsidePath.h"
#include "PlainFileName.h"
#include "ZelSceneText.h"
#include "ZelPlatform.h"

#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <unordered_set>

namespace ZelCore {

namespace {

// Carries the reason for a refusal from any depth of the reading code up to guarded or parseXml,
// which catch this type and no other; other exceptions pass through them.
struct SceneFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string at(const TiXmlElement* e)
{
    return "<" + std::string(e->Value()) + "> on line " + std::to_string(e->Row());
}

// Folds the letters A to Z by hand, so the result does not depend on the locale and bytes outside
// ASCII must match exactly.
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
    // The loop stops at the shorter string, so equality needs both to have ended: "no" against
    // "none" compares the zero byte with 'n' and fails.
    return *a == *b;
}

// The attributes of one element as the reader takes them. Attributes are
// mostly asked for in the order they are written: each search starts after
// the attribute found last and wraps around (names are unique in an element,
// so the first match is the one).
class In {
public:
    explicit In(const TiXmlElement* e) : m_e(e), m_next(e->FirstAttribute()) {}

    // Returns the document's own text, still in the stored code page, or null when the attribute
    // is missing. The pointer is valid only while the document lives and is unchanged. A miss
    // leaves the search position where it was.
    const char* raw(const char* attr) const
    {
        const TiXmlAttribute* start = m_next;
        for (const TiXmlAttribute* a = start; a; a = a->Next())
            if (std::strcmp(a->Name(), attr) == 0)
                return found(a);
        // Covers the part before the starting point. When the last attribute was the previous hit,
        // start is null: the first loop does nothing and this one searches the whole element.
        for (const TiXmlAttribute* a = m_e->FirstAttribute(); a && a != start; a = a->Next())
            if (std::strcmp(a->Name(), attr) == 0)
                return found(a);
        return nullptr;
    }
    bool has(const char* attr) const { return raw(attr) != nullptr; }
    std::string text(const char* attr) const
    {
        const char* v = raw(attr);
        if (!v)
            return std::string();
        std::string stored(v);
        // The conversion is skipped for ASCII text, which is the same in both encodings. A missing
        // attribute and an empty one both come out as an empty string; has tells them apart.
        return isAscii(stored.data(), stored.size()) ? stored : storedToUtf8(stored);
    }
    bool is(const char* attr, const char* word) const
    {
        const char* v = raw(attr);
        // A missing attribute is no match, so the caller sets the default by the word it asks for:
        // !is("CastShadows", "no") is true without the attribute, is("ReceiveShadows", "yes") is
        // false.
        return v && equalsNoCase(v, word);
    }
    // The absent value stands in for a missing attribute only. One that is present but does not
    // parse refuses the document instead of silently becoming the default.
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
        // The absent value passes through the same range test, so a caller must give a default
        // that lies between low and high, both of which are allowed.
        if (v < low || v > high)
            throw SceneFileError("attribute \"" + std::string(attr) + "\" of " + at(m_e) + " is "
                                 + std::to_string(v) + ", outside " + std::to_string(low) + " to "
                                 + std::to_string(high));
        return v;
    }
    template <std::size_t N>
    void name(char (&field)[N], const char* attr) const
    {
        // N is deduced from the field itself, so the limit follows the array when its size
        // changes. A name that is too long throws in fitting before setName writes anything.
        setName(field, fitting(attr, storedCapacityOfRoom(N)));
    }
    // A name that must fit a field of that stored capacity.
    std::string fitting(const char* attr, std::size_t capacity) const
    {
        std::string v = text(attr);
        // Refuses an over-long name instead of cutting it: objects, meshes and packages are
        // matched by their full names, and two cut names could become equal. The capacity includes
        // the ending zero byte, hence the capacity - 1 in the message.
        if (!nameFits(v, capacity))
            throw SceneFileError("attribute \"" + std::string(attr) + "\" of " + at(m_e)
                                 + " is longer than " + std::to_string(capacity - 1) + " bytes");
        return v;
    }
    // A file name: no folder in it (an empty or missing attribute stays empty).
    std::string fileName(const char* attr, std::size_t capacity = kLongNameStored) const
    {
        std::string v = fitting(attr, capacity);
        // This is what keeps a name from the document from leading into another folder once it is
        // joined to a path. Empty passes, so a caller that needs a name has to test for it.
        if (!v.empty() && !ZelPlatform::isPlainFileName(v))
            throw SceneFileError("attribute \"" + std::string(attr) + "\" of " + at(m_e)
                                 + " is not a plain file name: \"" + v + "\"");
        return v;
    }

    const TiXmlElement* element() const { return m_e; }

private:
    const char* found(const TiXmlAttribute* a) const
    {
        // Moves the search position behind the hit. Reading attributes in file order thus finds
        // each at the first comparison; another order costs time but gives the same result.
        m_next = a->Next();
        return a->Value();
    }

    // Borrowed from the document, like the attribute pointer below, so an In must not outlive it.
    const TiXmlElement* m_e;
    mutable const TiXmlAttribute* m_next; // where the next search starts
};

// Forgets what a failed read appended to a list.
template <class T>
void rollBack(OwnedList<T>& list, std::size_t size)
{
    // Relies on the reading pieces adding at the end only: whatever lies below the old size was
    // there before and stays.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(size), list.end());
}

using SkinSet = std::pair<std::string, OwnedList<FloorWallSkin>>;

// Accepts a null parent and then returns null, as it does for a missing child.
const TiXmlElement* firstChild(const TiXmlElement* e, const char* name)
{
    return e ? e->FirstChildElement(name) : nullptr;
}

Ogre::ColourValue readColour(const TiXmlElement* e, bool withAlpha)
{
    In in(e);
    // A missing channel counts as 0. Without alpha the attribute "a" is not even looked at, so a
    // bad value there does not refuse the document, and alpha is 0.
    return Ogre::ColourValue(in.real("r", 0.0f), in.real("g", 0.0f), in.real("b", 0.0f),
                             withAlpha ? in.real("a", 0.0f) : 0.0f);
}

} // namespace

// The reading pieces. They throw SceneFileError for a document that is
// refused; the public members turn that into false.
class ZelFileAccess::Reader {
public:
    // Holds a reference to the owner and works through its m_readInto, so that must point to the
    // scene info being filled before a piece runs.
    explicit Reader(ZelFileAccess& owner) : m_owner(owner) {}

    void resources(const TiXmlElement* element, OwnedList<ZelSingleResource>& out)
    {
        // Records that the file has this section, even when the element turns out to have no
        // children. parseXml puts the old value back when the document is refused.
        m_owner.setFileContent(CONTENT_RESOURCES);
        for (const TiXmlElement* r = element->FirstChildElement(); r; r = r->NextSiblingElement()) {
            In in(r);
            // The record joins the list before its attributes are read. If one of them throws, the
            // half-filled record is dropped with the staged data or by rollBack.
            ZelSingleResource* res = out.emplace_back();
            const std::string path = in.fitting("path", kLongNameStored);
            if (!path.empty()) {
                // The folder comes from the document, so one that is not inside the program's own
                // folder refuses the whole document. An empty or missing path is a valid case of
                // its own and is kept as noPath.
                if (!ZelPlatform::isFolderInsideFolder(path))
                    throw SceneFileError("resource folder of " + at(r)
                                         + " is not a folder inside the program's: \"" + path + "\"");
                setName(res->path, path);
            } else {
                res->noPath = true;
            }
            // The name is held as a local string until both checks are done: it must be a plain
            // file name, and its group must not be one of the reserved ones.
            const std::string name = in.fileName("name", kFileNameStored);
            checkResourceName(name, r);
            setName(res->name, name);
            // A package named without a folder is the house's own, beside the
            // scene file, wherever that lies.
            res->present = res->noPath ? besideScene(name)
                                       : present(name, path.find("User") != std::string::npos);
            // entityNames and meshNames run in parallel: entry i of one belongs to entry i of the
            // other. Anything that adds to one has to add to the other, as deriveResource does
            // too.
            for (const TiXmlElement* c = r->FirstChildElement(); c; c = c->NextSiblingElement()) {
                In ci(c);
                res->entityNames.push_back(ci.fitting("name", kLongNameStored));
                res->meshNames.push_back(ci.fileName("mesh"));
            }
        }
    }

    // The house's package is the one its records name when that is beside
    // the scene file; otherwise the one the house's rule names there, the
    // scene file's name with ".zip" (a house whose files were renamed
    // together, as a user keeps versions, keeps its house). When neither is
    // there, the rule's is the one missing. The package the scene takes is
    // the one it records, so a save writes that name. For a scene file
    // only: a model file's packages are the products it brings.
    void housePackageByRule(OwnedList<ZelSingleResource>& resources) const
    {
        // An empty path means there is no scene file to look beside, so the recorded names stay as
        // they are.
        const std::string file = m_owner.m_readInto ? m_owner.m_readInto->filePath : std::string();
        if (file.empty())
            return;
        ZelSingleResource* house = nullptr;
        for (ZelSingleResource* r : resources) {
            // Candidates are zip packages named without a folder. The first one that is present
            // settles the matter and nothing is renamed; otherwise the first missing one is
            // remembered. With "flat2.xml" recording a missing "flat.zip", the rule's name is
            // "flat2.zip".
            if (!r->noPath || !isZipName(r->name))
                continue;
            if (r->present)
                return;
            if (!house)
                house = r;
        }
        const std::string rule = housePackageOfScene(file);
        // The name made by the rule has to pass the same checks as one read from the document,
        // since it did not go through fileName and checkResourceName.
        if (!house || rule == house->name || !ZelPlatform::isPlainFileName(rule)
            || isReservedGroupName(groupOfResourceName(rule)))
            return;
        // Taking a name that another record already has would list one package twice, so the
        // records are left alone.
        for (const ZelSingleResource* r : resources)
            if (rule == r->name)
                return;
        // Copied before setName overwrites the field, because the log line below still needs the
        // old name.
        const std::string named = house->name;
        if (!setName(house->name, rule))
            return;
        // The flag was worked out for the old name and must be asked again for the new one.
        house->present = besideScene(rule);
        SceneLog::normal("NORMAL:the house package \"" + named + "\" the scene names is not beside it; "
                         + (house->present ? "the house's own, \"" + rule + "\", is taken"
                                           : "its own, \"" + rule + "\", is not there either"));
    }

    // Appends one node per accepted child element, whatever its tag, and puts the records of its
    // sub-entities into effects under the object's name. A nameless or repeated object is logged
    // and skipped, while a malformed value throws and refuses the document.
    void entities(const TiXmlElement* element, OwnedList<ZelEntityNode>& nodes,
                  OwnedList<ZelEntityEffect>& effects, const Ogre::Vector3& offset)
    {
        m_owner.setFileContent(CONTENT_ENTITIES);
        // While parseXml runs this is the staged info, so resources derived below do not reach the
        // model before the whole document was read.
        ZelSceneInfo& model = *m_owner.m_readInto;
        bool first = true;
        Ogre::Vector3 origin = Ogre::Vector3::ZERO;
        // An object is found by its name everywhere (its looks, its node, the
        // save): an object without one, or a second object of a name already
        // read, would have the looks of another and write them again on every
        // save. The first object of a name stays.
        std::unordered_set<std::string> names;
        // Starts with the nodes already in the list, so a call that adds to a filled list also
        // skips names that exist there.
        for (const ZelEntityNode* node : nodes)
            if (node->entity)
                names.insert(node->entity->name);
        for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
            In in(e);
            // The buffer has the size of the record's own field, so the length check made here
            // holds for the copy into fix->name later.
            char name[sizeof(ZelEntityFix::name)] = {};
            in.name(name, "name");
            if (!name[0]) {
                SceneLog::critical("ERROR:an object without name is skipped");
                continue;
            }
            // insert both tests and records the name. This happens before the node is created, so
            // a skipped object leaves no empty node behind.
            if (!names.insert(name).second) {
                SceneLog::critical("ERROR:object \"" + std::string(name)
                                   + "\" exists already; this one is skipped");
                continue;
            }
            // The two child elements choose the record type, and the same two answers set the
            // flags below, so type and flags agree. An object with neither is a plain
            // ZelEntityFix.
            const bool billboard = e->FirstChildElement("billboard") != nullptr;
            const bool areades = e->FirstChildElement("areades") != nullptr;
            ZelEntityNode* node = nodes.emplace_back();
            if (billboard && areades)
                node->entity = std::make_unique<ZelEntityDesWithBillBoard>();
            else if (billboard)
                node->entity = std::make_unique<ZelEntityBillBoard>();
            else if (areades)
                node->entity = std::make_unique<ZelEntityDes>();
            else
                node->entity = std::make_unique<ZelEntityFix>();
            // A plain pointer for the common fields; the node keeps ownership.
            ZelEntityFix* fix = node->entity.get();

            fix->flags = ENTITY_READ | (billboard ? ENTITY_BILLBOARD : 0u)
                       | (areades ? ENTITY_DESCRIPTION : 0u);
            setName(fix->name, name);
            const std::string mesh = in.fileName("filename");
            setName(fix->meshFile, mesh);
            in.name(fix->parent, "parent");
            fix->castShadows = !in.is("CastShadows", "no");
            fix->visible = !in.is("hidden", "false");
            fix->receiveShadows = in.is("ReceiveShadows", "yes");
            transform(e, fix->position, fix->orientation, fix->scale);

            // Moves the group so that its first object lands on offset and the others keep their
            // distance to it. With offset (10,0,0), objects at (2,0,1) and (5,0,1) go to (10,0,0)
            // and (13,0,0). A zero offset means no move at all: the positions stay as written.
            if (offset != Ogre::Vector3::ZERO) {
                if (first)
                    origin = fix->position;
                fix->position = offset + (fix->position - origin);
            }
            // Skipped objects do not get here, so the origin is the position of the first object
            // that was really added.
            first = false;

            if (const TiXmlElement* subs = e->FirstChildElement("subentities"))
                effectRecords(subs, effects, fix->name);

            // A document without a version gets its resources from the objects themselves, one
            // object at a time. The version is the staged one, which may come from the model when
            // the document has none.
            if (model.version.empty())
                deriveResource(model, fix->name, mesh, e);
        }
    }

    void effectRecords(const TiXmlElement* element, OwnedList<ZelEntityEffect>& out,
                       const std::string& name)
    {
        m_owner.setFileContent(CONTENT_EFFECTS);
        for (const TiXmlElement* s = element->FirstChildElement(); s; s = s->NextSiblingElement()) {
            In in(s);
            ZelEntityEffect* fx = out.emplace_back();
            // Records below an object take that object's name, and their own "name" attribute is
            // ignored. With an empty name, as for the scene's "effects" element, each record has
            // to bring its own.
            fx->name = name.empty() ? in.fitting("name", kLongNameStored) : name;
            // Both spellings are accepted and "index" wins when both are present. The chosen
            // spelling also appears in the error message; with neither, the index is 0.
            const char* indexAttr = in.has("index") ? "index" : "subidx";
            // Negative values are refused here, since the index selects a sub-entity.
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
            // Each colour is set only when its element exists; otherwise the value the record was
            // created with remains. An element that exists but lacks a channel gives 0 for that
            // channel.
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

    void lights(const TiXmlElement* element, OwnedList<ZelLight>& out)
    {
        m_owner.setFileContent(CONTENT_LIGHTS);
        for (const TiXmlElement* l = element->FirstChildElement(); l; l = l->NextSiblingElement()) {
            In in(l);
            ZelLight* light = out.emplace_back();
            // The attribute "name" goes to nodeName and "parent" to name. lightRecord of the scene
            // probe fills the two fields the same way, from the light's node and that node's
            // parent.
            in.name(light->nodeName, "name");
            in.name(light->name, "parent");
            // These numbers share a field with the value of OGRE's getType() that the scene probe
            // stores, so the two must agree. A missing or unknown type is read as 0 and does not
            // refuse the document.
            if (in.is("type", "spot"))
                light->type = 2;
            else if (in.is("type", "directional"))
                light->type = 1;
            else
                light->type = 0;
            // The angles are read for spots alone; for other types they keep their initial values
            // and a bad number in them goes unnoticed.
            if (light->type == 2) {
                light->innerAngle = in.real("inner", 0.0f);
                light->outerAngle = in.real("outer", 0.0f);
            }
            // The defaults differ: a light without "on" is off, while one without "CastShadows"
            // casts shadows.
            light->on = in.is("on", "true");
            light->castShadows = !in.is("CastShadows", "no");
            if (const TiXmlElement* c = l->FirstChildElement("color"))
                light->diffuse = readColour(c, false);
            if (const TiXmlElement* c = l->FirstChildElement("specular"))
                light->specular = readColour(c, false);
            // With the element present, each missing attribute becomes 0; without it all four
            // values keep what the record was created with.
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
            out.emplace_back(in.fitting("name", kShortNameStored), OwnedList<FloorWallSkin>());
            // The reference points into the last element of out, so nothing may be added to out
            // while the inner loop fills the records.
            OwnedList<FloorWallSkin>& records = out.back().second;
            for (const TiXmlElement* e = h->FirstChildElement(); e; e = e->NextSiblingElement()) {
                In ei(e);
                FloorWallSkin* rec = records.emplace_back();
                ei.name(rec->name, "name");
                setName(rec->texture, ei.fileName("texture"));
                // A missing index means 0 and a negative one refuses the document. The scales
                // below also default to 0 when missing, not to 1.
                rec->subidx = ei.integerIn("subidx", 0, 0, INT_MAX);
                rec->uscroll = ei.real("uscroll", 0.0f);
                rec->vscroll = ei.real("vscroll", 0.0f);
                rec->uscale = ei.real("uscale", 0.0f);
                rec->vscale = ei.real("vscale", 0.0f);
                rec->uvrotate = ei.real("uvrotate", 0.0f);
            }
        }
    }

    void cameras(const TiXmlElement* element, OwnedList<ZelCamera>& out)
    {
        m_owner.setFileContent(CONTENT_CAMERAS);
        for (const TiXmlElement* c = element->FirstChildElement(); c; c = c->NextSiblingElement()) {
            In in(c);
            ZelCamera* cam = out.emplace_back();
            in.name(cam->name, "name");
            in.name(cam->parent, "parent");
            cam->fovY = in.real("FOV", 0.0f);
            transform(c, cam->position, cam->orientation, cam->scale);
            cam->nearClip = in.real("NearClipDist", 0.05f);
            cam->farClip = in.real("FarClipDist", 100.0f);
            // The flag and the animation object are set together, so a camera with an empty
            // "animations" element still has an animation, one without keys.
            if (const TiXmlElement* anims = c->FirstChildElement("animations")) {
                cam->hasAnimation = true;
                cam->animation = std::make_unique<ZelNodeAnimation>();
                animation(cam->animation.get(), anims);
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
                // A new key for each element, so a transform part that is missing keeps the key's
                // initial value and not that of the key before. Keys are stored in file order;
                // they are not sorted by time.
                ZelNodeKey key;
                key.time = In(k).real("time", 0.0f);
                transform(k, key.translate, key.rotation, key.scale);
                anim->keys.push_back(key);
            }
        }
    }

    // A missing child element leaves its argument untouched, so callers pass fields that already
    // hold their defaults. A child that is there replaces the whole value, with 0 for each missing
    // attribute, scale and the quaternion's w included. The quaternion is stored as written,
    // without normalising.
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
    // A file the scene names without a folder is there beside the scene file
    // (also when the disk spells it in other letters or in GB2312).
    bool besideScene(const std::string& name) const
    {
        // Takes the path from m_readInto, which during parseXml belongs to the file being read and
        // not to the scene loaded before. Without a path nothing can lie beside it.
        const std::string file = m_owner.m_readInto ? m_owner.m_readInto->filePath : std::string();
        if (file.empty())
            return false;
        const std::string path =
            ZelPlatform::existingPathIgnoringCase(ZelPlatform::existingStoredPath(besideSceneFile(file, name)));
        // The overload with an error code does not throw for a missing or unreadable path; such a
        // path simply counts as not there.
        std::error_code error;
        return std::filesystem::is_regular_file(std::filesystem::u8path(path), error);
    }

    bool present(const std::string& name, bool known) const
    {
        // When the owner has a check installed, its answer decides and known is a hint passed to
        // it. Without one, known itself is the answer.
        return m_owner.m_resourceCheck ? m_owner.m_resourceCheck(name, known) : known;
    }

    bool groupHasFile(const std::string& group, const std::string& file) const
    {
        // Without an installed check no group has any file, so deriveResource then treats each
        // mesh as a library product.
        return m_owner.m_groupFileCheck && m_owner.m_groupFileCheck(group, file);
    }

    static void checkResourceName(const std::string& name, const TiXmlElement* e)
    {
        // The test is made on the group the name leads to, not on the name itself, because
        // packages and the program's own groups must not share a group.
        if (isReservedGroupName(groupOfResourceName(name)))
            throw SceneFileError("resource name \"" + name + "\" of " + at(e)
                                 + " names one of the program's resource groups");
    }

    // A file without resource list: the products are found from the objects.
    void deriveResource(ZelSceneInfo& model, const std::string& entity, const std::string& mesh,
                        const TiXmlElement* e)
    {
        // Decides twice below: which existing record may own the mesh, and, when there is none,
        // how the new one is named and where it lies.
        const bool inScenePackage = groupHasFile(model.sceneName, mesh);
        ZelSingleResource* owner = nullptr;
        if (inScenePackage && !model.resources.empty()) {
            owner = model.resources.front();
        } else {
            // Objects that share a mesh share one record: a second chair with "chair.mesh" is
            // added to the record the first one created.
            for (ZelSingleResource* r : model.resources)
                if (std::find(r->meshNames.begin(), r->meshNames.end(), mesh) != r->meshNames.end()) {
                    owner = r;
                    break;
                }
        }
        if (owner) {
            // An object and its mesh are added as a pair to keep the two lists in step.
            owner->entityNames.push_back(entity);
            owner->meshNames.push_back(mesh);
            return;
        }
        std::string name;
        if (inScenePackage) {
            name = packageOfHouse(model.sceneName);
        } else {
            // Cuts at the last dot: "chair.mesh" gives "chair.zip" and "chair.v2.mesh" gives
            // "chair.v2.zip". A mesh name without a dot is kept whole before ".zip".
            const std::size_t dot = mesh.rfind('.');
            name = (dot == std::string::npos ? mesh : mesh.substr(0, dot)) + ".zip";
        }
        // The mesh was checked against another capacity and the ending may have changed its
        // length, so the finished name is checked again before a record is created for it.
        if (!nameFits(name, kFileNameStored))
            throw SceneFileError("product name made from the mesh of " + at(e) + " is too long");
        checkResourceName(name, e);
        ZelSingleResource* res = model.resources.emplace_back();
        setName(res->name, name);
        // A mesh of the scene's own package is the house's: that package is
        // named without a folder (it lies beside the scene file); any other
        // is a product of the library.
        if (inScenePackage)
            res->noPath = true;
        else
            setName(res->path, ZelPlatform::kProductPackageFolder);
        res->entityNames.push_back(entity);
        res->meshNames.push_back(mesh);
        // A mesh found in the scene's own group shows that its package is loaded, so there is
        // nothing to look up. For a product, known is false: without an installed check it counts
        // as missing.
        res->present = inScenePackage ? true : present(name, false);
    }

public:
    // Runs one reading piece for the public members: false when the element
    // is missing; when the document is refused, the lists given lose what
    // the piece appended to them and the reason is logged.
    template <class Piece, class... T>
    static bool guarded(ZelFileAccess& owner, const TiXmlElement* element, Piece piece,
                        OwnedList<T>&... lists)
    {
        if (!element)
            return false;
        // The sizes are taken before the piece runs. The extra 0 keeps the array from being empty
        // when no lists are passed.
        const std::size_t sizes[] = {lists.size()..., 0};
        try {
            Reader reader(owner);
            piece(reader);
        } catch (const SceneFileError& e) {
            // The comma fold runs from left to right, so i picks for each list the size noted for
            // it above. With no lists i is never used, hence the attribute.
            [[maybe_unused]] std::size_t i = 0;
            (rollBack(lists, sizes[i++]), ...);
            return owner.refuse(e.what());
        }
        return true;
    }

private:
    ZelFileAccess& m_owner;
};

// What parseXml reads before anything of it reaches the model.
struct ZelFileAccess::Staged {
    // Serves as m_readInto while the document is read, so path, version and resources are looked
    // up here and not in the model.
    ZelSceneInfo info;
    // Records found below the objects are kept apart from those of the scene's "effects" element,
    // because the latter replace them when both exist.
    OwnedList<ZelEntityEffect> entityEffects;
    OwnedList<ZelEntityEffect> effects;
    std::vector<SkinSet> skins;
};

bool ZelFileAccess::readSceneFile(const std::string& path)
{
    // The document lives until parseXml has returned, which is long enough because the records
    // hold copies of its text.
    TiXmlDocument doc;
    std::string why;
    if (!loadSceneDocument(path, doc, &why))
        return refuse("Load xml file error: " + why);
    const std::string name = sceneNameOfPath(path);
    return parseXml(path.c_str(), name.c_str(), doc.RootElement());
}

// Works in two phases. First all sections are read into a local Staged, where a SceneFileError can
// still refuse the document; then the results are moved into the model, the effects and the skins.
// New reading code that can throw belongs in the first phase, otherwise a refused file leaves a
// half-changed scene.
bool ZelFileAccess::parseXml(const char* path, const char* sceneName, TiXmlElement* root)
{
    SceneLog::normal(SceneLog::banner("begin parse xml", 30));
    // Null is allowed for both texts and becomes an empty string, since std::string must not be
    // built from null.
    const std::string file = path ? path : "";
    const std::string name = sceneName ? sceneName : "";
    if (!root)
        return refuse("Scene file refused: " + file + ": no document");
    if (std::strcmp(root->Value(), kSceneRootElement) != 0)
        return refuse("Scene file refused: " + file + ": not a scene file (its root element is <"
                      + storedToUtf8(root->Value()) + ">, a scene file's is <" + kSceneRootElement + ">)");
    // The scene name also becomes a resource group, so it must not be one of the reserved ones. An
    // empty name is let through without the file name test.
    if (!nameFits(name, kFileNameStored) || isReservedGroupName(name)
        || (!name.empty() && !ZelPlatform::isPlainFileName(name)))
        return refuse("Scene file refused: " + file + ": the scene name \"" + name
                      + "\" cannot be used as the scene's resource group");

    Staged staged;
    staged.info.sceneName = name;
    staged.info.filePath = file;
    // A document without the attribute inherits the model's version. This matters beyond the text:
    // an empty version makes the reader derive resources from the objects.
    staged.info.version = m_model.records.version;
    if (const char* v = root->Attribute(kVersionAttribute))
        staged.info.version = storedToUtf8(v);

    // The order must match the targets array below, because colours, colourValues and targets are
    // used with the same index.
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

    // The reading pieces set content marks directly in the model, not in the staged info, so the
    // old value is kept for a refusal.
    const std::uint32_t contentBefore = m_model.fileContent;
    // From here on the pieces see the new file's path and version. Both ways out of the try block
    // set this back, as staged is a local and the pointer would dangle after the return.
    m_readInto = &staged.info;
    Reader reader(*this);
    try {
        for (int i = 0; i < 4; ++i)
            if (colours[i])
                colourValues[i] = readColour(colours[i], false);
        if (shadow) {
            In in(shadow);
            // Noted separately because a missing value also reads as 0: a missing factor must
            // leave the current setting alone, while a written 0 must be applied.
            hasFactor = in.has("factor");
            hasSoft = in.has("soft");
            shadowFactor = in.real("factor", 0.0f);
            shadowSoft = in.real("soft", 0.0f);
        }
        if (resGroup) {
            reader.resources(resGroup, staged.info.resources);
            // Runs after the whole list is read, since it has to know whether any of the packages
            // is present and whether the new name is taken.
            reader.housePackageByRule(staged.info.resources);
        } else {
            // Deep copies of the model's resources, so that objects can be matched to them and add
            // to them without changing the model if the document is refused later.
            for (ZelSingleResource* r : m_model.records.resources)
                staged.info.resources.push_back(std::make_unique<ZelSingleResource>(*r));
        }
        // Must follow the resources, because deriving one from an object searches the staged list
        // first.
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
        // Undoes the two changes made outside staged; everything else read so far goes away with
        // it.
        m_readInto = &m_model.records;
        m_model.fileContent = contentBefore;
        return refuse("Scene file refused: " + file + ": " + e.what());
    }
    m_readInto = &m_model.records;

    // Everything was read: the model takes it.
    m_model.records.sceneName = staged.info.sceneName;
    m_model.records.filePath = staged.info.filePath;
    m_model.records.version = staged.info.version;
    Ogre::ColourValue* targets[4] = {
        &m_model.records.selfIllumination, &m_model.records.ambient, &m_model.records.diffuse, &m_model.records.specular,
    };
    // A colour missing from the document keeps the model's value. The channels are copied one by
    // one so that the model's alpha survives; readColour returned 0 for it.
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
    // The staged list is taken when the document brought its own or when objects may have added to
    // the copy. Otherwise it is an unchanged copy and the model's records stay in place.
    if (resGroup || (entities && staged.info.version.empty()))
        std::swap(m_model.records.resources, staged.info.resources);
    if (entities) {
        std::swap(m_model.records.entities, staged.info.entities);
        // Replaces the old effects even when no object had sub-entities, because those records
        // belonged to the objects just swapped out.
        m_model.records.effects = std::move(staged.entityEffects);
    }
    if (lights)
        std::swap(m_model.records.lights, staged.info.lights);
    // An empty "skins" element still clears the old skins; a document without one leaves them as
    // they are. Each set's records are moved out of staged, which is not read again for them.
    if (skins && m_houseSkin) {
        m_houseSkin->clearHouseInfo();
        for (SkinSet& set : staged.skins)
            m_houseSkin->writeSkinInfo(set.first.c_str(), std::move(set.second));
    }
    // Has to come after the entities: the scene's own effects list wins over the records found
    // below the objects, and in the other order it would be overwritten.
    if (effects) {
        m_model.records.effects = std::move(staged.effects);
    }
    // Cameras are added to those the model already has, unlike the lists above, which are
    // replaced.
    m_model.records.cameras.append(std::move(staged.info.cameras));

    SceneLog::normal(SceneLog::banner("end parse xml", 29));
    // Comes last because it needs the final objects and effects in the model.
    rebuildSharedMaterials();
    m_lastError.clear();
    return true;
}


bool ZelFileAccess::parseResGroup(TiXmlElement* element, OwnedList<ZelSingleResource>& out)
{
    // The list is named twice: the lambda fills it, and the last argument tells guarded which list
    // to cut back on a refusal. A list missing from the end would keep half-read records.
    return Reader::guarded(*this, element, [&](Reader& r) { r.resources(element, out); }, out);
}

// Adds to the lists given and leaves their earlier content alone. A nonzero offset places the
// first object read there, with the others around it.
bool ZelFileAccess::parseEntity(TiXmlElement* element, OwnedList<ZelEntityNode>& nodes,
                                OwnedList<ZelEntityEffect>& effects, Ogre::Vector3 offset)
{
    return Reader::guarded(
        *this, element, [&](Reader& r) { r.entities(element, nodes, effects, offset); }, nodes, effects);
}

// With a name, all records read get it; with an empty one, each takes its own from the document.
bool ZelFileAccess::parseEffects(TiXmlElement* element, OwnedList<ZelEntityEffect>& out,
                                 std::string name)
{
    return Reader::guarded(*this, element, [&](Reader& r) { r.effectRecords(element, out, name); }, out);
}

} // namespace ZelCore
