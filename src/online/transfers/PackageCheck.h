// Reading a package from the service (a zip archive) before it is taken:
// its directory, what its members declare they expand to, against the
// program's limits (PackageLimits.h) and the free space of the disk it is
// unpacked onto, and each member read within its declared size. What is
// wrong with a package is a PackageProblem, which the download window tells
// the user in Chinese (TransferFailure.h).
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace Zel {

struct PackageProblem {
    enum Kind {
        None,
        // The package cannot be read whole: no zip archive, a broken
        // directory, a member's data broken or longer than it declares, or
        // members that clash (a file where another member needs a folder).
        Damaged,
        // A member whose name is no path inside the folder it goes to, or a
        // link (`member`).
        UnsafeMember,
        // Its members expand to more than kPackageMaxExpandedBytes
        // (`expanded`).
        TooLarge,
        // Its members expand to more than kPackageMaxExpansionRatio times
        // the package's size (`expanded`, `packed`).
        TooDense,
        // They expand to more than the disk they go to has free
        // (`expanded` as the disk counts it, `available`).
        NoRoom,
        // Writing stopped: the disk is full.
        DiskFull,
        // Writing stopped: the folder cannot be written (`folder`).
        NotWritable,
        // A house package without a scene file of its house.
        NoSceneFile,
    };
    Kind kind = None;
    QString member;
    qint64 expanded = 0;
    qint64 packed = 0;
    qint64 available = 0;
    QString folder;
    // What happened, in English, for the log.
    QString detail;

    explicit operator bool() const { return kind != None; }
};

// One member as the package's directory declares it.
struct PackageMember {
    QString name; // as the program reads it (see decoding in PackageCheck.cpp)
    bool folder = false;
    bool link = false;
    qint64 size = 0; // declared size once expanded
};

struct PackageDirectory {
    std::vector<PackageMember> members;
    // The declared sizes of all members together.
    qint64 expanded = 0;
    // Damaged when the directory cannot be read whole.
    PackageProblem problem;
};

// The package's members, in package order.
PackageDirectory readPackageDirectory(const QString& packagePath);

// TooLarge or TooDense for members that expand to `expanded` bytes out of a
// package of `packed` bytes; none when the limits hold.
PackageProblem expansionProblem(qint64 expanded, qint64 packed);

// How a member's data came out.
enum class MemberRead { Whole, Damaged, NotTaken };
// Reads the zip's current member (a minizip unzFile) through `take`, chunk
// by chunk: Damaged when its data is broken (its checksum included) or
// runs past `declaredSize`, NotTaken when `take` refused a chunk.
MemberRead readCurrentMember(void* zip, qint64 declaredSize, const std::function<bool(const char*, int)>& take);

// A product package the download has fetched to `packagePath`: its
// directory reads, its members stay within the limits, and each of them
// reads whole within its declared size. None when it may be loaded.
PackageProblem checkProductPackage(const QString& packagePath);

} // namespace Zel
