// The jump list (键盘精灵) over a market of generated stocks: how long one keystroke's answer
// takes, against the plain search that works out each name's pinyin initials on every query.
// Usage: jump_bench [STOCKS] (default 5000).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "jump/pinyin.h"
#include "jump/stock_finder.h"

using namespace hf;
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

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    const auto stocks = generatedStocks(count);
    const StockFinder finder = StockFinder::of(stocks);
    // What a user types, key by key.
    const std::vector<std::string> queries = {"6",    "60", "600", "6000", "60001", "600010", "p",  "pa",  "pay",
                                              "payh", "c",  "cj",  "cjd",  "cjdl",  "z",      "zg", "zgs", "zgsy"};
    double worst = 0, total = 0, plainTotal = 0;
    std::size_t checksum = 0;
    const int rounds = 20;
    for (int r = 0; r < rounds; ++r)
        for (const std::string& q : queries) {
            const auto t0 = Clock::now();
            checksum += finder.find(q).size();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            worst = std::max(worst, ms);
            total += ms;
            const auto p0 = Clock::now();
            checksum += plainFind(stocks, q);
            plainTotal += std::chrono::duration<double, std::milli>(Clock::now() - p0).count();
        }
    const double n = static_cast<double>(rounds * queries.size());
    std::printf("stocks\tqueries\tmean_ms\tworst_ms\tplain_mean_ms\tplain/finder\tchecksum\n");
    std::printf("%d\t%.0f\t%.3f\t%.3f\t%.3f\t%.1f\t%zu\n", count, n, total / n, worst, plainTotal / n,
                plainTotal / total, checksum);
    return 0;
}
