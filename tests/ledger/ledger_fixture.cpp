#include "ledger/ledger_fixture.h"

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "store/record_file.h"
#include "store/store.h"

namespace hf::test {

void addName(const std::filesystem::path& appDir, Market m, const std::string& code, const std::string& name) {
    const auto path = appDir / nameTableFileName(m);
    auto t = NameTable::open(path, RecordFile::Access::CreateReadWrite);
    ASSERT_TRUE(t.ok()) << t.error().message();
    NameRecord r;
    r.setCode(code);
    r.setName(name);
    ASSERT_TRUE(t->write(t->count() + 1, r).ok());
}

void addDay(const std::filesystem::path& appDir, Market m, const std::string& code, int date, int close) {
    std::filesystem::create_directories(appDir / dayDirName(m));
    const auto path = appDir / dayDirName(m) / (code + ".day");
    auto f = DayFile::open(path, RecordFile::Access::CreateReadWrite);
    ASSERT_TRUE(f.ok()) << f.error().message();
    StockDayRecord d;
    d.Date = date;
    d.Close = close;
    ASSERT_TRUE(f->write(f->count() + 1, d).ok());
}

std::vector<std::vector<std::string>> tableRows(ledger::LedgerDb& db, const char* table) {
    auto rs = ledger::RowSet::open(db, table);
    EXPECT_TRUE(rs.ok());
    std::vector<std::vector<std::string>> out;
    if (!rs) return out;
    const auto& cols = (*rs)->table().columns;
    for ((*rs)->moveFirst(); !(*rs)->eof(); (*rs)->moveNext()) {
        std::vector<std::string> row;
        for (const auto& c : cols) row.push_back((*rs)->text(c.name));
        out.push_back(row);
    }
    return out;
}

std::vector<std::string> columnOf(ledger::LedgerDb& db, const char* table, const char* column) {
    auto rs = ledger::RowSet::open(db, table);
    std::vector<std::string> out;
    if (!rs) return out;
    for ((*rs)->moveFirst(); !(*rs)->eof(); (*rs)->moveNext()) out.push_back((*rs)->text(column));
    return out;
}

ledger::TradeEntry tradeEntry(int mode, const std::string& code, double q, double p, double f, int market,
                              const std::string& date, const std::string& name) {
    ledger::TradeEntry e;
    e.date = date;
    e.code = code;
    e.name = name;
    e.quantity = shortestText(q);
    e.price = shortestText(p);
    e.fees = shortestText(f);
    e.total = ledger::tradeTotalText(mode, q, p, f);
    e.type = mode == 1 ? "买入" : "卖出";
    e.entryMode = mode;
    e.market = market;
    return e;
}

}  // namespace hf::test
