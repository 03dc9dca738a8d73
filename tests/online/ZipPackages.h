// Zip packages for tests, written member by member with minizip, read back,
// and given false sizes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>

struct ZipMember {
    QString name;
    QByteArray bytes;
    bool link = false; // a symbolic link made on a Unix host
    // When set, the name as stored, byte for byte, without the UTF-8 flag
    // (as packages of the program's Windows days store GB2312 names).
    QByteArray storedName;
};
// Writes a zip package; false when minizip could not.
bool writeZip(const QString& path, const QList<ZipMember>& members);
// The bytes of a zip package of those members (empty when minizip could
// not write it).
QByteArray zipBytes(const QList<ZipMember>& members);
// Changes what a package written by writeZip declares the member
// `storedName` expands to, in its local header and in the directory; false
// when the member is not there.
bool setDeclaredSize(QByteArray& package, const QByteArray& storedName, quint32 size);
// Every member of a zip package with its bytes, by stored name; empty when
// the package cannot be opened.
std::map<QString, QByteArray> readZip(const QString& path);
