// Time to generate the house sections for plans of 1, 10, 50 and 200 rooms
// (a row of rooms, each with a door and a window, every fifth cut by a wall
// line), and for one room whose wall holds 1, 8 or 32 windows. After the
// runs a table gives the time per room and the growth exponent e of
// time ~ n^e between neighbouring sizes (1 linear, 2 quadratic).
#include "HouseGeneration.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace ZelHouse;

std::vector<PlanPointF> closed(std::initializer_list<PlanPointF> points)
{
    std::vector<PlanPointF> out(points);
    out.push_back(out.front());
    return out;
}

// Room k: 4 m x 3 m at x = 500 k (plan pixels, 1 cm each), door in the top
// wall, window in the right wall.
PlanRoom roomAt(int k)
{
    const double x = 100 + 500.0 * k;
    PlanRoom room;
    room.name = "houseManualMesh_Polygon_" + std::to_string(k + 2);
    room.outline = closed({{x, 100}, {x + 400, 100}, {x + 400, 400}, {x, 400}});
    PlanOpening door;
    door.kind = kDoor;
    door.name = "houseManualMesh_Door_" + std::to_string(k + 2);
    door.corners = {{{x + 100, 90}, {x + 200, 90}, {x + 200, 110}, {x + 100, 110}}};
    PlanOpening window;
    window.kind = kWindow;
    window.name = "houseManualMesh_Win_" + std::to_string(k + 2);
    window.corners = {{{x + 390, 200}, {x + 390, 300}, {x + 410, 300}, {x + 410, 200}}};
    room.openings = {door, window};
    if (k % 5 == 4)
        room.wallLines.push_back({{x + 300, 100}, {x + 300, 400}});
    return room;
}

HousePlan planOf(int rooms)
{
    HousePlan plan;
    for (int k = 0; k < rooms; ++k)
        plan.rooms.push_back(roomAt(k));
    return plan;
}

// One room 40 m long whose top wall holds `windows` windows 0.5 m wide.
HousePlan wallWithOpenings(int windows)
{
    HousePlan plan;
    PlanRoom room;
    room.name = "houseManualMesh_Polygon_2";
    room.outline = closed({{100, 100}, {4100, 100}, {4100, 400}, {100, 400}});
    for (int w = 0; w < windows; ++w) {
        const double x = 150 + 120.0 * w;
        PlanOpening o;
        o.kind = kWindow;
        o.name = "houseManualMesh_Win_" + std::to_string(w + 2);
        o.corners = {{{x, 90}, {x + 50, 90}, {x + 50, 110}, {x, 110}}};
        room.openings.push_back(o);
    }
    plan.rooms.push_back(room);
    return plan;
}

void BM_HouseRooms(benchmark::State& state)
{
    const HousePlan plan = planOf(static_cast<int>(state.range(0)));
    size_t sections = 0;
    for (auto _ : state) {
        GeneratedHouse house = generateHouse(plan);
        sections = 0;
        for (const RoomMesh& r : house.rooms)
            sections += r.sections.size();
        benchmark::DoNotOptimize(house);
    }
    state.counters["sections"] = static_cast<double>(sections);
}
BENCHMARK(BM_HouseRooms)->Arg(1)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_WallOpenings(benchmark::State& state)
{
    const HousePlan plan = wallWithOpenings(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        GeneratedHouse house = generateHouse(plan);
        benchmark::DoNotOptimize(house);
    }
}
BENCHMARK(BM_WallOpenings)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

class Collector : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, std::map<long, double>> seconds;  // family -> size -> s per iteration

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const size_t slash = name.find('/');
            if (slash == std::string::npos || run.iterations == 0)
                continue;
            seconds[name.substr(0, slash)][std::stol(name.substr(slash + 1))]
                = run.real_accumulated_time / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::printf("\n%-16s %6s %12s %12s %8s\n", "benchmark", "n", "ms", "ms per n", "growth");
    for (const auto& [family, sizes] : collector.seconds) {
        double lastN = 0, lastT = 0;
        for (const auto& [n, t] : sizes) {
            char growth[32] = "";
            if (lastN > 0 && lastT > 0)
                std::snprintf(growth, sizeof growth, "%.2f", std::log(t / lastT) / std::log(n / lastN));
            std::printf("%-16s %6ld %12.3f %12.4f %8s\n", family.c_str(), n, t * 1e3, t * 1e3 / n, growth);
            lastN = static_cast<double>(n);
            lastT = t;
        }
    }
    if (collector.seconds.count("BM_HouseRooms") && collector.seconds["BM_HouseRooms"].count(50))
        std::printf("\n50 rooms: %.1f ms (goal: under 1000 ms on one core)\n",
                    collector.seconds["BM_HouseRooms"][50] * 1e3);
    benchmark::Shutdown();
    return 0;
}
