/*
 * Supports the transfer tests with file helpers and a poller that closes message boxes. The poller
 * runs on timer ticks, so it needs a running event loop; a modal box's own loop serves too. File
 * listings and byte maps use paths relative to the folder searched.
 */
#include "TransferTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <random>

QStringList RecordingHost::files() const
{
    QStringList out;
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(folder.path()).relativeFilePath(it.next()));
    // Directory iteration has no fixed order; sorting lets tests compare against literal lists.
    out.sort();
    return out;
}

BoxAnswerer::BoxAnswerer(QMessageBox::StandardButton answer) : m_answer(answer)
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || box->property("answered").toBool())
                continue;
            // Set before the callback and click, so a box still visible at a later tick isn't
            // recorded twice.
            box->setProperty("answered", true);
            titles.append(box->windowTitle());
            texts.append(box->text());
            if (seen)
                seen(box);
            QAbstractButton* button = box->button(m_answer);
            // A box lacking the wanted button, such as No on an OK-only box, gets its first button
            // clicked.
            if (!button && !box->buttons().isEmpty())
                button = box->buttons().first();
            if (button)
                button->click();
        }
    });
    m_timer.start(10);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // The marker tells an unopenable file from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

std::map<QString, QByteArray> fileBytesBelow(const QString& folder)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out[QDir(folder).relativeFilePath(path)] = readAll(path);
    }
    return out;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray patternBytes(int size, unsigned seed)
{
    // Equal seeds and sizes give equal bytes.
    std::mt19937 random(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}
