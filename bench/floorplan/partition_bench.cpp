// Time per polygon of the triangulations and optimal partitions on generated
// polygons of 16 to 4,096 points (rooms, combs, stars, circles) and on rooms
// with 1 to 200 window holes, followed by a table of how the time grows with
// the size: the exponent e in time ~ n^e between neighbouring sizes (1
// linear, 2 quadratic, 3 cubic).
//
// EarClipVsEarcut/<shape>/<points> runs our ear clipping and the mapbox
// earcut.hpp reference on the same polygon in alternating batches of about
// 50 microseconds ("batch" calls each); the counter "ratio" is our time over
// earcut's in the same run. The two outputs differ in kind: earcut returns
// the corner indices of its triangles, ours a list of triangles holding
// copies of their corner points, and it also checks its input (finite,
// simple, counter-clockwise), which earcut does not. "list_us" is the time
// to build and free the output list alone (as many triangles, no work), the
// least any operation with this interface can take.
//
// MonotoneVsEarcut/<shape>/<points> does the same with the monotone
// triangulation on our side. Both comparisons report medians of the
// alternating batches, in processor time of the thread: "ratio" is our
// median batch time over earcut's.
// "star2r" is a star whose corners alternate between two radii, the inner a
// third of the outer: every other corner reflex and deep.
//
// CombGrowth times the monotone triangulation of combs of 1e3, 1e4, 2e4,
// 5e4 and 1e5 points in interleaved rounds (one call per size per round,
// the sizes taking turns) and reports the median processor time at each size and the
// growth exponents between neighbouring sizes and over 1e3 to 1e5
// (counter "e_1e3_1e5").
//
// MonotoneGrowth/<shape>/<points> times the monotone triangulation from 1,000
// to 100,000 points; the table after the run gives the exponent fitted over
// all sizes of a shape (least squares on log time against log points).
//
// The optimal partitions are cubic in time and quadratic in memory; they run
// up to 1,024 points unless the program is started with --full.
//
// Figures of two runs on the shared 8-core build machine (load average
// about 46, the program pinned to two cores with taskset, RelWithDebInfo):
//   EarClipVsEarcut/star2r/1000   ours 575 / 585 us, earcut 248 / 258 us,
//                                 ratio 2.32 / 2.26 (list_us 10.6 / 11.0)
//   MonotoneVsEarcut/star2r/1000  ratio 1.85 / 1.92
//   CombGrowth (ms at 2e4, 5e4, 1e5 points)
//                                 8.20, 22.9, 52.3 / 8.04, 23.0, 52.6
//                                 exponent 2e4 to 1e5: 1.15 / 1.17,
//                                 over 1e3 to 1e5: 1.08 / 1.08
// A profile (perf) of the star2r ear clipping: about 40% of our time is the
// ear test (assess with the z-order walk inlined), a little under 40% the
// check that the input is simple (the edge sweep with its sort and tree),
// the rest the first pass, the z-order sort, the tournament and the output
// list.
#include "BenchMedian.h"
#include "PolygonGenerators.h"

#include <benchmark/benchmark.h>
#include <mapbox/earcut.hpp>

#include <malloc.h>
#include <time.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

typedef PolygonPartition PP;
typedef std::function<bool(const PartitionPolygonList&, PartitionPolygonList&)> Operation;

struct Family
{
    const char* name;
    std::function<PartitionPolygonList(int size, polygen::Rng&)> make;
    std::vector<int> sizes;  // the size parameter of make
    bool holes;
};

const std::vector<int> kPolygonSizes{16, 64, 256, 1024, 4096};

std::vector<Family> families()
{
    return {
        {"room", [](int n, polygen::Rng& rng) { return PartitionPolygonList{polygen::room(n, rng)}; }, kPolygonSizes,
         false},
        {"comb", [](int n, polygen::Rng& rng) { return PartitionPolygonList{polygen::comb(n, rng)}; }, kPolygonSizes,
         false},
        {"star", [](int n, polygen::Rng& rng) { return PartitionPolygonList{polygen::star(n, rng)}; }, kPolygonSizes,
         false},
        {"circle", [](int n, polygen::Rng&) { return PartitionPolygonList{polygen::circle(n)}; }, kPolygonSizes,
         false},
        {"room+windows", [](int w, polygen::Rng& rng) { return polygen::roomWithWindows(w, rng); },
         {1, 4, 16, 64, 200}, true},
    };
}

struct Op
{
    const char* name;
    Operation run;
    bool singlePolygon;  // no holes
    bool cubic;          // limited to 1,024 points without --full
};

std::vector<Op> operations()
{
    return {
        {"Triangulate_EC",
         [](const PartitionPolygonList& in, PartitionPolygonList& out) { return PP::Triangulate_EC(in, out); }, false,
         false},
        {"Triangulate_Monotone",
         [](const PartitionPolygonList& in, PartitionPolygonList& out) { return PP::Triangulate_Monotone(in, out); },
         false, false},
        {"Triangulate_MinLength",
         [](const PartitionPolygonList& in, PartitionPolygonList& out) {
             return PP::Triangulate_MinLength(in.front(), out);
         },
         true, true},
        {"ConvexPartition_MinPieces",
         [](const PartitionPolygonList& in, PartitionPolygonList& out) {
             return PP::ConvexPartition_MinPieces(in.front(), out);
         },
         true, true},
    };
}

struct Result
{
    int points = 0;
    double seconds = 0.0;
    bool failed = false;
};

// op -> family -> size parameter -> result
std::map<std::string, std::map<std::string, std::map<int, Result>>> gResults;

void run(benchmark::State& state, const Op& op, const Family& family, int size)
{
    polygen::Rng rng(static_cast<unsigned>(size * 7 + 1));
    const PartitionPolygonList region = family.make(size, rng);
    const int points = polygen::totalPoints(region);
    bool ok = true;
    for (auto _ : state) {
        PartitionPolygonList out;
        ok = op.run(region, out) && ok;
        benchmark::DoNotOptimize(out);
    }
    state.SetComplexityN(points);
    state.counters["points"] = points;
    if (!ok)
        state.SkipWithError("the operation failed on this polygon");
    Result& r = gResults[op.name][family.name][size];
    r.points = points;
    r.failed = !ok;
}

// Keeps the measured time per iteration of every run for the growth table.
class Collector : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            std::string name = run.benchmark_name();
            const size_t options = name.find("/min_time:");
            if (options != std::string::npos)
                name.erase(options);
            mSeconds[name] = run.GetAdjustedRealTime() / 1e3;  // reported in ms
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> mSeconds;
};

std::string benchName(const Op& op, const Family& family, int size)
{
    return std::string(op.name) + "/" + family.name + "/" + std::to_string(size);
}

void printGrowth(const Collector& collector)
{
    std::printf("\nTime per polygon and growth (exponent e of time ~ points^e between neighbouring sizes)\n");
    std::printf("%-26s %-13s %7s %14s %8s\n", "operation", "polygons", "points", "ms/polygon", "e");
    for (const Op& op : operations()) {
        for (const Family& family : families()) {
            if (op.singlePolygon && family.holes)
                continue;
            double lastTime = 0.0;
            int lastPoints = 0;
            for (int size : family.sizes) {
                const std::string name = benchName(op, family, size);
                const auto found = collector.mSeconds.find(name);
                const auto& byFamily = gResults[op.name][family.name];
                const auto result = byFamily.find(size);
                if (found == collector.mSeconds.end() || result == byFamily.end())
                    continue;
                const double t = found->second;
                const int points = result->second.points;
                char growth[32] = "";
                if (lastPoints > 0 && lastTime > 0.0 && points != lastPoints)
                    std::snprintf(growth, sizeof growth, "%.2f",
                                  std::log(t / lastTime) / std::log(double(points) / lastPoints));
                std::printf("%-26s %-13s %7d %14.4f %8s%s\n", op.name, family.name, points, t * 1e3, growth,
                            result->second.failed ? "  (failed)" : "");
                lastTime = t;
                lastPoints = points;
            }
        }
    }
}

// --- our ear clipping against earcut.hpp ----------------------------------

typedef std::vector<std::vector<std::array<double, 2>>> EarcutPolygon;

EarcutPolygon toEarcut(const PartitionPolygonList& region)
{
    EarcutPolygon rings;
    for (const PartitionPolygon& poly : region) {
        rings.emplace_back();
        for (const PartitionPoint& p : poly.points())
            rings.back().push_back({p.x, p.y});
    }
    return rings;
}

struct Comparison
{
    const char* shape;
    int size;
    std::function<PartitionPolygonList(int size, polygen::Rng&)> make;
    bool monotone = false;  // our side: the monotone triangulation instead of the ear clipping
};

std::vector<Comparison> comparisons()
{
    return {
        {"room", 12, [](int n, polygen::Rng& rng) { return PartitionPolygonList{polygen::room(n, rng)}; }},
        {"room", 1000, [](int n, polygen::Rng& rng) { return PartitionPolygonList{polygen::room(n, rng)}; }},
        {"star", 1000, [](int n, polygen::Rng& rng) { return PartitionPolygonList{polygen::star(n, rng)}; }},
        {"comb", 1000, [](int n, polygen::Rng& rng) { return PartitionPolygonList{polygen::comb(n, rng)}; }},
        {"circle", 1000, [](int n, polygen::Rng&) { return PartitionPolygonList{polygen::circle(n)}; }},
        {"room+windows", 16, [](int w, polygen::Rng& rng) { return polygen::roomWithWindows(w, rng); }},
        {"star2r", 1000, [](int n, polygen::Rng&) { return PartitionPolygonList{polygen::twoRadiusStar(n)}; }},
        {"star2r", 1000, [](int n, polygen::Rng&) { return PartitionPolygonList{polygen::twoRadiusStar(n)}; }, true},
        {"comb", 1000, [](int n, polygen::Rng& rng) { return PartitionPolygonList{polygen::comb(n, rng)}; }, true},
    };
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of the calling thread: on a machine shared with other work
// the time the thread waits for a processor stays out of the figures.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void compareWithEarcut(benchmark::State& state, const Comparison& c)
{
    polygen::Rng rng(static_cast<unsigned>(c.size * 7 + 1));
    const PartitionPolygonList region = c.make(c.size, rng);
    const EarcutPolygon reference = toEarcut(region);
    bool ok = true;
    auto ours = [&] {
        PartitionPolygonList out;
        ok = (c.monotone ? PP::Triangulate_Monotone(region, out) : PP::Triangulate_EC(region, out)) && ok;
        benchmark::DoNotOptimize(out);
    };
    auto earcut = [&] {
        std::vector<uint32_t> indices = mapbox::earcut<uint32_t>(reference);
        benchmark::DoNotOptimize(indices);
    };
    // The floor our interface sets: a list of as many triangles, built and
    // freed, with nothing computed.
    const PartitionPolygon& first = region.front();
    const int triangleCount = polygen::totalPoints(region) - 2 + 2 * polygen::holeCount(region);
    auto listOnly = [&] {
        PartitionPolygonList out;
        for (int i = 0; i < triangleCount; ++i)
            out.emplace_back(first[0], first[1], first[2]);
        benchmark::DoNotOptimize(out);
    };
    // Batches of about 50 microseconds keep the clock's own cost out of the
    // figures; the two sides take turns going first.
    ours();  // the first call pays for cold caches: not a fair probe
    const auto probe = std::chrono::steady_clock::now();
    ours();
    const int batch = std::max(1, static_cast<int>(50e-6 / std::max(secondsSince(probe), 1e-9)));
    state.counters["batch"] = batch;
    std::vector<double> oursTimes, earcutTimes, listTimes;
    bool oursFirst = true;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const bool runOurs = (side == 0) == oursFirst;
            const double start = threadSeconds();
            for (int i = 0; i < batch; ++i) {
                if (runOurs)
                    ours();
                else
                    earcut();
            }
            (runOurs ? oursTimes : earcutTimes).push_back((threadSeconds() - start) / batch);
        }
        oursFirst = !oursFirst;
        const double start = threadSeconds();
        for (int i = 0; i < batch; ++i)
            listOnly();
        listTimes.push_back((threadSeconds() - start) / batch);
    }
    const double oursTime = zelbench::median(oursTimes);
    const double earcutTime = zelbench::median(earcutTimes);
    state.counters["points"] = polygen::totalPoints(region);
    state.counters["ours_us"] = 1e6 * oursTime;
    state.counters["earcut_us"] = 1e6 * earcutTime;
    state.counters["ratio"] = earcutTime > 0.0 ? oursTime / earcutTime : 0.0;
    state.counters["list_us"] = 1e6 * zelbench::median(listTimes);
    if (!ok)
        state.SkipWithError("our triangulation failed on this polygon");
}

// --- growth of the monotone triangulation ----------------------------------

const std::vector<int> kGrowthSizes{1000, 3162, 10000, 31623, 100000};

std::vector<Family> growthShapes()
{
    std::vector<Family> shapes;
    for (const Family& f : families()) {
        if (std::string(f.name) == "star" || std::string(f.name) == "comb" || std::string(f.name) == "circle")
            shapes.push_back(Family{f.name, f.make, kGrowthSizes, false});
    }
    return shapes;
}

std::string growthName(const Family& family, int size)
{
    return std::string("MonotoneGrowth/") + family.name + "/" + std::to_string(size);
}

void monotoneGrowth(benchmark::State& state, const Family& family, int size)
{
    polygen::Rng rng(static_cast<unsigned>(size * 7 + 1));
    const PartitionPolygonList region = family.make(size, rng);
    bool ok = true;
    {
        // One untimed run first: the largest sizes run only a few times, and
        // the first run also pays for touching fresh memory.
        PartitionPolygonList out;
        ok = PP::Triangulate_Monotone(region, out);
    }
    for (auto _ : state) {
        PartitionPolygonList out;
        ok = PP::Triangulate_Monotone(region, out) && ok;
        benchmark::DoNotOptimize(out);
    }
    const int points = polygen::totalPoints(region);
    state.counters["points"] = points;
    gResults["MonotoneGrowth"][family.name][size].points = points;
    if (!ok)
        state.SkipWithError("the monotone triangulation failed on this polygon");
}

// --- growth on combs, interleaved ------------------------------------------

const std::vector<int> kCombSizes{1000, 10000, 20000, 50000, 100000};

struct CombGrowthFigures
{
    std::vector<int> points;
    std::vector<double> medianMs;
};
CombGrowthFigures gCombGrowth;

double exponentBetween(double t0, int n0, double t1, int n1)
{
    return std::log(t1 / t0) / std::log(double(n1) / n0);
}

void combGrowth(benchmark::State& state)
{
    std::vector<PartitionPolygonList> combs;
    std::vector<int> points;
    for (int size : kCombSizes) {
        polygen::Rng rng(static_cast<unsigned>(size * 7 + 1));
        combs.push_back(PartitionPolygonList{polygen::comb(size, rng)});
        points.push_back(polygen::totalPoints(combs.back()));
    }
    bool ok = true;
    auto triangulate = [&](const PartitionPolygonList& comb) {
        PartitionPolygonList out;
        ok = PP::Triangulate_Monotone(comb, out) && ok;
        benchmark::DoNotOptimize(out);
    };
    for (const PartitionPolygonList& comb : combs)
        triangulate(comb);  // untimed: fresh memory is touched once
    std::vector<std::vector<double>> times(combs.size());
    int round = 0;
    for (auto _ : state) {
        // The sizes take turns, starting from a different one each round.
        for (size_t k = 0; k < combs.size(); ++k) {
            const size_t i = (k + static_cast<size_t>(round)) % combs.size();
            const double start = threadSeconds();
            triangulate(combs[i]);
            times[i].push_back(threadSeconds() - start);
        }
        ++round;
    }
    gCombGrowth.points = points;
    gCombGrowth.medianMs.clear();
    for (size_t i = 0; i < combs.size(); ++i) {
        const double ms = 1e3 * zelbench::median(times[i]);
        gCombGrowth.medianMs.push_back(ms);
        state.counters["ms_" + std::to_string(points[i])] = ms;
    }
    const std::vector<double>& t = gCombGrowth.medianMs;
    if (t.front() > 0.0)
        state.counters["e_1e3_1e5"] = exponentBetween(t.front(), points.front(), t.back(), points.back());
    if (!ok)
        state.SkipWithError("the monotone triangulation failed on a comb");
}

void printCombGrowth()
{
    const CombGrowthFigures& g = gCombGrowth;
    if (g.medianMs.size() != kCombSizes.size())
        return;
    std::printf("\nMonotone triangulation of combs, medians of interleaved rounds\n");
    std::printf("%8s %12s %8s\n", "points", "ms", "e");
    for (size_t i = 0; i < g.points.size(); ++i) {
        char growth[32] = "";
        if (i > 0 && g.medianMs[i - 1] > 0.0)
            std::snprintf(growth, sizeof growth, "%.2f",
                          exponentBetween(g.medianMs[i - 1], g.points[i - 1], g.medianMs[i], g.points[i]));
        std::printf("%8d %12.3f %8s\n", g.points[i], g.medianMs[i], growth);
    }
    if (g.medianMs.front() > 0.0)
        std::printf("exponent over %d to %d points: %.2f\n", g.points.front(), g.points.back(),
                    exponentBetween(g.medianMs.front(), g.points.front(), g.medianMs.back(), g.points.back()));
}

void printFittedGrowth(const Collector& collector)
{
    std::printf("\nMonotone triangulation: exponent e of time ~ points^e fitted over all sizes\n");
    std::printf("%-8s %8s %14s   %s\n", "shape", "sizes", "e (fitted)", "ms at each size");
    for (const Family& family : growthShapes()) {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        int m = 0;
        std::string times;
        for (int size : family.sizes) {
            const auto found = collector.mSeconds.find(growthName(family, size));
            const int points = gResults["MonotoneGrowth"][family.name][size].points;
            if (found == collector.mSeconds.end() || points <= 0 || found->second <= 0.0)
                continue;
            const double x = std::log(double(points)), y = std::log(found->second);
            sx += x, sy += y, sxx += x * x, sxy += x * y;
            ++m;
            char t[32];
            std::snprintf(t, sizeof t, " %.3f", found->second * 1e3);
            times += t;
        }
        if (m < 2)
            continue;
        const double e = (m * sxy - sx * sy) / (m * sxx - sx * sx);
        std::printf("%-8s %8d %14.2f  %s\n", family.name, m, e, times.c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Keep freed memory in the process: otherwise the C library hands the
    // top of the heap back to the system after every large free and asks for
    // it again on the next call, and those system calls swamp the figures of
    // both sides alike.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    bool full = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--full") == 0)
            full = true;
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());

    static const std::vector<Comparison> compared = comparisons();
    for (const Comparison& c : compared) {
        benchmark::RegisterBenchmark(
            (std::string(c.monotone ? "MonotoneVsEarcut/" : "EarClipVsEarcut/") + c.shape + "/" + std::to_string(c.size)).c_str(),
            [&c](benchmark::State& s) { compareWithEarcut(s, c); })
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.5);
    }
    benchmark::RegisterBenchmark("CombGrowth", combGrowth)->Unit(benchmark::kMillisecond)->Iterations(21);
    static const std::vector<Family> grown = growthShapes();
    for (const Family& family : grown) {
        for (int size : family.sizes) {
            benchmark::RegisterBenchmark(growthName(family, size).c_str(),
                                         [&family, size](benchmark::State& s) { monotoneGrowth(s, family, size); })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
        }
    }

    static const std::vector<Op> ops = operations();
    static const std::vector<Family> fams = families();
    for (const Op& op : ops) {
        for (const Family& family : fams) {
            if (op.singlePolygon && family.holes)
                continue;
            for (int size : family.sizes) {
                if (op.cubic && size > 1024 && !full)
                    continue;
                benchmark::RegisterBenchmark(benchName(op, family, size).c_str(),
                                             [&op, &family, size](benchmark::State& s) { run(s, op, family, size); })
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(0.2);
            }
        }
    }

    benchmark::Initialize(&count, args.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    printGrowth(collector);
    printFittedGrowth(collector);
    printCombGrowth();
    if (!full)
        std::printf("\nThe optimal partitions stop at 1,024 points; run with --full for 4,096.\n");
    benchmark::Shutdown();
    return 0;
}
