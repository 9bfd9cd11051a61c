#include "store/security_code.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

using enum ExchangeTag;

// Where each code goes, whichever reader meets it: day-file names, text exports, CSV rows,
// name lists, events files and command arguments.
TEST(MarketRule, EveryFormOfACodeFindsOneMarket) {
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
    };
    for (const auto& c : cases) {
        const auto code = parseSecurityCode(c.text);
        ASSERT_EQ(code.has_value(), c.market.has_value()) << c.text;
        if (!code) continue;
        EXPECT_EQ(code->digits, c.digits) << c.text;
        EXPECT_EQ(exchangeOf(*code), *c.market) << c.text;
    }
}

TEST(MarketRule, TheFolderDecidesForABareCodeOnly) {
    EXPECT_EQ(exchangeOf(*parseSecurityCode("000001"), Shanghai), Shanghai);
    EXPECT_EQ(exchangeOf(*parseSecurityCode("sz000001"), Shanghai), Shenzhen);
    EXPECT_EQ(exchangeOf(*parseSecurityCode("880001"), Shanghai), Shanghai);
    EXPECT_EQ(marketOfTag(Shanghai), Market::Shanghai);
    EXPECT_EQ(marketOfTag(Shenzhen), Market::Shenzhen);
    EXPECT_EQ(marketOfTag(Beijing), std::nullopt);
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
        {"-600030", false},  {"６００００0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(parseCodeArgument(c.text).has_value(), c.accepted) << c.text;
    EXPECT_EQ(parseCodeArgument("600000.SH")->tag, Shanghai);
    EXPECT_EQ(parseCodeArgument("600000")->tag, None);
}

}  // namespace
}  // namespace hf
