// The online transfers and pages, each against a reference in the same run:
//  - a 50 MB package downloaded from the stand-in service through the
//    download window against curl fetching the same file, taking turns on
//    one processor (goal: at most 1.25 times curl's time);
//  - the house list page of a user with 1,000 works against the static
//    registration page, in pages per second.
// Run:  build/bench/bench_online   (under Xvfb or with QT_QPA_PLATFORM=offscreen)
#include "BenchMedian.h"
#include "OneProcessor.h"
#include "HttpDownload.h"
#include "StandInService.h"
#include "TransferHost.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <random>

namespace {

constexpr int kPackageBytes = 50 << 20;
constexpr int kWorks = 1000;
constexpr int kPageRequests = 300;

// One stand-in for the whole run, with the package and the works.
struct Service {
    StandInService process;
    QString error;
    bool ready = false;

    Service()
    {
        if (!process.addUser(QStringLiteral("bench"), QStringLiteral("bench-pw"), 10, &error))
            return;
        QByteArray bytes(kPackageBytes, '\0');
        std::mt19937 random(5);
        for (char& c : bytes)
            c = static_cast<char>(random());
        const QString file = process.dataFolder() + QStringLiteral("/UploadFiles/Products/file/12/big.zip");
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            error = QStringLiteral("cannot write the package");
            return;
        }
        out.close();
        if (!process.start(&error))
            return;
        ready = addWorks();
    }

    // 1,000 works for the user, written into the service's database in one
    // transaction (the service keeps it open in write-ahead mode).
    bool addWorks()
    {
        sqlite3* db = nullptr;
        const QByteArray path = QFile::encodeName(process.dataFolder() + QStringLiteral("/service.db"));
        if (sqlite3_open(path.constData(), &db) != SQLITE_OK)
            return false;
        sqlite3_busy_timeout(db, 5000);
        const std::string sql =
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kWorks)
            + ") INSERT INTO houses(user_id, name, package, kind, style, colour, description)"
              " SELECT (SELECT id FROM users WHERE name = 'bench'), '作品 ' || i, 'bench_' || i || '.zip',"
              " '两室一厅', '现代简约', '白色', '说明 <' || i || '>' FROM n";
        const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }
};

Service& service()
{
    static Service instance;
    return instance;
}

struct BenchHost : Zel::TransferHost {
    QTemporaryDir folder;
    QString server;
    bool done = false;
    QString serverUrl() const override { return server; }
    QString userName() const override { return QStringLiteral("bench"); }
    // Downloads only: no upload needs a session.
    QByteArray sessionToken() const override { return QByteArray(); }
    QString programFolder() const override { return folder.path(); }
    bool houseQueueEmpty() const override { return true; }
    void downloadArrived(const QString&) override { done = true; }
    void houseDownloadDone(const QString&) override {}
    void downloadFailed(const QString&) override { done = true; }
    void setResPath(const QString&, const QString&) override {}
    void saveDownloaded(const QString&) override {}
    void openDownloadedHouse(const QString&, const QString&) override {}
    bool openHeldHouse(const QString&) override { return false; }
    bool takeDeleteUploadedThumb() override { return false; }
    QString sceneGroupName() const override { return QString(); }
};

double g_staticPagesPerSecond = 0;

QString packageUrl()
{
    return service().process.serverUrl() + QStringLiteral("UploadFiles/Products/file/12/big.zip");
}

// Seconds curl takes to fetch the package into `folder`; negative when it failed.
double curlDownload(const QString& folder)
{
    QProcess curl;
    QElapsedTimer clock;
    clock.start();
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"),
                                        folder + QStringLiteral("/big.zip"), packageUrl()});
    const bool ok = curl.waitForFinished(120000) && curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
    const double seconds = clock.nsecsElapsed() / 1e9;
    return ok && QFileInfo(folder + QStringLiteral("/big.zip")).size() == kPackageBytes ? seconds : -1;
}

// Seconds the download window takes for the package; negative when it failed.
double windowDownload(Zel::HttpDownload& dialog, BenchHost& host)
{
    host.done = false;
    QElapsedTimer clock;
    clock.start();
    if (!dialog.startDownload(QUrl(packageUrl()), QStringLiteral("Module/Mesh/"))
        || !waitUntil([&] { return host.done; }, 120000))
        return -1;
    const double seconds = clock.nsecsElapsed() / 1e9;
    return QFileInfo(host.folder.path() + QStringLiteral("/Module/Mesh/big.zip")).size() == kPackageBytes ? seconds : -1;
}

// The package through the download window against curl, the two taking
// turns (each goes first every other round), on one processor; the medians
// of both and their ratio.
void BM_HttpDownload50MBAgainstCurl(benchmark::State& state)
{
    if (!service().ready) {
        state.SkipWithError(qPrintable(QStringLiteral("stand-in: ") + service().error));
        return;
    }
    BenchHost host;
    host.server = service().process.serverUrl();
    QTemporaryDir curlFolder;
    zelbench::OneProcessor pin;
    Zel::HttpDownload dialog(&host);
    std::vector<double> window, curl;
    int round = 0;
    for (auto _ : state) {
        double ours = 0, theirs = 0;
        if (round++ % 2 == 0) {
            theirs = curlDownload(curlFolder.path());
            ours = windowDownload(dialog, host);
        } else {
            ours = windowDownload(dialog, host);
            theirs = curlDownload(curlFolder.path());
        }
        if (ours < 0 || theirs < 0) {
            state.SkipWithError(ours < 0 ? "the download window did not fetch the whole package"
                                         : "curl did not fetch the whole package");
            return;
        }
        window.push_back(ours);
        curl.push_back(theirs);
    }
    const double seconds = zelbench::median(window);
    const double curlSeconds = zelbench::median(curl);
    state.counters["seconds"] = seconds;
    state.counters["curl_seconds"] = curlSeconds;
    state.counters["MB_per_second"] = kPackageBytes / 1048576.0 / seconds;
    state.counters["ratio_to_curl"] = seconds / curlSeconds;
    state.counters["one_processor"] = pin.pinned() ? 1 : 0;
}
BENCHMARK(BM_HttpDownload50MBAgainstCurl)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

// Pages per second for `path`, one connection per request as the program's
// browser opens them.
double pagesPerSecond(benchmark::State& state, const char* path, std::size_t* bytes)
{
    httplib::Client client("127.0.0.1", service().process.port());
    client.set_url_encode(false);
    double best = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPageRequests; ++i) {
            const auto res = client.Get(path);
            if (!res || res->status != 200) {
                state.SkipWithError("a page failed");
                return 0;
            }
            *bytes = res->body.size();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::max(best, kPageRequests / seconds);
    }
    return best;
}

void BM_StaticRegistrationPage(benchmark::State& state)
{
    if (!service().ready) {
        state.SkipWithError("no stand-in");
        return;
    }
    std::size_t bytes = 0;
    g_staticPagesPerSecond = pagesPerSecond(state, "/member/reg", &bytes);
    state.counters["pages_per_second"] = g_staticPagesPerSecond;
    state.counters["page_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StaticRegistrationPage)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HouseListOf1000Works(benchmark::State& state)
{
    if (!service().ready) {
        state.SkipWithError("no stand-in");
        return;
    }
    std::size_t bytes = 0;
    const double rate = pagesPerSecond(state, "/softapp/home_x/fam?UserName=bench", &bytes);
    state.counters["pages_per_second"] = rate;
    state.counters["page_bytes"] = static_cast<double>(bytes);
    if (g_staticPagesPerSecond > 0)
        state.counters["ratio_to_static_page"] = rate / g_staticPagesPerSecond;
}
BENCHMARK(BM_HouseListOf1000Works)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
