// OGRE's work queue starts worker threads when the first window opens.
// Nothing here queues work for them. All they do is write their start and
// stop lines into OGRE's log from their own threads at moments of their own,
// and this OGRE build (thread support 3) does not lock its log: a listener
// collecting lines then races the main thread. OGRE can also miss a worker's
// wake-up at shutdown and wait for it forever. Call right after the Root is
// made, before its first window.
#pragma once

#include <OgreRoot.h>
#include <OgreWorkQueue.h>

namespace ZelCore {

inline void withoutOgreWorkerThreads(Ogre::Root& root)
{
    if (auto* queue = dynamic_cast<Ogre::DefaultWorkQueueBase*>(root.getWorkQueue()))
        queue->setWorkerThreadCount(0);
}

} // namespace ZelCore
