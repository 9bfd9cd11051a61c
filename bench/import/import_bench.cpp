// Benchmarks of the append.
//   import_bench a [--stocks N] [--history D1,D2,...] [--dir DIR] [--no-literal]
//       one trading day of N stocks appended to a store of N stocks × D days, timed for the fast
//       append and for the plain per-record append on the same data; files compared.
//   import_bench b [--stocks N] [--days D] [--dir DIR]
//       an N × D history in shuffled order appended into an empty store, against a plain copy
//       of the same number of bytes; peak memory of the append.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/le.h"
#include "import/append.h"
#include "import/demo_import.h"
#include "import/literal_append.h"
#include "store/name_record.h"
#include "store/startup.h"

namespace fs = std::filesystem;
using namespace hf;

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Sizes the buffer from fs::file_size first, then reads until it is full; a read error or early
// end of file stops the loop and leaves the remaining bytes zero, so the vector always has the
// size the file had when it was measured.
std::vector<std::byte> readAll(const fs::path& p) {
    std::vector<std::byte> b(fs::file_size(p));
    const int fd = ::open(p.c_str(), O_RDONLY);
    std::size_t done = 0;
    while (done < b.size()) {
        const ssize_t n = ::read(fd, b.data() + done, b.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return b;
}

// Creates or truncates the file and writes it with a single write call; a failed open or a short
// write prints the path's error and exits the process with status 1.
void writeAll(const fs::path& p, const std::vector<std::byte>& b) {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, b.data(), b.size()) != static_cast<ssize_t>(b.size())) {
        std::perror(p.c_str());
        std::exit(1);
    }
    ::close(fd);
}

bool sameTrees(const fs::path& a, const fs::path& b) {
    std::size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(a)) {
        if (!e.is_regular_file()) continue;
        // Each regular file of a must have a byte-equal twin at the same relative path under b.
        const fs::path other = b / fs::relative(e.path(), a);
        if (!fs::exists(other) || readAll(e.path()) != readAll(other)) {
            std::cerr << "differs: " << other << '\n';
            return false;
        }
        ++files;
    }
    // Counting b's regular files catches extras in b: if a has 3 files that all match and b has 4,
    // the counts differ and the result is false.
    std::size_t otherFiles = 0;
    for (const auto& e : fs::recursive_directory_iterator(b)) otherFiles += e.is_regular_file();
    return files == otherFiles;
}

// A store of the stocks of the import, each with `history` days before firstNewDay.
void buildStore(const fs::path& app, const std::vector<ImportRecord>& day, int history, std::int32_t start) {
    // Removing the old tree first keeps day files of an earlier, longer history from lingering.
    fs::remove_all(app);
    fs::create_directories(app);
    if (!prepareStore(app).empty()) std::exit(1);
    const auto dates = tradingDays(start, history);
    std::vector<std::byte> names[2];
    // One buffer of history records of 192 bytes each, reused for every stock; for history 250
    // each day file is 48000 bytes.
    std::vector<std::byte> file(static_cast<std::size_t>(history) * 192);
    for (const auto& r : day) {
        // Market 1 maps to slot 0 (shdata, shname.tbl); every other market maps to slot 1 (szdata,
        // szname.tbl).
        const int m = r.market() == 1 ? 0 : 1;
        NameRecord n;
        n.setCodeBytes(r.codeBytes());
        n.setNameBytes(r.nameBytes());
        names[m].insert(names[m].end(), n.bytes.begin(), n.bytes.end());
        for (int k = 0; k < history; ++k) {
            std::byte* rec = file.data() + static_cast<std::size_t>(k) * 192;
            // Each history record copies the 192 bytes at offset 20 of the import record, then
            // overwrites its first four bytes with that day's date, so every past day carries the
            // new day's values under an earlier date.
            std::memcpy(rec, r.bytes.data() + 20, 192);
            le::putI32(rec, dates[static_cast<std::size_t>(k)]);
        }
        writeAll(app / (m == 0 ? "shdata" : "szdata") / (std::string(r.codeBytes()) + ".day"), file);
    }
    writeAll(app / "shname.tbl", names[0]);
    writeAll(app / "szname.tbl", names[1]);
}

// Peak resident memory of this process from getrusage, which Linux reports in kilobytes.
long maxRssKb() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Runs the fast append in a fresh process so that its peak memory is its own.
struct ChildResult {
    double seconds = 0;  // wall time of the append
    double cpu = 0;      // user + system time of the append
    long rssKb = 0;      // peak resident memory of the process
};

// User plus system CPU time used by this process so far; the difference between two calls is the
// CPU time spent between them.
double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The child points stdout at the pipe and re-executes this binary in append-child mode, so it
// starts with fresh memory and its peak covers only the append. The parent reads one line,
// "seconds cpu rss". If the exec or the append fails, nothing is printed and all three fields stay
// zero.
ChildResult appendInChild(const fs::path& app, const fs::path& import) {
    int fds[2];
    if (::pipe(fds) != 0) std::exit(1);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::execl("/proc/self/exe", "import_bench", "append-child", app.c_str(), import.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    char buf[256] = {};
    const ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ChildResult r;
    if (n > 0) std::sscanf(buf, "%lf %lf %ld", &r.seconds, &r.cpu, &r.rssKb);
    return r;
}

// Runs inside the child. It flushes unless IMPORT_BENCH_NO_FLUSH is set, and on error it writes
// only to stderr, so stdout carries nothing. Its printf format matches the sscanf in
// appendInChild.
int appendChild(const fs::path& app, const fs::path& import) {
    const auto t = std::chrono::steady_clock::now();
    const double cpu0 = cpuSeconds();
    AppendOptions options;
    options.flush = std::getenv("IMPORT_BENCH_NO_FLUSH") == nullptr;
    const auto outcome = appendImportFile(app, import, options);
    const double s = seconds(t);
    if (outcome.error) {
        std::cerr << outcome.error->message() << '\n';
        return 1;
    }
    std::printf("%.6f %.6f %ld\n", s, cpuSeconds() - cpu0, maxRssKb());
    return 0;
}

// Turns "--key value" pairs from argv[first] on into a map. A flag that is last, or that is
// followed by another "--" argument, gets "1". For example, "--stocks 100 --keep" yields
// stocks=100 and keep=1. A repeated key keeps its last value, and stray words are ignored.
std::map<std::string, std::string> options(int argc, char** argv, int first) {
    std::map<std::string, std::string> o;
    for (int i = first; i < argc; ++i) {
        std::string a = argv[i];
        if (a.starts_with("--"))
            o[a.substr(2)] = i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0 ? argv[++i] : "1";
    }
    return o;
}

int benchA(const std::map<std::string, std::string>& o) {
    const int stocks = o.count("stocks") ? std::stoi(o.at("stocks")) : 5000;
    std::vector<int> histories;
    // Splits the comma list. For "250,1000" it takes 250, the rest becomes "1000", then it takes
    // 1000, and the rest is empty.
    for (std::string list = o.count("history") ? o.at("history") : "250,1000"; !list.empty();) {
        const auto comma = list.find(',');
        histories.push_back(std::stoi(list.substr(0, comma)));
        list = comma == std::string::npos ? "" : list.substr(comma + 1);
    }
    const fs::path dir = o.count("dir") ? fs::path(o.at("dir")) : fs::temp_directory_path() / "hefeng-bench-a";
    const bool literal = !o.count("no-literal");
    const int repeat = o.count("repeat") ? std::max(1, std::stoi(o.at("repeat"))) : 3;
    fs::create_directories(dir);

    std::cout << "A: one day of " << stocks << " stocks appended to " << stocks << " stocks x D days\n"
              << "D\tfast_s\tfast_cpu_s\tplain_s\tratio\tsame_files\n";
    for (int history : histories) {
        const std::int32_t start = 20100104;
        // The last of history + 1 trading days from start. buildStore uses the first history of
        // these dates, so the imported day falls right after them.
        const std::int32_t newDay = tradingDays(start, history + 1).back();
        DemoImportOptions d;
        d.stocks = stocks - 2;
        d.days = 1;
        d.start = newDay;
        const auto day = makeDemoImport(d);
        std::vector<std::byte> raw;
        // The import file is the demo records' bytes laid end to end.
        for (const auto& r : day) raw.insert(raw.end(), r.bytes.begin(), r.bytes.end());
        const fs::path import = dir / "day.imp";
        writeAll(import, raw);

        const fs::path fast = dir / "fast", plain = dir / "plain";
        buildStore(fast, day, history, start);
        // The best of several runs, the store set back between them (each day file loses the
        // appended day again; the name tables do not change).
        ChildResult run{1e9, 1e9, 0};
        for (int k = 0; k < repeat; ++k) {
            if (k > 0)
                for (const auto& r : day)
                    fs::resize_file(
                        fast / (r.market() == 1 ? "shdata" : "szdata") / (std::string(r.codeBytes()) + ".day"),
                        static_cast<std::uintmax_t>(history) * 192);
            (void)syncFileSystem(dir);
            // Only the best wall time and CPU time are kept for A; the child's peak memory is not
            // reported.
            const auto one = appendInChild(fast, import);
            run.seconds = std::min(run.seconds, one.seconds);
            run.cpu = std::min(run.cpu, one.cpu);
        }
        double plainSeconds = 0;
        bool same = true;
        // The plain append runs once in this process on an identically built store. Its tree is
        // then compared with the fast store, which at this point holds exactly one appended day.
        if (literal) {
            buildStore(plain, day, history, start);
            (void)syncFileSystem(dir);
            const auto t = std::chrono::steady_clock::now();
            test::literalAppend(plain, import);
            plainSeconds = seconds(t);
            same = sameTrees(plain, fast);
            fs::remove_all(plain);
        }
        // The ratio is plain time over fast time, printed as 0 when the fast time is zero. Without
        // the literal run, the plain time is 0 and the last column shows "-".
        std::printf("%d\t%.3f\t%.3f\t%.3f\t%.0f\t%s\n", history, run.seconds, run.cpu, plainSeconds,
                    run.seconds > 0 ? plainSeconds / run.seconds : 0.0, literal ? (same ? "yes" : "NO") : "-");
        // Flushing prints each history's row before the next, slower store build starts.
        std::fflush(stdout);
        fs::remove_all(fast);
    }
    return 0;
}

int benchB(const std::map<std::string, std::string>& o) {
    const int stocks = o.count("stocks") ? std::stoi(o.at("stocks")) : 5000;
    const int days = o.count("days") ? std::stoi(o.at("days")) : 250;
    const fs::path dir = o.count("dir") ? fs::path(o.at("dir")) : fs::temp_directory_path() / "hefeng-bench-b";
    fs::remove_all(dir);
    fs::create_directories(dir);

    DemoImportOptions d;
    d.stocks = stocks - 2;
    d.days = days;
    auto records = makeDemoImport(d);
    std::mt19937_64 rng(5);
    // The fixed seed 5 gives the same shuffled order on every run.
    std::shuffle(records.begin(), records.end(), rng);
    const fs::path import = dir / "history.imp";
    {
        std::vector<std::byte> raw(records.size() * ImportRecord::kSize);
        for (std::size_t i = 0; i < records.size(); ++i)
            std::memcpy(raw.data() + i * ImportRecord::kSize, records[i].bytes.data(), ImportRecord::kSize);
        writeAll(import, raw);
    }
    // Only the record count is needed from here on, so the records' memory is released.
    const std::size_t n = records.size();
    records.clear();
    records.shrink_to_fit();
    const std::size_t importBytes = fs::file_size(import);
    // Every record takes 192 bytes in a day file; for example, 1,000,000 records store 192,000,000
    // bytes.
    const std::size_t storedBytes = n * 192;

    // A plain copy of as many bytes as the append stores: read, write in 1 MB blocks, flush.
    const int repeat = o.count("repeat") ? std::max(1, std::stoi(o.at("repeat"))) : 3;
    double copySeconds = 1e9;
    for (int k = 0; k < repeat; ++k) {
        (void)syncFileSystem(dir);
        const auto t = std::chrono::steady_clock::now();
        {
            const int in = ::open(import.c_str(), O_RDONLY);
            const int out = ::open((dir / "copy").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            std::vector<char> buf(1 << 20);
            // Copies only storedBytes out of the import file. Each import record spans at least
            // offset 20 plus 192 bytes, as buildStore reads it, so the file holds enough bytes.
            std::size_t left = storedBytes;
            while (left > 0) {
                const ssize_t got = ::read(in, buf.data(), std::min(buf.size(), left));
                // The copy stops at end of input or on a short write.
                if (got <= 0 || ::write(out, buf.data(), static_cast<std::size_t>(got)) != got) break;
                left -= static_cast<std::size_t>(got);
            }
            ::fsync(out);
            ::close(out);
            ::close(in);
        }
        // The fsync is inside the timed block, just as the append's flush is inside its timing.
        copySeconds = std::min(copySeconds, seconds(t));
        fs::remove(dir / "copy");
    }

    ChildResult run{1e9, 1e9, 0};
    // Each run appends into a freshly prepared empty store.
    for (int k = 0; k < repeat; ++k) {
        const fs::path app = dir / "app";
        fs::remove_all(app);
        fs::create_directories(app);
        if (!prepareStore(app).empty()) return 1;
        (void)syncFileSystem(dir);
        const auto one = appendInChild(app, import);
        run.seconds = std::min(run.seconds, one.seconds);
        run.cpu = std::min(run.cpu, one.cpu);
        // Times keep the best of the runs, while peak memory keeps the worst.
        run.rssKb = std::max(run.rssKb, one.rssKb);
    }
    // The limit is 1.5 times the import size in MiB plus 64; a 200 MiB import gives 364 MiB. It is
    // only printed beside the measured peak.
    const double limitMb = 1.5 * static_cast<double>(importBytes) / 1048576.0 + 64;
    std::cout << "B: " << n << " records (" << stocks << " stocks x " << days
              << " days, shuffled) into an empty store\n"
              << "import_MB\tstored_MB\tappend_s\tappend_cpu_s\tcopy_s\tratio\tpeak_MB\tlimit_MB\n";
    std::printf("%.1f\t%.1f\t%.3f\t%.3f\t%.3f\t%.2f\t%.1f\t%.1f\n", static_cast<double>(importBytes) / 1048576.0,
                static_cast<double>(storedBytes) / 1048576.0, run.seconds, run.cpu, copySeconds,
                copySeconds > 0 ? run.seconds / copySeconds : 0.0, static_cast<double>(run.rssKb) / 1024.0, limitMb);
    if (!o.count("keep")) fs::remove_all(dir);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    // Matches the execl arguments in appendInChild: program name, mode, store path, import path,
    // four in all.
    if (mode == "append-child" && argc == 4) return appendChild(argv[2], argv[3]);
    if (mode == "a") return benchA(options(argc, argv, 2));
    if (mode == "b") return benchB(options(argc, argv, 2));
    std::cerr << "usage: import_bench a [--stocks N] [--history D1,D2] [--dir DIR] [--no-literal] [--repeat N]\n"
                 "       import_bench b [--stocks N] [--days D] [--dir DIR] [--keep] [--repeat N]\n";
    return 2;
}
