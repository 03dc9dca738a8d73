// The save-house dialog ("保存户型"): the service's add-my-work page for
// the house being saved, in the embedded browser. When the page reports
// that the work was added ("#home/UpHousePic&HousesName=..."), the dialog
// points the engine at the files the save writes and asks the main window
// for its skin save, which saves the scene through its document (the
// picture, the skins and the scene file) and uploads the picture.
//
// Three modes, set by the main window's save commands before the page is
// loaded: the open house saved in place; a save as (saveAsMode), where the
// house is first copied into a new house folder and the scene is pointed at
// the copy; a house generated from the floor plan (generatedHouseMode),
// exported as the package "MyHouse".
//
// When the page cannot be loaded (the service refuses the connection,
// answers with an error status or does not answer in time), the dialog says
// so and saves the house locally under a name the user types in a local
// dialog, by the same folder rules and the same moves; the success says
// that the work is not listed on the service yet.
//
// Spread over SaveHouseInfoView.cpp (the window, the page and the two
// saves), SaveHouseRelocation.cpp (the save as's move of the house) and
// SaveHouseLocal.cpp (the save without the page).
#pragma once

#include "PageFrameDialog.h"

#include <QString>

#include <map>
#include <string>
#include <vector>

#include "ZelSceneRecords.h"

class QInputDialog;
class QLabel;
class QPushButton;
class QTimer;

namespace Zel {

class CMyWebBrowser;
class SaveHouseHost;

class SaveHouseInfoView : public PageFrameDialog {
    Q_OBJECT
public:
    explicit SaveHouseInfoView(SaveHouseHost& host, QWidget* parent = nullptr,
                               Qt::WindowFlags flags = Qt::WindowFlags());
    ~SaveHouseInfoView() override;

    // The mode of the next save, written by the main window's commands.
    bool saveAsMode = false;
    bool generatedHouseMode = false;
    // How long the add-my-work page may take to load before the save goes
    // local, in milliseconds.
    int pageTimeoutMs = 20000;

    // Points the browser at the add-my-work page for a house of that name;
    // in save-as mode the name becomes the new house's name.
    void loadAddWorkPage(const QString& name);
    // The house picture the skin save wrote last.
    void setHousePicturePath(const QString& path) { m_housePicturePath = path; }
    QString housePicturePath() const { return m_housePicturePath; }

    QString saveAsName() const { return m_saveAsName; }
    QString savedHouseName() const { return m_savedHouseName; }
    // The scene file the skin save writes (empty: the scene's own file).
    QString sceneFileName() const { return m_sceneFileName; }
    QString pageAddress() const { return m_pageAddress; }
    CMyWebBrowser* browser() const { return m_browser; }
    QPushButton* closeButton() const { return m_closeButton; }

    // ---- Save as: the house moved to the folder of saveAsName() ---------------------
    // Copies the package oldPackage (relative to the program folder), the
    // pictures and the scene file of the house oldHouse into the new house
    // folder and points the engine's names at the copy. False, with the
    // reason and the new folder removed again, when a file cannot be
    // copied; the old house is only read.
    bool relocateHouseFiles(const QString& oldHouse, const QString& oldPackage, const QString& base);
    // Takes the house entities named in the scene file out of the scene,
    // keeping their placement, flags and effect records.
    void detachHouseEntities(const QString& sceneFile);
    // Makes them again from the house's package as it is now, with what was
    // kept.
    void reattachHouseEntities(const QString& sceneFile);

    // ---- The save without the page ------------------------------------------------
    // The local dialog that asks for the house's name while it is up (null
    // otherwise); tests answer it.
    QInputDialog* localNameDialog() const { return m_localNameDialog; }
    // The add-my-work page could not be loaded: the user is told so and the
    // house is saved locally under the name typed in the local dialog.
    void saveWithoutPage();

public slots:
    // A loaded address of the page: saves when it reports the added work.
    void setForUI(const QString& address);

protected:
    // Shown, the dialog takes the keyboard: the page's name field is the
    // first thing the user types into.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What a save as keeps of one house entity between its detaching and
    // its re-making.
    struct KeptTransform {
        bool visible = true;
        bool castShadows = true;
        bool receiveShadows = true;
        Ogre::Vector3 position = Ogre::Vector3::ZERO;
        Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
        Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
    };

    void buildForm();
    // Gives the dialog's window and its page the keyboard, asking again
    // while the window is not on screen yet.
    void takeKeyboard(int triesLeft);
    void saveHouse();
    void saveGeneratedHouse();
    // The save as's part before the skin save: false when the house could
    // not be moved (nothing of the old house changed).
    bool moveHouseForSaveAs(const QString& currentScene, const QString& base, const QString& extension);
    void fail(const QString& text);
    // The add-my-work page did not load (why, for the log): once per page,
    // and only while the dialog is up, the save goes local.
    void pageUnreachable(const QString& why);
    // The name typed in the local dialog (suggested first); false when
    // cancelled.
    bool askLocalName(const QString& suggested, QString* name);

    SaveHouseHost& m_host;
    CMyWebBrowser* m_browser = nullptr;
    QPushButton* m_closeButton = nullptr;
    QString m_saveAsName;
    QString m_savedHouseName;
    QString m_sceneFileName;
    QString m_pageAddress;
    QString m_housePicturePath;
    // The page asked for last has not loaded yet; its timer.
    bool m_watchingPage = false;
    QTimer* m_pageTimer = nullptr;
    QInputDialog* m_localNameDialog = nullptr;
    // Told with the success of the save under way (the local save's note).
    QString m_saveNote;
    std::map<std::string, std::vector<ZelCore::ZelEntityEffect>> m_entityEffects;
    std::map<std::string, KeptTransform> m_entityTransforms;
};

} // namespace Zel
