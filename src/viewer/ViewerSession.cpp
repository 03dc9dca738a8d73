/*
 * Runs an exported design from a temporary folder: start() unpacks the program into it, makes it
 * the program folder, then builds the engine, the window and the renderer and opens the scene.
 * This order matters, since each step uses what the one before has set up. After that a timer
 * keeps asking the widget to repaint, and runDeferredJobs() counts calls until a requested picture
 * can be saved. When start() fails, what it has built so far stays until the destructor takes it
 * down in reverse. Messages for the user go to *error, technical details to the warning output.
 */
#include "ViewerSession.h"

#include "HouseIdentity.h"

#include "ViewerPackage.h"
#include "ViewerWidget.h"

#include "DefaultPorter.h"
#include "OgreEditorSystem.h"
#include "SceneSession.h"
#include "ZelPlatform.h"

#include <OgreRenderWindow.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QWindow>

#include <vector>
#include <QTimer>

namespace Velmoor {

namespace {

// Frames drawn after the scene is shown before a requested picture is
// taken: the shadow textures are up to date by then.
constexpr int kFramesBeforePicture = 3;

// Lets the window system show the widget (at most five seconds).
bool waitUntilShown(QWidget& widget)
{
    QElapsedTimer clock;
    clock.start();
    // windowHandle() is null until the widget has a native window, hence the test before
    // isExposed(). Events are processed in slices of up to 20 ms so that the window system's
    // answer can arrive.
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return widget.windowHandle() && widget.windowHandle()->isExposed();
}

} // namespace

// Starts at 1 because the first argument is the program's own name. An option that stands last
// without its value matches no branch and is reported as unknown. error must not be null.
bool parseViewerOptions(const QStringList& arguments, ViewerOptions& options, QString* error)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == QLatin1String("--unpack-to") && hasValue) {
            options.unpackTo = arguments[++i];
        } else if (a == QLatin1String("--frame") && hasValue) {
            options.frameFile = arguments[++i];
        } else if (a == QLatin1String("--size") && hasValue) {
            const QStringList parts = arguments[++i].split(QLatin1Char('x'));
            // Both flags stay false unless there are exactly two parts, so "800x600" is accepted
            // while "800" and "800x600x2" are refused.
            bool okWidth = false, okHeight = false;
            const int width = parts.size() == 2 ? parts[0].toInt(&okWidth) : 0;
            const int height = parts.size() == 2 ? parts[1].toInt(&okHeight) : 0;
            if (!okWidth || !okHeight || width < 16 || height < 16 || width > 16384 || height > 16384) {
                *error = QStringLiteral("--size wants WIDTHxHEIGHT, not %1").arg(arguments[i]);
                return false;
            }
            options.size = QSize(width, height);
        } else {
            *error = QStringLiteral("unknown argument %1").arg(a);
            return false;
        }
    }
    return true;
}

ViewerSession::ViewerSession() = default;

ViewerSession::~ViewerSession()
{
    if (m_timer)
        m_timer->stop();
    // The view before the engine it renders, the engine before the folder
    // its files come from.
    m_widget.reset();
    m_scene.reset();
    ZelPlatform::setProgramFolder(std::string());
    // QTemporaryDir deletes its folder on destruction, so this comes after everything that may
    // still use the files.
    m_folder.reset();
}

QString ViewerSession::folder() const
{
    return m_folder ? m_folder->path() : QString();
}

void ViewerSession::setShadowUpdate(bool on)
{
    if (m_scene)
        m_scene->engine().setShadowUpdate(on);
}

bool ViewerSession::start(const QString& programFile, const ViewerOptions& options, QString* error)
{
    m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velmoor-XXXXXX"));
    if (!m_folder->isValid()) {
        qWarning("no temporary folder for the design: %s", qPrintable(m_folder->errorString()));
        *error = QString::fromUtf8("无法创建临时文件夹，请检查临时文件夹的空间和权限。");
        return false;
    }
    Unpacked unpacked;
    std::string why;
    // Runs before the current folder changes below, so a relative programFile still resolves from
    // where the viewer was started.
    if (!unpackProgram(QFile::encodeName(programFile).toStdString(), QFile::encodeName(m_folder->path()).toStdString(),
                       unpacked, &why)) {
        // The unpacker's own account goes to the error output.
        qWarning("the design in %s does not unpack: %s", qPrintable(programFile), why.c_str());
        *error = QString::fromUtf8("文件已损坏，无法打开场景。");
        return false;
    }
    if (unpacked.sceneFile.empty()) {
        *error = QString::fromUtf8("这个程序里没有场景。");
        return false;
    }

    // The private folder is the program folder from here on: the engine
    // finds its libraries, configuration and media there, and the scene
    // names its files relative to it.
    ZelPlatform::setProgramFolder(QFile::encodeName(m_folder->path()).toStdString());
    QDir::setCurrent(m_folder->path());
    // The scene session is given a plain pointer, so the porter is created first and kept as a
    // member.
    m_porter = std::make_unique<ZelCore::DefaultPorter>();
    m_scene = std::make_unique<Zel::SceneSession>(m_porter.get());
    ZelCore::OgreEditorSystem& engine = m_scene->engine();
    if (!engine.getEffectsManager()) {
        qWarning("the effects library did not load: %s", engine.getLibraryError().c_str());
        *error = QString::fromUtf8("无法加载渲染效果库，请重新导出这个场景。");
        return false;
    }

    m_frameFile = options.frameFile;
    m_widget = std::make_unique<ViewerWidget>(*m_scene, this);
    // Only the last ending is dropped: "House.v2.exe" is titled "House.v2".
    m_widget->setWindowTitle(QFileInfo(programFile).completeBaseName());
    m_widget->resize(options.size);
    m_widget->show();
    // The renderer is started only once the window is on screen; a window not exposed within the
    // time limit ends the start.
    if (!waitUntilShown(*m_widget)) {
        *error = QString::fromUtf8("无法显示窗口。");
        return false;
    }
    if (!m_widget->initOgre()) {
        *error = m_widget->startError();
        return false;
    }
    for (const std::string& file : unpacked.files)
        if (file.compare(0, 7, "Module/") == 0 || file.compare(0, 5, "User/") == 0)
            engine.addLocalResource(QFileInfo(QString::fromStdString(file)).fileName().toStdString());

    // The load as the editor runs it: shadows are brought up to date while
    // it runs and once the scene is shown, then kept.
    connect(m_scene.get(), &Zel::SceneSession::loadStarted, this, [this] {
        setShadowUpdate(true);
        showLoading();
    });
    connect(m_scene.get(), &Zel::SceneSession::sceneLoaded, this, [this] {
        hideLoading();
        setShadowUpdate(true);
        m_downloadsPending = true;
    });
    // The design unpacked into the viewer's own library.
    m_scene->setHouseLibrary(Zel::houseLibraryFolder(m_folder->path()));
    // The path is relative to the private folder and so relies on the folder settings made above.
    if (!m_scene->open(QString::fromStdString(unpacked.sceneFile))) {
        *error = QString::fromUtf8("无法打开场景。");
        return false;
    }

    m_timer = new QTimer(this);
    m_timer->setInterval(1);
    // update() only schedules a repaint, and Qt merges requests that pile up, so the 1 ms interval
    // does not force a frame per tick. With the widget as context, the connection ends when the
    // widget is destroyed.
    connect(m_timer, &QTimer::timeout, m_widget.get(), [this] { m_widget->update(); });
    m_timer->start();
    m_widget->setFocus();
    return true;
}

void ViewerSession::runDeferredJobs()
{
    // Calls count only while a picture is wanted. Counting from zero, the first two calls return
    // here and the third takes the picture.
    if (m_frameFile.isEmpty() || ++m_framesShown < kFramesBeforePicture)
        return;
    Ogre::RenderWindow* window = m_scene ? m_scene->engine().getOgreRenderWindow() : nullptr;
    bool ok = false;
    if (window) {
        const int width = static_cast<int>(window->getWidth()), height = static_cast<int>(window->getHeight());
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
        const Ogre::PixelBox box(window->getWidth(), window->getHeight(), 1, Ogre::PF_BYTE_RGB, pixels.data());
        window->copyContentsToMemory(box, box);
        // The row length is passed because QImage otherwise expects rows padded to four bytes: at
        // a width of 801 a row here has 2403 bytes, not 2404. QImage uses the buffer without
        // copying it, so pixels must live until save() returns.
        ok = QImage(pixels.data(), width, height, width * 3, QImage::Format_RGB888).save(m_frameFile);
    }
    // Cleared before the signal, so one request gives one picture even if a receiver leads back
    // here. A missing window or a failed save is reported as false and not tried again.
    m_frameFile.clear();
    emit frameWritten(ok);
}

} // namespace Velmoor
