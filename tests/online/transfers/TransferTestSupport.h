// Test helpers for the transfer windows: a host that records what the
// windows tell it, a watcher that answers message boxes, and zip packages
// written member by member.
#pragma once

#include "TransferHost.h"
#include "ZipPackages.h"

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <map>

struct RecordingHost : Zel::TransferHost {
    QTemporaryDir folder;
    QString server;
    QString user = QStringLiteral("alice");
    // The session of the user's sign-in (the tests sign in on the service).
    QByteArray session;
    bool queueEmpty = true;
    bool deleteThumb = false;
    QString sceneGroup;

    QStringList arrived;
    QStringList failed;
    int housesDone = 0;
    QList<QPair<QString, QString>> resPaths;
    QStringList saved;
    QList<QPair<QString, QString>> openedHouses;
    // Asked to open a copy held here of a house the service does not have;
    // the answer given.
    QStringList heldAsked;
    bool holdsHouse = false;

    QString serverUrl() const override { return server; }
    QString userName() const override { return user; }
    QByteArray sessionToken() const override { return session; }
    QString programFolder() const override { return folder.path(); }
    bool houseQueueEmpty() const override { return queueEmpty; }
    void downloadArrived(const QString& name) override { arrived.append(name); }
    void houseDownloadDone(const QString&) override { ++housesDone; }
    void downloadFailed(const QString& key) override { failed.append(key); }
    void setResPath(const QString& key, const QString& serverFolder) override { resPaths.append({key, serverFolder}); }
    void saveDownloaded(const QString& name) override { saved.append(name); }
    void openDownloadedHouse(const QString& sceneFile, const QString& houseFolder) override
    {
        openedHouses.append({sceneFile, houseFolder});
    }
    bool openHeldHouse(const QString& key) override
    {
        heldAsked.append(key);
        return holdsHouse;
    }
    bool takeDeleteUploadedThumb() override
    {
        const bool was = deleteThumb;
        deleteThumb = false;
        return was;
    }
    QString sceneGroupName() const override { return sceneGroup; }

    QString path(const QString& relative) const { return folder.path() + QLatin1Char('/') + relative; }
    // Every file below the program folder, relative, sorted.
    QStringList files() const;
};

// Answers each message box that opens with `answer` (or its only button)
// and keeps its title and text.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok);
    QStringList texts;
    QStringList titles;
    // Called with each box before it is answered, when set.
    std::function<void(QMessageBox*)> seen;

private:
    QTimer m_timer;
    QMessageBox::StandardButton m_answer;
};

QByteArray readAll(const QString& path);
// Every file below `folder` (hidden and system entries too) with its bytes,
// by path relative to it.
std::map<QString, QByteArray> fileBytesBelow(const QString& folder);
bool writeBytes(const QString& path, const QByteArray& bytes);
QByteArray patternBytes(int size, unsigned seed);
