// Reading a merge: the merge file's elements that stand for house entities,
// in the order the merge visits them, and the house entities the open scene
// file lists. Everything is read and checked here before the merge changes
// anything of the open scene; nothing here touches OGRE's scene.
#pragma once

#include "MergeNames.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>
#include <vector>

class TiXmlElement;

namespace Zel {

// One element the merge visits.
struct MergeElement {
    enum class Use {
        Create,       // names a house entity to make from meshFile
        NoEntity,     // a camera, a light, or no name: makes nothing
        NoMesh,       // a dotScene node without an entity (or mesh) of its own
    };
    Use use = Use::Create;
    std::string name;
    std::string meshFile;
    bool castShadows = true;   // read, not used: a merged house entity always casts shadows
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
};

struct MergeDocument {
    MergeForm form = MergeForm::OwnScene;
    // Every element the walk visits, in order (a "Dummy01" group is entered
    // and not left again).
    std::vector<MergeElement> visited;

    // The mesh files of the elements that make an entity, each once.
    std::vector<std::string> meshFiles() const;
};

// Why a merge file was refused.
enum class MergeRead { Done, NotXml, NotAScene };

// Reads the merge file in the given form. NotXml: the file cannot be read as
// an XML document; NotAScene: its root is not the form's scene element
// ("oe_scene" for the own form, "scene" for dotScene). `error` gets the
// reason in words.
MergeRead readMergeDocument(const std::string& path, MergeForm form, MergeDocument& out, std::string* error);

// The house entities of the open scene file: the names of the "entity"
// children of the first "resource" of its "resourcesgroup", in order. False
// when the file cannot be read as XML.
bool readHouseEntityNames(const std::string& sceneFile, std::vector<std::string>& names, std::string* error);

// The transform readers. "x", "y" and "z" of a position or scale element:
// a coordinate that is no (finite) number is 0, one that is missing (or a
// missing element) is `missing`: 0 for a position, 1 for a scale.
Ogre::Vector3 readVector3(const TiXmlElement* element, float missing);
// "qx", "qy", "qz", "qw"; else "axisX", "axisY", "axisZ" with "angle" in
// degrees about the axis made unit length (no turn about a zero axis); else
// the "x", "y", "z", "w" the program itself writes; else no turn.
Ogre::Quaternion readOrientation(const TiXmlElement* element);

} // namespace Zel
