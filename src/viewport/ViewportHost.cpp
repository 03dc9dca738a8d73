/*
 * Keeps one process-wide host pointer that it never deletes; last set wins.
 */
#include "ViewportHost.h"

namespace Zel {

namespace {
ViewportHost* g_host = nullptr;
}

ViewportHost* viewportHost()
{
    return g_host;
}

void setViewportHost(ViewportHost* host)
{
    g_host = host;
}

} // namespace Zel
