// A work listed on the online service: known by its id and its owner, never
// by the name of a folder or file. A house opened from the house library,
// or saved and listed, is that work until another scene comes.
#pragma once

#include <QString>

namespace Zel {

struct ListedWork {
    QString id;    // the service's id of the work
    QString owner; // the user whose work it is

    bool isNull() const { return id.isEmpty(); }
    // The work is `user`'s own (a save may change it).
    bool ownedBy(const QString& user) const { return !id.isEmpty() && !user.isEmpty() && owner == user; }
    bool operator==(const ListedWork& other) const { return id == other.id && owner == other.owner; }
    bool operator!=(const ListedWork& other) const { return !(*this == other); }
};

} // namespace Zel
