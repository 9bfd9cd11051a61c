/*
 * Tests the security code rules. parseSecurityCode pulls six digits and an optional market tag out
 * of loose text. exchangeOf assigns a market from the tag, or else from the digits, and takes an
 * optional folder market that settles a bare code. parseCodeArgument applies a stricter form to
 * command arguments. The market table test checks that number, tag, character, name and index
 * conversions agree for the three markets. The last test covers Beijing price precision and index
 * detection.
 */
#include "store/security_code.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

using enum ExchangeTag;

// Where each code goes, whichever reader meets it: day-file names, text exports, CSV rows,
// name lists, events files and command arguments.
TEST(MarketRule, EveryFormOfACodeFindsOneMarket) {
    // A tag, written before or after the digits and joined with nothing, '.' or '#', overrides the
    // digits: "sz100001" is Shenzhen though bare 100001 is Other. Surrounding blanks and quotes
    // are dropped. Any other text around the digits, or a count other than six, yields no code. An
    // unknown letter prefix such as "xx" or "hk" still parses, with market Other.
    const struct {
        const char* text;
        std::optional<ExchangeTag> market;  // nothing: no code at all
        const char* digits;
    } cases[] = {
        {"600000", Shanghai, "600000"},       {"688001", Shanghai, "688001"},
        {"900901", Shanghai, "900901"},       {"510050", Shanghai, "510050"},
        {"000001", Shenzhen, "000001"},       {"002594", Shenzhen, "002594"},
        {"300750", Shenzhen, "300750"},       {"200002", Shenzhen, "200002"},
        {"159915", Shenzhen, "159915"},       {"399001", Shenzhen, "399001"},
        {"430047", Beijing, "430047"},        {"830799", Beijing, "830799"},
        {"920001", Beijing, "920001"},        {"100001", Other, "100001"},
        {"700001", Other, "700001"},          {"sh600000", Shanghai, "600000"},
        {"SH600000", Shanghai, "600000"},     {"600000.SH", Shanghai, "600000"},
        {"600000.sh", Shanghai, "600000"},    {"sh.600000", Shanghai, "600000"},
        {"SH#600000", Shanghai, "600000"},    {"sh000001", Shanghai, "000001"},
        {"sz000001", Shenzhen, "000001"},     {"000001.SZ", Shenzhen, "000001"},
        {"SZ#399001", Shenzhen, "399001"},    {"sz100001", Shenzhen, "100001"},
        {"bj920001", Beijing, "920001"},      {"920001.BJ", Beijing, "920001"},
        {"600000.SS", Shanghai, "600000"},    {"xx600000", Other, "600000"},
        {" \"600000\" ", Shanghai, "600000"}, {"60000", std::nullopt, ""},
        {"6000300", std::nullopt, ""},        {"600030x", std::nullopt, ""},
        {"sh60000", std::nullopt, ""},        {"600000.", std::nullopt, ""},
        {"6#600000", std::nullopt, ""},       {"", std::nullopt, ""},
        {"870299", Beijing, "870299"},        {"bj.430047", Beijing, "430047"},
        {"BJ430047", Beijing, "430047"},      {"430047.bj", Beijing, "430047"},
        {"BJ#830799", Beijing, "830799"},     {"920001.BSE", Beijing, "920001"},
        {"hk000700", Other, "000700"},
    };
    for (const auto& c : cases) {
        const auto code = parseSecurityCode(c.text);
        // Presence is asserted first, so *c.market below is only read when the row expects a
        // market.
        ASSERT_EQ(code.has_value(), c.market.has_value()) << c.text;
        if (!code) continue;
        EXPECT_EQ(code->digits, c.digits) << c.text;
        EXPECT_EQ(exchangeOf(*code), *c.market) << c.text;
    }
}

TEST(MarketRule, TheFolderDecidesForABareCodeOnly) {
    // The folder market applies only to a bare code. "000001" on its own is Shenzhen but is
    // Shanghai in a Shanghai folder, while the sz tag keeps "sz000001" in Shenzhen.
    EXPECT_EQ(exchangeOf(*parseSecurityCode("000001"), Shanghai), Shanghai);
    EXPECT_EQ(exchangeOf(*parseSecurityCode("sz000001"), Shanghai), Shenzhen);
    EXPECT_EQ(exchangeOf(*parseSecurityCode("880001"), Shanghai), Shanghai);
    EXPECT_EQ(marketOfTag(Shanghai), Market::Shanghai);
    EXPECT_EQ(marketOfTag(Shenzhen), Market::Shenzhen);
    EXPECT_EQ(marketOfTag(Beijing), Market::Beijing);
    EXPECT_EQ(exchangeOf(*parseSecurityCode("430047"), Beijing), Beijing);
    // Other has no Market counterpart.
    EXPECT_EQ(marketOfTag(Other), std::nullopt);
}

TEST(MarketRule, ACommandArgumentIsSixDigitsWithAtMostAMarketMark) {
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"600000", true},    {"sh600000", true},     {"SH600000", true},    {"600000.SH", true},
        {"sh.600000", true}, {"SH#600000", true},    {"000001.sz", true},   {"bj920001", true},
        {"6000300", false},  {"600030x", false},     {"60003000", false},   {"60003", false},
        {" 600030", false},  {"600030 ", false},     {"\"600030\"", false}, {"abc600030", false},
        {"600030.X", false}, {"600030.SHX", false},  {"sh 600030", false},  {"", false},
        {"-600030", false},  {"６００００0", false}, {"430047.BJ", true},   {"bj.430047", true},
        {"hk000700", false},
    };
    // Unlike parseSecurityCode, the argument form rejects surrounding blanks and quotes, spaces
    // inside, unknown tags such as hk or .X, a sign, and full-width digits.
    for (const auto& c : cases) EXPECT_EQ(parseCodeArgument(c.text).has_value(), c.accepted) << c.text;
    EXPECT_EQ(parseCodeArgument("600000.SH")->tag, Shanghai);
    // A bare argument carries tag None rather than a market guessed from its digits.
    EXPECT_EQ(parseCodeArgument("600000")->tag, None);
}

// Every market by its number, tag, character and name, and the files named after it.
TEST(MarketRule, ThreeMarketsByNumberTagAndName) {
    const struct {
        Market market;
        int number;
        const char *tag, *character, *name;
    } cases[] = {
        {Market::Shanghai, 1, "sh", "沪", "沪市"},
        {Market::Shenzhen, 2, "sz", "深", "深市"},
        {Market::Beijing, 3, "bj", "京", "京市"},
    };
    // kMarkets must follow the table's order, since marketIndex is checked against the row
    // position: Shanghai 0, Shenzhen 1, Beijing 2, each with a number one higher.
    ASSERT_EQ(std::size(kMarkets), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(kMarkets[i], c.market);
        EXPECT_EQ(marketIndex(c.market), i);
        EXPECT_EQ(marketNumber(c.market), c.number);
        EXPECT_EQ(marketFromNumber(c.number), c.market);
        EXPECT_EQ(marketFromTag(c.tag), c.market);
        EXPECT_STREQ(marketTag(c.market), c.tag);
        EXPECT_STREQ(marketChar(c.market), c.character);
        EXPECT_STREQ(marketName(c.market), c.name);
    }
    // Numbers outside 1 to 3 and unknown tags give no market.
    EXPECT_EQ(marketFromNumber(0), std::nullopt);
    EXPECT_EQ(marketFromNumber(4), std::nullopt);
    EXPECT_EQ(marketFromTag("hk"), std::nullopt);
}

// Beijing stocks are quoted to the fen; its index 899050 is an index.
TEST(MarketRule, BeijingCodesAreStocksQuotedToTheFen) {
    EXPECT_EQ(priceDecimals(Market::Beijing, "430047"), 2);
    EXPECT_EQ(priceDecimals(Market::Beijing, "920001"), 2);
    // For Beijing, day-file prices are not read as thousandths.
    EXPECT_FALSE(dayFilePricesInThousandths(Market::Beijing, "150001"));
    EXPECT_TRUE(isIndexCode(Market::Beijing, "899050"));
    EXPECT_FALSE(isIndexCode(Market::Beijing, "830799"));
}

}  // namespace
}  // namespace hf
