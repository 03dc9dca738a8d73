/*
 * Reads scene files in XML, in either of two forms, into plain lists that need no XML afterwards.
 * readMergeDocument checks the root element, walks the form's container and turns each element
 * into a MergeElement, whose `use` tells whether it names something to create or why it is passed
 * over. Position, orientation and scale go through shared readers with a default for what is
 * absent. readHouseEntityNames is separate and collects nothing but names from a house's scene
 * file.
 */
#include "MergeDocument.h"

#include "ZelFileAccess.h"
#include "ZelSceneText.h"

#include <OgreMath.h>

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

namespace Zel {

namespace {

// The group element an exporter wraps a model's parts in.
constexpr const char* kGroupElement = "Dummy01";

// Accepts a null element, so a caller may pass the result of a failed child lookup. An absent
// attribute and an empty one both give an empty string.
std::string attribute(const TiXmlElement* e, const char* name)
{
    const char* value = e ? e->Attribute(name) : nullptr;
    return value ? ZelCore::storedToUtf8(value) : std::string();
}

// The number an attribute holds; `missing` when it is absent, 0 when it is
// no (finite) number.
float number(const TiXmlElement* e, const char* name, float missing)
{
    // `e` must not be null here; the callers test it first.
    const char* text = e->Attribute(name);
    if (!text)
        return missing;
    float value = 0.0f;
    return ZelCore::parseReal(text, value) ? value : 0.0f;
}

// Matches part of the name, with case: "Camera01" and "Spotlight" name no entity, while "camera1"
// and "Light01" pass.
bool namesNoEntity(const std::string& name)
{
    return name.empty() || name.find("Camera") != std::string::npos || name.find("light") != std::string::npos;
}

// What the walk reads from one element of either form.
MergeElement readElement(const TiXmlElement* e, MergeForm form)
{
    // The early returns below leave the remaining fields at their defaults, so read them for an
    // element marked Create and not for the others.
    MergeElement m;
    m.name = attribute(e, "name");
    if (namesNoEntity(m.name)) {
        m.use = MergeElement::Use::NoEntity;
        return m;
    }
    if (form == MergeForm::OwnScene) {
        m.meshFile = attribute(e, "filename");
        // Shadows are on unless the attribute is exactly "no"; a missing attribute leaves them on.
        // The other form uses "false" for the same purpose.
        m.castShadows = attribute(e, "CastShadows") != "no";
    } else {
        // May be null for a node without an entity; the mesh name is then empty and the node ends
        // as NoMesh.
        const TiXmlElement* entity = e->FirstChildElement("entity");
        m.meshFile = attribute(entity, "meshFile");
        m.castShadows = attribute(entity, "castShadows") != "false";
    }
    if (m.meshFile.empty()) {
        m.use = MergeElement::Use::NoMesh;
        return m;
    }
    // What is absent must change nothing, hence 0 for a position and 1 for a scale.
    m.position = readVector3(e->FirstChildElement("position"), 0.0f);
    m.orientation = readOrientation(e->FirstChildElement("rotation"));
    m.scale = readVector3(e->FirstChildElement("scale"), 1.0f);
    return m;
}

} // namespace

// Each mesh once, in the order of its first use, however many elements share it. Elements that are
// passed over add none.
std::vector<std::string> MergeDocument::meshFiles() const
{
    std::vector<std::string> meshes;
    for (const MergeElement& e : visited)
        if (e.use == MergeElement::Use::Create
            && std::find(meshes.begin(), meshes.end(), e.meshFile) == meshes.end())
            meshes.push_back(e.meshFile);
    return meshes;
}

Ogre::Vector3 readVector3(const TiXmlElement* e, float missing)
{
    if (!e)
        return Ogre::Vector3(missing);
    // The default works for each axis: a scale with x="2" alone gives (2, 1, 1).
    return Ogre::Vector3(number(e, "x", missing), number(e, "y", missing), number(e, "z", missing));
}

// Takes the first notation that fits: qx to qz with qw, then axis and angle, then plain w, x, y,
// z. Quaternions are used as stored, without being normalised, and Ogre's constructor takes w
// first.
Ogre::Quaternion readOrientation(const TiXmlElement* e)
{
    if (!e)
        return Ogre::Quaternion::IDENTITY;
    if (e->Attribute("qx"))
        return Ogre::Quaternion(number(e, "qw", 0.0f), number(e, "qx", 0.0f), number(e, "qy", 0.0f),
                                number(e, "qz", 0.0f));
    if (e->Attribute("axisX")) {
        Ogre::Vector3 axis(number(e, "axisX", 0.0f), number(e, "axisY", 0.0f), number(e, "axisZ", 0.0f));
        // normalise returns the former length, so 0 means an axis with no direction, about which
        // nothing can turn. Otherwise the axis now has length 1, as the angle constructor needs:
        // (0, 2, 0) with angle 90 becomes (0, 1, 0) and w and y of about 0.707.
        if (axis.normalise() == 0.0f)
            return Ogre::Quaternion::IDENTITY;
        return Ogre::Quaternion(Ogre::Degree(number(e, "angle", 0.0f)), axis);
    }
    // "angleX", "angleY" and "angleZ" alone turn nothing.
    if (e->Attribute("w") && !e->Attribute("angleX"))
        return Ogre::Quaternion(number(e, "w", 0.0f), number(e, "x", 0.0f), number(e, "y", 0.0f),
                                number(e, "z", 0.0f));
    return Ogre::Quaternion::IDENTITY;
}

MergeRead readMergeDocument(const std::string& path, MergeForm form, MergeDocument& out, std::string* error)
{
    // Cleared first, so after a failure `out` holds the form and no elements, and nothing of an
    // earlier read.
    out = MergeDocument();
    out.form = form;
    TiXmlDocument doc;
    std::string why;
    if (!ZelCore::loadSceneDocument(path, doc, &why) || !doc.RootElement()) {
        // `why` is empty when the file loaded but has no root element, so that case gets its own
        // message.
        if (error)
            *error = why.empty() ? "\"" + path + "\" holds no XML element" : why;
        return MergeRead::NotXml;
    }
    const TiXmlElement* root = doc.RootElement();
    const char* rootName = form == MergeForm::OwnScene ? "oe_scene" : "scene";
    if (std::strcmp(root->Value(), rootName) != 0) {
        if (error)
            *error = "\"" + path + "\" is no scene: its root element is <" + root->Value() + ">, not <" + rootName
                   + ">";
        return MergeRead::NotAScene;
    }

    const char* container = form == MergeForm::OwnScene ? "entities" : "nodes";
    const char* kind = form == MergeForm::OwnScene ? "entity" : "node";
    const TiXmlElement* group = root->FirstChildElement(container);
    // A scene without the container or without elements in it is still Done, with an empty list.
    const TiXmlElement* e = group ? group->FirstChildElement(kind) : nullptr;
    while (e) {
        if (attribute(e, "name") == kGroupElement) {
            // The walk goes down into the group and does not come back up: it carries on among the
            // group's children, and elements after the group are not visited. An empty group ends
            // it.
            e = e->FirstChildElement(kind);
            continue;
        }
        // Elements that will not be created are kept too, so `visited` shows the whole walk in
        // file order.
        out.visited.push_back(readElement(e, form));
        e = e->NextSiblingElement(kind);
    }
    return MergeRead::Done;
}

// Replaces the content of `names`. The root element's name is not checked, and a file without the
// expected groups gives true with an empty list; false means that the file could not be read as
// XML.
bool readHouseEntityNames(const std::string& sceneFile, std::vector<std::string>& names, std::string* error)
{
    names.clear();
    TiXmlDocument doc;
    std::string why;
    if (!ZelCore::loadSceneDocument(sceneFile, doc, &why) || !doc.RootElement()) {
        if (error)
            *error = why.empty() ? "\"" + sceneFile + "\" holds no XML element" : why;
        return false;
    }
    const TiXmlElement* group = doc.RootElement()->FirstChildElement("resourcesgroup");
    // Looks at the first resource of the first group alone. An entity without a name adds an empty
    // string, so the list has one item for each entity there.
    const TiXmlElement* house = group ? group->FirstChildElement("resource") : nullptr;
    for (const TiXmlElement* e = house ? house->FirstChildElement("entity") : nullptr; e;
         e = e->NextSiblingElement("entity"))
        names.push_back(attribute(e, "name"));
    return true;
}

} // namespace Zel
