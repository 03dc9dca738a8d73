// A scene file and its house package ("<house>.zip" beside it) put in place
// as one pair, and a pair whose install a crash cut short finished when the
// house is opened again.
//
// The install writes both files whole into a folder of its own beside them
// (".<house>-install-XXXXXX"), keeps what they replace as "<house>_bak.zip"
// and "<house>_bak.<extension>", and then writes a list named "ready" into
// that folder: the names of the files to move in, one per line, in order.
// Only then are they moved in (package first). While it runs it holds a
// lock on the house folder (the system's, gone with the program). A folder
// left behind with its list was cut short while moving in: the names still
// in it are moved in; one without its list was cut short before anything
// moved: it goes.
#pragma once

#include <QString>

#include <functional>

namespace Zel {

// Moves a written file over its place; false with the reason when it could
// not. A rename by default; tests put a failing step here.
using HouseFileMove = std::function<bool(const QString& from, const QString& to, QString* error)>;

struct HousePair {
    // Where the scene file goes; its package goes beside it as "<house>.zip".
    QString sceneFile;
    // The package to put in place (copied; it stays where it is).
    QString package;
    // Writes the new scene file to the given path; false with the reason
    // and the system's error number (0: none).
    std::function<bool(const QString& path, QString* error, int* errorNumber)> writeScene;
};

// Puts the pair in place. When a step fails the old pair stays (a package
// moved in whose scene file cannot follow goes back) and nothing of the
// install is left; false with the reason in *error (English, for the log)
// and, when a system call failed, its error number in *errorNumber
// (WriteFailure.h tells the user why). move: null for a rename.
bool installHousePair(const HousePair& pair, const HouseFileMove& move, QString* error, int* errorNumber = nullptr);

enum class InterruptedInstall {
    None,       // nothing was left by an install of this house
    Finished,   // an install cut short while moving in was finished
    Dropped,    // an install cut short before it moved anything was removed
    Busy,       // another program is installing this house's pair right now
    Failed,     // what was left could not be finished (*error says why)
};

// Finishes or removes what an install of sceneFile's pair left behind when
// it was cut short (a program that ended in the middle of it). Run before
// the scene file is read.
InterruptedInstall finishInterruptedInstall(const QString& sceneFile, QString* error);

} // namespace Zel
