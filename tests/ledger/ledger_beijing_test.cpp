// A Beijing stock in the ledger: its lot rule, its fees (no transfer fee) and a trade of it.
#include <gtest/gtest.h>

#include "ledger/cash_entry.h"
#include "ledger/fees.h"
#include "ledger/ledger_fixture.h"
#include "ledger/ledger_schema.h"
#include "ledger/lot_rule.h"
#include "ledger/trade_entry.h"
#include "support/temp_dir.h"

namespace hf::ledger {
namespace {

// Beijing buys need at least 100 shares but may be any count above that; other markets, and no
// market at all, need whole lots of 100. A Beijing sell under 100 passes only when it is all that
// is held (50 of 50). A Shanghai sell may be the odd remainder (50 of 150) but not 150 of 1000.
TEST(BeijingLedger, LotRuleTable) {
    using R = Refusal;
    const struct {
        MarketChoice market;
        Side side;
        std::int64_t quantity, held;
        std::optional<Refusal> refusal;
    } cases[] = {
        {Market::Beijing, Side::Buy, 100, 0, std::nullopt},
        {Market::Beijing, Side::Buy, 101, 0, std::nullopt},  // beyond 100, single shares
        {Market::Beijing, Side::Buy, 250, 0, std::nullopt},
        {Market::Beijing, Side::Buy, 99, 0, R::BeijingBuyBelowLot},
        {Market::Beijing, Side::Buy, 1, 0, R::BeijingBuyBelowLot},
        {Market::Shanghai, Side::Buy, 150, 0, R::BuyNotWholeLot},
        {Market::Shenzhen, Side::Buy, 101, 0, R::BuyNotWholeLot},
        {Market::Shanghai, Side::Buy, 200, 0, std::nullopt},
        {std::nullopt, Side::Buy, 150, 0, R::BuyNotWholeLot},
        {Market::Beijing, Side::Sell, 150, 1000, std::nullopt},
        {Market::Beijing, Side::Sell, 100, 101, std::nullopt},
        {Market::Beijing, Side::Sell, 50, 50, std::nullopt},  // the whole rest under 100 in one sell
        {Market::Beijing, Side::Sell, 50, 150, R::BeijingSellOddLot},
        {Market::Beijing, Side::Sell, 99, 1000, R::BeijingSellOddLot},
        {Market::Shanghai, Side::Sell, 50, 150, std::nullopt},  // the odd shares in one sell
        {Market::Shanghai, Side::Sell, 150, 1000, R::SellOddLot},
    };
    for (const auto& c : cases) {
        const auto refused =
            c.side == Side::Buy ? buyLotRefusal(c.market, c.quantity) : sellLotRefusal(c.market, c.quantity, c.held);
        // A case with no market prints 0 for it in the failure message.
        EXPECT_EQ(refused, c.refusal) << (c.market ? marketNumber(*c.market) : 0) << ' ' << c.quantity << '/' << c.held;
    }
    EXPECT_EQ(refusalMessage(R::BeijingBuyBelowLot), "京市股票买入数量须不少于100股");
}

// The same trades of a Beijing and a Shanghai stock: Beijing pays no transfer fee.
TEST(BeijingLedger, FeesWithoutTransferFee) {
    // Buying 10050 shares at 10.000 costs 100500: a 0.025% commission is 25.125, rounded to 25.13,
    // and the Shanghai transfer fee of 1.005 rounds to 1.01. Selling at 11 brings 110550: the
    // 20240110 stamp duty is 55.28 and the 20230825 duty twice that, 110.55. A buy of 1000 pays
    // the 5.00 minimum commission.
    const struct {
        MarketChoice market;
        Side side;
        std::int64_t quantity, priceMilli;
        int date;
        const char *commission, *stamp, *transfer, *total;
    } cases[] = {
        {Market::Beijing, Side::Buy, 10050, 10000, 20240102, "25.13", "0.00", "0.00", "25.13"},
        {Market::Shanghai, Side::Buy, 10050, 10000, 20240102, "25.13", "0.00", "1.01", "26.14"},
        {Market::Beijing, Side::Sell, 10050, 11000, 20240110, "27.64", "55.28", "0.00", "82.92"},
        {Market::Beijing, Side::Sell, 10050, 11000, 20230825, "27.64", "110.55", "0.00", "138.19"},
        {Market::Beijing, Side::Buy, 100, 10000, 20240102, "5.00", "0.00", "0.00", "5.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        const FeeItems f = computeFees({}, {SecurityKind::Stock, c.market}, c.side, c.quantity, c.priceMilli, c.date);
        EXPECT_EQ(fenText(f.commission), c.commission);
        EXPECT_EQ(fenText(f.stampDuty), c.stamp);
        EXPECT_EQ(fenText(f.transferFee), c.transfer);
        EXPECT_EQ(fenText(f.total()), c.total);
    }
}

// A Beijing stock typed as 430047 (found in bjname.tbl only) or bj430047: bought in an odd
// number of shares with the calculator's fees, sold in part; the calculator agrees.
TEST(BeijingLedger, ATradeOfABeijingStock) {
    // Fees left empty are computed: 100500 + 25.13 = 100525.13. The bj prefix on the sell names
    // the same stock, stored both times as the plain code 430047 with market 3.
    test::TempDir dir;
    test::addName(dir.path(), Market::Shanghai, "600000", "浦发银行");
    test::addName(dir.path(), Market::Beijing, "430047", "诺思兰德");
    auto db = std::move(*LedgerDb::open(dir.path()));
    ASSERT_TRUE(deposit(*db, {"20240101", "200000"}).ok());
    const auto bought = enterTrade(*db, dir.path(), {Side::Buy, "20240102", "430047", std::nullopt, "10050", "10", ""});
    ASSERT_TRUE(bought.ok()) << messageOf(bought);
    EXPECT_DOUBLE_EQ(bought->fees, 25.13);
    EXPECT_DOUBLE_EQ(bought->total, 100525.13);
    const auto sold =
        enterTrade(*db, dir.path(), {Side::Sell, "20240110", "bj430047", std::nullopt, "10050", "11", ""});
    ASSERT_TRUE(sold.ok()) << messageOf(sold);
    EXPECT_DOUBLE_EQ(sold->fees, 82.92);
    namespace t = schema::trades;
    EXPECT_EQ(test::columnOf(*db, t::kTable, t::kCode), (std::vector<std::string>{"430047", "430047"}));
    EXPECT_EQ(test::columnOf(*db, t::kTable, t::kMarket), (std::vector<std::string>{"3", "3"}));

    // Refusals come back as errors carrying their Refusal. 99 shares fall below the Beijing lot,
    // and naming Shanghai for a code found only in the Beijing table is a market mismatch.
    const auto tooFew = enterTrade(*db, dir.path(), {Side::Buy, "20240111", "430047", std::nullopt, "99", "10", ""});
    ASSERT_FALSE(tooFew.ok());
    EXPECT_EQ(*refusalOf(tooFew.error()), Refusal::BeijingBuyBelowLot);
    const auto wrongMarket =
        enterTrade(*db, dir.path(), {Side::Buy, "20240111", "430047", Market::Shanghai, "100", "10", ""});
    ASSERT_FALSE(wrongMarket.ok());
    EXPECT_EQ(*refusalOf(wrongMarket.error()), Refusal::MarketMismatch);
    // suggestFees reaches the same 25.13 as the fees charged on the buy above.
    const auto fee = suggestFees(*db, {"430047", std::nullopt, Side::Buy, "10050", "10", "20240102"});
    ASSERT_TRUE(fee.ok());
    EXPECT_EQ(fenText(fee->total()), "25.13");
}

}  // namespace
}  // namespace hf::ledger
