/*
 * Generates one market of fake stocks into an app directory. For each stock it builds a name
 * record, runs a random walk of closes over consecutive weekdays and derives every price,
 * indicator, signal and mark field of the day record from it. It then writes a day file whose
 * leading records are a zero hole, followed by the generated window. Name records collect in one
 * buffer, written as the market's name table after all stocks. One seeded generator is drawn in a
 * fixed order, so equal arguments give equal generated values.
 */
#include "synthetic_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "store/day_record.h"
#include "store/name_record.h"
#include "store/record_file.h"
#include "store/store.h"

namespace hf::bench {
namespace fs = std::filesystem;
using days_ = std::chrono::days;

void makeSyntheticMarket(const fs::path& appDir, Market market, int stocks, int days, int realDays,
                         std::uint32_t seed) {
    fs::create_directories(appDir / dayDirName(market));
    std::mt19937 rng(seed);
    // Daily relative moves with a standard deviation of 0.02; open, high and low use half of such
    // a draw.
    std::normal_distribution<double> step(0.0, 0.02);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const char* syllables[] = {"华", "海", "金", "龙", "科", "技", "银", "行",
                               "电", "力", "钢", "铁", "中", "国", "新", "能"};
    std::vector<std::byte> names;
    for (int s = 0; s < stocks; ++s) {
        // Shanghai codes count up from 600000, other markets from 1; for example, stock 5 of
        // Shenzhen gets "6", padded below to "000006".
        const std::string code = std::to_string((market == Market::Shanghai ? 600000 : 1) + s);
        // Codes longer than six digits get no zeros, because the min keeps the count from going
        // negative.
        const std::string padded = std::string(6 - std::min<size_t>(6, code.size()), '0') + code;
        NameRecord n;
        n.bytes.fill(std::byte{' '});
        n.bytes[0] = n.bytes[15] = std::byte{0};
        n.setCode(padded);
        std::string name;
        // The name is four entries picked by rng() % 16 from the sixteen-entry table.
        for (int c = 0; c < 4; ++c) name += syllables[rng() % 16];
        n.setName(name);
        names.insert(names.end(), n.bytes.begin(), n.bytes.end());

        // Only the newest min(realDays, days) records are generated; with days 1000 and realDays
        // 60, 60 are built and 940 become the hole.
        const int real = std::min(realDays, days);
        std::vector<StockDayRecord> window(static_cast<size_t>(real));
        double close = 5 + unit(rng) * 40;
        // Three exponential averages of the close, with weights 1/3, 1/10 and 1/30, all seeded at
        // the start price; the other focus prices and bands derive from them.
        double f3 = close, f10 = close, f30 = close;
        // Trading days (Monday to Friday) ending near the end of 2026.
        using namespace std::chrono;
        // Backs off real*7/5+2 calendar days so that real weekdays end near the anchor; real 60
        // backs off 86 days. The loop below advances before each use, so the start itself never
        // becomes a record date.
        sys_days day = sys_days(year(2026) / 12 / 11) - days_(real * 7 / 5 + 2);
        for (int d = 0; d < real; ++d) {
            StockDayRecord& r = window[static_cast<size_t>(d)];
            const double open = close * (1 + step(rng) / 2);
            // The close is floored at 0.5 so that prices stay positive.
            const double next = std::max(0.5, close * (1 + step(rng)));
            const double high = std::max(open, next) * (1 + std::abs(step(rng)) / 2);
            const double low = std::min(open, next) * (1 - std::abs(step(rng)) / 2);
            do day += days_(1);
            while (weekday(day) == Saturday || weekday(day) == Sunday);
            const year_month_day ymd(day);
            // Packed as YYYYMMDD, so dates compare in order as integers.
            r.Date = static_cast<int>(ymd.year()) * 10000 + static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
                     static_cast<int>(static_cast<unsigned>(ymd.day()));
            // Prices are stored as rounded thousandths; a close of 12.3456 becomes 12346.
            r.Open = static_cast<std::int32_t>(std::lround(open * 1000));
            r.Close = static_cast<std::int32_t>(std::lround(next * 1000));
            r.High = static_cast<std::int32_t>(std::lround(high * 1000));
            r.Low = static_cast<std::int32_t>(std::lround(low * 1000));
            r.Volume = static_cast<std::int32_t>(10000 + unit(rng) * 90000);
            // Amount is volume times close, jittered by up to 1% either way, divided by 10.
            r.Amount = static_cast<std::int32_t>(r.Volume * next * (0.99 + unit(rng) * 0.02) / 10);
            // The previous close serves as the reference that ChangeRate is measured against.
            r.RefPrice = static_cast<float>(close);
            // In percent, as the import delivers it.
            r.ChangeRate = static_cast<float>(std::round((next - close) / close * 10000) / 100);
            r.VolumeRatio = static_cast<float>(std::round(unit(rng) * 300) / 100);
            f3 += (next - f3) / 3;
            f10 += (next - f10) / 10;
            f30 += (next - f30) / 30;
            r.FocusPrice3 = static_cast<float>(f3);
            r.FocusPrice10 = static_cast<float>(f10);
            r.FocusPrice30 = static_cast<float>(f30);
            r.HighPrice3 = static_cast<float>(f3 * 1.03);
            r.LowPrice3 = static_cast<float>(f3 * 0.97);
            r.FocusPrice6 = static_cast<float>((f3 + f10) / 2);
            r.HighPrice6 = r.FocusPrice6 * 1.04f;
            r.LowPrice6 = r.FocusPrice6 * 0.96f;
            r.HighPrice10 = static_cast<float>(f10 * 1.05);
            r.LowPrice10 = static_cast<float>(f10 * 0.95);
            r.FocusPrice20 = static_cast<float>((f10 + f30) / 2);
            r.HighPrice20 = r.FocusPrice20 * 1.06f;
            r.LowPrice20 = r.FocusPrice20 * 0.94f;
            r.HighPrice30 = static_cast<float>(f30 * 1.08);
            r.LowPrice30 = static_cast<float>(f30 * 0.92);
            // Each Ed is the close's distance from one focus price, rounded to two decimals.
            r.Ed3 = static_cast<float>(std::round((next - f3) * 100) / 100);
            r.Ed6 = static_cast<float>(std::round((next - r.FocusPrice6) * 100) / 100);
            r.Ed10 = static_cast<float>(std::round((next - f10) * 100) / 100);
            r.Ed20 = static_cast<float>(std::round((next - r.FocusPrice20) * 100) / 100);
            r.Ed30 = static_cast<float>(std::round((next - f30) * 100) / 100);
            r.ReversalCount = static_cast<float>(rng() % 12);
            const double u = unit(rng);
            // A single draw gives about 2% of days signal 1 and another 2% signal 2, so the two
            // never coincide.
            r.SignalCode = u < 0.02 ? 1.0f : (u < 0.04 ? 2.0f : 0.0f);
            r.SignalFlag = unit(rng) < 0.02 ? 1.0f : 0.0f;
            const double m = unit(rng);
            // Same scheme for marks 1 and 10, each on about 2% of days.
            r.MarkCode = m < 0.02 ? 1.0f : (m < 0.04 ? 10.0f : 0.0f);
            r.ScreenMark = unit(rng) < 0.03 ? 1.0f : 0.0f;
            // Today's close is the base of tomorrow's open, move and change rate.
            close = next;
        }
        const fs::path path = appDir / dayDirName(market) / (padded + ".day");
        // The file is removed and recreated, then sized to days - real records with ftruncate, so
        // those records read as zeros without data written.
        fs::remove(path);
        const int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0644);
        // A stock whose file cannot be created or sized is skipped, but its name record is already
        // in the table.
        if (fd < 0) continue;
        if (::ftruncate(fd, static_cast<off_t>(days - real) * static_cast<off_t>(StockDayRecord::kSize)) != 0) {
            ::close(fd);
            continue;
        }
        ::close(fd);
        auto file = DayFile::open(path, RecordFile::Access::ReadWrite);
        if (!file) continue;
        const auto raw = encodeDays(window);
        (void)file->file().write(days - real + 1, raw);
    }
    // The name table is written once, after all stocks; if it cannot be opened, the day files stay
    // without a table.
    auto table =
        RecordFile::open(appDir / nameTableFileName(market), NameRecord::kSize, RecordFile::Access::CreateReadWrite);
    if (table) (void)table->write(1, names);
}

}  // namespace hf::bench
