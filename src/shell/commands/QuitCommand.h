// The quit question and the quit that waits for a save: for a scene that
// changed since it was saved, save it (quitting once it is saved), leave
// it, or stay; otherwise the plain question.
#pragma once

#include <QObject>

#include <functional>

namespace Zel {

class CommandWindow;
class HttpUpload;
class SceneFileCommands;
class SceneSession;

class QuitCommand : public QObject
{
    Q_OBJECT
public:
    // What the question reaches of the window; each may be null once the
    // window's parts are torn down.
    struct Links {
        std::function<SceneSession*()> session;
        std::function<SceneFileCommands*()> sceneFiles;
        // The upload window the saved house's picture goes through.
        std::function<HttpUpload*()> uploadWindow;
        // The teardown without the question, and the window closed once it
        // is done.
        std::function<void()> quitNow;
    };

    QuitCommand(CommandWindow& window, Links links, QObject* parent = nullptr);

    // The question, and the save of a changed scene its 保存 asks for. True
    // when the program may quit now.
    bool mayQuit();

public slots:
    // The quit command: the question, then the teardown and the window
    // closed (the program ends) when the answer lets it quit now.
    void quit();

private:
    // Quits without asking once the house picture a save sent is up (or
    // after a few seconds); from the event loop.
    void quitOnceSent();
    bool uploadRunning() const;

    CommandWindow& m_window;
    Links m_links;
};

} // namespace Zel
