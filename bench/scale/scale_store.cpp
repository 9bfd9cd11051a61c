/*
 * Builds the large store used by the scale benchmark. scaleStocks fixes each stock's market, code,
 * name and history length, splitting the stocks between Shanghai and Shenzhen. writeScaleStore
 * walks that list with its own seeded generator, writes each stock's day file whole from the tail
 * of a shared weekday calendar, then writes the three name tables. ensureScaleStore builds the
 * store only when the Shanghai name table is absent. The same seeds and arguments give the same
 * stocks and records.
 */
#include "scale_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include "base/le.h"
#include "store/day_record.h"
#include "store/name_record.h"
#include "store/record_file.h"
#include "store/store.h"

namespace hf::bench {
namespace fs = std::filesystem;

namespace {

// The calendar counts back from this value, so every stock's history ends on its last weekday.
constexpr std::int32_t kLastDay = 20261211;

// Packs the date as y * 10000 + m * 100 + d, so dates compare in order as plain integers.
std::int32_t dateOf(int y, int m, int d) { return y * 10000 + m * 100 + d; }

// Day of the week of a civil date (0 = Sunday), Sakamoto's method.
int weekday(int y, int m, int d) {
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as the end of the previous year.
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

int daysIn(int y, int m) {
    static const int n[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A year divisible by 4 but not by 100, or divisible by 400, is a leap year, so a century year
    // not divisible by 400 keeps February at 28 days.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : n[m - 1];
}

// Writes the whole buffer, looping over short writes, and throws on failure; an empty buffer
// leaves an empty file.
void writeFile(const fs::path& path, const std::vector<std::byte>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path.string());
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) throw std::runtime_error("cannot write " + path.string());
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

}  // namespace

// Walks back one day at a time, keeping Monday to Friday until count dates are found, then
// reverses the list so the oldest comes first. Holidays are kept, and count 0 gives an empty
// calendar.
std::vector<std::int32_t> scaleCalendar(int count) {
    std::vector<std::int32_t> days;
    int y = kLastDay / 10000, m = kLastDay / 100 % 100, d = kLastDay % 100;
    while (static_cast<int>(days.size()) < count) {
        if (const int w = weekday(y, m, d); w != 0 && w != 6) days.push_back(dateOf(y, m, d));
        if (--d == 0) {
            // Leaving January wraps to December of the year before, and daysIn then gives the new
            // month's last day.
            if (--m == 0) m = 12, --y;
            d = daysIn(y, m);
        }
    }
    std::reverse(days.begin(), days.end());
    return days;
}

std::vector<ScaleStock> scaleStocks(int stocks, double lengthScale, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<ScaleStock> out;
    for (int i = 0; i < stocks; ++i) {
        const double u = unit(rng);
        // Before scaling, half the stocks get 200 to 2499 days, 40% get 2500 to 7000, and 10% get
        // 7001 to 8200.
        const int days = u < 0.5 ? between(200, 2499) : u < 0.9 ? between(2500, 7000) : between(7001, 8200);
        // Even indexes go to Shanghai and odd ones to Shenzhen; k numbers the stocks within their
        // market.
        const bool shanghai = i % 2 == 0;
        const int k = i / 2;
        // Dropping the leading 1 of 1000000 + k yields six zero-padded digits: k 7 gives "000007".
        std::string code = shanghai ? std::to_string(600000 + k) : std::to_string(1000000 + k).substr(1);
        out.push_back(ScaleStock{shanghai ? Market::Shanghai : Market::Shenzhen, std::move(code),
                                 "股份" + std::to_string(k % 1000),
                                 std::max(30, static_cast<int>(days * lengthScale))});
    }
    return out;
}

std::int64_t writeScaleStore(const fs::path& appDir, const std::vector<ScaleStock>& stocks, std::uint32_t seed) {
    fs::create_directories(appDir / "shdata");
    fs::create_directories(appDir / "szdata");
    int longest = 0;
    for (const auto& s : stocks) longest = std::max(longest, s.days);
    // A single calendar as long as the longest stock is shared; each stock takes its tail, so
    // every history ends on the same date.
    const auto calendar = scaleCalendar(longest);
    std::mt19937 rng(seed);
    std::normal_distribution<float> step(0, 0.02f);
    std::uniform_real_distribution<float> unit(0, 1);
    // names[0] and names[1] are written below as the Shanghai and Shenzhen tables.
    std::vector<std::byte> names[kMarketCount];
    std::vector<StockDayRecord> days;
    std::int64_t written = 0;
    for (const auto& s : stocks) {
        NameRecord n;
        n.setCode(s.code);
        n.setName(s.nameUtf8);
        auto& table = names[marketIndex(s.market)];
        table.insert(table.end(), n.bytes.begin(), n.bytes.end());
        // The buffer is reused and reset to default records, so fields not set below carry nothing
        // over from the previous stock.
        days.assign(static_cast<std::size_t>(s.days), StockDayRecord{});
        float close = 5 + 20 * unit(rng);
        for (int d = 0; d < s.days; ++d) {
            StockDayRecord& r = days[static_cast<std::size_t>(d)];
            const float prev = close;
            close = std::max(0.5f, close * (1 + step(rng)));
            // With a calendar of 8000 dates and s.days 300, d maps to calendar positions 7700 to
            // 7999.
            r.Date = calendar[calendar.size() - static_cast<std::size_t>(s.days) + static_cast<std::size_t>(d)];
            // Open is the previous close truncated to thousandths; high and low then widen the
            // open/close range by up to 200 thousandths each.
            r.Open = static_cast<std::int32_t>(prev * 1000);
            r.Close = static_cast<std::int32_t>(close * 1000);
            r.High = std::max(r.Open, r.Close) + static_cast<std::int32_t>(unit(rng) * 200);
            r.Low = std::min(r.Open, r.Close) - static_cast<std::int32_t>(unit(rng) * 200);
            r.Volume = static_cast<std::int32_t>(unit(rng) * 1e6);
            r.Amount = static_cast<std::int32_t>(static_cast<float>(r.Volume) * close / 100);
            r.RefPrice = prev;
            // ChangeRate is in percent against the previous close.
            r.ChangeRate = (close / prev - 1) * 100;
            r.VolumeRatio = 0.2f + 2.8f * unit(rng);
            r.FocusPrice3 = close * (0.95f + 0.1f * unit(rng));
            r.FocusPrice6 = close * (0.95f + 0.1f * unit(rng));
            r.Ed3 = unit(rng) - 0.5f;
            // ReversalCount is a random whole number, truncated from a draw in [0, 20).
            r.ReversalCount = static_cast<float>(static_cast<int>(unit(rng) * 20));
        }
        const fs::path dir = appDir / dayDirName(s.market);
        writeFile(dir / (s.code + ".day"), encodeDays(days));
        // This counts records; the caller turns the count into bytes with kSize.
        written += s.days;
    }
    writeFile(appDir / "shname.tbl", names[0]);
    writeFile(appDir / "szname.tbl", names[1]);
    writeFile(appDir / "bjname.tbl", {});  // the generated markets hold no Beijing stock
    return written;
}

void ensureScaleStore(const fs::path& appDir, int stocks, double lengthScale) {
    // Only this file is checked, so an existing store is reused whatever stocks or lengthScale it
    // was built with.
    if (fs::exists(appDir / "shname.tbl")) return;
    const auto t = std::chrono::steady_clock::now();
    const auto records = writeScaleStore(appDir, scaleStocks(stocks, lengthScale, 1), 1);
    std::printf("store: %d stocks, %lld day records, written in %.1f s\n", stocks, static_cast<long long>(records),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
}

}  // namespace hf::bench
