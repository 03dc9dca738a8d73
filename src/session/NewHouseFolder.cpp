/*
 * Copies a list of files into a staging folder, then gives them their place in one of two ways:
 * the whole folder is renamed when the wanted name is free, or the files are renamed one by one
 * into the folder already there. StagingFolder's destructor clears up on each return unless
 * taken() was called, so an error path only has to fill in the failure record and return false.
 */
#include "NewHouseFolder.h"

#include "ZelAtomicFile.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace Zel {

namespace {

namespace fs = std::filesystem;

QString qtPath(const fs::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// Fills the whole record and returns false, so a failing step can report and leave in one
// statement.
bool failed(NewHouseFolderFailure* failure, int file, const std::string& detail, int errorNumber)
{
    failure->file = file;
    failure->detail = detail;
    failure->errorNumber = errorNumber;
    return false;
}

// The folder's entries reach the disk: a rename in it is kept.
void flushFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The hidden folder goes unless it took the folder's name.
class StagingFolder {
public:
    explicit StagingFolder(fs::path path) : m_path(std::move(path)) {}
    ~StagingFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            fs::remove_all(m_path, ignored);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const fs::path& path() const { return m_path; }
    void taken() { m_path.clear(); }

private:
    fs::path m_path;
};

} // namespace

bool makeNewHouseFolder(const fs::path& folder, const std::vector<NewHouseFile>& files, const HouseFileMove& move,
                        NewHouseFolderFailure* failure)
{
    std::error_code error;
    fs::create_directories(folder.parent_path(), error);
    if (error)
        return failed(failure, -1, folder.parent_path().native() + ": " + error.message(), error.value());
    std::string why;
    int number = 0;
    StagingFolder staging(ZelCore::createTemporaryFolder(folder.native(), &why, &number));
    if (staging.path().empty())
        return failed(failure, -1, why, number);
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!ZelCore::copyFileAtomically(files[i].from.native(), (staging.path() / files[i].name).native(), &why,
                                         &number))
            return failed(failure, static_cast<int>(i), why, number);

    if (!fs::exists(folder, error)) {
        QString moveError;
        // A supplied move may fail without a system call; cleared first, errno then reads 0
        // instead of a number left by an earlier call.
        errno = 0;
        const bool moved = move ? move(qtPath(staging.path()), qtPath(folder), &moveError)
                                : std::rename(staging.path().c_str(), folder.c_str()) == 0;
        if (!moved) {
            number = errno;
            return failed(failure, -1,
                          move ? moveError.toStdString()
                               : staging.path().native() + " -> " + folder.native() + ": " + std::strerror(number),
                          number);
        }
        // The staging path now lives on under the final name, so the destructor is told to let go
        // of it. The parent is flushed because it holds the renamed entry.
        staging.taken();
        flushFolder(folder.parent_path());
        return true;
    }
    // A folder of that name is there: the copies move in beside what it
    // holds, which stays; a move that fails takes those before it out again.
    std::vector<fs::path> movedIn;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path target = folder / files[i].name;
        // symlink_status does not follow links, so a link whose target is gone still counts as
        // present; rename would otherwise replace it.
        if (fs::exists(fs::symlink_status(target, error)))
            continue;
        if (std::rename((staging.path() / files[i].name).c_str(), target.c_str()) != 0) {
            // Saved before the removals, which may change errno.
            number = errno;
            // Only files this call moved are listed. With a, b and c, where a was already there, b
            // moved and c fails, b is removed and a stays.
            for (const fs::path& moved : movedIn)
                fs::remove(moved, error);
            return failed(failure, static_cast<int>(i), target.native() + ": " + std::strerror(number), number);
        }
        movedIn.push_back(target);
    }
    flushFolder(folder);
    return true;
}

} // namespace Zel
