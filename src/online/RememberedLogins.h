// The remembered logins of ./media/halvorinth.db: a sequence of records,
// each written by a QDataStream of version 12 (big-endian): userName
// (QString), credential (QString), remember (bool), reserved (bool),
// passwordLength (qint32), lastUsed (bool). Nothing before, between or
// after the records.
//
// On this platform the file is protected by its mode: it is written
// atomically and readable by its owner only.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace Zel {

struct RememberedLogin {
    QString userName;
    QString credential = QStringLiteral(""); // empty, not null, unless read so
    bool remember = false;
    bool reserved = false;
    qint32 passwordLength = 0;
    bool lastUsed = false;
};

using RememberedLoginList = QList<RememberedLogin>;

// The record stream of `records`, in list order.
QByteArray encodeRememberedLogins(const RememberedLoginList& records);
// Records of a stream, in order. Reading stops at the first record that is
// cut short or damaged (a string longer than what is left, an odd byte
// count, a password length outside 0..32767); the records before it are
// returned.
RememberedLoginList decodeRememberedLogins(const QByteArray& bytes);

// Reads a file of records; a missing or unreadable file gives none. At most
// `maxBytes` of the file are looked at.
RememberedLoginList readRememberedLoginFile(const QString& path, qint64 maxBytes = 16 * 1024 * 1024);
// Replaces the file's content with `records`, atomically (every byte
// written and flushed to disk before the new file takes the old one's
// place), mode 0600. False when the file cannot be written (the old content
// then stays), with the system's error number in *errorNumber.
bool writeRememberedLoginFile(const QString& path, const RememberedLoginList& records, int* errorNumber = nullptr);

} // namespace Zel
