// Keeps the calling thread, and every thread and process it starts from now
// on, on one processor, so that both sides of a comparison get the same
// share of a busy machine.
#pragma once

#include <sched.h>

namespace zelbench {

// Restores the old set when it goes.
class OneProcessor {
public:
    OneProcessor()
    {
        if (sched_getaffinity(0, sizeof(m_old), &m_old) != 0)
            return;
        int chosen = -1;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &m_old))
                chosen = cpu;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(chosen, &one);
        m_pinned = chosen >= 0 && sched_setaffinity(0, sizeof(one), &one) == 0;
    }
    ~OneProcessor()
    {
        if (m_pinned)
            sched_setaffinity(0, sizeof(m_old), &m_old);
    }
    bool pinned() const { return m_pinned; }

private:
    cpu_set_t m_old;
    bool m_pinned = false;
};

} // namespace zelbench
