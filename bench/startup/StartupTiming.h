// Timing helpers shared by the start-up benchmark and its reference program.
#pragma once

#include "BenchMedian.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zelbench {

// Seconds since this process started, from /proc.
inline double secondsSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string field;
    unsigned long long startTicks = 0;
    // The command name (field 2) is in parentheses and may hold blanks:
    // count the fields after its closing parenthesis.
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close != std::string::npos) {
        std::istringstream rest(line.substr(close + 2));
        for (int i = 3; rest >> field; ++i) {
            if (i == 22) {
                startTicks = std::stoull(field);
                break;
            }
        }
    }
    double uptime = 0;
    std::ifstream("/proc/uptime") >> uptime;
    return uptime - static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The median time, in milliseconds, of `frames` runs of `frame`.
template <class Frame>
double medianFrameMs(int frames, Frame frame)
{
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return median(ms);
}

} // namespace zelbench
