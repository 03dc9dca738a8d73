// One signed-in main window for the tests of a program, built as the
// program builds it (constructor, sign-in, init, shown maximised), run from
// the program folder. The program folder's settings.cfg is restored after.
#pragma once

#include "OgreMainWindow.h"
// The window's parts the tests reach through its accessors.
#include "ExportCommands.h"
#include "FrameStatsLabels.h"
#include "FrameTimer.h"
#include "ProgramCommands.h"
#include "ScreenshotCommands.h"
#include "WindowCommandHost.h"
#include "WindowScreenModes.h"
#include "WindowShellServices.h"
#include "WindowToolButtons.h"
#include "OgreWidget.h"
#include "ViewTestSupport.h"
#include "ZelLogView.h"
#include "PatientWait.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace zeltest {

class ShellWindow {
public:
    static ShellWindow& get()
    {
        if (!slot())
            slot().reset(new ShellWindow);
        return *slot();
    }
    // Deletes the window (if one was made) and puts the program folder's
    // settings back; the test program's main calls it before the
    // application goes.
    static void release() { slot().reset(); }

    Zel::OgreMainWindow* window() const { return m_window.get(); }
    const QString& startError() const { return m_error; }

    // Every line logged since the last call, the log window's list included.
    QStringList takeLog()
    {
        QStringList lines;
        if (m_window && m_window->logView()) {
            m_window->logView()->flushMessages();
            QListWidget* list = m_window->logView()->list();
            for (int i = m_seenRows; i < list->count(); ++i)
                lines << list->item(i)->text();
            m_seenRows = list->count();
        }
        return lines;
    }
    void forgetLogRows() { m_seenRows = m_window && m_window->logView() ? m_window->logView()->list()->count() : 0; }

    ~ShellWindow()
    {
        m_window.reset();
        restoreSettings();
        forgetListedWorks();
    }

    // The record of listed works is kept for every user of the computer in
    // the program folder's house library, which the test programs share
    // one after another: each program's window starts without one, as its
    // home is new, and leaves none.
    static void forgetListedWorks()
    {
        QDir library(QCoreApplication::applicationDirPath() + QStringLiteral("/Module/House"));
        for (const QString& name : library.entryList(
                 QStringList{QStringLiteral("listed-works.json*"), QStringLiteral(".listed-works.json.tmp*")},
                 QDir::Files | QDir::Hidden | QDir::System))
            library.remove(name);
    }

    void restoreSettings()
    {
        QFile file(settingsPath());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(m_settings);
    }

private:
    static std::unique_ptr<ShellWindow>& slot()
    {
        static std::unique_ptr<ShellWindow> instance;
        return instance;
    }

    ShellWindow()
    {
        guiApp();
        QCoreApplication::setOrganizationName(QStringLiteral("Tirnavel"));
        QCoreApplication::setApplicationName(QStringLiteral("ZelEditor"));
        QDir::setCurrent(QCoreApplication::applicationDirPath());
        QFile file(settingsPath());
        if (file.open(QIODevice::ReadOnly))
            m_settings = file.readAll();
        forgetListedWorks();
        m_window = std::make_unique<Zel::OgreMainWindow>();
        m_window->account().setUserName(QStringLiteral("demo"));
        if (!m_window->init()) {
            m_error = m_window->view() ? m_window->view()->startError() : QStringLiteral("no 3D view");
            return;
        }
        m_window->showStartWindow();
        if (!zeltest::waitExposed(m_window.get()))
            m_error = QStringLiteral("the main window was never shown");
    }

    static QString settingsPath()
    {
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("settings.cfg"));
    }

    std::unique_ptr<Zel::OgreMainWindow> m_window;
    QString m_error;
    QByteArray m_settings;
    int m_seenRows = 0;
};

// The program's signed-in window; null, with a failed expectation that says
// why, when it could not start.
inline Zel::OgreMainWindow* signedInWindow()
{
    ShellWindow& shell = ShellWindow::get();
    EXPECT_TRUE(shell.startError().isEmpty()) << shell.startError().toStdString();
    return shell.startError().isEmpty() ? shell.window() : nullptr;
}

// Runs `run`; whenever a modal dialog is up meanwhile, `answer` gets it
// (and must close it). Returns how many modal dialogs were answered.
inline int answerModals(const std::function<void()>& run, const std::function<void(QWidget*)>& answer)
{
    int answered = 0;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            ++answered;
            answer(modal);
        }
    });
    poll.start();
    run();
    return answered;
}

// Runs a command, answering each message box it shows with `button` (OK
// when the box has no such button, Escape when it has neither) and closing
// any other dialog; returns the boxes' texts.
inline QStringList answerBoxesWith(const std::function<void()>& command, QMessageBox::StandardButton button)
{
    QStringList texts;
    answerModals(command, [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            modal->close();
            return;
        }
        texts << box->text();
        QAbstractButton* b = box->button(button);
        if (!b)
            b = box->button(QMessageBox::Ok);
        if (b)
            b->click();
        else
            box->reject();
    });
    return texts;
}

} // namespace zeltest
