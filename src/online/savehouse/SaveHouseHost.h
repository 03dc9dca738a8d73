// What the save-house dialog needs of the program around it: the service
// and the user, the house list's last requested house, the engine, the
// main window's scene flags, title and skin save, the plan's house export
// and the scene's house entities. The main window implements it; tests
// give their own.
#pragma once

#include "PlainFileName.h"

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace ZelCore {
class OgreEditorSystem;
struct ZelEntityEffect;
}

namespace Zel {

class SaveHouseHost {
public:
    virtual ~SaveHouseHost() = default;

    // "http://" + server + "/".
    virtual QString serverUrl() const = 0;
    virtual QString userName() const = 0;
    // The program folder, without a trailing "/"; houses live in its
    // "Module/House/".
    virtual QString programFolder() const = 0;
    // Package file name of the house last requested from the house
    // library's list (empty when none).
    virtual QString listedHouseFileName() const = 0;
    // The engine (null once torn down).
    virtual ZelCore::OgreEditorSystem* engine() const = 0;

    // ---- The main window ---------------------------------------------------------
    // The open scene needs no save question any more.
    virtual void setSceneOpen(bool on) = 0;
    virtual void setSceneTitle(const QString& name) = 0;
    // The main window's skin save: saves the scene (to scenePath, or its
    // own file when empty) with its picture and tells the outcome; true
    // when saved. A note, when given, is told with the save's success.
    virtual bool saveSkin(bool ask, const QString& scenePath, const QString& note = QString()) = 0;
    // The house generated from the floor plan written as the package
    // zipPath with its meshes named after houseName; false when not written.
    virtual bool exportGeneratedHouse(const QString& houseName, const QString& zipPath) = 0;

    // ---- The house entities of a save as -----------------------------------------
    // Takes the named entities out of the scene, keeping each one's effect
    // records under its name (textures and materials still used elsewhere
    // stay loaded).
    virtual void removeHouseEntities(const std::vector<std::string>& names,
                                     std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>& kept) = 0;
    // The house package moved: the old package let go of (archives still
    // read by others stay), the new one added to the house's resource group.
    // False with the reason when OGRE refuses the new package.
    virtual bool movePackage(const std::string& group, const std::string& oldPackage, const std::string& newPackage,
                             std::string* error) = 0;
    // Makes an entity of the house package again under its name on the
    // node of its name and files it under the house resource; false when the
    // mesh cannot be loaded or the name is taken.
    virtual bool createHouseEntity(const std::string& group, const std::string& resource, const std::string& name,
                                   const std::string& mesh) = 0;
    // Gives a re-made entity the effect records it had.
    virtual void restoreEffects(const std::string& name, const std::vector<ZelCore::ZelEntityEffect>& kept) = 0;
    // The house skins follow the re-made entities' materials.
    virtual void registerEntitySkins(const std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>& kept) = 0;

    // ---- Names ----------------------------------------------------------------------
    // True when a name the user typed may name a house folder: a plain file
    // name by the program's rule (the main window also refuses the
    // characters other systems refuse).
    virtual bool acceptsHouseName(const QString& name) const
    {
        return ZelPlatform::isPlainFileName(name.toStdString());
    }

    // ---- Messages -----------------------------------------------------------------
    virtual void reportError(const QString& text) = 0;
    virtual void logLine(const QString& line) = 0;
};

} // namespace Zel
