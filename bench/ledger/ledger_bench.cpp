// Ledger timings on a synthetic account: posting trades (one transaction each), the analysis
// run over many holdings with their day files, and loading a long fund history for the chart.
// Usage: ledger_bench [HOLDINGS] [DAYS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/numbers.h"
#include "ledger/cash_entry.h"
#include "ledger/ledger.h"
#include "ledger/trade_entry.h"
#include "store/record_file.h"
#include "store/startup.h"
#include "store/store.h"

using namespace hf;
using Clock = std::chrono::steady_clock;

static double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

int main(int argc, char** argv) {
    // atoi turns a non-numeric argument into 0, which the range check below rejects.
    const int holdings = argc > 1 ? std::atoi(argv[1]) : 300;
    const int days = argc > 2 ? std::atoi(argv[2]) : 250;
    if (holdings < 1 || holdings > 99999 || days < 1) {
        std::fprintf(stderr, "usage: ledger_bench [HOLDINGS 1..99999] [DAYS]\n");
        return 2;
    }
    // The process id in the folder name keeps concurrent runs apart.
    const auto dir = std::filesystem::temp_directory_path() / ("ledger_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    (void)prepareStore(dir);
    {
        auto names = NameTable::open(dir / "shname.tbl", RecordFile::Access::ReadWrite);
        std::vector<StockDayRecord> recs(static_cast<size_t>(days));
        // Each holding gets a name record appended after the last one and a day file of `days`
        // records. Dates are 20200101 + d as plain integers, so d = 40 gives 20200141. Close stays
        // between 10000 and 14999.
        for (int h = 0; h < holdings; ++h) {
            char code[16];
            std::snprintf(code, sizeof code, "6%05d", h);
            NameRecord n;
            n.setCode(code);
            n.setName("测试股票");
            (void)names->write(names->count() + 1, n);
            for (int d = 0; d < days; ++d) {
                recs[static_cast<size_t>(d)].Date = 20200101 + d;
                recs[static_cast<size_t>(d)].Close = 10000 + (h * 37 + d * 11) % 5000;
            }
            auto f = RecordFile::open(dir / "shdata" / (std::string(code) + ".day"), StockDayRecord::kSize,
                                      RecordFile::Access::CreateReadWrite);
            (void)f->write(1, encodeDays(recs));
        }
    }
    auto db = std::move(*ledger::LedgerDb::open(dir));
    if (!ledger::deposit(*db, {"20200101", "100000000"})) return 1;

    auto t = Clock::now();
    for (int h = 0; h < holdings; ++h) {
        char code[16];
        std::snprintf(code, sizeof code, "6%05d", h);
        const ledger::TradeRequest e{ledger::Side::Buy, "20200102", code, Market::Shanghai, "1000", "10", "5"};
        if (!ledger::enterTrade(*db, dir, e)) return 1;
    }
    const double postMs = msSince(t);

    t = Clock::now();
    auto r = ledger::runAnalysis(*db, dir, TodayText());
    const double analysisMs = msSince(t);
    if (!r) return 1;

    (void)db->execute("DELETE FROM hfzjfx", {});
    (void)db->begin();
    for (int i = 0; i < 10000; ++i)
        (void)db->execute("INSERT INTO hfzjfx (zjdate, gpj, zzj, zj) VALUES (?1, ?2, ?3, ?4)",
                          {std::to_string(20000000 + i), double(i), double(2 * i), double(i)});
    (void)db->commit();
    t = Clock::now();
    auto chart = ledger::loadFundChart(*db, TodayText());
    const double chartMs = msSince(t);

    std::printf("holdings\t%d\tdays per file\t%d\n", holdings, days);
    std::printf("post trade (one transaction each)\t%.2f ms per trade\n", postMs / holdings);
    std::printf("analysis run over all holdings\t%.1f ms\t(%.3f ms per holding)\n", analysisMs, analysisMs / holdings);
    std::printf("fund chart load of 10000 history rows\t%.1f ms\n", chartMs);
    std::filesystem::remove_all(dir);
    // The exit status reflects only whether the chart load succeeded; earlier failures have
    // already returned 1.
    return chart ? 0 : 1;
}
