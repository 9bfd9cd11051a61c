// A year of a real account (2022-03 to 2023-09) posted through the use cases and checked
// against figures worked out by hand: fees by the rules of each date and kind of security,
// the cash after each step, the invested amount left after each sale and its realized profit.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "base/numbers.h"
#include "ledger/cash_entry.h"
#include "ledger/corporate_action.h"
#include "ledger/ledger_fixture.h"
#include "ledger/ledger_reports.h"
#include "ledger/trade_entry.h"
#include "support/temp_dir.h"

namespace hf::ledger {
namespace {

// One entry as words: "deposit DATE AMOUNT", "buy|sell DATE CODE QTY PRICE",
// "dividend|bonus DATE CODE PER10", "rights DATE CODE PER10 PRICE". Gives the refusal or
// failure sentence, empty when it was stored.
std::string post(LedgerDb& db, const std::filesystem::path& appDir, const std::string& entry) {
    std::istringstream in(entry);
    std::string verb, date, code, a, b;
    in >> verb >> date >> code >> a >> b;
    if (verb == "deposit") return messageOf(deposit(db, {date, code}));
    if (verb == "withdraw") return messageOf(withdraw(db, {date, code}));
    if (verb == "buy" || verb == "sell")
        return messageOf(
            enterTrade(db, appDir, {verb == "buy" ? Side::Buy : Side::Sell, date, code, std::nullopt, a, b, "auto"}));
    const ActionKind kind = verb == "bonus"      ? ActionKind::Bonus
                            : verb == "dividend" ? ActionKind::Dividend
                                                 : ActionKind::Rights;
    return messageOf(enterCorporateAction(db, {kind, date, code, std::nullopt, a, b}));
}

class Year : public ::testing::Test {
protected:
    void SetUp() override {
        test::addName(dir.path(), Market::Shanghai, "601398", "工商银行");
        test::addName(dir.path(), Market::Shanghai, "510300", "300ETF");
        test::addName(dir.path(), Market::Shenzhen, "000725", "京东方Ａ");
        db = std::move(*LedgerDb::open(dir.path()));
    }
    // shares|invested of the stock's holding (none when it has no row)
    std::string holding(const std::string& code) {
        for (const auto& r : test::tableRows(*db, "gpclb"))
            if (r[0] == code) return r[2] + "|" + r[4];
        return "none";
    }
    std::string balance() { return test::columnOf(*db, "jyzjb", "jy_ye").at(0); }
    test::TempDir dir;
    std::unique_ptr<LedgerDb> db;
};

TEST_F(Year, EveryFigureAgreesWithTheHandCalculation) {
    const struct {
        const char* entry;
        const char* code;     // the holding to look at
        const char* holding;  // its shares|invested after the entry
        const char* balance;
        const char* fees;      // of a trade row, "" otherwise
        const char* realized;  // of a sale, "" otherwise
    } steps[] = {
        {"deposit 20220301 200000", "601398", "none", "200000", "", ""},
        // 94000 + commission 23.50 + transfer fee 0.002 % 1.88
        {"buy 20220302 601398 20000 4.70", "601398", "20000|94025.38", "105974.62", "25.38", ""},
        // 23750 − (5.94 + stamp duty 23.75 + transfer fee 0.001 % 0.24); the 15000 shares left keep
        // 94025.38 × 15000 / 20000 = 70519.035 → 70519.04, the 5000 sold cost 23506.34.
        {"sell 20220617 601398 5000 4.75", "601398", "15000|70519.04", "129694.69", "29.93", "213.73"},
        // 0.2933 a share on 15000 shares
        {"dividend 20220715 601398 2.933", "601398", "15000|66119.54", "134094.19", "0", ""},
        // A fund: the commission's minimum only, no transfer fee.
        {"buy 20220801 510300 3000 4.285", "510300", "3000|12860", "121234.19", "5", ""},
        {"buy 20220905 000725 1000 4.02", "000725", "1000|4025.04", "117209.15", "5.04", ""},
        {"bonus 20220920 000725 0.5", "000725", "1050|4025.04", "117209.15", "0", ""},
        // The odd lot: 4025.04 × 1000 / 1050 = 3833.37 stays; 175 − 5.18 − 191.67 realized.
        {"sell 20221010 000725 50 3.50", "000725", "1000|3833.37", "117378.97", "5.18", "-21.85"},
        // A fund sold: commission only (a stock would pay 12.47 stamp duty and a transfer fee).
        {"sell 20230119 510300 3000 4.158", "510300", "0|0", "129847.97", "5", "-391"},
        {"rights 20230710 601398 3 3.60", "601398", "19500|82319.54", "113647.97", "0", ""},
        // After 2023-08-28 stamp duty is 0.05 %: 5.75 + 11.50 + 0.23.
        {"sell 20230901 601398 5000 4.60", "601398", "14500|61211.97", "136630.49", "17.48", "1874.95"},
    };
    size_t trades = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.entry);
        ASSERT_EQ(post(*db, dir.path(), s.entry), "");
        EXPECT_EQ(holding(s.code), s.holding);
        EXPECT_EQ(balance(), s.balance);
        if (*s.fees == 0) {
            continue;
        }
        const auto fees = test::columnOf(*db, "jygpb", "jy_fy");
        ASSERT_EQ(fees.size(), ++trades);
        EXPECT_EQ(fees.back(), s.fees);
        if (*s.realized) {
            EXPECT_EQ(test::columnOf(*db, "hfjymx", "mx_yk").back(), s.realized);
        }
    }
    // Prices keep their three decimals, cash per share its four.
    EXPECT_EQ(test::columnOf(*db, "jygpb", "jy_dj"),
              (std::vector<std::string>{"4.7", "4.75", "0.2933", "4.285", "4.02", "0", "3.5", "4.158", "3.6", "4.6"}));

    test::addDay(dir.path(), Market::Shanghai, "601398", 20230905, 4500);
    test::addDay(dir.path(), Market::Shenzhen, "000725", 20230905, 3900);
    auto report = profitReport(*db, dir.path());
    ASSERT_TRUE(report.ok());
    std::string lines;
    for (const auto& p : report->holdings)
        lines += p.code + " " + FormatFixed(p.invested) + " " + FormatFixed(p.marketValue) + " " +
                 FormatFixed(p.floating) + " " + FormatFixed(p.realized) + "\n";
    EXPECT_EQ(lines,
              "601398 61211.97 65250.00 4038.03 2088.68\n"
              "510300 0.00 0.00 0.00 -391.00\n"
              "000725 3833.37 3900.00 66.63 -21.85\n");
    EXPECT_EQ(FormatFixed(report->realized), "1675.83");
    auto cash = reconcileCash(*db);
    ASSERT_TRUE(cash.ok());
    EXPECT_TRUE(cash->balanced()) << reconciliationText(*cash);

    const auto csv = csvText(*db, ExportKind::Trades);
    ASSERT_TRUE(csv.ok());
    EXPECT_NE(csv->find("\r\n4,20220801,买入,510300,300E,沪,3000,4.285,5.00,12860.00,0.00\r\n"), std::string::npos)
        << *csv;
    EXPECT_NE(csv->find(",现金分红,601398,工商银行,沪,15000,0.2933,0.00,4399.50,"), std::string::npos) << *csv;
    EXPECT_NE(csv->find(",卖出,601398,工商银行,沪,5000,4.75,29.93,23720.07,213.73\r\n"), std::string::npos) << *csv;
}

// The entries of the year, typed in date order.
const std::vector<std::string> kYear = {
    "deposit 20220301 200000",        "buy 20220302 601398 20000 4.70", "sell 20220617 601398 5000 4.75",
    "dividend 20220715 601398 2.933", "buy 20220801 510300 3000 4.285", "buy 20220905 000725 1000 4.02",
    "bonus 20220920 000725 0.5",      "sell 20221010 000725 50 3.50",   "sell 20230119 510300 3000 4.158",
    "rights 20230710 601398 3 3.60",  "withdraw 20230720 1000",         "sell 20230901 601398 5000 4.60",
};

// A user backfilling last year in any order: each entry is tried in turn; one that cannot be
// filed yet (a sale before its buy was typed) is tried again after the others. The ledger
// ends as the one typed in date order, table by table, row by row.
TEST_F(Year, BackfillingInAnyOrderEndsWithTheSameLedger) {
    for (const auto& e : kYear) ASSERT_EQ(post(*db, dir.path(), e), "") << e;
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        test::TempDir other;
        test::addName(other.path(), Market::Shanghai, "601398", "工商银行");
        test::addName(other.path(), Market::Shanghai, "510300", "300ETF");
        test::addName(other.path(), Market::Shenzhen, "000725", "京东方Ａ");
        auto backfilled = std::move(*LedgerDb::open(other.path()));
        std::vector<std::string> pending(kYear.begin(), kYear.end());
        std::shuffle(pending.begin(), pending.end(), std::mt19937(seed));
        int refusedOnce = 0;
        for (int pass = 0; !pending.empty() && pass < 20; ++pass) {
            std::vector<std::string> later;
            for (const auto& e : pending)
                if (!post(*backfilled, other.path(), e).empty()) later.push_back(e);
            refusedOnce += static_cast<int>(later.size());
            pending = later;
        }
        ASSERT_TRUE(pending.empty());
        EXPECT_GT(refusedOnce, 0);  // the shuffle did put some entry before what it needs
        for (const char* table : {"jygpb", "hfjymx", "zjglb", "jyzjb", "gpclb"})
            EXPECT_EQ(test::tableRows(*backfilled, table), test::tableRows(*db, table)) << table;
    }
}

// An entry dated before others is refused when posting the ledger again in date order fails
// on some date, naming that date; the ledger stays as it was.
TEST_F(Year, BackdatedEntryIsRefusedWithTheDateItBreaks) {
    for (const auto& e : kYear) ASSERT_EQ(post(*db, dir.path(), e), "") << e;
    const auto before = test::tableRows(*db, "jygpb");
    const auto cash = test::tableRows(*db, "zjglb");
    const struct {
        const char* entry;
        const char* date;
        Refusal why;
    } cases[] = {
        // Cash for the fund bought on 20220801 would be gone.
        {"withdraw 20220720 125000", "20220801", Refusal::NotEnoughCash},
        {"withdraw 20220303 110000", "20220303", Refusal::WithdrawTooMuch},
        {"sell 20220301 601398 100 4.70", "20220301", Refusal::NotEnoughShares},
        {"dividend 20220301 601398 1", "20220301", Refusal::NotHeld},
        {"buy 20220301 601398 100000 4.70", "20220301", Refusal::NotEnoughCash},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(post(*db, dir.path(), c.entry),
                  refusalMessage(Refusal::RefileFails, {c.date, refusalMessage(c.why)}));
        EXPECT_EQ(test::tableRows(*db, "jygpb"), before);
        EXPECT_EQ(test::tableRows(*db, "zjglb"), cash);
    }
    // Nothing may be dated after today.
    EXPECT_EQ(post(*db, dir.path(), "deposit 20991231 1"), refusalMessage(Refusal::FutureDate));
    // A backdated deposit is filed in date order, and every later balance follows it.
    ASSERT_EQ(post(*db, dir.path(), "deposit 20220720 1000"), "");
    const auto balances = test::columnOf(*db, "zjglb", "zj_ye");
    EXPECT_EQ(test::columnOf(*db, "zjglb", "zj_date"), (std::vector<std::string>{"20220301", "20220720", "20230720"}));
    EXPECT_EQ(balances, (std::vector<std::string>{"200000", "135094.19", "113647.97"}));
    EXPECT_EQ(balance(), "136630.49");
}

}  // namespace
}  // namespace hf::ledger
