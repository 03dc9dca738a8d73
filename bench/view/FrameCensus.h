// What a frame draws, counted the same way in the program and in the bare
// reference: every render target updated (the window, shadow textures, cube
// faces, compositor and reflection targets), every viewport drawn and the
// batches and triangles OGRE reports for each, and the time spent in the
// updates of targets other than the window. Listens to every render target
// the render system has when `listen` is called (call it again after new
// targets were made); `reset` starts a new count.
#pragma once

#include <OgreRenderSystem.h>
#include <OgreRenderTarget.h>
#include <OgreRenderTargetListener.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreViewport.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace zelbench {

class FrameCensus : public Ogre::RenderTargetListener {
public:
    ~FrameCensus() override { forget(); }

    void listen(Ogre::RenderSystem& system)
    {
        m_system = &system;
        for (auto it = system.getRenderTargetIterator(); it.hasMoreElements();) {
            Ogre::RenderTarget* target = it.getNext();
            if (m_listened.insert(target).second)
                target->addListener(this);
        }
    }

    // Stops listening; call before the render system goes.
    void forget()
    {
        if (m_system)
            for (auto it = m_system->getRenderTargetIterator(); it.hasMoreElements();) {
                Ogre::RenderTarget* target = it.getNext();
                if (m_listened.count(target))
                    target->removeListener(this);
            }
        m_listened.clear();
        m_system = nullptr;
    }

    void reset()
    {
        targets = viewports = batches = faces = 0;
        offscreenMs = 0;
        m_byTarget.clear();
    }

    void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override
    {
        ++targets;
        ++m_byTarget[event.source->getName()];
        // A shadow texture can be drawn from inside another target's
        // update: only the outermost is timed.
        if (!dynamic_cast<Ogre::RenderWindow*>(event.source) && m_depth++ == 0)
            m_started = std::chrono::steady_clock::now();
    }
    void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override
    {
        if (!dynamic_cast<Ogre::RenderWindow*>(event.source) && --m_depth == 0)
            offscreenMs +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_started).count();
    }
    void postViewportUpdate(const Ogre::RenderTargetViewportEvent& event) override
    {
        ++viewports;
        batches += event.source->_getNumRenderedBatches();
        faces += event.source->_getNumRenderedFaces();
    }

    // The targets updated since the last reset, with how often, on one line.
    std::string targetList() const
    {
        std::string out;
        for (const auto& entry : m_byTarget)
            out += entry.first + " x" + std::to_string(entry.second) + "; ";
        return out;
    }

    // Prints the counts divided by `frames` as name=value lines, each name
    // led by `prefix`.
    void print(const char* prefix, int frames) const
    {
        const double n = frames > 0 ? frames : 1;
        std::printf("%s_targets=%.3f\n%s_viewports=%.3f\n%s_batches=%.3f\n%s_triangles=%.3f\n%s_offscreen_ms=%.6f\n",
                    prefix, targets / n, prefix, viewports / n, prefix, batches / n, prefix, faces / n, prefix,
                    offscreenMs / n);
    }

    long targets = 0, viewports = 0, batches = 0, faces = 0;
    double offscreenMs = 0;

private:
    Ogre::RenderSystem* m_system = nullptr;
    std::set<Ogre::RenderTarget*> m_listened;
    std::map<std::string, long> m_byTarget;
    std::chrono::steady_clock::time_point m_started;
    int m_depth = 0;
};

// Time a frame spends drawing shadow textures: from the first shadow
// caster camera set up to the moment the scene manager looks for the
// objects of the main view (OGRE's shadow textures and any faces the scene
// manager adds are done by then). Software GL finishes drawing a target when
// the next one is bound, so the figure is close, not exact.
class ShadowClock : public Ogre::SceneManager::Listener {
public:
    void shadowTextureCasterPreViewProj(Ogre::Light*, Ogre::Camera*, size_t) override
    {
        if (!m_drawing) {
            m_drawing = true;
            m_started = std::chrono::steady_clock::now();
        }
    }
    void preFindVisibleObjects(Ogre::SceneManager*, Ogre::SceneManager::IlluminationRenderStage stage,
                               Ogre::Viewport*) override
    {
        if (!m_drawing || stage == Ogre::SceneManager::IRS_RENDER_TO_TEXTURE)
            return;
        m_drawing = false;
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_started).count();
        ++updates;
    }
    void reset()
    {
        ms = 0;
        updates = 0;
    }

    double ms = 0;
    int updates = 0;   // frames that drew shadow textures

private:
    bool m_drawing = false;
    std::chrono::steady_clock::time_point m_started;
};

} // namespace zelbench
