#include "PackageCheck.h"

#include "PackageLimits.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <unzip.h>

#include <memory>

namespace Zel {

namespace {

constexpr unsigned long kUtf8NameFlag = 1u << 11;
constexpr unsigned kUnixHost = 3;
constexpr unsigned long kTypeMask = 0170000;
constexpr unsigned long kLinkType = 0120000;
constexpr qint64 kSizeCeiling = qint64(1) << 62;

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using ZipFile = std::unique_ptr<void, ZipCloser>;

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

PackageProblem damaged(const QString& detail)
{
    PackageProblem problem;
    problem.kind = PackageProblem::Damaged;
    problem.detail = detail;
    return problem;
}

} // namespace

PackageDirectory readPackageDirectory(const QString& packagePath)
{
    PackageDirectory directory;
    ZipFile zip(unzOpen64(QFile::encodeName(packagePath).constData()));
    if (!zip) {
        directory.problem = damaged(QStringLiteral("not a zip package: %1").arg(packagePath));
        return directory;
    }
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK) {
        directory.problem = damaged(QStringLiteral("damaged package: %1").arg(packagePath));
        return directory;
    }
    // A package without members has no directory entry to go to.
    int rc = global.number_entry == 0 ? UNZ_END_OF_LIST_OF_FILE : unzGoToFirstFile(zip.get());
    while (rc == UNZ_OK) {
        unz_file_info64 info{};
        char name[1024];
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            directory.problem = damaged(QStringLiteral("damaged package: %1").arg(packagePath));
            return directory;
        }
        PackageMember member;
        member.name = decodeName(QByteArray(name, static_cast<int>(qstrnlen(name, sizeof name))), info.flag);
        member.folder = member.name.endsWith(QLatin1Char('/'));
        member.link = isLink(info);
        // Sizes held below 2^62, far past every limit, so that they add up.
        member.size = static_cast<qint64>(qMin<ZPOS64_T>(info.uncompressed_size, kSizeCeiling));
        directory.expanded = qMin(directory.expanded + member.size, kSizeCeiling);
        directory.members.push_back(member);
        rc = unzGoToNextFile(zip.get());
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        directory.problem = damaged(QStringLiteral("damaged package: %1").arg(packagePath));
    return directory;
}

PackageProblem expansionProblem(qint64 expanded, qint64 packed)
{
    PackageProblem problem;
    problem.expanded = expanded;
    problem.packed = packed;
    if (expanded > kPackageMaxExpandedBytes) {
        problem.kind = PackageProblem::TooLarge;
        problem.detail = QStringLiteral("its members expand to %1 bytes, more than %2").arg(expanded).arg(kPackageMaxExpandedBytes);
    } else if (expanded > kPackageAnyRatioBytes && expanded > qMax<qint64>(packed, 1) * kPackageMaxExpansionRatio) {
        problem.kind = PackageProblem::TooDense;
        problem.detail = QStringLiteral("its members expand to %1 bytes from %2, more than %3 times")
                             .arg(expanded)
                             .arg(packed)
                             .arg(kPackageMaxExpansionRatio);
    }
    return problem;
}

MemberRead readCurrentMember(void* zip, qint64 declaredSize, const std::function<bool(const char*, int)>& take)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return MemberRead::Damaged;
    qint64 total = 0;
    bool read = true;
    bool taken = true;
    char buffer[64 * 1024];
    for (;;) {
        const int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (n < 0)
            read = false;
        if (n <= 0)
            break;
        // A member that inflates past what it declared stops here.
        total += n;
        if (total > declaredSize) {
            read = false;
            break;
        }
        if (!take(buffer, n)) {
            taken = false;
            break;
        }
    }
    // Closing checks the member's checksum once it has been read whole.
    const bool closed = unzCloseCurrentFile(zip) == UNZ_OK;
    if (!read || (taken && !closed))
        return MemberRead::Damaged;
    return taken ? MemberRead::Whole : MemberRead::NotTaken;
}

PackageProblem checkProductPackage(const QString& packagePath)
{
    const PackageDirectory directory = readPackageDirectory(packagePath);
    if (directory.problem)
        return directory.problem;
    if (PackageProblem problem = expansionProblem(directory.expanded, QFileInfo(packagePath).size()))
        return problem;
    ZipFile zip(unzOpen64(QFile::encodeName(packagePath).constData()));
    if (!zip)
        return damaged(QStringLiteral("not a zip package: %1").arg(packagePath));
    int rc = unzGoToFirstFile(zip.get());
    for (const PackageMember& member : directory.members) {
        if (rc != UNZ_OK)
            return damaged(QStringLiteral("damaged package: %1").arg(packagePath));
        const MemberRead read = readCurrentMember(zip.get(), member.size, [](const char*, int) { return true; });
        if (read != MemberRead::Whole)
            return damaged(QStringLiteral("the member %1 is damaged").arg(member.name));
        rc = unzGoToNextFile(zip.get());
    }
    return PackageProblem();
}

} // namespace Zel
