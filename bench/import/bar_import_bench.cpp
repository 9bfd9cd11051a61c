// Benchmarks of the import of daily bars from client day files.
//   bar_import_bench [--stocks N] [--days D] [--dir DIR]
//       history: a vipdoc folder of N stocks × D days imported into an empty store, against a
//                plain copy of the same number of store bytes with one fsync; peak memory.
//       daily:   every day file one day longer, the whole folder imported again, against the
//                212-byte append of the same day into a copy of the same store; the two
//                stores compared byte for byte.
// Each timed step runs in a fresh process, so that its peak memory is its own.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/le.h"
#include "import/append.h"
#include "import/bar_import.h"
#include "import/demo_import.h"
#include "import/import_record.h"
#include "store/record_file.h"
#include "store/startup.h"

namespace fs = std::filesystem;
using namespace hf;

namespace {

struct Timing {
    double seconds = 0;
    long rssKb = 0;
};

// Runs work in a child process; its wall time and the child's peak resident memory.
Timing inChild(const std::function<bool()>& work) {
    ::sync();  // what earlier steps left unwritten is not this step's to flush
    int fds[2];
    if (::pipe(fds) != 0) std::exit(1);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = work();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage u{};
        ::getrusage(RUSAGE_SELF, &u);
        char buf[128];
        const int n = std::snprintf(buf, sizeof buf, "%d %f %ld", ok ? 1 : 0, s, u.ru_maxrss);
        if (::write(fds[1], buf, static_cast<std::size_t>(n)) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    char buf[128] = {};
    const ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    int ok = 0;
    Timing t;
    if (n <= 0 || std::sscanf(buf, "%d %lf %ld", &ok, &t.seconds, &t.rssKb) != 3 || !ok) {
        std::cerr << "step failed\n";
        std::exit(1);
    }
    return t;
}

void writeAll(const fs::path& p, const std::vector<std::byte>& b, bool append = false) {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0644);
    if (fd < 0 || ::write(fd, b.data(), b.size()) != static_cast<ssize_t>(b.size())) {
        std::perror(p.c_str());
        std::exit(1);
    }
    ::close(fd);
}

std::string codeOf(int i) {
    const std::string digits = std::to_string(i < 2500 ? 600000 + i : 1000000 + i - 2500 + 1);
    return digits.substr(digits.size() - 6);
}

// One client day record of a random walk.
void clientRecord(std::byte* p, std::int32_t date, double& price, std::mt19937& rng) {
    std::normal_distribution<double> step(0, 0.02);
    const double open = price;
    price = std::max(1.0, price * (1 + step(rng)));
    const double high = std::max(open, price) * 1.01, low = std::min(open, price) * 0.99;
    const auto shares = static_cast<std::uint32_t>(100000 + rng() % 5000000);
    le::putI32(p, date);
    le::putU32(p + 4, static_cast<std::uint32_t>(std::lround(open * 100)));
    le::putU32(p + 8, static_cast<std::uint32_t>(std::lround(high * 100)));
    le::putU32(p + 12, static_cast<std::uint32_t>(std::lround(low * 100)));
    le::putU32(p + 16, static_cast<std::uint32_t>(std::lround(price * 100)));
    le::putF32(p + 20, static_cast<float>(shares * (open + price) / 2));
    le::putU32(p + 24, shares);
    le::putU32(p + 28, 0);
}

fs::path dayFileOf(const fs::path& vipdoc, int i) {
    const bool sh = i < 2500;
    return vipdoc / (sh ? "sh" : "sz") / "lday" / ((sh ? "sh" : "sz") + codeOf(i) + ".day");
}

std::uint64_t storeBytes(const fs::path& app) {
    std::uint64_t total = 0;
    for (const char* d : {"shdata", "szdata"})
        for (const auto& e : fs::directory_iterator(app / d)) total += e.file_size();
    return total;
}

bool sameStores(const fs::path& a, const fs::path& b) {
    for (const char* d : {"shdata", "szdata"}) {
        for (const auto& e : fs::directory_iterator(a / d)) {
            std::ifstream x(e.path(), std::ios::binary), y(b / d / e.path().filename(), std::ios::binary);
            std::string bx((std::istreambuf_iterator<char>(x)), {}), by((std::istreambuf_iterator<char>(y)), {});
            if (bx != by) {
                std::cerr << "differs: " << e.path() << '\n';
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int stocks = 5000, days = 1000;
    fs::path dir = fs::temp_directory_path() / "hefeng-bar-import-bench";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--stocks")
            stocks = std::stoi(argv[i + 1]);
        else if (a == "--days")
            days = std::stoi(argv[i + 1]);
        else if (a == "--dir")
            dir = argv[i + 1];
    }
    if (stocks < 1 || stocks > 5000 || days < 2) {
        std::cerr << "usage: bar_import_bench [--stocks 1..5000] [--days D>=2] [--dir DIR]\n";
        return 2;
    }
    fs::remove_all(dir);
    const fs::path vipdoc = dir / "vipdoc";
    for (const char* m : {"sh", "sz"}) fs::create_directories(vipdoc / m / "lday");
    const auto dates = tradingDays(20180102, days + 1);
    std::mt19937 rng(7);
    std::vector<double> prices(static_cast<std::size_t>(stocks));
    std::vector<std::byte> raw(static_cast<std::size_t>(days) * 32);
    for (int i = 0; i < stocks; ++i) {
        prices[static_cast<std::size_t>(i)] = 5 + rng() % 50;
        for (int k = 0; k < days; ++k)
            clientRecord(raw.data() + k * 32, dates[static_cast<std::size_t>(k)], prices[static_cast<std::size_t>(i)],
                         rng);
        writeAll(dayFileOf(vipdoc, i), raw);
    }
    std::cout << "stocks " << stocks << ", days " << days << '\n';

    // History: the whole folder into an empty store.
    const fs::path app = dir / "app";
    if (!prepareStore(app).empty()) return 1;
    BarImportOptions options;
    options.flush = std::getenv("BAR_IMPORT_BENCH_NO_FLUSH") == nullptr;
    const Timing history = inChild([&] { return !importBars(app, {vipdoc}, options).error; });
    const std::uint64_t bytes = storeBytes(app);
    // The plain copy: every stored file read and written again elsewhere, one flush at the end,
    // as a copy of the store would be.
    const Timing copy = inChild([&] {
        std::vector<char> buffer(std::size_t{1} << 20);
        for (const char* d : {"shdata", "szdata"}) {
            fs::create_directories(dir / "copy" / d);
            for (const auto& e : fs::directory_iterator(app / d)) {
                const int in = ::open(e.path().c_str(), O_RDONLY);
                const int out =
                    ::open((dir / "copy" / d / e.path().filename()).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;)
                    if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) return false;
                ::close(in);
                ::close(out);
            }
        }
        return !options.flush || syncFileSystem(dir).ok();
    });
    fs::remove_all(dir / "copy");
    std::printf("history: import %.2f s, plain copy of %.0f MB %.2f s, ratio %.2f, peak memory %.0f MB\n",
                history.seconds, static_cast<double>(bytes) / 1e6, copy.seconds, history.seconds / copy.seconds,
                history.rssKb / 1024.0);

    // Daily: one more day in every file; the same day as a 212-byte file for the append.
    const fs::path appended = dir / "appended";
    fs::copy(app, appended, fs::copy_options::recursive);
    std::vector<std::byte> day(32);
    for (int i = 0; i < stocks; ++i) {
        clientRecord(day.data(), dates[static_cast<std::size_t>(days)], prices[static_cast<std::size_t>(i)], rng);
        writeAll(dayFileOf(vipdoc, i), day, true);
    }
    const Timing daily = inChild([&] { return !importBars(app, {vipdoc}, options).error; });
    // The 212-byte file holds exactly what the import stored for the day.
    std::vector<ImportRecord> records;
    for (int i = 0; i < stocks; ++i) {
        const bool sh = i < 2500;
        auto file =
            DayFile::open(app / (sh ? "shdata" : "szdata") / (codeOf(i) + ".day"), RecordFile::Access::ReadOnly);
        ImportRecord r;
        r.setNameBytes(codeOf(i));
        r.setCodeBytes(codeOf(i));
        r.setMarket(sh ? 1.0f : 2.0f);
        r.setDay(*file->latest().value());
        records.push_back(r);
    }
    if (!writeImportFile(dir / "day.day", records).ok()) return 1;
    const Timing append = inChild([&] { return !appendImportFile(appended, dir / "day.day").error; });
    const bool same = sameStores(app, appended);
    std::printf("daily: import %.3f s, 212-byte append %.3f s, ratio %.2f, peak memory %.0f MB, stores %s\n",
                daily.seconds, append.seconds, daily.seconds / append.seconds, daily.rssKb / 1024.0,
                same ? "identical" : "DIFFER");
    fs::remove_all(dir);
    return same ? 0 : 1;
}
