// House packages against the standard tools, in the same run, on one
// processor, taking turns:
//  - packing a 200 MB house folder with packHouseFolder against
//    "zip -r -6" of the same folder (goal: at most 1.3 times zip's time);
//  - unpacking that package as a downloaded house is unpacked against
//    "unzip" (goal: at most 1.3 times unzip's time).
// Run:  build/bench/bench_house_package
#include "BenchMedian.h"
#include "HouseFolderPacker.h"
#include "HousePackage.h"
#include "OneProcessor.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <random>

namespace {

// Builds one large house folder on disk and times the program's own packing and unpacking of it
// against the zip and unzip command-line tools. Both benchmarks first check that the folder was
// written, then hand two callables to a shared loop, which runs them in alternating order and
// turns their times into medians and a ratio. Failure travels as a negative number of seconds, and
// it ends the benchmark with an error instead of a figure.
constexpr int kFileBytes = 5 << 20;
constexpr int kFiles = 40; // 200 MB

// A house folder as houses come: pictures that do not compress, meshes and
// scene text that do, some in a sub-folder.
struct HouseFolder {
    QTemporaryDir dir;
    QString folder;
    QString error;

    // Stops at the first file that cannot be written and leaves the reason in `error`, so callers
    // must find `error` empty before they use `folder`.
    HouseFolder()
    {
        folder = dir.path() + QStringLiteral("/Module/House/bench_house");
        // The fixed seed gives the same bytes on every run, which keeps the compression work
        // comparable between runs.
        std::mt19937 random(17);
        QByteArray bytes(kFileBytes, '\0');
        for (int i = 0; i < kFiles; ++i) {
            const bool picture = i % 2 == 0;
            for (int j = 0; j < kFileBytes; ++j) {
                const unsigned r = random();
                // The text has 20 characters, so r % 20 reaches the final newline (index 19) but
                // not the terminating zero. A picture takes the low byte of r instead.
                bytes[j] = picture ? static_cast<char>(r) : static_cast<char>("0123456789 .-vertex\n"[r % 20]);
            }
            const QString name = (i % 5 == 0 ? QStringLiteral("textures/") : QString())
                + QStringLiteral("part%1.%2").arg(i).arg(picture ? QStringLiteral("jpg") : QStringLiteral("mesh"));
            const QString path = folder + QLatin1Char('/') + name;
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
                error = QStringLiteral("cannot write ") + path;
                return;
            }
        }
    }
};

HouseFolder& house()
{
    // Built on the first call, before any timed round, then shared by both benchmarks. The
    // temporary folder goes when the program exits.
    static HouseFolder instance;
    return instance;
}

// Seconds a tool takes; negative when it failed.
double runTool(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    QProcess tool;
    tool.setWorkingDirectory(workingFolder);
    QElapsedTimer clock;
    clock.start();
    tool.start(program, arguments);
    // The limit is ten minutes. waitForFinished also returns false when the program could not be
    // started, so a missing tool counts as a failure. The time includes starting the process.
    const bool ok = tool.waitForFinished(600000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    return ok ? clock.nsecsElapsed() / 1e9 : -1;
}

// Each callable does one complete run and returns its own seconds, so it decides what is left out
// of the measurement.
template <typename Ours, typename Theirs>
void compare(benchmark::State& state, Ours ours, Theirs theirs, const char* reference)
{
    std::vector<double> mine, tool;
    int round = 0;
    for (auto _ : state) {
        double a = 0, b = 0;
        // Even rounds start with the reference, odd rounds with our side, so neither always finds
        // the file cache warmed by the other.
        if (round++ % 2 == 0) {
            b = theirs();
            a = ours();
        } else {
            a = ours();
            b = theirs();
        }
        if (a < 0 || b < 0) {
            state.SkipWithError(a < 0 ? "our side failed" : "the reference tool failed");
            return;
        }
        mine.push_back(a);
        tool.push_back(b);
    }
    const double seconds = zelbench::median(mine);
    const double reference_seconds = zelbench::median(tool);
    state.counters["seconds"] = seconds;
    state.counters[std::string(reference) + "_seconds"] = reference_seconds;
    // Above 1 means our side is slower: 2.6 s against 2.0 s gives 1.3.
    state.counters[std::string("ratio_to_") + reference] = seconds / reference_seconds;
}

void BM_PackHouseFolder200MBAgainstZip(benchmark::State& state)
{
    if (!house().error.isEmpty()) {
        state.SkipWithError(qPrintable(house().error));
        return;
    }
    QTemporaryDir out;
    zelbench::OneProcessor pin;
    compare(
        state,
        [&] {
            QElapsedTimer clock;
            clock.start();
            const bool ok = Zel::packHouseFolder(house().folder, out.path() + QStringLiteral("/ours.zip")).ok;
            return ok ? clock.nsecsElapsed() / 1e9 : -1;
        },
        [&] {
            // zip adds to an archive that already exists, so the last round's file must go first
            // for each round to do the full work.
            QFile::remove(out.path() + QStringLiteral("/zip.zip"));
            return runTool(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-6"), QStringLiteral("-q"),
                                                    out.path() + QStringLiteral("/zip.zip"), QStringLiteral(".")},
                           house().folder);
        },
        "zip");
    state.counters["folder_MB"] = kFiles * (kFileBytes >> 20);
    state.counters["one_processor"] = pin.pinned() ? 1 : 0;
}
// Real time is used because the tools run in child processes, whose work is not in this process's
// CPU time.
BENCHMARK(BM_PackHouseFolder200MBAgainstZip)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnpackDownloadedHouseAgainstUnzip(benchmark::State& state)
{
    if (!house().error.isEmpty()) {
        state.SkipWithError(qPrintable(house().error));
        return;
    }
    QTemporaryDir out;
    const QString package = out.path() + QStringLiteral("/bench_house.zip");
    // Packed once, outside the timed rounds; both sides then unpack this same file.
    if (!Zel::packHouseFolder(house().folder, package).ok) {
        state.SkipWithError("the package could not be made");
        return;
    }
    zelbench::OneProcessor pin;
    int round = 0;
    compare(
        state,
        [&] {
            // A new folder each round: ours0, ours1, ours2.
            const QString target = out.path() + QStringLiteral("/ours%1").arg(round++);
            QElapsedTimer clock;
            clock.start();
            const bool ok = Zel::unpackHousePackage(package, target).ok;
            // Read before the folder is removed, so the clean-up stays out of the seconds
            // compared.
            const double seconds = clock.nsecsElapsed() / 1e9;
            QDir(target).removeRecursively();
            return ok ? seconds : -1;
        },
        [&] {
            const QString target = out.path() + QStringLiteral("/unzip");
            // -o overwrites without asking; a prompt would leave the run waiting for an answer.
            const double seconds =
                runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), package, QStringLiteral("-d"), target},
                        out.path());
            QDir(target).removeRecursively();
            return seconds;
        },
        "unzip");
    state.counters["one_processor"] = pin.pinned() ? 1 : 0;
}
BENCHMARK(BM_UnpackDownloadedHouseAgainstUnzip)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
