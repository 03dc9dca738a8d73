// The save commands: save the open house (named first through the
// save-house dialog, or in place once it is a saved house), save it under a
// new name, save a house generated from the plan, save the skin scheme,
// save the selection as a module file and the selection's effects. A save
// runs one way down: the command checks and names (the save-house dialog
// only supplies the name), the scene's document writes (asking the 3D view
// for the house picture; a save as moves the house first), the window
// publishes the saved picture, and only then does the page register the
// work on the service. They are the part of the scene-file commands that
// writes the scene (SceneFileCommands owns them); the save question of the
// scene-file commands saves through saveThen.
#pragma once

#include "HouseIdentity.h"
#include "SaveFileDialog.h"
#include "SceneSession.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace Zel {

class CommandWindow;

// Asks for a skin scheme's name: parent, the house's scheme names (the
// first preselected, the text editable) and the OK. The name chosen.
using SkinNameDialog = std::function<QString(QWidget* parent, const QStringList& schemes, bool* ok)>;
QString runSkinNameDialog(QWidget* parent, const QStringList& schemes, bool* ok);

class SceneSaveCommands : public QObject
{
    Q_OBJECT
public:
    // What the saves keep about the open house.
    struct State {
        // The open scene is a house of the library saved (or opened from
        // the library) in this window: a save writes it in place. Otherwise
        // a save first names it through the save-house dialog. Whether it
        // changed since it was saved is the scene document's.
        bool sceneOpen = false;
        // The saved house's work is not listed on the service (it was saved
        // while the add-my-work page could not be reached, or its listing
        // failed): the next save offers the page again.
        bool workUnlisted = false;
    };

    SceneSaveCommands(SceneSession& session, CommandWindow& window, QObject* parent = nullptr);
    ~SceneSaveCommands() override;

    const State& state() const { return m_state; }
    // A house opened from or saved in the library, or not; either way its
    // listing is not known to be missing.
    void setSceneOpen(bool open)
    {
        m_state.sceneOpen = open;
        m_state.workUnlisted = false;
    }
    // Another scene takes the open one's place (or none does): whether its
    // work is listed is not known.
    void forgetListing() { m_state.workUnlisted = false; }

    // The skin scheme's name and the module's file; tests answer them.
    SkinNameDialog skinNameDialog = runSkinNameDialog;
    SaveFileDialog saveFileDialog = runSaveFileDialog;

    // The save question's Yes (保存): saves the open scene as Ctrl+S in the
    // 3D view would. True when it is saved now. False when it failed (said)
    // or waits for its name in the save-house dialog: then `then` runs once
    // that save has succeeded, and never when it failed or the naming was
    // given up.
    bool saveThen(std::function<void()> then);

public slots:
    // Asks for (ask) or takes the skin scheme's name and saves the open
    // house in place through its document: the house picture, the skins
    // recorded under the scheme and the scene file. The outcome is told
    // (with note added to a success); true when saved.
    bool saveSkin(bool ask, const QString& note);
    bool saveSkin(bool ask);
    bool saveSkin();
    void saveScene();
    void saveAsScene();
    void saveAsModel();
    void saveSingleEffect();
    void saveCustomScene();
    // The save-house dialog's answers (connected by the window): the house
    // is named and saved under `house` (its work registered afterwards when
    // the page holds it); the naming was given up; the work's listing ended.
    void saveNamedHouse(const QString& house, bool registrationHeld);
    void houseNameAbandoned();
    void workRegistrationEnded(bool listed, const QString& listedName, const QString& why);

signals:
    // A save that waited for the house's name (and its work's listing)
    // ended: saved or not.
    void houseSaveEnded(bool saved);

private:
    // How a house being named is saved.
    enum class HouseSaveMode { InPlace, SaveAs, Generated };
    // A save that waits for the save-house dialog.
    struct HouseSave {
        bool active = false;
        HouseSaveMode mode = HouseSaveMode::InPlace;
        // Saved (what the save wrote); the page lists the work.
        bool registering = false;
        SceneSaveResult written;
        // The save made the house's folder (a save as, a house generated
        // from the plan): it holds the new work alone.
        bool madeFolder = false;
        // What runs once the house is saved (the command that asked).
        std::function<void()> then;
        // Told with the success, before what the listing adds.
        QString note;
    };
    // How a save command began: saved now, failed or refused, or the house
    // is being named.
    enum class SaveStart { Saved, NotSaved, Naming };
    // The open scene saved as what it is, whichever save command asked and
    // whatever is on screen (the plan editor included): a house generated
    // from the plan as a designed house (startCustomSave), any other scene
    // as the house it is (startSceneSave).
    SaveStart startSave();
    SaveStart startSceneSave();
    SaveStart startCustomSave();
    // The save-house dialog opened for the house name, in the mode.
    SaveStart askHouseName(HouseSaveMode mode, const QString& houseName);
    // Writes the named house through the document.
    SceneSaveResult writeNamedHouse(HouseSaveMode mode, const QString& house);
    // The name of a new house: the user's name, "_" and the time as
    // "MMddhhmmss".
    QString timeStampedHouseName() const;
    // The scheme the changed skins of a save without the name dialog go
    // under: the current one, else "tempSkin".
    QString currentSchemeName() const;
    // The house `house` of the library about to be made, its scene file
    // named sceneFileName.
    HouseIdentity libraryHouse(const QString& house, const QString& sceneFileName) const;
    // A saved house: the flags and the window follow, the success told
    // (with note).
    void houseWritten(const SceneSaveResult& result, const QString& note);
    // The open house is a listed work of the signed-in user: a save writes
    // it in place and sends its picture for that work.
    bool ownListedWork() const;
    // The open house is a listed work of another user: a save lists it as
    // a new work of the signed-in user.
    bool othersListedWork() const;
    // The save that waited for the dialog ended.
    void endHouseSave(bool saved);
    // A save that failed: said, and the scene needs a save again.
    bool saveFailed(const QString& why);
    // The checks every save command starts with: no load running, the
    // account may save.
    bool maySave(const char* command);
    // The open house saved again in place with its current skins (`note`
    // added to the success).
    bool saveInPlace(const QString& note = QString());
    // The owner of another user's work whose copy, recorded on this
    // computer, lies in the open house's folder (empty when none, or when
    // the open house is the user's own listed work): a save writes a new
    // house elsewhere and leaves that copy as it is.
    QString othersCopyOwner() const;
    // A house that is no work known here named through the page to be
    // listed; while a record kept aside as unreadable may hold it, the user
    // is asked first (listed, saved here only, or not saved).
    SaveStart listOrKeepHere();

    SceneSession& m_session;
    CommandWindow& m_window;
    State m_state;
    HouseSave m_houseSave;
};

} // namespace Zel
