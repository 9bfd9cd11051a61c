// The evening's operations on a generated whole market, warm and cold, each against its plain
// baseline, printed as one table.
//
//   scale_bench [--stocks 5300] [--length-scale 1.0] [--dir DIR] [--keep]
//               [--only import,append,list,screening,evening]
//
// Cold means: the file system synced, then posix_fadvise(POSIX_FADV_DONTNEED) on every file of
// the store (and the import file) just before the run. That drops their cached pages; it does
// not drop the kernel's cached directories and inodes, so a real cold start (after a reboot) is
// somewhat slower still.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/le.h"
#include "import/append.h"
#include "import/import_record.h"
#include "import/literal_append.h"
#include "query/condition_eval.h"
#include "query/market_lists.h"
#include "query/plain_screening.h"
#include "query/screening_run.h"
#include "scale_store.h"
#include "store/name_record.h"
#include "store/record_file.h"
#include "store/startup.h"
#include "store/store.h"

namespace fs = std::filesystem;
using namespace hf;
using namespace hf::bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kDay = StockDayRecord::kSize;

// The machine's load average (1, 5 and 15 minutes), as /proc/loadavg gives it.
std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

[[noreturn]] void die(const std::string& what) {
    std::cerr << what << '\n';
    std::exit(1);
}

void check(const Status& s) {
    if (!s) die(s.error().message());
}

// Drops the cached pages of every file under root (after a sync, so that none is dirty).
void dropCache(const fs::path& root) {
    (void)syncFileSystem(root);
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

struct ChildRun {
    double seconds;
    long peakKb;
};

// Runs work in a child process: its time and its peak resident memory.
ChildRun inChild(const std::function<bool()>& work) {
    const auto t = Clock::now();
    const pid_t child = ::fork();
    if (child < 0) die("fork");
    if (child == 0) ::_exit(work() ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die("child run failed");
    return {since(t), usage.ru_maxrss};
}

void writeAll(int fd, const std::byte* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w <= 0) die("write failed");
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// A history export of the whole store in date order (each day: every listed stock), the way a
// data vendor's full-history file comes. Built from the day files a block of dates at a time.
void writeHistoryFile(const fs::path& app, const std::vector<ScaleStock>& stocks, const fs::path& out) {
    int longest = 0;
    for (const auto& s : stocks) longest = std::max(longest, s.days);
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out_fd < 0) die("cannot create " + out.string());
    std::vector<ImportRecord> heads;
    std::vector<int> fds;
    const Store store(app);
    for (const auto& s : stocks) {
        ImportRecord r;
        NameRecord n;
        n.setName(s.nameUtf8);
        r.setNameBytes(n.nameBytes());
        r.setCodeBytes(s.code);
        r.setMarket(static_cast<float>(marketNumber(s.market)));
        heads.push_back(r);
        fds.push_back(::open(store.dayFilePath(s.market, s.code)->c_str(), O_RDONLY | O_CLOEXEC));
        if (fds.back() < 0) die("cannot open a day file");
    }
    constexpr int kBlock = 64;
    std::vector<std::vector<std::byte>> block(stocks.size());
    std::vector<std::byte> outBuf;
    for (int c0 = 0; c0 < longest; c0 += kBlock) {
        const int c1 = std::min(longest, c0 + kBlock);
        for (std::size_t i = 0; i < stocks.size(); ++i) {
            const int first = longest - stocks[i].days;  // calendar position of the stock's first day
            const int from = std::max(c0, first), to = c1;
            block[i].resize(from < to ? static_cast<std::size_t>(to - from) * kDay : 0);
            if (block[i].empty()) continue;
            if (::pread(fds[i], block[i].data(), block[i].size(), static_cast<off_t>(from - first) * kDay) !=
                static_cast<ssize_t>(block[i].size()))
                die("short read");
        }
        outBuf.clear();
        for (int c = c0; c < c1; ++c) {
            for (std::size_t i = 0; i < stocks.size(); ++i) {
                const int first = longest - stocks[i].days;
                if (c < first) continue;
                const std::size_t k = static_cast<std::size_t>(c - std::max(c0, first));
                ImportRecord r = heads[i];
                std::memcpy(r.bytes.data() + ImportRecord::kDayOffset, block[i].data() + k * kDay, kDay);
                outBuf.insert(outBuf.end(), r.bytes.begin(), r.bytes.end());
            }
        }
        writeAll(out_fd, outBuf.data(), outBuf.size());
    }
    for (int fd : fds) ::close(fd);
    ::close(out_fd);
}

// A plain copy of a file in 1 MB blocks, then fsync: the disk's speed for the same bytes.
bool plainCopy(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0) return false;
    std::vector<std::byte> buf(std::size_t{1} << 20);
    for (ssize_t n; (n = ::read(in, buf.data(), buf.size())) > 0;)
        writeAll(out, buf.data(), static_cast<std::size_t>(n));
    const bool ok = ::fsync(out) == 0;
    ::close(in);
    ::close(out);
    return ok;
}

std::vector<char> bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

bool sameTree(const fs::path& a, const fs::path& b) {
    for (const auto& e : fs::recursive_directory_iterator(a)) {
        if (!e.is_regular_file()) continue;
        const fs::path other = b / fs::relative(e.path(), a);
        std::error_code ec;
        if (fs::file_size(e.path()) != fs::file_size(other, ec)) return false;
        if (bytesOf(e.path()) != bytesOf(other)) return false;
    }
    return true;
}

// One new trading day for every stock: its newest day again under the next weekday's date.
void writeDailyFile(const fs::path& app, const std::vector<ScaleStock>& stocks, const fs::path& out) {
    const Store store(app);
    std::vector<std::byte> bytes;
    for (const auto& s : stocks) {
        ImportRecord r;
        NameRecord n;
        n.setName(s.nameUtf8);
        r.setNameBytes(n.nameBytes());
        r.setCodeBytes(s.code);
        r.setMarket(static_cast<float>(marketNumber(s.market)));
        const int fd = ::open(store.dayFilePath(s.market, s.code)->c_str(), O_RDONLY | O_CLOEXEC);
        if (::pread(fd, r.bytes.data() + ImportRecord::kDayOffset, kDay, static_cast<off_t>(s.days - 1) * kDay) !=
            static_cast<ssize_t>(kDay))
            die("short read");
        ::close(fd);
        le::putI32(r.bytes.data() + ImportRecord::kDayOffset, 20261214);
        bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    }
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    writeAll(fd, bytes.data(), bytes.size());
    ::close(fd);
}

// Takes the daily append back: every day file cut to its generated length.
void undoDaily(const fs::path& app, const std::vector<ScaleStock>& stocks) {
    const Store store(app);
    for (const auto& s : stocks)
        if (::truncate(store.dayFilePath(s.market, s.code)->c_str(),
                       static_cast<off_t>(s.days) * static_cast<off_t>(kDay)) != 0)
            die("truncate");
}

// The change-rate list the plain way: each day file read whole in one call, its newest day
// taken, the stocks sorted by change rate.
std::size_t plainChangeRateList(const fs::path& app, Market market) {
    const Store store(app);
    auto names = readNameTable(store.nameTablePath(market));
    if (!names) die(names.error().message());
    std::vector<std::pair<float, std::size_t>> rows;
    std::vector<std::byte> whole;
    for (std::size_t i = 0; i < names->size(); ++i) {
        const auto path = store.dayFilePath(market, (*names)[i].code());
        const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        whole.resize(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)));
        if (::pread(fd, whole.data(), whole.size(), 0) != static_cast<ssize_t>(whole.size())) die("short read");
        ::close(fd);
        if (whole.size() < kDay) continue;
        const std::size_t last = (whole.size() / kDay - 1) * kDay;
        rows.emplace_back(le::getF32(whole.data() + last + 32), i);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    return rows.size();
}

// Three conditions: 反转数 共有 3 天 大于 8, 量比 连续 2 天 大于 1, 焦点3 大于 焦点6.
Formula benchFormula() {
    Formula f = Formula::defaults();
    f[ConditionId::Reversal] = {.on = true, .compare = Compare::Greater, .number = 8};
    f[GroupId::Reversal].dayCount = 3;
    f[ConditionId::VolumeRatio] = {.on = true, .compare = Compare::Greater, .number = 1};
    f[GroupId::VolumeRatio].dayCount = 2;
    f[ConditionId::Focus1] = {.on = true, .compare = Compare::Greater, .left = "焦点3", .right = "焦点6"};
    f.searchWindow = 20;
    return f;
}

struct Row {
    std::string operation, baseline;
    double warm = 0, cold = 0, baseWarm = 0, baseCold = 0;
    std::string note;
};

// A row from one run of each: ours warm and cold, then the baseline warm and cold.
Row measured(std::string operation, std::string baseline, const std::function<double(bool cold, bool plain)>& once) {
    Row r{std::move(operation), std::move(baseline)};
    r.warm = once(false, false);
    r.cold = once(true, false);
    r.baseWarm = once(false, true);
    r.baseCold = once(true, true);
    return r;
}

void printTable(const std::vector<Row>& rows) {
    std::printf(
        "\n| operation | warm | cold | baseline | baseline warm | baseline cold | baseline / ours (warm, cold) |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const Row& r : rows) {
        std::printf("| %s | %.3f s | %.3f s | %s | %.3f s | %.3f s | %.2f, %.2f |%s\n", r.operation.c_str(), r.warm,
                    r.cold, r.baseline.c_str(), r.baseWarm, r.baseCold, r.baseWarm / r.warm, r.baseCold / r.cold,
                    r.note.empty() ? "" : (" " + r.note).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    int stockCount = 5300;
    double lengthScale = 1.0;
    fs::path root = fs::temp_directory_path() / "hefeng_scale_bench";
    bool keep = false;
    std::string only = "import,append,list,screening,evening";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&] {
            if (i + 1 >= argc) die("missing value after " + a);
            return std::string(argv[++i]);
        };
        if (a == "--stocks")
            stockCount = std::stoi(next());
        else if (a == "--length-scale")
            lengthScale = std::stod(next());
        else if (a == "--dir")
            root = next();
        else if (a == "--keep")
            keep = true;
        else if (a == "--only")
            only = next();
        else
            die("usage: scale_bench [--stocks N] [--length-scale F] [--dir DIR] [--keep] [--only import,append,list,"
                "screening,evening]");
    }
    auto wanted = [&](const char* part) {
        return ("," + only + ",").find("," + std::string(part) + ",") != std::string::npos;
    };
    std::printf("load average at the start: %s\n", loadAverage().c_str());
    const auto stocks = scaleStocks(stockCount, lengthScale, 1);
    const fs::path app = root / "store", history = root / "history.imp", daily = root / "daily.imp";
    fs::remove_all(root);
    fs::create_directories(root);
    auto t = Clock::now();
    const auto records = writeScaleStore(app, stocks, 1);
    if (wanted("import")) writeHistoryFile(app, stocks, history);
    writeDailyFile(app, stocks, daily);
    std::printf("store: %d stocks, %lld day records, %.2f GB; history file %.2f GB; built in %.1f s\n", stockCount,
                static_cast<long long>(records), static_cast<double>(records) * kDay / 1e9,
                wanted("import") ? static_cast<double>(fs::file_size(history)) / 1e9 : 0.0, since(t));
    std::vector<Row> rows;
    // Every timed run starts with the page cache dropped (cold) or with nothing left to flush
    // from the runs before it (warm); neither is timed.
    auto startRun = [&](bool cold) {
        if (cold)
            dropCache(root);
        else
            (void)syncFileSystem(root);
    };

    // History import into an empty store: streamed (the default budget) and held whole (the
    // way every import went before), each against a plain copy with fsync.
    if (wanted("import")) {
        const fs::path streamed = root / "imported", held = root / "imported-held", copy = root / "copy.imp";
        auto importInto = [&](const fs::path& dir, std::size_t budget, bool cold) {
            fs::remove_all(dir);
            if (!prepareStore(dir).empty()) die("prepare");
            startRun(cold);
            AppendOptions options;
            options.memoryBudget = budget;
            return inChild([&] { return !appendImportFile(dir, history, options).error; });
        };
        auto copyOnce = [&](bool cold) {
            fs::remove(copy);
            startRun(cold);
            return inChild([&] { return plainCopy(history, copy); });
        };
        const ChildRun copyWarm = copyOnce(false), copyCold = copyOnce(true);
        fs::remove(copy);
        const ChildRun heldWarm = importInto(held, SIZE_MAX, false), heldCold = importInto(held, SIZE_MAX, true);
        const ChildRun warm = importInto(streamed, AppendOptions{}.memoryBudget, false);
        const ChildRun cold = importInto(streamed, AppendOptions{}.memoryBudget, true);
        const bool same = sameTree(held, streamed) && sameTree(streamed, held);
        rows.push_back({"history import, streamed", "plain copy + fsync", warm.seconds, cold.seconds, copyWarm.seconds,
                        copyCold.seconds, same ? "(files identical to the held import)" : "(FILES DIFFER)"});
        rows.push_back({"history import, held whole (before)", "plain copy + fsync", heldWarm.seconds, heldCold.seconds,
                        copyWarm.seconds, copyCold.seconds, ""});
        std::printf(
            "peak RSS of the history import: streamed %.0f MB, held whole %.0f MB, plain copy %.0f MB (file %.0f MB)\n",
            std::max(warm.peakKb, cold.peakKb) / 1024.0, std::max(heldWarm.peakKb, heldCold.peakKb) / 1024.0,
            std::max(copyWarm.peakKb, copyCold.peakKb) / 1024.0,
            static_cast<double>(fs::file_size(history)) / 1048576.0);
        fs::remove_all(held);
        fs::remove_all(streamed);
    }

    // Daily append of one day for every stock, against the plain per-record append.
    if (wanted("append")) {
        auto once = [&](bool cold, bool plain) {
            startRun(cold);
            const auto t0 = Clock::now();
            if (plain) {
                test::literalAppend(app, daily);
                check(syncFileSystem(app));
            } else if (const auto out = appendImportFile(app, daily); out.error) {
                die(out.error->message());
            }
            const double s = since(t0);
            undoDaily(app, stocks);
            return s;
        };
        rows.push_back(measured("daily append of one day", "per-record append", once));
    }

    // Change-rate list of Shanghai, against each day file read whole.
    if (wanted("list")) {
        const Store store(app);
        auto once = [&](bool cold, bool plain) {
            startRun(cold);
            const auto t0 = Clock::now();
            if (plain) {
                (void)plainChangeRateList(app, Market::Shanghai);
            } else {
                auto list = buildMarketList(store, Market::Shanghai, ListOrder::ChangeRate);
                if (!list) die(list.error().message());
                check(writeResultListOf(store, *list));
            }
            return since(t0);
        };
        (void)once(false, false);
        rows.push_back(measured("change-rate list, Shanghai", "each file read whole", once));
    }

    // Screening of Shanghai, N = 20, three conditions: the second run against the plain two
    // passes reading each day file in one call.
    if (wanted("screening")) {
        auto plan = planRun(benchFormula());
        if (!plan) die(plan.error().message());
        const long long n = plan->window.n;
        auto once = [&](bool cold, bool plain) {
            startRun(cold);
            const auto t0 = Clock::now();
            if (plain) {
                if (!test::plainScreeningRun(app, Market::Shanghai, plan->settings, n, test::ClearingReads::WholeFile))
                    die("plain screening");
            } else if (auto out = runScreening(app, Market::Shanghai, plan->settings, n); !out) {
                die(out.error().message());
            }
            return since(t0);
        };
        (void)once(false, false);  // the first run, which writes the mark index
        rows.push_back(measured("screening, Shanghai, second run", "plain two passes, one read per file", once));
        (void)once(false, false);
    }

    // Screening of both markets right after the daily append: the append carries the mark
    // index and the window summary along, against the append that leaves them behind (as it
    // did before), after which every day file is read whole to find its old marks.
    if (wanted("evening")) {
        auto plan = planRun(benchFormula());
        if (!plan) die(plan.error().message());
        const long long n = plan->window.n;
        std::int64_t summarized = 0, scanned = 0, stocksSeen = 0;
        auto screenBoth = [&] {
            summarized = scanned = stocksSeen = 0;
            for (Market m : {Market::Shanghai, Market::Shenzhen}) {
                auto out = runScreening(app, m, plan->settings, n);
                if (!out) die(out.error().message());
                summarized += out->summarizedFiles;
                scanned += out->scannedFiles;
                stocksSeen += out->stocks;
            }
        };
        auto once = [&](bool cold, bool plain) {
            screenBoth();  // the run of the evening before, which leaves the indexes
            AppendOptions options;
            options.flush = !plain;  // the flushed append carries the indexes
            if (const auto out = appendImportFile(app, daily, options); out.error) die(out.error->message());
            if (plain) check(syncFileSystem(app));
            startRun(cold);
            const auto t0 = Clock::now();
            screenBoth();
            const double s = since(t0);
            undoDaily(app, stocks);
            return s;
        };
        Row row =
            measured("screening, both markets, after the daily append", "append leaving the indexes behind", once);
        (void)once(true, false);
        row.note = "(of " + std::to_string(stocksSeen) + " stocks: " + std::to_string(summarized) + " not opened, " +
                   std::to_string(scanned) + " read whole)";
        rows.push_back(row);
    }

    printTable(rows);
    std::printf("\nload average at the end: %s\n", loadAverage().c_str());
    if (!keep) fs::remove_all(root);
    return 0;
}
