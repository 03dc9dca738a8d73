// The signed-in window against a real stand-in service with the users demo,
// shop (a shop account) and lin, for the tests that save houses as a user
// does: copies of the demo house opened and saved through the save-house
// dialog's page, the boxes that come up kept and answered, and the saved
// files read back.
#pragma once

#include "CMyWebBrowser.h"
#include "EditorSession.h"
#include "HouseUnitView.h"
#include "HttpUpload.h"
#include "OgreEditorSystem.h"
#include "PageScript.h"
#include "PictureCompare.h"
#include "ProgramServiceSuite.h"
#include "SaveHouseInfoView.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"
#include "ShellWindowFixture.h"
#include "TransferCommands.h"
#include "ZelFileAccess.h"
#include "ZelLogin.h"
#include "PatientWait.h"

#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

class SaveWindowFixture : public ProgramServiceSuite {
protected:
    static void SetUpTestSuite()
    {
        startProgramService({{"demo", "demo123", 20}, {"shop", "shop-pw", 40}, {"lin", "lin-pw", 20}});
    }

    void SetUp() override
    {
        ProgramServiceSuite::SetUp();
        if (HasFatalFailure())
            return;
        zeltest::ShellWindow& shell = zeltest::ShellWindow::get();
        ASSERT_TRUE(shell.startError().isEmpty()) << shell.startError().toStdString();
        w = shell.window();
        ASSERT_TRUE(useSessionOf(w->account(), QStringLiteral("demo"))) << "demo could not sign in";
        engine = w->engine();
        program = QCoreApplication::applicationDirPath();
        dialog = w->saveHouseDialog();
        ASSERT_NE(dialog, nullptr);
        w->sceneSaves()->setSceneOpen(false);
        w->sceneFiles()->setSceneSource(Zel::SceneSource::Opened);
        boxes.clear();
    }

    void TearDown() override
    {
        // A test that stopped the service or changed the user puts them back.
        if (!service().isRunning()) {
            QString error;
            EXPECT_TRUE(service().restart(&error)) << error.toStdString();
        }
        if (w)
            w->account().setUserName(QStringLiteral("demo"));
        answerLocal = nullptr;
        if (w) {
            // An upload a save of this test started ends here, its boxes
            // answered, so that its end is never told during the next test
            // (where no one would answer it).
            if (Zel::HttpUpload* upload = w->transfers()->uploadDialog(); upload && upload->isRunning())
                EXPECT_TRUE(runUntil([] {}, [&] { return !upload->isRunning(); })) << "an upload never ended";
            w->sceneFiles()->openFileDialog = Zel::runOpenFileDialog;
            w->sceneSaves()->skinNameDialog = Zel::runSkinNameDialog;
            w->sceneSaves()->saveFileDialog = Zel::runSaveFileDialog;
            dialog->hide();
            if (w->session()->isLoading())
                zeltest::waitForSceneLoaded(*w->session(), w->view());
            w->sceneSaves()->setSceneOpen(true);
            w->session()->close();
        }
        for (const QString& folder : made)
            QDir(folder).removeRecursively();
    }

    QString house(const QString& name) const { return program + "/Module/House/" + name; }

    // A copy of the demo house in the house folder `name`, opened under that
    // name as the house library opens one.
    void openCopy(const QString& name, const QString& into = QString())
    {
        const QString folder = into.isEmpty() ? house(name) : into;
        if (into.isEmpty()) {
            QDir(folder).removeRecursively();
            made << folder;
        }
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* file : {"DemoHouse.osm", "DemoHouse.zip"})
            ASSERT_TRUE(QFile::copy(house("DemoHouse") + "/" + file, folder + "/" + file)) << file;
        w->sceneFiles()->onSceneOpened(folder + "/DemoHouse.osm", name);
        ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
        ASSERT_EQ(engine->getCurrentScene(), name.toStdString());
        ASSERT_TRUE(engine->getOgreSceneManager()->hasEntity("20005_2"));
    }

    // Runs `command`, then lets the window run until `done`; every box
    // that comes up meanwhile is kept and answered with its OK.
    bool runUntil(const std::function<void()>& command, const std::function<bool()>& done, int ms = 60000)
    {
        bool finished = false;
        zeltest::answerModals(
            [&] {
                command();
                finished = QTest::qWaitFor(done, ms);
            },
            [&](QWidget* modal) {
                if (auto* input = qobject_cast<QInputDialog*>(modal); input && answerLocal) {
                    localLabels << input->labelText();
                    answerLocal(input);
                    return;
                }
                auto* box = qobject_cast<QMessageBox*>(modal);
                if (!box) {
                    modal->close();
                    return;
                }
                boxes << box->text();
                QAbstractButton* ok = box->button(QMessageBox::Ok);
                (ok ? ok : box->buttons().first())->click();
            });
        return finished;
    }

    bool told(const QString& prefix) const
    {
        return std::any_of(boxes.begin(), boxes.end(), [&](const QString& b) { return b.startsWith(prefix); });
    }

    QVariant runScript(const QString& script) { return runPageScript(dialog->browser(), script, 10000); }

    bool formShown()
    {
        return QTest::qWaitFor([&] {
            return dialog->isVisible() && runScript("document.getElementById('name') !== null").toBool();
        }, 30000);
    }

    // Puts the work's name into the page's focused field (the name field)
    // and presses Enter; true once the skin save the page's report asked
    // for is done, or the save said it failed.
    bool submitName(const QString& name)
    {
        QWidget* keys = dialog->browser()->view()->focusProxy();
        if (!keys)
            return false;
        const QString focused = runScript(QStringLiteral(
            "(function(){ const e = document.activeElement; if (!e || e.id !== 'name') return ''; e.value = '%1';"
            " return e.id; })()").arg(name)).toString();
        EXPECT_EQ(focused, QStringLiteral("name")) << "the name field has no focus";
        return runUntil([&] { QTest::keyClick(keys, Qt::Key_Return); },
                        [&] {
                            return told(QString::fromUtf8("成功保存当前场景!")) || told(QString::fromUtf8("场景未保存"))
                                || told(QString::fromUtf8("另存失败"));
                        });
    }

    // The scene file as the program's reader reads it into a model of its own.
    struct ReadBack {
        ZelCore::SceneModel model;
        ZelCore::ZelSceneInfo& records() { return model.records; }
    };
    std::unique_ptr<ReadBack> readScene(const QString& path)
    {
        auto read = std::make_unique<ReadBack>();
        ZelCore::ZelFileAccess reader(read->model);
        EXPECT_TRUE(reader.readSceneFile(path.toStdString())) << reader.lastError();
        return read;
    }

    // What the 3D view shows once every download is in and the view has
    // drawn a few more frames (the shadows settled).
    QImage settledView()
    {
        w->frameTimer()->start();
        Zel::EventHandlingOgreWidget* view = w->view();
        const quint64 from = view->framesRendered();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->transfers()->downloadsPending(); }, 30000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->framesRendered() >= from + 4; }, 30000));
        return zeltest::targetPicture(engine->getOgreRenderWindow());
    }

    // The view looks as it did: the same picture but for a few pixels.
    static void expectSameView(const QImage& before, const QImage& after, const QString& gallery)
    {
        QDir().mkpath(QStringLiteral(ZEL_TEST_BUILD_DIR "/gallery"));
        before.save(QStringLiteral(ZEL_TEST_BUILD_DIR "/gallery/") + gallery + "_before.png");
        after.save(QStringLiteral(ZEL_TEST_BUILD_DIR "/gallery/") + gallery + "_after.png");
        ASSERT_EQ(after.size(), before.size());
        EXPECT_LT(zeltest::meanDifference(before, after), 2.0);
        // Blotches or a washed-out surface are a small share of the whole
        // but change their pixels by much.
        int changed = 0;
        for (int y = 0; y < before.height(); y += 2)
            for (int x = 0; x < before.width(); x += 2)
                changed += zeltest::pixelDifference(before, after, x, y) > 40 ? 1 : 0;
        EXPECT_LT(changed, before.width() * before.height() / 4 / 200) << "pixels changed by much: " << changed;
    }

    bool signIn(const QString& user, const QString& password)
    {
        Zel::ZelLogin* login = w->login();
        auto* combo = login->findChild<QComboBox*>(QStringLiteral("comboBoxUserID"));
        auto* pass = login->findChild<QLineEdit*>(QStringLiteral("lineEditPassword"));
        auto* button = login->findChild<QPushButton*>(QStringLiteral("pushButtonLogin"));
        if (!combo || !pass || !button)
            return false;
        login->show();
        combo->setEditText(user);
        pass->setText(password);
        button->click();
        return QTest::qWaitFor([&] { return !login->isVisible() && !login->isBusy(); }, zeltest::kPatientWaitMs)
               && login->result() == QDialog::Accepted;
    }

    // A copy of the demo house (scene file and package) in `folder`; its
    // scene file.
    QString copyDemoHouse(const QString& folder)
    {
        EXPECT_TRUE(QDir().mkpath(folder));
        for (const char* file : {"DemoHouse.osm", "DemoHouse.zip"})
            EXPECT_TRUE(QFile::copy(house("DemoHouse") + "/" + file, folder + "/" + file)) << file;
        return folder + "/DemoHouse.osm";
    }

    // Opens `scene` as 文件 → 打开 (Ctrl+O) opens it, the dialog answered with it.
    void openWithDialog(const QString& scene)
    {
        w->sceneFiles()->openFileDialog = [scene](QWidget*, const QString&, const QString&, const QString&, QString*) {
            return scene;
        };
        ASSERT_TRUE(runUntil([&] { w->sceneFiles()->openScene(); },
                             [&] { return !w->session()->isLoading() && w->session()->document().file() == scene; }))
            << boxes.join(" | ").toStdString();
        ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    }

    // Ctrl+S in the 3D view; true once a box came or the page was offered.
    bool ctrlS()
    {
        boxes.clear();
        return runUntil([&] { QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier); },
                        [&] {
                            return (!boxes.isEmpty() && !w->transfers()->uploadDialog()->isRunning())
                                || dialog->isVisible();
                        });
    }

    // The ids of `user`'s works on the service.
    QStringList worksOf(const QString& user)
    {
        return service().query("SELECT h.id FROM houses h JOIN users u ON u.id = h.user_id WHERE u.name = '" + user
                               + "' ORDER BY h.id");
    }

    // The house library shown at its list, listing the work `id`.
    Zel::HouseUnitView* libraryListing(const QString& id)
    {
        auto* library = qobject_cast<Zel::HouseUnitView*>(w->panel(Zel::ShellPanel::HouseList));
        if (!library) {
            ADD_FAILURE() << "the house list panel is not the house library";
            return nullptr;
        }
        library->show();
        library->backToHome();
        if (!QTest::qWaitFor([&] { return libraryScript(library, "document.querySelector('#house-" + id + "') !== null").toBool(); },
                             30000)) {
            ADD_FAILURE() << "the library does not list the work " << id.toStdString();
            return nullptr;
        }
        return library;
    }

    QVariant libraryScript(Zel::HouseUnitView* library, const QString& script)
    {
        return runPageScript(library->browser(), script, 10000);
    }

    // Clicks the link `text` of the work `id` in the library; every box is
    // kept and answered with its first button; true once `done`.
    bool clickInLibrary(Zel::HouseUnitView* library, const QString& id, const QString& text,
                        const std::function<bool()>& done)
    {
        boxes.clear();
        const QString script = QStringLiteral("(function(){ const a = Array.from(document.querySelectorAll("
                                              "'#house-%1 a')).find(a => a.textContent == '%2');"
                                              " if (!a) return false; a.click(); return true; })()")
                                   .arg(id, text);
        return runUntil([&] { libraryScript(library, script); }, done);
    }

    bool sceneOpen(const QString& scene)
    {
        return w->session()->document().file() == scene && !w->session()->isLoading()
            && engine->getSceneState() == SCENE_LOADED;
    }

    Zel::OgreMainWindow* w = nullptr;
    ZelCore::OgreEditorSystem* engine = nullptr;
    Zel::SaveHouseInfoView* dialog = nullptr;
    QString program;
    QStringList boxes;
    QStringList made;
    // Answers the local dialog of a save without the add-my-work page; the
    // labels it showed.
    std::function<void(QInputDialog*)> answerLocal;
    QStringList localLabels;
};

// The tests of saving share one suite, and so the one service the window
// was pointed at when it started.
class SaveWindowTest : public SaveWindowFixture {};
