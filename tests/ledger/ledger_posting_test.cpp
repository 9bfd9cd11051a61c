/*
 * Table-driven tests of trade posting, cash deposits and withdrawals, and the market column. Each
 * case starts with a fresh temp directory and ledger, runs its steps through enterTrade, deposit
 * or withdraw, and then reads the stored tables back as text through the fixture helpers. A step
 * can be posted, refused with a named Refusal, or fail. These tests never allow a failure, and
 * they check that a refusal stores nothing.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "ledger/cash_entry.h"
#include "ledger/ledger.h"
#include "ledger/ledger_fixture.h"
#include "ledger/trade_entry.h"
#include "support/temp_dir.h"

namespace hf::ledger {
namespace {

using R = Refusal;

// Joins the chosen cells with '|' in pick order. For example, cells {a,b,c} with pick {2,0} gives
// "c|a". Each index must be within cells.
std::string joined(const std::vector<std::string>& cells, std::initializer_list<int> pick) {
    std::string out;
    for (int i : pick) out += (out.empty() ? "" : "|") + cells[static_cast<size_t>(i)];
    return out;
}

// gp_bh|gp_zmsl|gp_pjjg|gp_cbze|gp_jxjg|gp_date|gp_sqh
std::vector<std::string> holdingsOf(LedgerDb& db) {
    std::vector<std::string> out;
    // The indices are stored column positions in gpclb: 0 gp_bh, 2 gp_zmsl, 3 gp_pjjg, 4 gp_cbze,
    // 7 gp_jxjg, 12 gp_date, 13 gp_sqh.
    for (const auto& r : test::tableRows(db, "gpclb")) out.push_back(joined(r, {0, 2, 3, 4, 7, 12, 13}));
    return out;
}

// every column of the trades
std::vector<std::string> tradesOf(LedgerDb& db) {
    std::vector<std::string> out;
    // The row reads as date|side|code|name|quantity|price|fees|total|market.
    for (const auto& r : test::tableRows(db, "jygpb")) out.push_back(joined(r, {0, 1, 2, 3, 4, 5, 6, 7, 8}));
    return out;
}

// One typed trade, with the same arguments as test::tradeEntry and the refusal it should get.
struct Step {
    int mode;
    const char* code;
    double q, p, f;
    int market;
    std::optional<Refusal> refusal;  // nothing: posted
};

// The expected end state after all steps. holdings uses holdingsOf's format, and cash is the jy_ye
// column.
struct Case {
    const char* name;
    double deposit;  // < 0: no cash account row
    std::vector<Step> steps;
    std::vector<std::string> holdings;
    std::vector<std::string> cash;
    std::vector<std::string> trades;  // empty list: only the count is checked through tradeCount
    int tradeCount;
};

// Short name for "posted", so that step rows in the table stay on one line.
const std::nullopt_t A = std::nullopt;

// Worked example for "buy": 100×12.5+5 = 1255 total, average 1255/100 = 12.55, and cash 10000−1255
// = 8745. For "buy then sell part": 200×12.5+10 = 2510, the sale brings 100×15−3 = 1497, so cash
// is 10000−2510+1497 = 8987, and the remaining 100 shares keep the 12.55 average at cost 1255.
TEST(TradePosting, SequencesGiveTheExpectedRows) {
    // For "second buy": cost 1255+1005 = 2260 over 200 shares gives 11.3, and cash is 7740, while
    // gp_jxjg keeps the first price 12.5. For "sell everything": 10000−1255+(1300−5) = 10040, and
    // the holding row stays with 0 shares and cost 0. For "sell finds its holding anywhere":
    // 10000−1255−2000−1000+1100 = 6845.
    const Case cases[] = {
        {"buy",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A}},
         {"600000|100|12.55|1255|12.5|20240102|1"},
         {"8745"},
         {"20240102|买入|600000|浦发银行|100|12.5|5|1255|1"},
         1},
        {"buy then sell part",
         10000,
         {{1, "600000", 200, 12.5, 10, 1, A}, {2, "600000", 100, 15, 3, 1, A}},
         {"600000|100|12.55|1255|12.5|20240102|1"},
         {"8987"},
         {"20240102|买入|600000|浦发银行|200|12.5|10|2510|1", "20240102|卖出|600000|浦发银行|100|15|3|1497|1"},
         2},
        {"total equal to balance",
         1255,
         {{1, "600000", 100, 12.5, 5, 1, A}},
         {"600000|100|12.55|1255|12.5|20240102|1"},
         {"0"},
         {},
         1},
        {"too little cash", 1000, {{1, "600000", 100, 12.5, 5, 1, R::NotEnoughCash}}, {}, {"1000"}, {}, 0},
        {"empty cash account", -1, {{1, "600000", 100, 12.5, 5, 1, R::NoCashAccount}}, {}, {}, {}, 0},
        {"second buy of a held stock",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A}, {1, "600000", 100, 10, 5, 1, A}},
         {"600000|200|11.3|2260|12.5|20240102|1"},
         {"7740"},
         {},
         2},
        // A buy of the same code in the other market is another stock: it never adds to this one.
        {"buy under the other market is refused",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A}, {1, "600000", 100, 12.5, 5, 2, R::MarketMismatch}},
         {"600000|100|12.55|1255|12.5|20240102|1"},
         {"8745"},
         {},
         1},
        {"sell more than held",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A}, {2, "600000", 101, 15, 3, 1, R::NotEnoughShares}},
         {"600000|100|12.55|1255|12.5|20240102|1"},
         {"8745"},
         {},
         1},
        {"sell under the other market",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A}, {2, "600000", 100, 15, 3, 2, R::MarketMismatch}},
         {"600000|100|12.55|1255|12.5|20240102|1"},
         {"8745"},
         {},
         1},
        {"sell everything",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A}, {2, "600000", 100, 13, 5, 1, A}},
         {"600000|0|12.55|0|12.5|20240102|1"},
         {"10040"},
         {},
         2},
        {"sell finds its holding anywhere",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A},
          {1, "000001", 200, 10, 0, 2, A},
          {1, "600036", 100, 10, 0, 1, A},
          {2, "000001", 100, 11, 0, 2, A}},
         {"600000|100|12.55|1255|12.5|20240102|1", "000001|100|10|1000|10|20240102|2",
          "600036|100|10|1000|10|20240102|1"},
         {"6845"},
         {},
         4},
        {"fractional quantity", 10000, {{1, "600000", 10.5, 10, 0, 1, R::QuantityNotWhole}}, {}, {"10000"}, {}, 0},
        {"half a share into a sold-out holding",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A},
          {2, "600000", 100, 13, 5, 1, A},
          {1, "600000", 0.5, 10, 0, 1, R::QuantityNotWhole}},
         {"600000|0|12.55|0|12.5|20240102|1"},
         {"10040"},
         {},
         2},
        {"no market chosen takes the one market of the code",
         10000,
         {{1, "600000", 100, 12.5, 5, 0, A}},
         {"600000|100|12.55|1255|12.5|20240102|1"},
         {"8745"},
         {},
         1},
        {"a code of both markets needs a choice",
         10000,
         {{1, "000001", 100, 10, 5, 0, R::CodeInBothMarkets}},
         {},
         {"10000"},
         {},
         0},
        {"second holding needs shares",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A}, {1, "000001", 0, 10, 0, 2, R::QuantityNotPositive}},
         {"600000|100|12.55|1255|12.5|20240102|1"},
         {"8745"},
         {},
         1},
        // Totals beyond an exact amount are never posted, let alone as if they were free.
        {"buy whose total overflows",
         10000,
         {{1, "600000", 1e13, 1e13, 5, 1, R::AmountOutOfRange}},
         {},
         {"10000"},
         {},
         0},
        {"sell whose proceeds overflow",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A}, {2, "600000", 100, 1e13, 0, 1, R::AmountOutOfRange}},
         {"600000|100|12.55|1255|12.5|20240102|1"},
         {"8745"},
         {},
         1},
        {"no shares is never posted, even as the first holding",
         10000,
         {{1, "600000", 0, 12.5, 5, 1, R::QuantityNotPositive},
          {1, "600000", -100, 12.5, 5, 1, R::QuantityNotPositive}},
         {},
         {"10000"},
         {},
         0},
    };
    // Each case gets its own directory, so no rows carry over between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::addName(dir.path(), Market::Shanghai, "600000", "浦发银行");
        test::addName(dir.path(), Market::Shanghai, "600036", "招商银行");
        // 000001 is named in both markets, which is what makes an unchosen market ambiguous in "a
        // code of both markets needs a choice".
        test::addName(dir.path(), Market::Shanghai, "000001", "上证指数");
        test::addName(dir.path(), Market::Shenzhen, "000001", "平安银行");
        auto opened = LedgerDb::open(dir.path());
        ASSERT_TRUE(opened.ok());
        LedgerDb& db = **opened;
        // A negative deposit skips the deposit, so no cash account row exists and a buy is refused
        // with NoCashAccount.
        if (c.deposit >= 0) {
            // Converting through long long makes 10000 go in as "10000" rather than with decimal
            // places.
            ASSERT_TRUE(deposit(db, {"20240101", std::to_string(static_cast<long long>(c.deposit))}).ok());
        }
        for (const auto& s : c.steps) {
            const auto out = enterTrade(db, dir.path(), test::tradeEntry(s.mode, s.code, s.q, s.p, s.f, s.market));
            // A refusal is an expected outcome; only a failure, such as a storage error, breaks
            // the test here.
            EXPECT_FALSE(isFailure(out)) << s.code << " " << messageOf(out);
            // Compares "refused with this reason, or posted" against the step's expectation in one
            // value.
            EXPECT_EQ(isRefusal(out) ? std::optional<Refusal>(*refusalOf(out.error())) : std::nullopt, s.refusal)
                << messageOf(out);
            // Whether posted or refused, no step may leave a transaction open on the connection.
            EXPECT_FALSE(db.inTransaction());
        }
        EXPECT_EQ(holdingsOf(db), c.holdings);
        EXPECT_EQ(test::columnOf(db, "jyzjb", "jy_ye"), c.cash);
        EXPECT_EQ(static_cast<int>(tradesOf(db).size()), c.tradeCount);
        // An empty expected trades list checks only the count, as Case documents.
        if (!c.trades.empty()) {
            EXPECT_EQ(tradesOf(db), c.trades);
        }
    }
}

// Each case starts from prepareRefusalLedger's state and snapshots the four tables, so any stored
// row from a refused trade shows up as a difference.
TEST(TradePosting, EachRefusalNamesItsReasonAndStoresNothing) {
    for (const auto& c : test::tradeRefusalCases()) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::prepareRefusalLedger(dir.path());
        auto db = std::move(*LedgerDb::open(dir.path()));
        const auto before = std::make_tuple(test::tableRows(*db, "jygpb"), test::tableRows(*db, "gpclb"),
                                            test::tableRows(*db, "jyzjb"), test::tableRows(*db, "hfjymx"));
        // No market is passed, so the market comes from the name tables or the code's prefix. That
        // is what the Beijing and other-market prefix cases test.
        const TradeRequest r{
            c.mode == 1 ? Side::Buy : Side::Sell, c.date, c.code, std::nullopt, c.quantity, c.price, c.fees};
        const auto out = enterTrade(*db, dir.path(), r);
        ASSERT_TRUE(isRefusal(out)) << messageOf(out);
        EXPECT_EQ(*refusalOf(out.error()), c.refusal);
        // Each refusal's message must be exactly its table message, with nothing added.
        EXPECT_EQ(messageOf(out), refusalMessage(c.refusal));
        EXPECT_EQ(before, std::make_tuple(test::tableRows(*db, "jygpb"), test::tableRows(*db, "gpclb"),
                                          test::tableRows(*db, "jyzjb"), test::tableRows(*db, "hfjymx")));
    }
    // Every refusal has its own message.
    std::set<std::string> messages;
    for (const auto& t : refusalTable()) EXPECT_TRUE(messages.insert(t.message).second) << t.message;
    // refusalTable is positional: entry i must hold refusal value i, so it can be looked up by the
    // enum's number.
    for (size_t i = 0; i < refusalTable().size(); ++i) EXPECT_EQ(static_cast<size_t>(refusalTable()[i].refusal), i);
}

// With the cash row deleted after the buy, the sell adds a new cash row holding only its proceeds,
// 100×15−3 = 1497.
TEST(TradePosting, SellWithoutCashAccountAddsIt) {
    test::TempDir dir;
    auto db = std::move(*LedgerDb::open(dir.path()));
    test::addName(dir.path(), Market::Shanghai, "600000", "浦发银行");
    ASSERT_TRUE(deposit(*db, {"20240101", "10000"}).ok());
    ASSERT_TRUE(enterTrade(*db, dir.path(), test::tradeEntry(1, "600000", 100, 12.5, 5, 1)).ok());
    ASSERT_TRUE(db->execute("DELETE FROM jyzjb", {}));
    ASSERT_TRUE(enterTrade(*db, dir.path(), test::tradeEntry(2, "600000", 100, 15, 3, 1)).ok());
    EXPECT_EQ(test::columnOf(*db, "jyzjb", "jy_ye"), std::vector<std::string>{"1497"});
}

TEST(TradePosting, CodeAndNameAreFittedToTheirWidths) {
    // Codes are trimmed, padded with spaces or cut to six characters, and names to four
    // characters.
    EXPECT_EQ(tradeCode(" 600000 "), "600000");
    EXPECT_EQ(tradeCode("1234"), "1234  ");
    EXPECT_EQ(tradeCode("12345678"), "123456");
    EXPECT_EQ(tradeName("浦发银行    "), "浦发银行");
    EXPECT_EQ(tradeName("ST"), "ST  ");
    EXPECT_EQ(tradeName("中国石油化工"), "中国石油");
    // A buy adds fees and a sell subtracts them: 1250+5 = 1255 and 1250−5 = 1245. The total for
    // 3×0.1 shows as "0.3", not as a long binary remainder.
    EXPECT_EQ(tradeTotalText(Side::Buy, 100, 12.5, 5), "1255");
    EXPECT_EQ(tradeTotalText(Side::Sell, 100, 12.5, 5), "1245");
    EXPECT_EQ(tradeTotalText(Side::Buy, 3, 0.1, 0), "0.3");
    // Plain decimals, never an exponent, whatever the size.
    EXPECT_EQ(tradeTotalText(Side::Buy, 1e10, 1e10, 0), "100000000000000000000");
    EXPECT_EQ(tradeTotalText(Side::Sell, 0.00001, 1, 0), "0.00001");
    // 1×5−5 gives exactly 0.
    EXPECT_EQ(tradeTotalText(Side::Sell, 1, 5, 5), "0");
}

// Each case runs its operations in order on a fresh ledger, then compares the balance column and
// every movement row.
TEST(CashRecords, SavesAndRefusals) {
    struct Op {
        bool deposit;
        const char* amount;
        std::optional<Refusal> refusal;
        // Operations default to one valid date; only the date cases override it.
        const char* date = "20240105";
    };
    const struct {
        const char* name;
        std::vector<Op> ops;
        std::vector<std::string> balance;
        std::vector<std::string> movements;  // zj_date|zj_type|zj_je|zj_ye
    } cases[] = {
        {"first deposit", {{true, "500", A}}, {"500"}, {"20240105|存|500|500"}},
        {"withdrawal from an empty account", {{false, "1", R::WithdrawTooMuch}}, {}, {}},
        {"exact withdrawal",
         {{true, "500", A}, {false, "500", A}},
         {"0"},
         {"20240105|存|500|500", "20240105|取|500|0"}},
        {"letters only", {{true, "abc", R::AmountInvalid}}, {}, {}},
        {"digits then letters", {{true, "12abc", R::AmountInvalid}}, {}, {}},
        {"minus five", {{true, "100", A}, {false, "-5", R::AmountInvalid}}, {"100"}, {"20240105|存|100|100"}},
        {"zero and letters", {{false, "0", R::AmountInvalid}, {false, "x", R::AmountInvalid}}, {}, {}},
        {"amount too large to hold", {{true, "9999999999999", R::AmountOutOfRange}}, {}, {}},
        {"an exponent is not an amount", {{true, "1e3", R::AmountInvalid}}, {}, {}},
        {"balance beyond 10^12",
         {{true, "999999999999", A}, {true, "2", R::AmountOutOfRange}},
         {"999999999999"},
         {"20240105|存|999999999999|999999999999"}},
        {"withdrawal too large to hold",
         {{true, "5", A}, {false, "9999999999999", R::AmountOutOfRange}},
         {"5"},
         {"20240105|存|5|5"}},
        {"three decimals", {{true, "2345.678", R::AmountDecimals}}, {}, {}},
        {"two decimals kept to the fen",
         {{true, "2345.67", A}, {false, "0.1", A}},
         {"2345.57"},
         {"20240105|存|2345.67|2345.67", "20240105|取|0.1|2345.57"}},
        {"date checked like a trade date",
         {{true, "7", R::BadDate, "2024-1-5 早"}, {true, "7", R::BadDate, "20241305"}},
         {},
         {}},
    };
    // The account row and the movements are checked separately, so a saved movement with an
    // unchanged balance, or the reverse, shows up.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        auto db = std::move(*LedgerDb::open(dir.path()));
        for (const auto& op : c.ops) {
            const CashRequest r{op.date, op.amount};
            const auto out = op.deposit ? deposit(*db, r) : withdraw(*db, r);
            EXPECT_FALSE(isFailure(out));
            EXPECT_EQ(isRefusal(out) ? std::optional<Refusal>(*refusalOf(out.error())) : std::nullopt, op.refusal);
        }
        EXPECT_EQ(test::columnOf(*db, "jyzjb", "jy_ye"), c.balance);
        std::vector<std::string> moves;
        for (const auto& r : test::tableRows(*db, "zjglb")) moves.push_back(joined(r, {0, 1, 2, 3}));
        EXPECT_EQ(moves, c.movements);
    }
}

// The market column keeps its numbers: 1 and 2 are the markets, 0 none, and a number an old
// file may hold besides these reads back as itself.
TEST(MarketColumn, StoredNumbersReadBackAsStored) {
    const struct {
        double stored;
        MarketChoice market;
        double written;
    } cases[] = {
        {0, std::nullopt, 0},           {1, Market::Shanghai, 1}, {2, Market::Shenzhen, 2},
        {3, static_cast<Market>(3), 3}, {-1, std::nullopt, 0},    {1e6, std::nullopt, 0},
    };
    // Reading and then writing back shows the round trip. 3 reads as Market(3) and writes 3, while
    // −1 and 1e6 read as no market and write 0.
    for (const auto& c : cases) {
        EXPECT_EQ(marketOfStored(c.stored), c.market) << c.stored;
        EXPECT_EQ(storedMarketNumber(marketOfStored(c.stored)), c.written) << c.stored;
    }
}

}  // namespace
}  // namespace hf::ledger
