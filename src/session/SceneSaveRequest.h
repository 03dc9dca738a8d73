// A save of the open scene as the commands ask the document for it, and
// what the save wrote.
#pragma once

#include <QString>

namespace Zel {

struct SceneSaveRequest
{
    // The house's folder (ends in "/"); made when it went missing.
    QString houseFolder;
    // The house's name: its picture is "<house>.jpg" in the folder, the
    // skin scheme's copy "<house>_<scheme>.jpg".
    QString house;
    // Where the scene file goes; empty: the scene's own file.
    QString sceneFile;
    // The skin scheme the changed skins are recorded under.
    QString schemeName;
};

struct SceneSaveResult
{
    bool saved = false;
    // Why not, in the user's words (empty when saved).
    QString error;
    // Saved, but a part went otherwise than asked, in the user's words (told
    // with the success; empty when all went as asked).
    QString warning;
    // The house picture and the scheme's copy of it (written only when
    // saved).
    QString picture;
    QString schemePicture;
};

} // namespace Zel
