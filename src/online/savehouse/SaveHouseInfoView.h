// The save-house dialog ("保存户型"): the service's add-my-work page for
// the house being saved, in the embedded browser. The dialog only supplies
// the name the house is saved under and lists the saved work on the
// service; it writes nothing and changes nothing of the scene. The scene
// commands open it for a house name and save through the scene's document.
//
// When the user sends the page's form, the form is held (the work is not
// registered yet): the dialog goes and tells the name (nameChosen, the name
// the page was opened for). Once the house is saved, registerWork sends the
// held form; the page registers the work and reports it
// ("#home/UpHousePic&HousesName=..."): registrationEnded tells the name the
// work is listed under, or that it could not be listed. A save that failed
// drops the held form (dropWork): nothing is registered.
//
// When the page cannot be loaded (the service refuses the connection,
// answers with an error status or does not answer in time), the dialog says
// so and asks for the house's name in a local dialog (a house that is saved
// already keeps its name without asking); that name is told without a held
// form: the work is not listed.
//
// The modes set by the scene commands before the page is loaded (the open
// house saved in place, a save as, a house generated from the floor plan)
// only shape the local dialog's question.
//
// Spread over SaveHouseInfoView.cpp (the window, the page and the listing)
// and SaveHouseLocal.cpp (the name without the page).
#pragma once

#include "PageFrameDialog.h"

#include <QString>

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

    // The mode of the next save, written by the scene commands: a save as
    // (a new house of the name the page is opened for), a house generated
    // from the plan, or else the open house saved under its own name; and
    // whether that house is saved already (only its listing is asked for).
    bool saveAsMode = false;
    bool generatedHouseMode = false;
    bool houseNamed = false;
    // How long the add-my-work page may take to load before the name is
    // asked locally, and the listing of a saved work, in milliseconds.
    int pageTimeoutMs = 20000;
    int registrationTimeoutMs = 20000;

    // Points the browser at the add-my-work page for a house of that name
    // (the name the house is saved under when the page's form is sent); in
    // save-as mode the name becomes the new house's name.
    void loadAddWorkPage(const QString& name);
    // The house picture the save wrote last.
    void setHousePicturePath(const QString& path) { m_housePicturePath = path; }
    QString housePicturePath() const { return m_housePicturePath; }

    QString saveAsName() const { return m_saveAsName; }
    // The name of the house the page was opened for.
    QString pageHouse() const { return m_pageHouse; }
    // The name the work was last listed under (or typed locally).
    QString savedHouseName() const { return m_savedHouseName; }
    // The id of the work the last registration listed (empty when the page
    // gave none, or the registration failed); read when registrationEnded
    // comes.
    QString listedWorkId() const { return m_listedWorkId; }
    QString pageAddress() const { return m_pageAddress; }
    CMyWebBrowser* browser() const { return m_browser; }
    QPushButton* closeButton() const { return m_closeButton; }

    // ---- The work's listing --------------------------------------------------------
    // The house is saved: the held form goes to the service, which registers
    // the work; registrationEnded follows (also when it cannot be sent).
    void registerWork();
    // The save failed: the held form is forgotten, nothing is registered.
    void dropWork();
    // The held form was sent and the service's answer is awaited.
    bool registering() const { return m_registering; }

    // ---- The name without the page ------------------------------------------------
    // The local dialog that asks for the house's name while it is up (null
    // otherwise); tests answer it.
    QInputDialog* localNameDialog() const { return m_localNameDialog; }
    // The add-my-work page could not be loaded: the user is told so in the
    // local dialog, which asks for the house's name (a house saved already
    // keeps its own without asking).
    void nameWithoutPage();

signals:
    // The user named the house: it is saved under `house`. With
    // `registrationHeld` the page holds the work's registration until
    // registerWork or dropWork; without, the work is not listed (the name
    // came from the local dialog).
    void nameChosen(const QString& house, bool registrationHeld);
    // The dialog went without a name: closed, the local dialog cancelled or
    // its name refused (said).
    void nameAbandoned();
    // The held work was registered (listed: under listedName, the house's
    // title from here; empty when the page gave no name or one that is no
    // work name, which the user is told) or could not be (why, in the user's
    // words).
    void registrationEnded(bool listed, const QString& listedName, const QString& why);

public slots:
    // A loaded address of the page: the report of the registered work ends
    // the listing.
    void setForUI(const QString& address);

protected:
    // Shown, the dialog takes the keyboard: the page's name field is the
    // first thing the user types into.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildForm();
    // Gives the dialog's window and its page the keyboard, asking again
    // while the window is not on screen yet.
    void takeKeyboard(int triesLeft);
    // The page's form was sent and is held: the name is told.
    void formHeld();
    // The name is told or the dialog goes without one (once per page).
    void chooseName(const QString& house, bool registrationHeld);
    void abandonName();
    void endRegistration(bool listed, const QString& listedName, const QString& why);
    void fail(const QString& text);
    // The add-my-work page did not load (why, for the log): once per page,
    // and only while the dialog is up, the name is asked locally.
    void pageUnreachable(const QString& why);
    // The name typed in the local dialog (suggested first); false when
    // cancelled.
    bool askLocalName(const QString& suggested, QString* name);

    SaveHouseHost& m_host;
    CMyWebBrowser* m_browser = nullptr;
    QPushButton* m_closeButton = nullptr;
    QString m_saveAsName;
    QString m_pageHouse;
    QString m_savedHouseName;
    QString m_listedWorkId;
    QString m_pageAddress;
    QString m_housePicturePath;
    // The page asked for last has not loaded yet; its timer.
    bool m_watchingPage = false;
    QTimer* m_pageTimer = nullptr;
    // The name for the page asked for last is still to come; the local
    // dialog is asking for it.
    bool m_awaitingName = false;
    bool m_namingLocally = false;
    // The held form was sent; the time the service has to answer.
    bool m_registering = false;
    QTimer* m_registrationTimer = nullptr;
    QInputDialog* m_localNameDialog = nullptr;
};

} // namespace Zel
