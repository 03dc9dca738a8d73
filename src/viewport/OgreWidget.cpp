/*
 * Embeds OGRE's render window in a Qt widget and draws the scene from the widget's paint event.
 * initOgre brings up the engine, window, resources, scene and views; after that renderFrame reads
 * the clock and pointer, moves the camera, draws, and keeps the input for comparison with the next
 * frame. A scene load borrows the GL context through beginSceneLoad, enterLoadThread,
 * leaveLoadThread and endSceneLoad, in that order, with the middle two on the loading thread. The
 * busy flag, m_contextLent and m_frame.inFrame keep drawing and loading apart.
 */
#include "OgreWidget.h"

#include "OrthoViewLight.h"

#include "CameraPose.h"
#include "CHouseSkin.h"
#include "OgreEditorSystem.h"
#include "ZelNativeWindow.h"

#include "OperateObject.h"
#include "SceneSession.h"
#include "PFXSSAO.h"
#include "QtEventHandler.h"
#include "StandaloneViewHost.h"
#include "ViewFrameServices.h"
#include "ViewHost.h"
#include "ViewPanels.h"
#include "ZelFileAccess.h"

#include <IZelEffectManager.h>

#include <RenderSystems/GL/OgreGLContext.h>

#include <OgreAnimationState.h>
#include <OgreCamera.h>
#include <OgreCompositionPass.h>
#include <OgreCompositionTargetPass.h>
#include <OgreCompositionTechnique.h>
#include <OgreCompositorChain.h>
#include <OgreCompositorInstance.h>
#include <OgreCompositorManager.h>
#include <OgreLogManager.h>
#include <OgreRenderSystem.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTimer.h>
#include <OgreViewport.h>

#include <QCloseEvent>
#include <QCursor>
#include <QImage>
#include <QMutexLocker>
#include <QPixmap>

#include <algorithm>

namespace Zel {

OgreWidget::OgreWidget(SceneSession& session, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags | Qt::SubWindow)
    , m_session(session)
    , m_liveSession(&session)
{
    setAcceptDrops(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // OGRE draws into the window behind winId(), so the view needs a native window of its own.
    // Together with the null paintEngine, WA_PaintOnScreen keeps Qt from painting over OGRE's
    // picture.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held.
    setMouseTracking(true);
}

OgreWidget::~OgreWidget() = default;

ZelCore::OgreEditorSystem* OgreWidget::engine() const
{
    return &m_session.engine();
}

ZelCore::OperateObject* OgreWidget::controller() const
{
    return m_session.controller();
}

QSize OgreWidget::pixelSize() const
{
    // OGRE wants device pixels, Qt gives logical ones: a width of 1001 at a ratio of 1.5 is
    // 1501.5, rounded to 1502. The minimum of 1 keeps a collapsed widget from asking for an empty
    // render window.
    const qreal ratio = devicePixelRatioF();
    return QSize(qMax(1, qRound(width() * ratio)), qMax(1, qRound(height() * ratio)));
}

SceneSession* OgreWidget::liveSession() const
{
    return m_liveSession.data();
}

bool OgreWidget::initOgre()
{
    ZelCore::OgreEditorSystem& engine = m_session.engine();
    m_startError.clear();
    if (!engine.getOgreRoot() && !engine.setupOgre()) {
        // The user is told in Chinese; OGRE's own account goes to the log.
        qWarning("OGRE could not start: %s (check plugins.cfg in the program folder)", engine.getStartError().c_str());
        m_startError = QString::fromUtf8("三维引擎无法启动，请检查程序文件夹中的 plugins.cfg。详细原因已写入日志。");
        return false;
    }
    // m_host is used without a null test, so a host must be set before initOgre runs. The
    // constructor of EventHandlingOgreWidget does that.
    if (ViewFrameServices* frame = m_host->frameServices())
        frame->attachLogWindow();

    const QSize size = pixelSize();
    if (!engine.createRenderWindow(static_cast<unsigned long>(winId()), size.width(), size.height())) {
        qWarning("The 3D view could not start: the render system \"%s\" is not available (check plugins.cfg and "
                 "Ogre.log in the program folder)",
                 ZelCore::OgreEditorSystem::renderSystemName());
        m_startError = QString::fromUtf8("三维视图无法启动：没有可用的图形渲染系统。请检查程序文件夹中的 plugins.cfg 和 "
                                         "Ogre.log。");
        return false;
    }
    // Missing resources do not stop the start: this failure and an OGRE exception from
    // loadResources are only logged, and the view comes up with what was found.
    if (!engine.setupResources("resources.cfg"))
        Ogre::LogManager::getSingleton().logMessage(
            "ERROR:resources.cfg is missing or has broken locations; materials may be missing.",
            Ogre::LML_CRITICAL);
    try {
        engine.loadResources(std::string(), std::vector<std::string>());
    } catch (const Ogre::Exception& e) {
        Ogre::LogManager::getSingleton().logMessage("ERROR:" + e.getFullDescription(), Ogre::LML_CRITICAL);
    }
    resetInput();
    engine.createScene(std::string());
    createSSAO();
    if (IZelEffectManager* effects = engine.getEffectsManager())
        effects->setupTextureShadows();
    createViews();
    // Set only after the whole start succeeded; both failure returns above leave it as it was,
    // with the user's message in m_startError.
    m_ogreStarted = true;
    return true;
}

void OgreWidget::createSSAO()
{
    ZelCore::OgreEditorSystem* engine = this->engine();
    // A second call changes nothing, and without a render window or camera the effect is simply
    // not made, since it is built on both.
    if (m_ssao || !engine || !engine->getOgreRenderWindow() || !engine->getOgreCamera())
        return;
    m_ssao = std::make_unique<PFXSSAO>(engine->getOgreRenderWindow(), engine->getOgreCamera());
}

QPaintEngine* OgreWidget::paintEngine() const
{
    return nullptr;
}

void OgreWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWindowSize();
}

void OgreWidget::applyWindowSize()
{
    ZelCore::OgreEditorSystem* engine = this->engine();
    // While a load runs the render context is the loading thread's; the new
    // size is applied when the load hands the view back.
    if (!engine || !engine->getOgreRenderWindow() || !engine->getIsInitialised())
        return;
    const QSize size = pixelSize();
    Ogre::RenderWindow* window = engine->getOgreRenderWindow();
    const unsigned int w = static_cast<unsigned int>(size.width());
    const unsigned int h = static_cast<unsigned int>(size.height());
    window->resize(w, h);
    // OGRE's own child window inside the view is resized here too. OGRE is
    // not asked to re-read the geometry: it would read the view's window
    // through its own X connection before Qt has sent the view's new size,
    // and shrink its window back.
    void* display = nullptr;
    unsigned long child = 0;
    window->getCustomAttribute("XDISPLAY", &display);
    window->getCustomAttribute("WINDOW", &child);
    ZelPlatform::resizeNativeWindow(display, child, w, h);
    // The loading overlay gets the logical widget size, unlike the OGRE window above, which gets
    // device pixels.
    if (ViewFrameServices* frame = m_host->frameServices())
        frame->resizeLoading(this->size());
    for (unsigned short i = 0; i < window->getNumViewports(); ++i) {
        Ogre::Viewport* viewport = window->getViewport(i);
        // The height test avoids a division by zero. A 1600 by 900 viewport gives its camera a
        // ratio of about 1.78, so the picture is not stretched after a resize.
        if (viewport->getCamera() && viewport->getActualHeight() > 0)
            viewport->getCamera()->setAspectRatio(static_cast<Ogre::Real>(viewport->getActualWidth())
                                                  / static_cast<Ogre::Real>(viewport->getActualHeight()));
    }
}

void OgreWidget::closeEvent(QCloseEvent* event)
{
    // The 3D view cannot be closed on its own.
    event->ignore();
}

void OgreWidget::leaveEvent(QEvent*)
{
}


EventHandlingOgreWidget::EventHandlingOgreWidget(SceneSession& session, ViewHost* host, QWidget* parent,
                                                 Qt::WindowFlags flags)
    : OgreWidget(session, parent, flags)
{
    // A view without a host makes and owns a stand-alone one. A host passed in stays the caller's
    // and has to outlive its use by the view.
    if (!host) {
        m_ownHost = std::make_unique<StandaloneViewHost>(this);
        host = m_ownHost.get();
    }
    setHost(host);
    session.setLoadView(this);
    session.setPictureView(this);
}

EventHandlingOgreWidget::~EventHandlingOgreWidget()
{
    // A load still running uses this view: it ends first.
    if (liveSession()) {
        // The session is reached through liveSession() because that can be tested for null, which
        // the m_session reference cannot.
        liveSession()->waitForLoad();
        // The constructor registered this view with the session; clearing both entries keeps the
        // session from holding a pointer to a destroyed widget.
        liveSession()->setLoadView(nullptr);
        liveSession()->setPictureView(nullptr);
    }
}

void EventHandlingOgreWidget::resetInput()
{
    m_motion.collision = false;
    // Also ends the busy state of a load: leaveLoadThread clears it through this call.
    setBusy(false);
    m_motion.orbiting = false;
    m_modes.current = 0;
    if (engine())
        showOrthoViewLight(engine()->getOgreSceneManager(), nullptr, false);
    // The track holds a pointer to an animation state of the scene, so it must not survive the
    // scene's replacement.
    m_track = CameraTrack();
    m_viewpoints.cursor = 0;
    m_frame.seconds = 0;
    // Both wheel values are reset together, so that their difference is zero and the camera does
    // not jump.
    m_input.lastWheel = 0;
    m_input.wheel = 0;
    m_frame.lastTime = 0;
    m_frame.time = 0;
}

QPaintEngine* EventHandlingOgreWidget::paintEngine() const
{
    // While a load runs the loading overlay's animation is asked to go on.
    ViewFrameServices* frame = host().frameServices();
    if (frame && ogreStarted() && !engine()->getIsInitialised())
        frame->callLoading(QStringLiteral(
                "<invoke name=\"FlashFunction\" returntype=\"xml\"><arguments><string>OK</string></arguments></invoke>"));
    return nullptr;
}

namespace {

// Gives the GL context of OGRE's window, or null when there is no window. The callers test for
// null before switching.
Ogre::GLContext* renderContext(ZelCore::OgreEditorSystem& engine)
{
    Ogre::GLContext* context = nullptr;
    if (Ogre::RenderWindow* window = engine.getOgreRenderWindow())
        window->getCustomAttribute("GLCONTEXT", &context);
    return context;
}

} // namespace

void EventHandlingOgreWidget::claimRenderContext()
{
    // While the context is lent it may be current on the loading thread, and a GL context can be
    // current on only one thread at a time.
    if (m_contextLent || !ogreStarted())
        return;
    if (Ogre::GLContext* context = renderContext(session().engine()))
        context->setCurrent();
}

void EventHandlingOgreWidget::beginSceneLoad()
{
    setBusy(true);
    // OGRE's GL objects belong to the thread whose context is current: the
    // loading thread borrows the view's context for the load and gives it back.
    if (Ogre::GLContext* context = renderContext(session().engine())) {
        // Has to happen before enterLoadThread makes the context current on the other thread. The
        // flag is set only if there was a context to lend, so the later steps skip the switch
        // otherwise.
        context->endCurrent();
        m_contextLent = true;
    }
}

void EventHandlingOgreWidget::enterLoadThread()
{
    if (m_contextLent)
        if (Ogre::GLContext* context = renderContext(session().engine()))
            context->setCurrent();
    setBusy(true);
}

void EventHandlingOgreWidget::leaveLoadThread()
{
    // Camera and input are put in order while this thread still has the context; releasing it
    // comes last, so that endSceneLoad can take it back.
    placeCameraAfterLoad();
    resetInput();
    if (m_contextLent)
        if (Ogre::GLContext* context = renderContext(session().engine()))
            context->endCurrent();
}

void EventHandlingOgreWidget::endSceneLoad()
{
    if (m_contextLent) {
        if (Ogre::GLContext* context = renderContext(session().engine()))
            context->setCurrent();
        // Cleared only after the context is current here again; from now on claimRenderContext
        // works as usual.
        m_contextLent = false;
    }
    applyWindowSize();
    // The panels that show what the loaded scene holds: its lights and the
    // house's skin schemes.
    ViewPanels* panels = host().panels();
    if (!panels)
        return;
    ZelCore::OgreEditorSystem& engine = session().engine();
    // The loader and the skins can each be absent; the panel concerned then keeps what it shows.
    if (ZelCore::ZelFileAccess* loader = engine.getSceneLoader())
        panels->fillLightTree(loader->records().lights.view());
    if (ZelCore::CHouseSkin* skins = engine.getHouseSkin())
        panels->fillSkins(skins->getSkinAlias());
}

void EventHandlingOgreWidget::sceneReplaced()
{
    resetInput();
}

void EventHandlingOgreWidget::handOverThumbnail()
{
    if (ViewFrameServices* frame = host().frameServices())
        frame->handOverThumbnail();
}

namespace {

// The triangles of the scene in the last frame. While compositors run on
// the viewport the window itself only receives a full-screen quad: the scene
// went into the targets of the first compositor that takes the viewport's
// picture as input, or into the targets that render the scene themselves.
unsigned int sceneTrianglesLastFrame(const Ogre::RenderWindow& window, Ogre::Viewport& viewport)
{
    Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
    // Asked first because getCompositorChain would create a chain for a viewport that has none.
    if (!compositors.hasCompositorChain(&viewport))
        return static_cast<unsigned int>(window.getStatistics().triangleCount);
    size_t triangles = 0;
    bool first = true;
    bool found = false;
    for (Ogre::CompositorInstance* instance : compositors.getCompositorChain(&viewport)->getCompositorInstances()) {
        // A disabled compositor passes nothing on, so it is skipped without using up the first
        // place.
        if (!instance->getEnabled() || !instance->getTechnique())
            continue;
        for (const Ogre::CompositionTargetPass* target : instance->getTechnique()->getTargetPasses()) {
            // Only the first enabled compositor receives the scene as its previous picture; later
            // ones receive the output of the one before. A later target counts only if it has a
            // scene pass of its own.
            bool drawsScene = first && target->getInputMode() == Ogre::CompositionTargetPass::IM_PREVIOUS;
            for (const Ogre::CompositionPass* pass : target->getPasses())
                drawsScene = drawsScene || pass->getType() == Ogre::CompositionPass::PT_RENDERSCENE;
            Ogre::RenderTarget* rendered = drawsScene ? instance->getRenderTarget(target->getOutputName()) : nullptr;
            if (rendered) {
                // The largest target is taken, not the sum, because several targets may draw the
                // same scene: 40000 and 38000 triangles are reported as 40000.
                triangles = std::max(triangles, rendered->getStatistics().triangleCount);
                found = true;
            }
        }
        first = false;
    }
    return static_cast<unsigned int>(found ? triangles : window.getStatistics().triangleCount);
}

} // namespace

void EventHandlingOgreWidget::paintEvent(QPaintEvent*)
{
    renderFrame();
}

void EventHandlingOgreWidget::renderFrame()
{
    // A dialog opened from within the frame runs the event loop: no second
    // frame and no scene load start inside this one.
    if (m_frame.inFrame)
        return;
    m_frame.inFrame = true;
    QElapsedTimer clock;
    clock.start();
    renderFrameBody();
    m_frame.lastCost = clock.elapsed();
    // Started at the end of the frame, so frameDue measures the pause between frames without the
    // drawing time.
    m_frame.sinceEnd.start();
    m_frame.inFrame = false;
}

bool EventHandlingOgreWidget::frameDue() const
{
    // The pause is as long as the last frame took, which leaves the event loop about half the
    // time: after a 40 ms frame the next is due 40 ms later, after a 900 ms frame 250 ms later.
    // Before the first frame the timer is invalid and a frame is due at once.
    constexpr qint64 kLongestPause = 250;
    return !m_frame.sinceEnd.isValid() || m_frame.sinceEnd.elapsed() >= std::min(m_frame.lastCost, kLongestPause);
}

void EventHandlingOgreWidget::setFrameClock(std::function<unsigned int()> clock)
{
    m_frame.clock = std::move(clock);
    // The new clock is read immediately so that the next step is measured within one clock.
    // Otherwise a time such as 90000 from the old clock would be subtracted from 500 of the new
    // one.
    if (m_frame.clock)
        m_frame.time = m_frame.clock();
}

void EventHandlingOgreWidget::takeFrameInput()
{
    // The wheel sum keeps running and only its last value moves up: with 240 taken here and 360 at
    // the next frame, 120 arrived in between.
    m_input.lastMouse = m_input.mouse;
    m_input.lastWheel = m_input.wheel;
    m_frame.first = false;
}

void EventHandlingOgreWidget::redrawScene()
{
    // Draws the scene as it stands, without advancing the clock, camera or track and without
    // taking input, so pending wheel and mouse changes are left for the next full frame.
    if (m_frame.inFrame || isBusy())
        return;
    DrawTargets targets;
    if (!drawTargets(&targets))
        return;
    m_frame.inFrame = true;
    drawAndSwap(targets);
    m_frame.inFrame = false;
}

bool EventHandlingOgreWidget::drawTargets(DrawTargets* targets)
{
    ZelCore::OgreEditorSystem* engine = this->engine();
    // Not while a scene loads: the loading thread may hold the context.
    if (!engine || !ogreStarted() || !engine->getIsInitialised())
        return false;
    targets->root = engine->getOgreRoot();
    targets->window = engine->getOgreRenderWindow();
    targets->viewport = engine->getViewPort();
    // On false the targets may be partly filled, so callers must return without using them.
    if (!targets->root || !targets->window || !targets->viewport)
        return false;
    // The web pages in the window draw with OpenGL contexts of their own on
    // this thread: OGRE's context is made current again before every draw.
    if (Ogre::GLContext* context = renderContext(*engine))
        context->setCurrent();
    return true;
}

void EventHandlingOgreWidget::drawAndSwap(const DrawTargets& targets)
{
    // drawTargets made OGRE's context current.
    Ogre::RenderSystem* renderSystem = targets.root->getRenderSystem();
    // The clear works on the active viewport, so this one is set first.
    renderSystem->_setViewport(targets.viewport);
    renderSystem->clearFrameBuffer(Ogre::FBT_COLOUR | Ogre::FBT_DEPTH | Ogre::FBT_STENCIL,
                                   Ogre::ColourValue::Black, 1.0f, 0);
    // update(false) renders without swapping; the separate swap then shows the finished picture
    // exactly once.
    targets.window->update(false);
    targets.window->swapBuffers();
}

void EventHandlingOgreWidget::renderFrameBody()
{
    // Comes before the checks, so a thumbnail is handed over even when nothing can be drawn.
    handOverThumbnail();

    DrawTargets targets;
    if (!drawTargets(&targets))
        return;
    ZelCore::OgreEditorSystem* engine = this->engine();
    Ogre::Root* root = targets.root;
    Ogre::RenderWindow* window = targets.window;
    Ogre::Viewport* viewport = targets.viewport;
    ViewFrameServices* main = host().frameServices();

    m_frame.lastTime = m_frame.time;
    m_frame.time = m_frame.clock ? m_frame.clock() : static_cast<unsigned int>(root->getTimer()->getMilliseconds());
    // Milliseconds to seconds: from 5000 to 5016 the step is 0.016.
    m_frame.seconds = static_cast<float>(m_frame.time - m_frame.lastTime) / 1000.0f;
    // Read from the cursor itself, which replaces the position of the last move event and also
    // covers movement that sent no event to this view.
    m_input.mouse = mapFromGlobal(QCursor::pos());

    if (main)
        main->installDownloads(static_cast<float>(m_frame.time));
    // A finished house download may have asked for a scene load.
    if (!engine->getIsInitialised())
        return;

    // Without the focus, or while busy, the camera stands still and the held keys are dropped,
    // because their releases may not reach this view.
    if (hasFocus() && !isBusy()) {
        updateCamera(m_frame.seconds);
        if (ZelCore::OperateObject* controller = session().controller())
            controller->Update();
    } else if (!m_input.keys.isEmpty()) {
        forgetHeldKeys();
    }

    if (main)
        main->showFrameStats(window->getStatistics().avgFPS, static_cast<int>(sceneTrianglesLastFrame(*window, *viewport)));

    if (IZelEffectManager* effects = engine->getEffectsManager()) {
        effects->updateEffects(&m_frame.event);
        // A scene closed since the playback started took the animation
        // state with it.
        Ogre::SceneManager* scene = engine->getOgreSceneManager();
        // The stored pointer may dangle, so it is only compared until the scene confirms that it
        // still owns the same state. The name is checked first because getAnimationState throws
        // for an unknown one.
        if (m_track.state && !(scene && scene->hasAnimationState("CameraTrack")
                               && scene->getAnimationState("CameraTrack") == m_track.state))
            m_track.state = nullptr;
        if (m_track.state && m_track.state->getEnabled()) {
            m_track.state->addTime(m_frame.seconds);
            Ogre::Camera* current = viewport->getCamera();
            // While the track is shown through another camera, the engine's own camera is moved
            // along to the same world pose, so code that reads it sees the place on screen.
            if (current && current != engine->getOgreCamera()) {
                ZelCore::setCameraPosition(engine->getOgreCamera(), current->getDerivedPosition());
                ZelCore::setCameraOrientation(engine->getOgreCamera(), current->getDerivedOrientation());
            }
        }
    }

    if (Ogre::SceneNode* cameraNode = engine->getCameraNode()) {
        // Done after the walk and the track have moved the camera, so the node's first child gets
        // this frame's position and does not lag behind.
        if (cameraNode->numChildren() > 0)
            cameraNode->getChild(0)->setPosition(ZelCore::cameraPosition(engine->getOgreCamera()));
    }

    if (main)
        main->flushLogWindow();

    m_frame.event.timeSinceLastFrame = m_frame.seconds;

    // The window is updated directly and not through Ogre::Root::renderOneFrame, so the frame
    // events have to be fired by hand for OGRE's frame listeners to run.
    root->_fireFrameStarted();
    drawAndSwap(targets);
    root->_fireFrameRenderingQueued();
    root->_fireFrameEnded();
    ++m_frame.rendered;

    // Tested after drawing, so the finished downloads have been on screen for a frame before
    // shadow updates are switched off. Clearing the flag makes this run once per request.
    if (main && main->downloadsPending() && main->downloadsDone()) {
        main->setShadowUpdate(false);
        main->setDownloadsPending(false);
    }

    // Must follow every use of the input in this frame. The early returns above skip it, so a
    // frame that was not drawn loses no wheel movement.
    takeFrameInput();

    // Last, when the picture is complete. inFrame is still set, so a dialog opened by a job cannot
    // start a second frame.
    if (main)
        main->runDeferredJobs();
}

} // namespace Zel
