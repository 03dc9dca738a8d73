// Filling the product panel with 1,000 catalogue products, in the same run
// as its reference, taking turns:
//  - the time until every item shows its decoded thumbnail, the hand-off
//    running once per pass of the event loop as the 3D view's frame does,
//    against decoding the same 1,000 pictures alone in one thread
//    (goal: at most 1.2 times the decoding alone);
//  - the longest time the GUI thread did not come back to its event loop
//    while the panel filled (goal: under one frame at 60 Hz, 16.7 ms).
// Run:  build/bench/bench_product_panel
#include "BenchMedian.h"
#include "DefaultPorter.h"
#include "EntityViewWidget.h"
#include "SceneSession.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>
#include <vector>

namespace {

constexpr int kProducts = 1000;

QApplication& app()
{
    static int argc = 1;
    static char name[] = "bench_product_panel";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = nullptr;
    if (!instance) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        instance = new QApplication(argc, argv);
    }
    return *instance;
}

// 1,000 thumbnails of 256 x 192 as the catalogue has them (JPEG, each its
// own picture) and their records.
struct Catalogue {
    QTemporaryDir dir;
    std::vector<CatalogProduct> records;
    std::vector<CatalogProduct*> pointers;
    QString error;

    Catalogue()
    {
        QDir().mkpath(dir.path() + "/User/UserScalePic");
        records.resize(kProducts);
        for (int i = 0; i < kProducts; ++i) {
            QImage picture(256, 192, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i % 360, 200, 200));
            for (int y = 0; y < 192; y += 8)
                for (int x = (i + y) % 16; x < 256; x += 16)
                    picture.setPixelColor(x, y, Qt::white);
            const QString name = QString("t%1.jpg").arg(i);
            if (!picture.save(dir.path() + "/User/UserScalePic/" + name, "JPG")) {
                error = "cannot write " + name;
                return;
            }
            CatalogProduct& r = records[static_cast<std::size_t>(i)];
            std::memset(&r, 0, sizeof r);
            std::strncpy(r.FileName, (".\\Module\\Mesh\\p" + std::to_string(i) + ".zip").c_str(), 255);
            std::strncpy(r.Numbers, ("p" + std::to_string(i)).c_str(), 255);
            std::strncpy(r.Thumbnail, name.toUtf8().constData(), 255);
            r.Attribute = 1;
            pointers.push_back(&r);
        }
    }
};

Catalogue& catalogue()
{
    static Catalogue instance;
    return instance;
}

// Decoding the pictures alone: read each file and decode it, one thread.
double decodeAlone()
{
    QElapsedTimer clock;
    clock.start();
    long long pixels = 0;
    for (int i = 0; i < kProducts; ++i) {
        QFile file(catalogue().dir.path() + QString("/User/UserScalePic/t%1.jpg").arg(i));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QImage image = QImage::fromData(file.readAll());
        pixels += image.width();
    }
    benchmark::DoNotOptimize(pixels);
    return clock.nsecsElapsed() / 1e9;
}

struct Fill {
    double seconds = -1;
    double longestStall = 0;
    double addingItems = 0;
};

// Filling the panel: the property panel's order (empty the list, stop the
// loader, add the products, start the loader), then one hand-off per pass
// of the event loop until the last item has its thumbnail.
Fill fillPanel(Zel::EntityViewWidget& panel)
{
    Fill fill;
    QElapsedTimer clock;
    clock.start();
    // Adding the items is part of the stall the user sees.
    QElapsedTimer sinceLastPass;
    sinceLastPass.start();
    panel.clearList();
    panel.stopThumbnailWork(false);
    QElapsedTimer adding;
    adding.start();
    panel.addProductItem(catalogue().pointers);
    fill.addingItems = adding.nsecsElapsed() / 1e6;
    panel.startThumbnailThread();
    int handed = 0;
    QEventLoop loop;
    QTimer frame;
    frame.setInterval(0);
    QObject::connect(&frame, &QTimer::timeout, [&] {
        fill.longestStall = std::max(fill.longestStall, sinceLastPass.nsecsElapsed() / 1e6);
        sinceLastPass.restart();
        if (panel.thumbnailLoader().resultCount() > 0) {
            panel.takeThumbnail();
            ++handed;
        }
        if (handed >= kProducts)
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    frame.start();
    loop.exec();
    frame.stop();
    if (handed >= kProducts)
        fill.seconds = clock.nsecsElapsed() / 1e9;
    return fill;
}

void BM_FillPanelWith1000ProductsAgainstDecodingAlone(benchmark::State& state)
{
    app();
    if (!catalogue().error.isEmpty()) {
        state.SkipWithError(qPrintable(catalogue().error));
        return;
    }
    ZelCore::DefaultPorter porter;
    Zel::SceneSession session(&porter);
    Zel::EntityViewWidget panel(session, nullptr, catalogue().dir.path());
    panel.show();
    std::vector<double> mine, alone, ratios, stalls, adding;
    int round = 0;
    for (auto _ : state) {
        Fill fill;
        double reference = 0;
        if (round++ % 2 == 0) {
            reference = decodeAlone();
            fill = fillPanel(panel);
        } else {
            fill = fillPanel(panel);
            reference = decodeAlone();
        }
        if (fill.seconds < 0 || reference < 0) {
            state.SkipWithError(fill.seconds < 0 ? "the panel did not fill" : "a picture could not be read");
            return;
        }
        mine.push_back(fill.seconds);
        alone.push_back(reference);
        ratios.push_back(fill.seconds / reference);
        stalls.push_back(fill.longestStall);
        adding.push_back(fill.addingItems);
    }
    panel.stopThumbnailWork(false);
    const double seconds = zelbench::median(mine);
    const double reference = zelbench::median(alone);
    state.counters["fill_seconds"] = seconds;
    state.counters["decode_alone_seconds"] = reference;
    // Each round's fill against the decoding of the same round: a machine
    // that slows down for a while slows both halves of a round.
    state.counters["ratio_to_decode_alone"] = zelbench::median(ratios);
    state.counters["ratio_of_medians"] = seconds / reference;
    state.counters["longest_stall_ms"] = *std::max_element(stalls.begin(), stalls.end());
    state.counters["frame_ms_60Hz"] = 1000.0 / 60.0;
    state.counters["adding_items_ms"] = zelbench::median(adding);
}
BENCHMARK(BM_FillPanelWith1000ProductsAgainstDecodingAlone)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
