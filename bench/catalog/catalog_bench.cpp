// Loading, searching and scanning generated catalogues through the library
// as the program loads it. Prints the time per product and the library's
// heap memory per product. Searches run beside a reference in the same run:
// a bare substring scan over the same records (each product's searched
// fields joined into one string, its price and size), the least a search
// must do. Ours and the reference alternate; "ours_us" and "reference_us"
// are the medians, "ratio" ours divided by the reference's.
#include "BenchMedian.h"
#include "CatalogLibrary.h"
#include "ZelDataInterface.h"
#include "ZelPlatform.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Loads the library once: the lambda initialises a function-local static, so later calls return
// the same pointer. A failed load prints the reason and ends the process, so callers get no null
// back.
CreateZelDataInterfaceFunc factory()
{
    static CreateZelDataInterfaceFunc create = [] {
        std::string error;
        CreateZelDataInterfaceFunc found = CatalogTest::loadCatalogFactory(&error);
        if (!found) {
            std::fprintf(stderr, "%s\n", error.c_str());
            // std::exit still destroys objects with static storage, so catalogue folders already
            // created are removed on this path too.
            std::exit(1);
        }
        return found;
    }();
    return create;
}

// The factory hands the object back through its pointer argument. Whoever calls this ends the
// object's life with release(), not delete.
Zel::ZelDataInterface* createCatalog()
{
    Zel::ZelDataInterface* object = nullptr;
    factory()(&object);
    return object;
}

// Sums the blocks in use inside malloc's arenas and those mapped separately, since large
// allocations appear only in the second number. The figure covers the whole process, so it means
// something only as a difference between two readings.
std::size_t heapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A folder of its own per catalogue size, removed at exit.
struct BenchFolder {
    fs::path path;
    // The process id in the name keeps two runs at the same time apart, and the suffix keeps the
    // folders of one run apart. Anything left under that name is deleted first.
    explicit BenchFolder(const std::string& name)
        : path(fs::temp_directory_path() / ("zel_catalog_bench_" + std::to_string(::getpid()) + "_" + name))
    {
        fs::remove_all(path);
        // writeCatalogue opens its files straight in this subfolder, and an output stream does not
        // create directories.
        fs::create_directories(path / "cat_list");
    }
    ~BenchFolder() { fs::remove_all(path); }
    // Sets the variable for the whole process, replacing an earlier value, so the last selected
    // folder counts. Callers select before they create the catalogue that is to use it.
    void select() const { ::setenv(ZEL_CATALOG_FOLDER_ENV, path.c_str(), 1); }
};

// writeCatalogue picks from these tables with the lengths written out as numbers (5, 6, 8, 4, 5, 4
// and 7 in order of declaration). Changing a table means changing its divisors there as well.
const char* const kLevel1[] = {"家具", "灯具", "建材", "饰品", "布艺"};
const char* const kLevel2[] = {"客厅", "卧室", "餐厅", "书房", "厨房", "卫浴"};
const char* const kLevel3[] = {"沙发", "茶几", "电视柜", "床", "衣柜", "餐桌", "书柜", "吊灯"};
const char* const kBrands[] = {"甲牌", "乙牌", "丙牌", "丁牌"};
const char* const kStyles[] = {"现代", "简约", "欧式", "中式", "田园"};
const char* const kColours[] = {"白色", "胡桃色", "棕色", "灰色"};
// Size texts of every size class, and none.
const char* const kSizes[] = {"20x20", "40x30", "60x60", "90x45", "120x60", "", "300x200"};

// list.xml with n products in GB2312, consecutive products sharing levels.
void writeCatalogue(const fs::path& folder, int n)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<Zel>\n";
    // Products come in blocks of 25 under one category path. The path repeats after 120 blocks,
    // the least common multiple of 5, 6 and 8, so catalogues above 3000 products hold the same
    // path in several places.
    const int perCategory = 25;
    for (int i = 0; i < n; i += perCategory) {
        const int c = i / perCategory;
        xml += std::string("<Levl_1 Name=\"") + kLevel1[c % 5] + "\"><Levl_2 Name=\"" + kLevel2[c % 6] +
               "\"><Levl_3 Name=\"" + kLevel3[c % 8] + "\">\n";
        // The test against n cuts the last block short: 30 products give one block of 25 and one
        // of 5.
        for (int k = i; k < n && k < i + perCategory; ++k) {
            const std::string id = std::to_string(k);
            // The attributes follow from k alone, so a size gives the same catalogue in each run.
            // Product 27 gets style 2, level-3 name 3, supplier 27, price 999.5 (27 * 37 = 999)
            // and size text 6, "300x200".
            xml += "<Product FileName=\"P" + id + ".zip\" ProductName=\"" + kStyles[k % 5] + kLevel3[k % 8] + id +
                   "\" Supplier=\"家居供应商" + std::to_string(k % 40) + "\" Numbers=\"N" + id +
                   "\" Specifications=\"规格" + id + "\" UnitPrice=\"" + std::to_string((k * 37) % 5000) +
                   ".5\" Thumbnail=\"P" + id + ".jpg\" Description=\"优质" + kLevel3[(k + 3) % 8] +
                   "，环保材料，适合" + kLevel2[k % 6] + "\" State=\"在售\" Attribute=\"模型\" pinpai=\"" +
                   kBrands[k % 4] + "\" miancengcaizhi=\"" + kSizes[k % 7] + "\" leixing=\"" + kLevel3[k % 8] +
                   "\" fengge=\"" + kStyles[(k / 5) % 5] + "\" shiyongfanwei=\"" + kLevel2[(k / 6) % 6] +
                   "\" chandi=\"广东\" xinghao=\"XH-" + id + "\" yanse=\"" + kColours[k % 4] +
                   "\" miancenggongyi=\"哑光\" huawen=\"木纹\" />\n";
        }
        xml += "</Levl_3></Levl_2></Levl_1>\n";
    }
    xml += "<House><Product Numbers=\"H1\" Name=\"样板间\" Category=\"公寓\" /></House>\n</Zel>\n";
    // The text is built in UTF-8 and converted as a whole, to match the encoding its XML header
    // declares. The temporary stream closes at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(folder / "cat_list" / "list.xml", std::ios::binary) << ZelPlatform::utf8ToGb(xml);
    std::ofstream(folder / "cat_list" / "file.xml", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<Zel></Zel>\n";
}

// Writes a size's files on the first request and returns the same folder afterwards, so the load
// and search benchmarks share them. The static map keeps the folders until the program ends.
const BenchFolder& catalogueFolder(int n)
{
    static std::map<int, std::unique_ptr<BenchFolder>> folders;
    // A size not seen before gets an empty pointer here, which is what the next test looks for.
    auto& slot = folders[n];
    if (!slot) {
        slot = std::make_unique<BenchFolder>(std::to_string(n));
        writeCatalogue(slot->path, n);
    }
    return *slot;
}

// The one loaded catalogue the searches use; a new size replaces it.
Zel::ZelDataInterface* loadedCatalogue(int n)
{
    // Zero stands for "nothing loaded yet", so n must not be 0: it would match at once and return
    // null.
    static int loadedSize = 0;
    static Zel::ZelDataInterface* catalog = nullptr;
    if (loadedSize != n) {
        // Releasing the old catalogue ends the life of the products it handed out. Records and
        // results from one size must not be used after asking for another.
        if (catalog)
            catalog->release();
        catalogueFolder(n).select();
        catalog = createCatalog();
        catalog->loadCatalog();
        loadedSize = n;
    }
    return catalog;
}

void BM_LoadCatalog(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // The files are written before the loop starts, so generating them is not part of the measured
    // time.
    catalogueFolder(n).select();
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Read before the object is created, so the difference includes the object itself as well
        // as its products.
        const std::size_t before = heapInUse();
        Zel::ZelDataInterface* catalog = createCatalog();
        state.ResumeTiming();
        if (catalog->loadCatalog() != 1)
            state.SkipWithError("loadCatalog failed");
        state.PauseTiming();
        // Must come before release(), which would give the memory back. The value of the last
        // iteration is the one reported.
        bytes = heapInUse() - before;
        catalog->release();
        state.ResumeTiming();
    }
    // The two flags together give time divided by (n times iterations): a load of 50 ms for 10000
    // products shows as 5 microseconds.
    state.counters["time_per_product"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_product"] = static_cast<double>(bytes) / n;
}
BENCHMARK(BM_LoadCatalog)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The reference's copy of one product: what a search looks at.
struct ReferenceRecord {
    // Points into the catalogue, which owns the product. The record is usable only while that
    // catalogue stays loaded.
    CatalogProduct* product;
    std::string text; // the searched fields, joined
    float price;
    int size;       // the larger number of the size text, 0 without one
    // Kept apart from size because a product without a size text has size 0 and so falls into
    // class 30 as well as class -1.
    bool noSizeText;
};

std::vector<ReferenceRecord> referenceRecords(Zel::ZelDataInterface* catalog)
{
    std::vector<ReferenceRecord> records;
    // With no keyword, no price limit and class 0 nothing is filtered, so this is taken as the
    // full list, in the catalogue's order.
    for (CatalogProduct* p : catalog->searchProducts("", 0, 0, 0)) {
        std::string text;
        // The fields are joined with nothing between them and must not be null. The size text is
        // left out because the size class looks at it instead. A field added to the library's
        // search belongs here too, or the two result lists can differ.
        for (const char* field : {p->ProductName, p->Levl_1, p->Levl_2, p->Levl_3, p->Supplier, p->Numbers,
                                  p->Specifications, p->Description, p->pinpai, p->leixing, p->fengge,
                                  p->shiyongfanwei, p->chandi, p->xinghao, p->yanse, p->miancenggongyi,
                                  p->huawen})
            text += field;
        // atoi stops at the first character that is not a digit, so "120x60" gives 120 and 60, and
        // the larger puts it in class 1000. "90x45" gives 90, class 100.
        const char* x = std::strchr(p->miancengcaizhi, 'x');
        const int size = x ? std::max(std::atoi(p->miancengcaizhi), std::atoi(x + 1)) : 0;
        records.push_back({p, std::move(text), p->UnitPrice, size, p->miancengcaizhi[0] == '\0'});
    }
    return records;
}

// Each class excludes its lower bound and includes its upper one: size 50 is in class 50, size 51
// in class 80. An unknown class matches nothing.
bool inSizeClass(int sizeClass, const ReferenceRecord& r)
{
    switch (sizeClass) {
    case 0: return true;
    case -1: return r.noSizeText;
    case 30: return r.size <= 30;
    case 50: return r.size > 30 && r.size <= 50;
    case 80: return r.size > 50 && r.size <= 80;
    case 100: return r.size > 80 && r.size <= 100;
    case 1000: return r.size > 100;
    default: return false;
    }
}

// The bare scan: every word must occur in the joined text.
std::vector<CatalogProduct*> referenceSearch(const std::vector<ReferenceRecord>& records, const std::string& keywords,
                                             float minPrice, float maxPrice, int sizeClass)
{
    std::vector<std::string> words;
    // "a b" gives "a" (start 0, space 1), then "b" (start 2, end of text 3), and ends at start 4.
    // Repeated or trailing spaces give no word.
    for (std::size_t start = 0; start <= keywords.size();) {
        const std::size_t space = std::min(keywords.find(' ', start), keywords.size());
        if (space > start)
            words.push_back(keywords.substr(start, space - start));
        start = space + 1;
    }
    // Filled in the order of the records, which the comparison in BM_SearchProducts relies on.
    std::vector<CatalogProduct*> found;
    for (const ReferenceRecord& r : records) {
        // A maximum price of 0 or less switches the price test off, the minimum included.
        // Otherwise both bounds are inclusive. These cheap tests run before the text is scanned.
        if (!inSizeClass(sizeClass, r) || !(maxPrice <= 0 || (minPrice <= r.price && r.price <= maxPrice)))
            continue;
        // With no words all_of is true, so an empty keyword lets through whatever passed the tests
        // above.
        if (std::all_of(words.begin(), words.end(),
                        [&](const std::string& w) { return r.text.find(w) != std::string::npos; }))
            found.push_back(r.product);
    }
    return found;
}

void BM_SearchProducts(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const int n = static_cast<int>(state.range(0));
    // Both the number of words and the index of the keyword string, so only 1, 3 and 5 are
    // registered.
    const int words = static_cast<int>(state.range(1));
    const int sizeClass = static_cast<int>(state.range(2));
    // Words common enough that most products need every word looked for.
    const char* const keywords[] = {"", "沙发", "", "现代 客厅 木纹", "", "现代 客厅 木纹 在 广东"};
    Zel::ZelDataInterface* catalog = loadedCatalogue(n);
    const std::vector<ReferenceRecord> records = referenceRecords(catalog);
    const float minPrice = 100.0f, maxPrice = 4000.0f;
    // Compares product pointers and their order, outside the timing. Both sides must therefore
    // come from the same loaded catalogue.
    if (catalog->searchProducts(keywords[words], minPrice, maxPrice, sizeClass)
        != referenceSearch(records, keywords[words], minPrice, maxPrice, sizeClass)) {
        state.SkipWithError("the reference finds other products than the search");
        return;
    }
    std::size_t found = 0;
    std::vector<double> mine, theirs;
    bool oursFirst = true;
    for (auto _ : state) {
        double ours = 0, reference = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = Clock::now();
            // With oursFirst true, turn 0 is ours and turn 1 the reference; with it false the two
            // swap. Flipping it after each iteration keeps either side from being the one that
            // finds the caches warmed by the other.
            if ((turn == 0) == oursFirst) {
                std::vector<CatalogProduct*> result = catalog->searchProducts(keywords[words], minPrice, maxPrice,
                                                                              sizeClass);
                found = result.size();
                benchmark::DoNotOptimize(result.data());
                // The clock is read while the result still exists, so building the list is timed
                // and freeing it is not. The reference is timed the same way.
                ours = std::chrono::duration<double>(Clock::now() - start).count();
            } else {
                std::vector<CatalogProduct*> result = referenceSearch(records, keywords[words], minPrice, maxPrice,
                                                                      sizeClass);
                benchmark::DoNotOptimize(result.data());
                reference = std::chrono::duration<double>(Clock::now() - start).count();
            }
        }
        oursFirst = !oursFirst;
        mine.push_back(ours);
        theirs.push_back(reference);
        // Goes with UseManualTime: the reported time, time_per_product and the number of
        // iterations rest on our search alone, not on the reference.
        state.SetIterationTime(ours);
    }
    const double m = zelbench::median(mine), t = zelbench::median(theirs);
    state.counters["found"] = static_cast<double>(found);
    state.counters["time_per_product"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["ours_us"] = m * 1e6;
    state.counters["reference_us"] = t * 1e6;
    state.counters["ratio"] = t > 0 ? m / t : 0;
}
// The product of the lists is 3 sizes by 3 word counts by 7 size classes, 63 runs.
BENCHMARK(BM_SearchProducts)
    ->ArgNames({"products", "words", "size"})
    ->ArgsProduct({{1000, 10000, 50000}, {1, 3, 5}, {0, -1, 30, 50, 80, 100, 1000}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_ScanUserResources(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    // Static because the benchmark library may call this function several times while settling on
    // an iteration count. The files are then created once.
    static BenchFolder folder("user");
    static const char* const endings[] = {".zip", ".jpg", ".png", ".osm", ".txt"};
    // Looks only at whether the tree exists, not at how many files it holds. A second Arg would
    // scan the files of the first.
    if (!fs::exists(folder.path / "User")) {
        for (int i = 0; i < files; ++i) {
            // A folder per hundred files, split by odd and even: file 250 becomes 目录2/其他/文件250.zip
            // and file 251 目录2/子目录/文件251.jpg. With 10000 files each ending occurs 2000 times.
            const fs::path dir = folder.path / "User" / ("目录" + std::to_string(i / 100)) /
                                 (i % 2 ? "子目录" : "其他");
            fs::create_directories(dir);
            std::ofstream(dir / ("文件" + std::to_string(i) + endings[i % 5]));
        }
    }
    folder.select();
    Zel::ZelDataInterface* catalog = createCatalog();
    std::size_t products = 0;
    for (auto _ : state) {
        catalog->scanUserResources();
        state.PauseTiming();
        // Counted before clear() and with the timer stopped. The "products" counter shows whether
        // the scan found anything.
        products = catalog->searchProducts("", 0, 0, 0).size();
        catalog->clear(); // the recorded-number list would grow with every scan
        state.ResumeTiming();
    }
    catalog->release();
    state.counters["products"] = static_cast<double>(products);
    state.counters["time_per_file"] =
        benchmark::Counter(files, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScanUserResources)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
