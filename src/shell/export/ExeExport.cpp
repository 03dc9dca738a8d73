/*
 * Builds a stand-alone viewer by writing a scene and its files as resources into a copy of a
 * program file. exportToExe drives it: a TemporaryCopy makes the copy beside the target,
 * embedResource is called once per part on that copy, and taking the target's name is the last
 * step that can fail. The copy object's lifetime is the rollback, so an early return needs no
 * clean-up of its own. Failures carry a log detail and a part name, which exportMessage turns into
 * the user's text.
 */
#include "ExeExport.h"

#include "ZelExeResources.h"
#include "ZelPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace Zel {

namespace {

// The viewer program under a temporary name beside the target; removed
// when it goes unless kept.
class TemporaryCopy {
public:
    // QTemporaryFile fills in the X's, so a target Villa.exe gives .Villa.exe. and six random
    // characters. The file must lie in the target's own folder, because keepAs renames it and a
    // rename cannot cross file systems.
    explicit TemporaryCopy(const QString& target)
        : m_file(QFileInfo(target).absolutePath() + QLatin1Char('/') + QLatin1Char('.')
                 + QFileInfo(target).fileName() + QStringLiteral(".XXXXXX"))
    {
    }
    ~TemporaryCopy()
    {
        // Before fill has created a file m_path is empty and there is nothing to remove; after
        // keepAs the file no longer has this name.
        if (!m_kept)
            QFile::remove(m_path);
    }

    // Creates the file and copies the program into it. On failure
    // *programUnreadable tells whether the program could not be read (else
    // the copy could not be written).
    bool fill(const QString& program, QString* why, bool* programUnreadable)
    {
        QFile source(program);
        *programUnreadable = false;
        if (!source.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("cannot read %1: %2").arg(program, source.errorString());
            *programUnreadable = true;
            return false;
        }
        // Removal is left to the destructor and m_kept from here on, so QTemporaryFile must not
        // delete the file by itself.
        m_file.setAutoRemove(false);
        if (!m_file.open()) {
            *why = QStringLiteral("cannot write beside %1: %2").arg(m_file.fileTemplate(), m_file.errorString());
            return false;
        }
        m_path = m_file.fileName();
        while (!source.atEnd()) {
            const QByteArray chunk = source.read(1 << 20);
            // Chunks are at most 1 MiB, so a large program is not held in memory whole. An empty
            // chunk before the end means a read error, and without this check the loop would not
            // finish.
            if (chunk.isEmpty() || m_file.write(chunk) != chunk.size()) {
                *why = QStringLiteral("cannot copy %1 to %2").arg(program, m_path);
                return false;
            }
        }
        // Buffered bytes can still fail to reach the disk, on a full one for example, so the flush
        // is checked before close, which returns nothing.
        if (!m_file.flush()) {
            *why = QStringLiteral("cannot write %1").arg(m_path);
            return false;
        }
        m_file.close();
        return true;
    }

    // Executable, then under the target's name.
    bool keepAs(const QString& target, QString* why)
    {
        const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        // The mode is set before the rename, since QTemporaryFile creates files for the owner only
        // and the target's name would otherwise show, for a moment, a program that cannot be run.
        // std::rename replaces an existing file on Unix, where QFile::rename would refuse.
        if (!QFile::setPermissions(m_path, mode)
            || std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) != 0) {
            *why = QStringLiteral("cannot put %1 under the name %2").arg(m_path, target);
            return false;
        }
        m_kept = true;
        return true;
    }

    const QString& path() const { return m_path; }

private:
    QTemporaryFile m_file;
    QString m_path;
    bool m_kept = false;
};

} // namespace

bool embedResource(const QString& source, const QString& type, std::uint16_t id, const QString& target, QString* why)
{
    // Read by its name on disk: a user's file may keep a GB2312 name there.
    const std::string onDisk = ZelPlatform::existingStoredPath(QFile::encodeName(source).toStdString());
    std::ifstream file(onDisk, std::ios::binary);
    std::string bytes;
    bool read = static_cast<bool>(file);
    std::vector<char> buffer(1 << 16);
    while (read) {
        // A short read sets the end and fail flags, but gcount still tells how many bytes came, so
        // they are appended before the state is looked at. A file of 70000 bytes gives 65536 and
        // then 4464, and the second read ends the loop with read still true. An empty file passes
        // too, as zero bytes.
        file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        bytes.append(buffer.data(), static_cast<std::size_t>(file.gcount()));
        if (file.bad())
            read = false;
        else if (!file)
            break;
    }
    if (!read) {
        if (why)
            *why = QStringLiteral("cannot read %1: %2").arg(source, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    file.close();
    std::string error;
    if (!ZelPlatform::updateExeResource(QFile::encodeName(target).toStdString(), type.toStdString(), id, 0,
                                        bytes,
                                        &error)) {
        if (why)
            *why = QString::fromStdString(error);
        return false;
    }
    return true;
}

QString exportPartOfItem(const std::string& type, const std::string& name)
{
    const QString shown = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
    return (type == kPackageResourceType ? QString::fromUtf8("模型包 ") : QString::fromUtf8("图片 ")) + shown;
}

QString exportPartOfScene(const QString& sceneFile)
{
    return QString::fromUtf8("场景文件 ") + QFileInfo(sceneFile).fileName();
}

QString exportPartOfWorkFolder(const QString& folder)
{
    return QString::fromUtf8("临时文件夹 ") + folder;
}

QString exportPartOfProgram(const QString& program)
{
    return QString::fromUtf8("导出的程序 ") + program;
}

QString exportMessage(const ExportOutcome& outcome)
{
    const QString text = exportMessage(outcome.result);
    if (outcome.result == ExportResult::Done || outcome.part.isEmpty())
        return text;
    return text + QLatin1Char('\n') + QString::fromUtf8("出错的部分：") + outcome.part;
}

QString exportMessage(ExportResult result)
{
    switch (result) {
    case ExportResult::Done: return QString::fromUtf8("成功导出!");
    case ExportResult::TemplateMissing: return QString::fromUtf8("文件丢失，请与管理员联系！");
    case ExportResult::EmbedFailed: return QString::fromUtf8("无法写入，请于管理员联系！");
    case ExportResult::IndexFailed: return QString::fromUtf8("无法写入！");
    }
    return QString();
}

ExportOutcome exportToExe(const ExportPlan& plan, const QString& templateFile, const QString& target,
                          int startProgress, const std::function<void(int)>& progress, const QString& workFolder)
{
    const auto failed = [](ExportResult result, const QString& detail, const QString& part) {
        return ExportOutcome{result, detail, part};
    };
    // Refused before the copy exists, so a plan with too many files leaves the disk untouched.
    if (!plan.problem.isEmpty())
        return failed(ExportResult::EmbedFailed, plan.problem,
                      QString::fromUtf8("模型包和图片（多于 %1 个）").arg(kMaxFileResources));

    TemporaryCopy copy(target);
    QString why;
    bool programUnreadable = false;
    if (!copy.fill(templateFile, &why, &programUnreadable))
        return failed(ExportResult::TemplateMissing, why,
                      programUnreadable ? QString::fromUtf8("查看程序 ") + QFileInfo(templateFile).fileName()
                                        : exportPartOfProgram(target));
    if (!embedResource(plan.sceneFile, QString::fromLatin1(kSceneResourceType), kSceneResourceId, copy.path(), &why))
        return failed(ExportResult::EmbedFailed, why, exportPartOfScene(plan.sceneFile));

    int value = startProgress;
    for (const ExportItem& item : plan.items) {
        // Counted before the embedding: from a start of 98, three items report 99, 100 and 100.
        value = std::min(value + 1, 100);
        if (progress)
            progress(value);
        if (!embedResource(item.file, QString::fromStdString(item.type), item.id, copy.path(), &why))
            return failed(ExportResult::EmbedFailed, why, exportPartOfItem(item.type, item.name));
    }

    const QString indexPart = QString::fromUtf8("资源索引 resInfo.dat");
    const QString indexFolder = workFolder.isEmpty() ? QDir::tempPath() : workFolder;
    QTemporaryFile index(indexFolder + QStringLiteral("/resInfo.dat.XXXXXX"));
    const QByteArray text = resourceIndexText(plan.items);
    // The flush matters because embedResource reads the index through a stream of its own and
    // would miss bytes still held in this object's buffer.
    if (!index.open() || index.write(text) != text.size() || !index.flush()) {
        return failed(ExportResult::IndexFailed,
                      QStringLiteral("cannot write the index in %1: %2").arg(indexFolder, index.errorString()),
                      indexPart);
    }
    if (!embedResource(index.fileName(), QString::fromLatin1(kIndexResourceType), kIndexResourceId, copy.path(), &why))
        return failed(ExportResult::IndexFailed, why, indexPart);

    if (!copy.keepAs(target, &why))
        return failed(ExportResult::EmbedFailed, why, exportPartOfProgram(target));
    if (progress)
        progress(100);
    return ExportOutcome{};
}

} // namespace Zel
