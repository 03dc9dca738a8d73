// What the scene session asks of the 3D view around a scene load. The view
// lends its render context and its input to the loading thread for the load
// and takes them back afterwards; the session calls these in this order:
// beginSceneLoad (GUI thread), enterLoadThread and leaveLoadThread (the
// loading thread, around the scene's creation), endSceneLoad (GUI thread).
#pragma once

namespace Zel {

class SceneLoadView
{
public:
    virtual ~SceneLoadView() = default;

    // True while the view renders a frame: a load never starts inside one
    // (a dialog's event loop can run from within the frame).
    virtual bool isInFrame() const = 0;
    // GUI thread: the view is marked busy and lets go of its render context.
    virtual void beginSceneLoad() = 0;
    // Loading thread, first: the render context is made current here.
    virtual void enterLoadThread() = 0;
    // Loading thread, after the scene was built: the first recorded
    // viewpoint, the input state reset (the busy mark goes), the render
    // context released.
    virtual void leaveLoadThread() = 0;
    // GUI thread, after the loading thread ended: the render context is
    // current again and the render window takes the view's size.
    virtual void endSceneLoad() = 0;
    // GUI thread: a scene was replaced without the loading thread (closing);
    // the input state starts afresh.
    virtual void sceneReplaced() = 0;
};

} // namespace Zel
