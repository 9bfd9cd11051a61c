#include <gtest/gtest.h>

#include "ledger/ledger.h"
#include "ledger/ledger_fixture.h"
#include "support/temp_dir.h"

namespace hf::ledger {
namespace {

const Message kNoCash{"资金不足，无法买入", "资金不足"};
const Message kCannotSave{"发生错误，无法保存", "错误"};

std::string joined(const std::vector<std::string>& cells, std::initializer_list<int> pick) {
    std::string out;
    for (int i : pick) out += (out.empty() ? "" : "|") + cells[static_cast<size_t>(i)];
    return out;
}

// gp_bh|gp_zmsl|gp_pjjg|gp_cbze|gp_jxjg|gp_date|gp_sqh
std::vector<std::string> holdingsOf(LedgerDb& db) {
    std::vector<std::string> out;
    for (const auto& r : test::tableRows(db, "gpclb")) out.push_back(joined(r, {0, 2, 3, 4, 7, 12, 13}));
    return out;
}

// every column of the trades
std::vector<std::string> tradesOf(LedgerDb& db) {
    std::vector<std::string> out;
    for (const auto& r : test::tableRows(db, "jygpb")) out.push_back(joined(r, {0, 1, 2, 3, 4, 5, 6, 7, 8}));
    return out;
}

struct Step {
    int mode;
    const char* code;
    double q, p, f;
    int market;
    SaveResult result;
    std::vector<Message> messages;
};

struct Case {
    const char* name;
    double deposit;  // < 0: no cash account row
    std::vector<Step> steps;
    std::vector<std::string> holdings;
    std::vector<std::string> cash;
    std::vector<std::string> trades;  // empty list: only the count is checked through tradeCount
    int tradeCount;
};

const SaveResult A = SaveResult::Accepted;
const SaveResult R = SaveResult::Refused;
const SaveResult F = SaveResult::Failed;

TEST(TradePosting, SequencesGiveTheExpectedRows) {
    const Case cases[] = {
        {"buy",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A, {}}},
         {"600000|100|12.55|1255|12.5|20240102|1"},
         {"8745"},
         {"20240102|买入|600000|浦发银行|100|12.5|5|1255|1"},
         1},
        {"buy then sell part",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A, {}}, {2, "600000", 40, 15, 3, 1, A, {}}},
         {"600000|60|12.55|753|12.5|20240102|1"},
         {"9342"},
         {"20240102|买入|600000|浦发银行|100|12.5|5|1255|1", "20240102|卖出|600000|浦发银行|40|15|3|597|1"},
         2},
        {"total equal to balance",
         1255,
         {{1, "600000", 100, 12.5, 5, 1, A, {}}},
         {"600000|100|12.55|1255|12.5|20240102|1"},
         {"0"},
         {},
         1},
        {"too little cash", 1000, {{1, "600000", 100, 12.5, 5, 1, R, {kNoCash, kCannotSave}}}, {}, {"1000"}, {}, 0},
        {"empty cash account", -1, {{1, "600000", 100, 12.5, 5, 1, R, {kCannotSave}}}, {}, {}, {}, 0},
        {"second buy of a held stock",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A, {}}, {1, "600000", 50, 10, 5, 1, A, {}}},
         {"600000|150|11.73|1760|12.5|20240102|1"},
         {"8240"},
         {},
         2},
        {"buy under the other market adds to the holding",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A, {}}, {1, "600000", 100, 12.5, 5, 2, A, {}}},
         {"600000|200|12.55|2510|12.5|20240102|1"},
         {"7490"},
         {},
         2},
        {"sell more than held",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A, {}}, {2, "600000", 101, 15, 3, 1, R, {kCannotSave}}},
         {"600000|100|12.55|1255|12.5|20240102|1"},
         {"8745"},
         {},
         1},
        {"sell under the other market",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A, {}}, {2, "600000", 10, 15, 3, 2, R, {kCannotSave}}},
         {"600000|100|12.55|1255|12.5|20240102|1"},
         {"8745"},
         {},
         1},
        {"sell everything",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A, {}}, {2, "600000", 100, 13, 5, 1, A, {}}},
         {"600000|0|12.55|0|12.5|20240102|1"},
         {"10040"},
         {},
         2},
        {"sell finds its holding anywhere",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A, {}},
          {1, "000001", 100, 10, 0, 2, A, {}},
          {1, "600036", 10, 10, 0, 1, A, {}},
          {2, "000001", 50, 11, 0, 2, A, {}}},
         {"600000|100|12.55|1255|12.5|20240102|1", "000001|50|10|500|10|20240102|2", "600036|10|10|100|10|20240102|1"},
         {"8195"},
         {},
         4},
        {"fractional quantity",
         10000,
         {{1, "600000", 10.5, 10, 0, 1, A, {}}},
         {"600000|10|10|105|10|20240102|1"},
         {"9895"},
         {"20240102|买入|600000|浦发银行|10.5|10|0|105|1"},
         1},
        {"half a share into a sold-out holding cannot have an average cost",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A, {}}, {2, "600000", 100, 13, 5, 1, A, {}}, {1, "600000", 0.5, 10, 0, 1, F, {}}},
         {"600000|0|12.55|0|12.5|20240102|1"},
         {"10040"},
         {},
         2},
        {"no market looked up", 10000, {{1, "600000", 100, 12.5, 5, 0, R, {kCannotSave}}}, {}, {"10000"}, {}, 0},
        {"second holding needs shares",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A, {}}, {1, "000001", 0, 10, 0, 2, R, {kCannotSave}}},
         {"600000|100|12.55|1255|12.5|20240102|1"},
         {"8745"},
         {},
         1},
        // Totals beyond every number show as "inf"; such a trade is never posted as if it were free.
        {"buy whose total overflows",
         10000,
         {{1, "600000", 1e300, 1e300, 5, 1, R, {kCannotSave}}},
         {},
         {"10000"},
         {},
         0},
        {"sell whose proceeds overflow",
         10000,
         {{1, "600000", 100, 12.5, 5, 1, A, {}}, {2, "600000", 100, 1e307, 0, 1, R, {kCannotSave}}},
         {"600000|100|12.55|1255|12.5|20240102|1"},
         {"8745"},
         {},
         1},
        {"no shares is never posted, even as the first holding",
         10000,
         {{1, "600000", 0, 12.5, 5, 1, R, {kCannotSave}}, {1, "600000", -100, 12.5, 5, 1, R, {kCannotSave}}},
         {},
         {"10000"},
         {},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        auto opened = LedgerDb::open(dir.path());
        ASSERT_TRUE(opened.ok());
        LedgerDb& db = **opened;
        if (c.deposit >= 0) {
            ASSERT_EQ(saveCash(db, {true, "20240101", std::to_string(c.deposit)}).result, A);
        }
        for (const auto& s : c.steps) {
            const auto out = postTrade(db, test::tradeEntry(s.mode, s.code, s.q, s.p, s.f, s.market));
            EXPECT_EQ(out.result, s.result) << s.code << " " << out.error;
            EXPECT_EQ(out.messages, s.messages);
            EXPECT_FALSE(db.inTransaction());
        }
        EXPECT_EQ(holdingsOf(db), c.holdings);
        EXPECT_EQ(test::columnOf(db, "jyzjb", "jy_ye"), c.cash);
        EXPECT_EQ(static_cast<int>(tradesOf(db).size()), c.tradeCount);
        if (!c.trades.empty()) {
            EXPECT_EQ(tradesOf(db), c.trades);
        }
    }
}

TEST(TradePosting, SellWithoutCashAccountAddsIt) {
    test::TempDir dir;
    auto db = std::move(*LedgerDb::open(dir.path()));
    ASSERT_EQ(saveCash(*db, {true, "20240101", "10000"}).result, SaveResult::Accepted);
    ASSERT_EQ(postTrade(*db, test::tradeEntry(1, "600000", 100, 12.5, 5, 1)).result, SaveResult::Accepted);
    ASSERT_TRUE(db->execute("DELETE FROM jyzjb", {}));
    ASSERT_EQ(postTrade(*db, test::tradeEntry(2, "600000", 40, 15, 3, 1)).result, SaveResult::Accepted);
    EXPECT_EQ(test::columnOf(*db, "jyzjb", "jy_ye"), std::vector<std::string>{"597"});
}

TEST(TradePosting, CodeAndNameAreFittedToTheirWidths) {
    EXPECT_EQ(tradeCode(" 600000 "), "600000");
    EXPECT_EQ(tradeCode("1234"), "1234  ");
    EXPECT_EQ(tradeCode("12345678"), "123456");
    EXPECT_EQ(tradeName("浦发银行    "), "浦发银行");
    EXPECT_EQ(tradeName("ST"), "ST  ");
    EXPECT_EQ(tradeName("中国石油化工"), "中国石油");
    EXPECT_EQ(tradeTotalText(1, 100, 12.5, 5), "1255");
    EXPECT_EQ(tradeTotalText(2, 100, 12.5, 5), "1245");
    EXPECT_EQ(tradeTotalText(1, 3, 0.1, 0), "0.3");
    // Plain decimals, never an exponent, whatever the size.
    EXPECT_EQ(tradeTotalText(1, 1e10, 1e10, 0), "100000000000000000000");
    EXPECT_EQ(tradeTotalText(2, 0.00001, 1, 0), "0.00001");
    EXPECT_EQ(tradeTotalText(2, 1, 5, 5), "0");
}

TEST(TradePosting, DroppedEntryRowStoresNothing) {
    test::TempDir dir;
    auto db = std::move(*LedgerDb::open(dir.path()));
    ASSERT_EQ(saveCash(*db, {true, "20240101", "10000"}).result, SaveResult::Accepted);
    auto trades = std::move(*RowSet::open(*db, "jygpb"));
    auto holdings = std::move(*RowSet::open(*db, "gpclb"));
    auto cash = std::move(*RowSet::open(*db, "jyzjb"));
    trades->addNew();
    trades->moveFirst();  // a navigator move drops the pending row
    const auto out = postTrade(*db, *trades, *holdings, *cash, test::tradeEntry(1, "600000", 100, 12.5, 5, 1));
    EXPECT_EQ(out.result, SaveResult::Failed);
    EXPECT_TRUE(out.messages.empty());
    EXPECT_TRUE(test::tableRows(*db, "gpclb").empty());
    EXPECT_EQ(test::columnOf(*db, "jyzjb", "jy_ye"), std::vector<std::string>{"10000"});
}

TEST(CashRecords, SavesAndRefusals) {
    const Message tooMuch{"取出金额过多", "金额错误"};
    const Message badAmount{"金额错误", "错误"};
    struct Op {
        bool deposit;
        const char* amount;
        std::vector<Message> messages;
    };
    const struct {
        const char* name;
        std::vector<Op> ops;
        std::vector<std::string> balance;
        std::vector<std::string> movements;  // zj_date|zj_type|zj_je|zj_ye
    } cases[] = {
        {"first deposit", {{true, "500", {}}}, {"500"}, {"20240105|存|500|500"}},
        {"withdrawal from an empty account", {{false, "1", {tooMuch}}}, {}, {}},
        {"exact withdrawal",
         {{true, "500", {}}, {false, "500", {}}},
         {"0"},
         {"20240105|存|500|500", "20240105|取|500|0"}},
        {"letters only", {{true, "abc", {badAmount}}}, {}, {}},
        {"digits then letters", {{true, "12abc", {}}}, {"12"}, {"20240105|存|12|12"}},
        {"minus five", {{true, "100", {}}, {false, "-5", {badAmount}}}, {"100"}, {"20240105|存|100|100"}},
        {"both messages", {{false, "0", {badAmount}}, {false, "x", {badAmount}}}, {}, {}},
        {"too much and not positive", {{true, "-3", {badAmount}}}, {}, {}},
        {"amount too large to hold", {{true, "1e999", {badAmount}}}, {}, {}},
        {"withdrawal too large to hold", {{true, "5", {}}, {false, "1e999", {tooMuch, badAmount}}}, {"5"},
         {"20240105|存|5|5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        auto db = std::move(*LedgerDb::open(dir.path()));
        for (const auto& op : c.ops) {
            const auto out = saveCash(*db, {op.deposit, "20240105", op.amount});
            EXPECT_EQ(out.messages, op.messages);
            EXPECT_EQ(out.result, op.messages.empty() ? SaveResult::Accepted : SaveResult::Refused);
        }
        EXPECT_EQ(test::columnOf(*db, "jyzjb", "jy_ye"), c.balance);
        std::vector<std::string> moves;
        for (const auto& r : test::tableRows(*db, "zjglb")) moves.push_back(joined(r, {0, 1, 2, 3}));
        EXPECT_EQ(moves, c.movements);
    }
    // A withdrawal of -5 from an empty account passes the balance test (0 >= -5).
    test::TempDir dir;
    auto db = std::move(*LedgerDb::open(dir.path()));
    EXPECT_EQ(saveCash(*db, {false, "20240105", "-5"}).messages, std::vector<Message>{badAmount});
    // Both messages in order: a balance below a non-positive amount.
    ASSERT_TRUE(db->execute("INSERT INTO jyzjb (jy_ye, jy_date) VALUES (?1, ?2)", {-10.0, std::string("20240101")}));
    EXPECT_EQ(saveCash(*db, {false, "20240105", "-5"}).messages, (std::vector<Message>{tooMuch, badAmount}));
    // The date is stored as typed in both tables.
    EXPECT_EQ(saveCash(*db, {true, "2024-1-5 早", "7"}).result, SaveResult::Accepted);
    EXPECT_EQ(test::columnOf(*db, "jyzjb", "jy_date"), std::vector<std::string>{"2024-1-5 早"});
}

}  // namespace
}  // namespace hf::ledger
