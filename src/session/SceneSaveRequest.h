// A save of the open scene as the commands ask the document for it, and
// what the save wrote.
#pragma once

#include "HouseIdentity.h"

#include <QString>

namespace Zel {

struct SceneSaveRequest
{
    // A save as: the house the scene becomes (a house of the library about
    // to be made, HouseIdentity::inLibraryFolder). A save in place writes
    // the open house and leaves this null.
    HouseIdentity target;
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
    // The name the service keeps the house picture under.
    QString listedPictureName;
};

} // namespace Zel
