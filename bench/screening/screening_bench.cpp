// The screening run over a generated market: the run with its mark index against the plain
// two passes (read every record of every day file to clear old marks, then evaluate).
//
//   screening_bench [--stocks 5000] [--days 1000] [--window 20] [--rounds 5] [--dir DIR] [--keep]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "base/atomic_file.h"
#include "query/condition_eval.h"
#include "query/plain_screening.h"
#include "query/result_list.h"
#include "query/screening_run.h"
#include "store/record_file.h"
#include "store/store.h"

namespace fs = std::filesystem;
using namespace hf;

namespace {

// Seconds on the steady clock since `since`, as a fraction.
double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Creates both market directories and both name tables but fills only Shanghai: stock s gets code
// 600000+s (s = 3 gives "600003"), name record s+1 and a day file of `days` records whose Date
// rises by one per record from 20000101.
void buildStore(const fs::path& dir, int stocks, int days) {
    fs::create_directories(dir / "shdata");
    fs::create_directories(dir / "szdata");
    auto names = std::move(*NameTable::open(dir / "shname.tbl", RecordFile::Access::CreateReadWrite));
    { auto sz = NameTable::open(dir / "szname.tbl", RecordFile::Access::CreateReadWrite); }
    // A fixed seed, so one build of this program writes the same records each time for the same
    // stocks and days.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> price(8, 12), ratio(0.2f, 3), unit(0, 1);
    // One buffer serves every stock; each record is reset to its defaults before filling, so
    // fields not set here never carry over from the previous stock.
    std::vector<StockDayRecord> records(static_cast<std::size_t>(days));
    for (int s = 0; s < stocks; ++s) {
        const std::string code = std::to_string(600000 + s);
        NameRecord n;
        n.setCode(code);
        n.setName("股" + std::to_string(s % 100));
        if (!names.write(s + 1, n)) std::abort();
        for (int d = 0; d < days; ++d) {
            StockDayRecord& r = records[static_cast<std::size_t>(d)];
            r = StockDayRecord{};
            r.Date = 20000101 + d;
            // Close is kept as an integer in thousandths: a price of 10.5 is stored as 10500.
            r.Close = static_cast<std::int32_t>(price(rng) * 1000);
            r.RefPrice = price(rng);
            r.VolumeRatio = ratio(rng);
            // Whole numbers from 0 to 19, stored as float.
            r.ReversalCount = static_cast<float>(static_cast<int>(unit(rng) * 20));
            r.FocusPrice3 = price(rng);
            r.FocusPrice6 = price(rng);
            r.Ed3 = unit(rng) - 0.5f;
        }
        auto file = std::move(*DayFile::open(dir / "shdata" / (code + ".day"), RecordFile::Access::CreateReadWrite));
        // The whole history goes out in one write starting at record 1.
        if (!file.file().write(1, encodeDays(records))) std::abort();
    }
}

// Three conditions: 反转数 共有 3 天 大于 8, 量比 连续 2 天 大于 1, 焦点3 大于 焦点6 (共有 1 天).
Formula benchFormula() {
    Formula f = Formula::defaults();
    f[ConditionId::Reversal] = {.on = true, .compare = Compare::Greater, .number = 8};
    f[GroupId::Reversal].dayCount = 3;
    f[ConditionId::VolumeRatio] = {.on = true, .compare = Compare::Greater, .number = 1};
    f[GroupId::VolumeRatio].dayCount = 2;
    f[ConditionId::Focus1] = {.on = true, .compare = Compare::Greater, .left = "焦点3", .right = "焦点6"};
    return f;
}

// The plain two passes over the Shanghai market; each file read in one call, or with
// perRecord one read per record as first written.
std::size_t plainRun(const fs::path& dir, const ScreeningSettings& settings, long long n, bool perRecord = false) {
    // Aborts if the run fails; otherwise gives the number of stocks listed.
    const auto listed =
        test::plainScreeningRun(dir, Market::Shanghai, settings, n,
                                perRecord ? test::ClearingReads::PerRecord : test::ClearingReads::WholeFile);
    if (!listed) std::abort();
    return *listed;
}

}  // namespace

// Default mode times plain, first indexed and second indexed runs for each round and reports
// medians; with --indexed-only it only repeats indexed runs.
int main(int argc, char** argv) {
    int stocks = 5000, days = 1000;
    long long window = 20;
    fs::path dir = fs::temp_directory_path() / "hefeng_screening_bench";
    bool keep = false;
    int indexedOnly = 0;
    int rounds = 5;  // with --indexed-only K: just K indexed runs (for profiling)
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Gives an empty string when the value is missing, on which std::stoi or std::stoll throws
        // and ends the program.
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--stocks")
            stocks = std::stoi(next());
        else if (a == "--days")
            days = std::stoi(next());
        else if (a == "--window")
            window = std::stoll(next());
        else if (a == "--dir")
            dir = next();
        else if (a == "--keep")
            keep = true;
        else if (a == "--indexed-only")
            indexedOnly = std::stoi(next());
        else if (a == "--rounds")
            rounds = std::max(1, std::stoi(next()));
        else {
            std::cerr << "usage: screening_bench [--stocks N] [--days D] [--window W] [--dir DIR] [--keep]\n";
            return 2;
        }
    }
    Formula formula = benchFormula();
    // The window count used for every run is the one planRun derives, read back from
    // plan->window.n.
    formula.searchWindow = static_cast<double>(window);
    auto plan = planRun(formula);
    if (!plan) {
        std::cerr << plan.error().message() << '\n';
        return 1;
    }
    // An existing store is reused as it stands, whatever --stocks and --days say; the build is
    // timed only when the Shanghai name table is absent.
    if (!fs::exists(dir / "shname.tbl")) {
        const auto t = std::chrono::steady_clock::now();
        buildStore(dir, stocks, days);
        std::cout << "built " << stocks << " stocks x " << days << " days in " << seconds(t) << " s\n";
    }
    const long long n = plan->window.n;
    // Leaves the mark index and the directory in place and prints -1 for both counts when a run
    // fails.
    if (indexedOnly > 0) {
        for (int i = 0; i < indexedOnly; ++i) {
            const auto t = std::chrono::steady_clock::now();
            auto out = runScreening(dir, Market::Shanghai, plan->settings, n);
            std::printf("indexed run: %.3f s (trusted %lld, not opened %lld)\n", seconds(t),
                        static_cast<long long>(out ? out->trustedFiles : -1),
                        static_cast<long long>(out ? out->summarizedFiles : -1));
        }
        return 0;
    }
    // Starts the timed runs with no mark index on disk.
    fs::remove(markIndexPath(dir, Market::Shanghai));

    // Every timed run starts with the file system flushed, as after the pause in which a user
    // looks at the last run's chart; the flush is not timed.
    auto flush = [&] { (void)syncFileSystem(dir); };
    // Untimed warm-up; its count is overwritten by every timed plain run.
    std::size_t plainListed = plainRun(dir, plan->settings, n);  // warms the cache, leaves marks
    auto timePlain = [&] {
        flush();
        const auto t = std::chrono::steady_clock::now();
        plainListed = plainRun(dir, plan->settings, n);
        return seconds(t);
    };
    // Holds the latest indexed outcome, so the counts printed and compared at the end come from
    // the last round's second run.
    ScreeningOutcome last;
    auto timeIndexed = [&] {
        flush();
        const auto t = std::chrono::steady_clock::now();
        auto out = runScreening(dir, Market::Shanghai, plan->settings, n);
        const double s = seconds(t);
        if (!out) {
            std::cerr << out.error().message() << '\n';
            std::exit(1);
        }
        last = *out;
        return s;
    };
    std::vector<double> plain, first, second;
    // The order within a round matters: each plain run changes every file, which the first indexed
    // run must then read whole, and the second finds the first's marks.
    for (int round = 0; round < rounds; ++round) {
        plain.push_back(timePlain());
        first.push_back(timeIndexed());   // after the plain run: every file changed, read whole
        second.push_back(timeIndexed());  // finds the first run's marks through the index
    }
    // Read before the per-record run, which would otherwise change the files behind these counts.
    const std::int64_t trusted = last.trustedFiles, scanned = last.scannedFiles, unopened = last.summarizedFiles;
    flush();
    auto t = std::chrono::steady_clock::now();
    // Run once, untimed rounds aside; its listed count is discarded.
    plainRun(dir, plan->settings, n, true);
    const double perRecord = seconds(t);
    // Sorts a copy; with an even count it takes the upper middle, so for four values the third
    // smallest.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    auto list = [](const std::vector<double>& v) {
        std::string out;
        // std::to_string gives six decimals and the first five characters are kept: 0.123456
        // prints as "0.123", 12.5 as "12.50".
        for (double x : v) out += (out.empty() ? "" : " ") + std::to_string(x).substr(0, 5);
        return out;
    };
    std::printf("stocks %d, days %d, window %lld, listed %zu (plain) / %zu (indexed)\n", stocks, days, n, plainListed,
                last.listed.size());
    std::printf("plain two passes:                 median %.3f s  [%s]\n", median(plain), list(plain).c_str());
    std::printf("indexed, first run after a plain: median %.3f s  [%s]\n", median(first), list(first).c_str());
    std::printf(
        "indexed, second run in a row:     median %.3f s  [%s] (trusted %lld, scanned %lld, not opened %lld files)\n",
        median(second), list(second).c_str(), static_cast<long long>(trusted), static_cast<long long>(scanned),
        static_cast<long long>(unopened));
    std::printf("plain two passes reading one record at a time: %.3f s\n", perRecord);
    // Both ratios divide by the median of the second indexed runs.
    std::printf("second run vs plain two passes: %.1fx faster (medians); vs one read per record: %.1fx\n",
                median(plain) / median(second), perRecord / median(second));
    if (!keep) fs::remove_all(dir);
    // Exit status 1 when the plain and indexed runs list a different number of stocks; only the
    // counts are compared, not the stocks.
    return plainListed == last.listed.size() ? 0 : 1;
}
