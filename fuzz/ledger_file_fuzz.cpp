// The ledger file on damaged input: the input is the whole database file. Opened read-only it
// must be refused with a message or read; the reports, the CSV export and the fund chart run
// over whatever it holds. Opened for writing, a file that is not a ledger of ours is never
// changed.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "ledger/ledger.h"
#include "ledger/ledger_db.h"
#include "ledger/ledger_reports.h"

namespace {

using namespace hf;

void readReports(ledger::LedgerDb& db, const std::filesystem::path& app) {
    (void)ledger::reconcileCash(db);
    (void)ledger::profitReport(db, app);
    (void)ledger::periodReturns(db);
    for (const auto kind : {ledger::ExportKind::Trades, ledger::ExportKind::Cash, ledger::ExportKind::Holdings,
                            ledger::ExportKind::History})
        (void)ledger::csvText(db, kind);
    if (auto chart = ledger::loadFundChart(db, "20240630")) (void)ledger::fundChartPoints(*chart);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto app = fuzz::freshDir("ledger");
    const auto file = app / ledger::kLedgerFileName;
    fuzz::writeFile(file, std::span(data, size));
    const auto before = fuzz::readFile(file);
    {
        auto db = ledger::LedgerDb::openReadOnly(app);
        if (db) readReports(**db, app);
    }
    fuzz::check(fuzz::readFile(file) == before, "a read-only open changed the ledger file");
    {
        auto db = ledger::LedgerDb::open(app);
        if (!db) {
            fuzz::check(fuzz::readFile(file) == before, "a refused ledger file was changed");
            return 0;
        }
        readReports(**db, app);
    }
    return 0;
}
