// Time per polygon of the triangulations and optimal partitions on generated
// polygons of 16 to 4,096 points (rooms, combs, stars) and on rooms with 1 to
// 200 window holes, followed by a table of how the time grows with the size:
// the exponent e in time ~ n^e between neighbouring sizes (1 linear, 2
// quadratic, 3 cubic).
//
// The optimal partitions are cubic in time and quadratic in memory; they run
// up to 1,024 points unless the program is started with --full.
#include "PolygonGenerators.h"

#include <benchmark/benchmark.h>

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

}  // namespace

int main(int argc, char** argv)
{
    bool full = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--full") == 0)
            full = true;
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());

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
    if (!full)
        std::printf("\nThe optimal partitions stop at 1,024 points; run with --full for 4,096.\n");
    benchmark::Shutdown();
    return 0;
}
