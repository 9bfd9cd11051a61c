// The jump list (键盘精灵) over a market of generated stocks: how long one keystroke's answer
// takes, against the plain search that works out each name's pinyin initials on every query;
// the first keystroke, which also reads both name tables; and, where the screens are built,
// each keystroke through the pop-up itself (matching and filling its list).
// Usage: jump_bench [STOCKS] (default 5000).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "jump/pinyin.h"
#include "jump/stock_finder.h"
#include "store/record_file.h"

#ifdef HEFENG_BENCH_POPUP
#include <QApplication>

#include "jump/screens/jump_popup.h"
#endif

using namespace hf;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Characters of real stock names, several with more than one reading (行, 长, 重, 银, 发).
const char* const kCharacters[] = {"平", "安", "银", "行", "长", "江", "电", "力", "贵", "州", "茅", "台", "中",
                                   "国", "石", "油", "化", "工", "重", "庆", "发", "展", "东", "方", "财", "富",
                                   "科", "技", "万", "华", "新", "能", "源", "股", "份", "药", "业", "医", "生"};

std::vector<StockMatch> generatedStocks(int count) {
    std::mt19937 random(7);
    std::vector<StockMatch> stocks;
    for (int i = 0; i < count; ++i) {
        std::string name;
        for (int k = 0; k < 4; ++k) name += kCharacters[random() % std::size(kCharacters)];
        char code[16];
        std::snprintf(code, sizeof code, "%06d", (i % 2 ? 600000 : 0) + i);
        stocks.push_back({i % 2 ? Market::Shanghai : Market::Shenzhen, code, name});
    }
    return stocks;
}

// The plain search: initials of every name worked out again for every query.
std::size_t plainFind(const std::vector<StockMatch>& stocks, const std::string& typed) {
    std::size_t hits = 0;
    for (const StockMatch& s : stocks) {
        const auto keys = nameKeys(s.name);
        bool hit = s.code.starts_with(typed);
        for (std::size_t start = 0; !hit && start + typed.size() <= keys.size(); ++start)
            hit = matchesAt(keys, start, typed);
        hits += hit;
    }
    return hits;
}

// Both name tables of an AppDir holding the stocks.
void writeNameTables(const fs::path& appDir, const std::vector<StockMatch>& stocks) {
    const Store store(appDir);
    for (Market m : kMarkets) {
        std::vector<NameRecord> records;
        for (const StockMatch& s : stocks)
            if (s.market == m) {
                NameRecord r;
                r.setCode(s.code);
                r.setName(s.name);
                records.push_back(r);
            }
        if (!NameTable::replaceWhole(store.nameTablePath(m), records, false)) std::exit(1);
    }
}

double since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct Times {
    std::vector<double> ms;
    void add(double t) { ms.push_back(t); }
    double mean() const {
        double sum = 0;
        for (double t : ms) sum += t;
        return ms.empty() ? 0 : sum / static_cast<double>(ms.size());
    }
    double quantile(std::size_t per100) {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * per100 / 100)];
    }
};

// What a user types, key by key.
const std::vector<std::string> kQueries = {"6",    "60", "600", "6000", "60001", "600010", "p",  "pa",  "pay",
                                           "payh", "c",  "cj",  "cjd",  "cjdl",  "z",      "zg", "zgs", "zgsy"};
constexpr int kRounds = 20;

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    const auto stocks = generatedStocks(count);
    const fs::path root = fs::temp_directory_path() / ("hefeng-jump-bench-" + std::to_string(::getpid()));
    fs::create_directories(root);
    writeNameTables(root, stocks);

    // The first keystroke reads both name tables and works out every name's initials.
    auto t0 = Clock::now();
    auto loaded = StockFinder::load(Store(root));
    if (!loaded) return 1;
    std::size_t checksum = loaded->find("6").size();
    const double first = since(t0);
    const StockFinder& finder = *loaded;

    Times times;
    double plainTotal = 0;
    for (int r = 0; r < kRounds; ++r)
        for (const std::string& q : kQueries) {
            t0 = Clock::now();
            checksum += finder.find(q).size();
            times.add(since(t0));
            t0 = Clock::now();
            checksum += plainFind(stocks, q);
            plainTotal += since(t0);
        }
    const double n = static_cast<double>(times.ms.size());
    std::printf("what\tstocks\tkeys\tfirst_ms\tmean_ms\tp99_ms\tworst_ms\tplain_mean_ms\tplain/finder\tchecksum\n");
    const double mean = times.mean();
    std::printf("finder\t%d\t%.0f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.1f\t%zu\n", count, n, first, mean,
                times.quantile(99), times.quantile(100), plainTotal / n, plainTotal / n / mean, checksum);

#ifdef HEFENG_BENCH_POPUP
    // The pop-up as the chart screen uses it: matching, filling the list, painting it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QWidget screen;
    screen.resize(800, 600);
    auto* input = new QLineEdit(&screen);
    JumpPopup popup(&screen, root, input);
    popup.setGeometry(100, 100, 240, 200);
    screen.show();
    t0 = Clock::now();
    popup.showFor(QStringLiteral("6"));
    popup.repaint();
    const double popupFirst = since(t0);
    Times shown;
    for (int r = 0; r < kRounds; ++r)
        for (const std::string& q : kQueries) {
            t0 = Clock::now();
            popup.showFor(QString::fromStdString(q));
            popup.repaint();
            shown.add(since(t0));
            checksum += static_cast<std::size_t>(popup.list()->count());
        }
    std::printf("pop-up\t%d\t%zu\t%.3f\t%.3f\t%.3f\t%.3f\t-\t-\t%zu\n", count, shown.ms.size(), popupFirst,
                shown.mean(), shown.quantile(99), shown.quantile(100), checksum);
#endif
    fs::remove_all(root);
    return 0;
}
