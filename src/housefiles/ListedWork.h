// A work listed on the online service: known by its id and its owner, never
// by the name of a folder or file. A house opened from the house library,
// or saved and listed, is that work until another scene comes.
#pragma once

#include <QString>

#include <utility>

namespace Zel {

struct ListedWork {
    ListedWork() = default;
    ListedWork(QString id, QString owner, QString pictureName = QString())
        : id(std::move(id)), owner(std::move(owner)), pictureName(std::move(pictureName))
    {
    }

    QString id;    // the service's id of the work
    QString owner; // the user whose work it is
    // The name the service keeps the work's picture under ("<name>.jpg"),
    // from which the house library names the work's package and its folder
    // here: a new picture of the work goes by it, whatever the folder the
    // house lies in is called (empty when not known).
    QString pictureName;

    bool isNull() const { return id.isEmpty(); }
    // The work is `user`'s own (a save may change it).
    bool ownedBy(const QString& user) const { return !id.isEmpty() && !user.isEmpty() && owner == user; }
    bool operator==(const ListedWork& other) const { return id == other.id && owner == other.owner; }
    bool operator!=(const ListedWork& other) const { return !(*this == other); }
};

} // namespace Zel
