// Whether a scene file can be opened, found out before the open scene is
// given up for it: the file is read and checked the way the load reads it,
// into a model of its own. Nothing of the engine's scene changes. The
// document the check read is kept for the load, so an open reads its file
// once, and the load reads exactly what was checked.
#pragma once

#include <memory>
#include <string>

class TiXmlDocument;
class TiXmlElement;

namespace ZelCore {

// Which reader a scene document goes to: the program's own scene format
// (a file whose last extension is ".osm" in any letter case, or any
// document with a "verison" attribute on its root), or a dotScene document.
enum class SceneReader { SceneFile, DotScene };
SceneReader sceneReaderFor(const std::string& path, const TiXmlElement* root);

// A scene file read and checked, ready for the load.
class CheckedSceneFile
{
public:
    CheckedSceneFile(std::string path, std::unique_ptr<TiXmlDocument> document);
    ~CheckedSceneFile();
    const std::string& path() const { return m_path; }
    TiXmlDocument& document() { return *m_document; }
    SceneReader reader() const;

private:
    std::string m_path;
    std::unique_ptr<TiXmlDocument> m_document;
};

// What kept a scene file from opening, in the terms the user is told: the
// reason gives the details (for the log).
enum class SceneFileProblem {
    None,
    Missing,     // no file of that name
    NotAFile,    // a folder, a device, a pipe
    Unreadable,  // no permission to read it, or reading failed
    TooLarge,    // larger than any scene file
    Damaged,     // not a text document, not well-formed, nested too deep
    Refused,     // a scene file whose content the scene reader refuses
    NotAScene,   // neither a scene file nor a dotScene document
    BadName,     // its name cannot be the scene's resource group
    MergeFile,   // a house file made to be merged: its entities sit in a
                 // "Dummy01" group the scene reader does not enter
};

// The file at path read and checked, or null with the reason: missing, not
// a regular file, unreadable, too large, not a text document, not
// well-formed, nested too deep, refused by the scene reader, a house file
// made to be merged (entity records inside another, as an exporter's
// "Dummy01" group holds them: the scene reader reads the outer record only
// and a save would drop the rest), or neither a scene file (root
// "oe_scene") nor a dotScene document (root "scene"): a file the scene
// reader would take by its name (.osm) whose root is another, such as a web
// page saved under that name, is no scene either. `problem`, when given,
// says which of these it was.
std::unique_ptr<CheckedSceneFile> readCheckedSceneFile(const std::string& path, std::string* reason,
                                                       SceneFileProblem* problem = nullptr);

// True when the file at path is a scene the load would read (the same
// check, the document not kept).
bool checkSceneFile(const std::string& path, std::string* reason);

} // namespace ZelCore
