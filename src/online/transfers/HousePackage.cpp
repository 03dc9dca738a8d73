#include "HousePackage.h"

#include "HouseFileNames.h"
#include "HouseSceneFile.h"
#include "InsidePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>

#include <unzip.h>

#include <memory>
#include <string>
#include <vector>

namespace Zel {

namespace {

constexpr unsigned long kUtf8NameFlag = 1u << 11;
constexpr unsigned kUnixHost = 3;
constexpr unsigned long kTypeMask = 0170000;
constexpr unsigned long kLinkType = 0120000;

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using ZipFile = std::unique_ptr<void, ZipCloser>;

struct Member {
    QString name; // as stored
    bool folder = false;
};

// True when every byte above ASCII pairs into a character of the GB2312
// table's assigned rows (both bytes A1-FE, rows AA-AF and F8-FE empty).
// UTF-8 seldom passes: its continuation bytes 80-A0 fall outside the table.
bool isGb2312Text(const QByteArray& raw)
{
    for (int i = 0; i < raw.size(); ++i) {
        const auto lead = static_cast<unsigned char>(raw[i]);
        if (lead < 0x80)
            continue;
        if (i + 1 >= raw.size())
            return false;
        const auto trail = static_cast<unsigned char>(raw[++i]);
        if (lead < 0xA1 || lead > 0xF7 || (lead >= 0xAA && lead <= 0xAF) || trail < 0xA1 || trail == 0xFF)
            return false;
    }
    return true;
}

// A member's name as the program reads it. Without the UTF-8 flag a name is
// GB2312, as the program's packages store theirs (its own packer too), even
// where the same bytes also read as UTF-8 ("\xc4\xbe", 木); a name that is
// no GB2312 but UTF-8 comes from a packer that left the flag out.
QString decodeName(const QByteArray& raw, unsigned long flags)
{
    if (flags & kUtf8NameFlag)
        return QString::fromUtf8(raw);
    if (isGb2312Text(raw))
        return QTextCodec::codecForName("GB18030")->toUnicode(raw);
    QTextCodec::ConverterState state;
    const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(raw.constData(), raw.size(), &state);
    if (state.invalidChars == 0)
        return utf8;
    // Packages made on Chinese Windows may use GBK beyond GB2312.
    return QTextCodec::codecForName("GB18030")->toUnicode(raw);
}

bool isLink(const unz_file_info64& info)
{
    return (info.version >> 8) == kUnixHost && ((info.external_fa >> 16) & kTypeMask) == kLinkType;
}

UnpackedHouse failure(const QString& error)
{
    UnpackedHouse result;
    result.error = error;
    return result;
}

UnpackedHouse damage(const QString& error)
{
    UnpackedHouse result = failure(error);
    result.damaged = true;
    return result;
}

enum class MemberRead { Whole, Damaged, NotWritten };

MemberRead readCurrent(unzFile zip, const QString& target)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return MemberRead::Damaged;
    QFile out(target);
    bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    bool read = true;
    char buffer[64 * 1024];
    while (written) {
        const int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (n < 0)
            read = false;
        if (n <= 0)
            break;
        written = out.write(buffer, n) == n;
    }
    // Closing checks the member's CRC once it has been read whole.
    const bool closed = unzCloseCurrentFile(zip) == UNZ_OK;
    out.close();
    if (!read || (written && !closed))
        return MemberRead::Damaged;
    return written && out.error() == QFileDevice::NoError ? MemberRead::Whole : MemberRead::NotWritten;
}

} // namespace

bool isSafeMemberPath(const QString& path)
{
    const std::string bytes = path.toStdString();
    return path.endsWith(QLatin1Char('/')) ? ZelPlatform::isFolderInsideFolder(bytes)
                                           : ZelPlatform::isPathInsideFolder(bytes);
}

UnpackedHouse unpackHousePackage(const QString& packagePath, const QString& folder)
{
    ZipFile zip(unzOpen64(QFile::encodeName(packagePath).constData()));
    if (!zip)
        return damage(QStringLiteral("not a zip package: %1").arg(packagePath));

    // First every member's name and kind: one bad member refuses them all.
    std::vector<Member> members;
    int rc = unzGoToFirstFile(zip.get());
    while (rc == UNZ_OK) {
        unz_file_info64 info{};
        char name[1024];
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return damage(QStringLiteral("damaged package: %1").arg(packagePath));
        const QByteArray raw(name, static_cast<int>(qstrnlen(name, sizeof name)));
        Member member;
        member.name = decodeName(raw, info.flag);
        if (!isSafeMemberPath(member.name))
            return failure(QStringLiteral("the member %1 is no path inside the house folder").arg(member.name));
        if (isLink(info))
            return failure(QStringLiteral("the member %1 is a link").arg(member.name));
        member.folder = member.name.endsWith(QLatin1Char('/'));
        members.push_back(member);
        rc = unzGoToNextFile(zip.get());
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        return damage(QStringLiteral("damaged package: %1").arg(packagePath));

    // Then unpack into a staging folder beside the target.
    const QFileInfo target(folder);
    if (!QDir().mkpath(target.absolutePath()))
        return failure(QStringLiteral("cannot make %1").arg(target.absolutePath()));
    QTemporaryDir staging(target.absolutePath() + QStringLiteral("/.unpack-XXXXXX"));
    if (!staging.isValid())
        return failure(QStringLiteral("cannot unpack beside %1").arg(folder));

    UnpackedHouse result;
    rc = unzGoToFirstFile(zip.get());
    for (const Member& member : members) {
        if (rc != UNZ_OK)
            return damage(QStringLiteral("damaged package: %1").arg(packagePath));
        // Names stay as the package has them: on a case-sensitive system a
        // name written otherwise is another file than the one the house's
        // scene names. A checked name spells its path one way only.
        const QString relative = member.folder ? member.name.chopped(1) : member.name;
        if (member.folder) {
            if (!QDir(staging.path()).mkpath(relative))
                return failure(QStringLiteral("cannot make the folder %1").arg(relative));
        } else {
            const QString out = staging.path() + QLatin1Char('/') + relative;
            if (!QDir().mkpath(QFileInfo(out).absolutePath()))
                return failure(QStringLiteral("cannot unpack %1").arg(member.name));
            const MemberRead read = readCurrent(zip.get(), out);
            if (read == MemberRead::Damaged)
                return damage(QStringLiteral("the member %1 is damaged").arg(member.name));
            if (read == MemberRead::NotWritten)
                return failure(QStringLiteral("cannot unpack %1").arg(member.name));
            result.files.removeAll(relative);
            result.files.append(relative);
        }
        rc = unzGoToNextFile(zip.get());
    }
    zip.reset();

    std::vector<std::string> names;
    for (const QString& file : result.files)
        names.push_back(file.toStdString());
    const std::string house = ZelPlatform::groupOfResourceName(QFileInfo(packagePath).fileName().toStdString());
    result.sceneFile = QString::fromStdString(ZelPlatform::chooseHouseSceneFile(names, house));

    // Everything came out whole: move it in, replacing older copies.
    QDir().mkpath(folder);
    for (const QString& file : result.files) {
        const QString destination = folder + QLatin1Char('/') + file;
        QDir().mkpath(QFileInfo(destination).absolutePath());
        if (QFileInfo::exists(destination))
            QFile::remove(destination);
        if (!QFile::rename(staging.path() + QLatin1Char('/') + file, destination))
            return failure(QStringLiteral("cannot write %1").arg(destination));
    }
    result.ok = true;
    return result;
}

} // namespace Zel
