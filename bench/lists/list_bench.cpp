// Market-wide list sorted by change rate: the in-memory build against the on-disk insertion,
// on a generated market. Usage: list_bench [STOCKS [DAYS]] (default 5000 stocks, 1000 days).
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "query/market_lists.h"
#include "query/result_list.h"
#include "store/record_file.h"
#include "store/store.h"
#include "synthetic_store.h"

using namespace hf;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::vector<char> bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// One record of the list on disk, read or written in place.
ResultRecord getRecord(const RecordFile& list, std::int64_t k) {
    std::array<std::byte, ResultRecord::kSize> raw{};
    (void)list.read(k, 1, raw);
    return ResultRecord::decode(raw);
}

void putRecord(RecordFile& list, std::int64_t k, const ResultRecord& r) {
    std::array<std::byte, ResultRecord::kSize> raw{};
    r.encode(raw);
    (void)list.write(k, raw);
}

// The list as it was built on disk: every stock inserted from the end of the file, one record
// read and up to two written per record passed.
bool literalList(const Store& store, Market market, const fs::path& out) {
    // The old file is removed so that CreateReadWrite starts from an empty list.
    fs::remove(out);
    auto list = RecordFile::open(out, ResultRecord::kSize, RecordFile::Access::CreateReadWrite);
    auto names = readNameTable(store.nameTablePath(market));
    if (!list || !names) return false;
    for (const NameRecord& name : *names) {
        const auto path = store.dayFilePath(market, name.codeBytes());
        // Stocks without a day file, or with an empty one, get no entry.
        if (!path || !fs::exists(*path)) continue;
        auto file = DayFile::open(*path, RecordFile::Access::ReadOnly);
        if (!file || file->count() == 0) continue;
        auto latest = file->read(file->count());
        if (!latest) return false;
        const ResultRecord r = ResultRecord::fromName(market, name, static_cast<double>(latest->ChangeRate));
        const float key = latest->ChangeRate;
        const std::int64_t n = list->count();
        if (n == 0) {
            putRecord(*list, 1, r);
            continue;
        }
        bool placed = false;
        // Walks from the last record toward the first. While the new key is greater than the key
        // at j, that record moves to j + 1 and the new one goes to j. The walk stops at the first
        // key greater than or equal to the new one, which gives descending order with equal keys
        // kept in arrival order. For keys [5, 3] and a new 4: at j = 2, 3 moves to 3 and 4 goes to
        // 2; at j = 1, 5 ≥ 4 stops. The result is [5, 4, 3].
        for (std::int64_t j = n; j >= 1 && !placed; --j) {
            const ResultRecord c = getRecord(*list, j);
            if (key <= static_cast<float>(c.sortKey)) {
                putRecord(*list, j + 1, r);
                placed = true;
            } else {
                putRecord(*list, j + 1, c);
                putRecord(*list, j, r);
            }
        }
    }
    return true;
}

// Best of `repeats` timings of building and writing the Shanghai list; any failure exits the
// process.
double fastRun(const Store& store, int repeats) {
    double best = 1e9;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = Clock::now();
        auto list = buildMarketList(store, Market::Shanghai, ListOrder::ChangeRate);
        if (!list || !writeResultListOf(store, *list)) std::exit(1);
        best = std::min(best, secondsSince(t0));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int stocks = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int days = argc > 2 ? std::atoi(argv[2]) : 1000;
    const fs::path root = fs::temp_directory_path() / ("hefeng-list-bench-" + std::to_string(::getpid()));
    const fs::path longDir = root / "long", shortDir = root / "short";
    bench::makeSyntheticMarket(longDir, Market::Shanghai, stocks, days, 1, 7);
    // The same market with only 10 days per stock, to see how much the length of the day files
    // weighs on the in-memory build.
    bench::makeSyntheticMarket(shortDir, Market::Shanghai, stocks, 10, 1, 7);
    const Store longStore(longDir), shortStore(shortDir);

    const double fast = fastRun(longStore, 5);
    const double fastShort = fastRun(shortStore, 5);
    // The list file the last fastRun wrote for the long store, compared byte for byte with the
    // on-disk result.
    const auto fastBytes = bytesOf(longDir / kResultListFileName);

    const auto t0 = Clock::now();
    if (!literalList(longStore, Market::Shanghai, root / "literal.tbl")) return 1;
    const double literal = secondsSince(t0);
    const bool same = bytesOf(root / "literal.tbl") == fastBytes;

    std::printf("stocks\tdays\tin_memory_s\tin_memory_10_days_s\ton_disk_insertion_s\tratio\tidentical\n");
    // The ratio is the on-disk time over the best in-memory time; the exit status is 1 whenever
    // the two files differ.
    std::printf("%d\t%d\t%.4f\t%.4f\t%.3f\t%.0f\t%s\n", stocks, days, fast, fastShort, literal, literal / fast,
                same ? "yes" : "NO");
    fs::remove_all(root);
    return same ? 0 : 1;
}
