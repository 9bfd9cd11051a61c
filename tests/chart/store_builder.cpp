/*
 * Builds a test app directory on disk and fills it through the store's own record classes, so
 * tests read exactly what the real readers expect. The constructor has to run first: it makes each
 * market's day directory and an empty name table, which name() and days() then open. name() adds a
 * record after the table's last one, days() deletes and rewrites a whole day file, and emptyDays()
 * leaves a file of zero bytes. weekdayDays() and plainDays() generate the steady price series that
 * tests count on.
 */
#include "chart/store_builder.h"

#include <chrono>
#include <fstream>

#include "store/name_record.h"
#include "store/record_file.h"
#include "store/store.h"

namespace hf::test {
namespace fs = std::filesystem;

StoreBuilder::StoreBuilder(fs::path appDir) : m_appDir(std::move(appDir)) {
    for (Market m : kMarkets) {
        fs::create_directories(m_appDir / dayDirName(m));
        // Append mode creates a missing table but never truncates one a test has already filled,
        // so building twice over the same directory keeps earlier names.
        std::ofstream(m_appDir / nameTableFileName(m), std::ios::app | std::ios::binary);
    }
}

StoreBuilder& StoreBuilder::name(Market market, const std::string& code, const std::string& name) {
    NameRecord r;
    for (auto& b : r.bytes) b = std::byte{' '};
    r.bytes[0] = std::byte{0};
    r.bytes[15] = std::byte{0};
    r.setCode(code);
    r.setName(name);
    auto table = NameTable::open(m_appDir / nameTableFileName(market), RecordFile::Access::CreateReadWrite);
    // Records are numbered from 1, so count() + 1 appends; a failed open or write is dropped and
    // the chain goes on.
    if (table) (void)table->write(table->count() + 1, r);
    return *this;
}

StoreBuilder& StoreBuilder::days(Market market, const std::string& code, const std::vector<StockDayRecord>& days) {
    const fs::path path = m_appDir / dayDirName(market) / (code + ".day");
    // Removing the file first makes the new records replace it whole, rather than overwriting only
    // its head and leaving older records behind.
    fs::remove(path);
    auto file = DayFile::open(path, RecordFile::Access::CreateReadWrite);
    if (file) {
        const auto raw = encodeDays(days);
        (void)file->file().write(1, raw);
    }
    return *this;
}

StoreBuilder& StoreBuilder::emptyDays(Market market, const std::string& code) {
    std::ofstream(m_appDir / dayDirName(market) / (code + ".day"), std::ios::trunc | std::ios::binary);
    return *this;
}

StockDayRecord plainDay(int index) {
    StockDayRecord d;
    d.Date = 20000000 + index;
    d.Open = 10000 + index * 10;
    d.Close = 10050 + index * 10;
    d.High = 10200 + index * 10;
    d.Low = 9900 + index * 10;
    d.Volume = 1000 + index;
    d.Amount = d.Volume * 1000;
    return d;
}

std::vector<StockDayRecord> weekdayDays(std::int32_t firstDate, int n) {
    using namespace std::chrono;
    std::vector<StockDayRecord> out;
    sys_days d{year{firstDate / 10000} / month{static_cast<unsigned>(firstDate / 100 % 100)} /
               day{static_cast<unsigned>(firstDate % 100)}};
    for (; static_cast<int>(out.size()) < n; d += days(1)) {
        if (weekday(d) == Saturday || weekday(d) == Sunday) continue;
        const year_month_day ymd(d);
        const int i = static_cast<int>(out.size());
        StockDayRecord r;
        // Weekends are skipped, and i counts only kept days. From 20240101, a Monday, index 5 is
        // Mon 8 Jan: date 20240108, open 10050, close 10100, high 10250, low 9950, volume 1005,
        // amount 1005000.
        r.Date = static_cast<int>(ymd.year()) * 10000 + static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
                 static_cast<int>(static_cast<unsigned>(ymd.day()));
        r.Open = 10000 + i * 10;
        r.Close = 10050 + i * 10;
        r.High = 10200 + i * 10;
        r.Low = 9900 + i * 10;
        r.Volume = 1000 + i;
        r.Amount = r.Volume * 1000;
        out.push_back(r);
    }
    return out;
}

std::vector<StockDayRecord> plainDays(int n) {
    std::vector<StockDayRecord> out;
    for (int i = 1; i <= n; ++i) out.push_back(plainDay(i));
    return out;
}

}  // namespace hf::test
