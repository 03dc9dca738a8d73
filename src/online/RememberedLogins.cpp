/*
 * Converts login records to and from a flat binary stream and reads or replaces the file that
 * holds it. Encoding uses QDataStream, while decoding uses a bounds-checked reader that must
 * follow the same field order and widths. A damaged tail costs only the records from that point
 * on.
 */
#include "RememberedLogins.h"

#include "ZelAtomicFile.h"

#include <QDataStream>
#include <QFile>
#include <QtEndian>

namespace Zel {

namespace {

// Pinned so that the byte layout does not follow the default of the Qt release in use.
constexpr int kStreamVersion = 12;

// Bounded big-endian reader over the file's bytes.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_pos >= m_bytes.size(); }

    bool readU32(quint32& value)
    {
        // Comparing against the bytes left avoids reading past the end; on failure the position
        // does not move.
        if (m_bytes.size() - m_pos < 4)
            return false;
        value = qFromBigEndian<quint32>(m_bytes.constData() + m_pos);
        m_pos += 4;
        return true;
    }

    bool readBool(bool& value)
    {
        if (m_bytes.size() - m_pos < 1)
            return false;
        value = m_bytes.at(m_pos++) != 0;
        return true;
    }

    // The prefix counts bytes, not characters: "ab" is stored as 00 00 00 04 00 61 00 62.
    bool readString(QString& value)
    {
        quint32 bytes = 0;
        if (!readU32(bytes))
            return false;
        // This length marks a null string, which is kept apart from an empty one of length 0.
        if (bytes == 0xFFFFFFFFu) {
            value = QString();
            return true;
        }
        // Checked before the resize, so a damaged length cannot cause a huge allocation.
        if ((bytes & 1u) != 0 || bytes > quint32(m_bytes.size() - m_pos))
            return false;
        const int units = int(bytes / 2);
        value.resize(units);
        for (int i = 0; i < units; ++i)
            value[i] = QChar(qFromBigEndian<quint16>(m_bytes.constData() + m_pos + 2 * i));
        if (units == 0)
            value = QStringLiteral("");
        m_pos += int(bytes);
        return true;
    }

private:
    // Held by reference, so the byte array must outlive the reader.
    const QByteArray& m_bytes;
    int m_pos = 0;
};

} // namespace

QByteArray encodeRememberedLogins(const RememberedLoginList& records)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    // Changing this order or a field's type makes existing files unreadable.
    for (const RememberedLogin& r : records)
        out << r.userName << r.credential << r.remember << r.reserved << r.passwordLength << r.lastUsed;
    return bytes;
}

RememberedLoginList decodeRememberedLogins(const QByteArray& bytes)
{
    RememberedLoginList records;
    Reader in(bytes);
    while (!in.atEnd()) {
        RememberedLogin r;
        // Read as unsigned, so a stored -1 becomes 4294967295 and fails the upper limit too.
        quint32 length = 0;
        if (!in.readString(r.userName) || !in.readString(r.credential) || !in.readBool(r.remember)
            || !in.readBool(r.reserved) || !in.readU32(length) || !in.readBool(r.lastUsed))
            break;
        // A password field holds at most 32767 characters; more is damage.
        if (length > 32767u)
            break;
        r.passwordLength = qint32(length);
        records.append(r);
    }
    return records;
}

RememberedLoginList readRememberedLoginFile(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // If the limit cuts through a record, decoding drops that partial record and keeps those
    // before it.
    return decodeRememberedLogins(file.read(maxBytes));
}

bool writeRememberedLoginFile(const QString& path, const RememberedLoginList& records, int* errorNumber)
{
    // Owner-only before the content goes in, whatever the old file had.
    const QByteArray bytes = encodeRememberedLogins(records);
    std::string why;
    // The mode is given to the writer rather than set afterwards, so the credentials are not
    // briefly readable by others.
    return ZelCore::writeFileAtomically(QFile::encodeName(path).toStdString(), bytes.constData(),
                                        static_cast<std::size_t>(bytes.size()), &why, errorNumber, 0600);
}

} // namespace Zel
