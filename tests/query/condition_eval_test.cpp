/*
 * Checks how the screening condition evaluator flags window days for one stock, and how formulas
 * are compiled into settings. Most checks are rows of a parameterized table: each row edits the
 * default Formula, compiles it and fills a run of day records, and evaluateStock must return
 * exactly the expected 1-based window positions. The remaining tests pin smaller rules: day counts
 * are refused outside 0 to 255, the search window is raised to the largest group day count, each
 * value name reads its own byte offset and day, and each condition accepts only its own operand
 * names.
 */
#include "query/condition_eval.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "base/le.h"

namespace hf {
namespace {

using C = ConditionId;
using G = GroupId;
using Setup = std::function<void(Formula&)>;
using DayFill = std::function<void(StockDayRecord&, int)>;  // day 0 is the record before the window

constexpr auto kGreater = Compare::Greater;
constexpr auto kLess = Compare::Less;

// One table row: a test name, the window length, an edit to the default formula, a fill for each
// record, and the window days that must be flagged.
struct Case {
    const char* name;
    int window;
    Setup setup;
    DayFill fill;
    std::vector<int> hits;  // window days, 1 = oldest
};

// ReversalCond 大于 5 on ReversalCount values listed per window day (6 holds, 0 fails).
DayFill reversals(std::vector<float> values) {
    // Record 0 lies before the window, so it keeps its zero ReversalCount and values[k] belongs to
    // window day k+1.
    return [values](StockDayRecord& d, int i) {
        if (i >= 1) d.ReversalCount = values[static_cast<std::size_t>(i - 1)];
    };
}

// 反转数 [mode] [days] 天 大于 5
Setup reversalAbove5(int days, CountMode mode) {
    // Captures by value so the returned Setup can outlive the arguments; the group's day count and
    // mode control how many holding days flag a hit.
    return [=](Formula& f) {
        f[C::Reversal] = {.on = true, .compare = kGreater, .number = 5};
        f[G::Reversal] = {static_cast<double>(days), mode};
    };
}

const Case kCases[] = {
    {"total 3: hold fail hold hold flags only the fourth day",
     4,
     reversalAbove5(3, CountMode::Total),
     reversals({6, 0, 6, 6}),
     {4}},
    {"consecutive 3: hold fail hold hold flags nothing",
     4,
     reversalAbove5(3, CountMode::Consecutive),
     reversals({6, 0, 6, 6}),
     {}},
    {"consecutive 2: three days in a row flag the second and third",
     3,
     reversalAbove5(2, CountMode::Consecutive),
     reversals({6, 6, 6}),
     {2, 3}},
    {"days before the window are never counted",
     2,
     reversalAbove5(2, CountMode::Total),
     [](StockDayRecord& d, int i) { d.ReversalCount = i <= 1 ? 6 : 0; },
     {}},
    {"greater includes equality", 1, reversalAbove5(1, CountMode::Total), reversals({5}), {1}},
    {"less includes equality",
     1,
     [](Formula& f) {
         // Reuses the greater-than setup and only flips the direction: with ReversalCount exactly
         // 5, Less holds because it includes equality.
         reversalAbove5(1, CountMode::Total)(f);
         f[C::Reversal].compare = kLess;
     },
     reversals({5}),
     {1}},
    {"volume ratio compares in single precision",
     1,
     [](Formula& f) {
         // Stored as a float, 1.1f equals the number 1.1 only when that number is narrowed to
         // float too, so <= holds.
         f[C::VolumeRatio] = {.on = true, .compare = kLess, .number = 1.1};
         f[G::VolumeRatio].mode = CountMode::Total;
     },
     [](StockDayRecord& d, int) { d.VolumeRatio = 1.1f; },
     {1}},
    {"ED value widens the Single to double",
     1,
     [](Formula& f) { f[C::EdValue1] = {.on = true, .compare = kLess, .left = "ED3", .number = 1.1}; },
     [](StockDayRecord& d, int) { d.Ed3 = 1.1f; },
     {}},
    {"ED value 小于 0 with ED3 = 0 holds",
     1,
     [](Formula& f) { f[C::EdValue1] = {.on = true, .compare = kLess, .left = " ED3 ", .number = 0}; },
     [](StockDayRecord& d, int) { d.FocusPrice3 = 10; },
     {1}},
    {"price ratio 高价3 比 低价3 大于 10 with 11 and 10 holds",
     1,
     [](Formula& f) {
         // The expected numbers fit p = (left / right − 1) × 100: 11 against 10 gives 10, and
         // Greater holds at equality.
         f[C::PriceRatio1] = {.on = true, .compare = kGreater, .left = "高价3", .right = "低价3", .number = 10};
     },
     [](StockDayRecord& d, int) {
         d.HighPrice3 = 11;
         d.LowPrice3 = 10;
     },
     {1}},
    {"price ratio of two Singles is single precision",
     1,
     [](Formula& f) {
         // In single precision, 11f/10f does not come out at or below 10.000001, so Less fails on
         // this day.
         f[C::PriceRatio1] = {.on = true, .compare = kLess, .left = "高价3", .right = "低价3", .number = 10.000001};
     },
     [](StockDayRecord& d, int) {
         d.HighPrice3 = 11;
         d.LowPrice3 = 10;
     },
     {}},
    {"price ratio with a 今 value is double precision",
     1,
     [](Formula& f) {
         // 今 values are long thousandths: Close 11000 is 11 yuan, and with a double operand p
         // comes out close enough to 10 to pass <= 10.000001.
         f[C::PriceRatio1] = {.on = true, .compare = kLess, .left = "今收盘", .right = "低价3", .number = 10.000001};
     },
     [](StockDayRecord& d, int) {
         d.Close = 11000;
         d.LowPrice3 = 10;
     },
     {1}},
    {"price ratio with right value 0 is not tested and does not break a run",
     3,
     [](Formula& f) {
         // 高价6 20 against 低价6 10 gives p = 100 on days 1 and 3, and day 2 is skipped. Two
         // consecutive days are still counted, so day 3 is flagged.
         f[C::PriceRatio2] = {.on = true, .compare = kGreater, .left = "高价6", .right = "低价6", .number = 5};
         f[G::PriceRatio2] = {2, CountMode::Consecutive};
     },
     [](StockDayRecord& d, int i) {
         d.HighPrice6 = 20;
         d.LowPrice6 = i == 2 ? 0 : 10;
     },
     {3}},
    {"price ratio with an empty left box has p = -100",
     1,
     [](Formula& f) { f[C::PriceRatio2] = {.on = true, .compare = kLess, .right = "低价6", .number = -100}; },
     [](StockDayRecord& d, int) { d.LowPrice6 = 10; },
     {1}},
    {"前参考 on the first window day is the record before the window",
     1,
     [](Formula& f) { f[C::Focus1] = {.on = true, .compare = kGreater, .left = "前参考", .right = "焦点3"}; },
     [](StockDayRecord& d, int i) {
         // 前参考 of window day 1 is the RefPrice of record 0; 10 >= 9.5 holds.
         d.RefPrice = i == 0 ? 10 : 0;
         d.FocusPrice3 = 9.5f;
     },
     {1}},
    {"conditions of one group count separately",
     3,
     [](Formula& f) {
         f[C::Focus1] = {.on = true, .compare = kGreater, .left = "焦点3", .right = "焦点6"};
         f[C::Focus2] = {.on = true, .compare = kGreater, .left = "高价3", .right = "高价6"};
         // Focus1 holds on every day, but Focus2 fails on day 1 because 高价3 is 0 there. Each
         // condition needs its own two holding days, so only day 3 is flagged, when Focus2 reaches
         // 2.
         f[G::Focus].dayCount = 2;  // 共有 2
     },
     [](StockDayRecord& d, int i) {
         d.FocusPrice3 = 2;
         d.FocusPrice6 = 1;
         d.HighPrice3 = i == 1 ? 0 : 2;
         d.HighPrice6 = 1;
     },
     {3}},
    {"two empty operand boxes are equal for 大于",
     1,
     [](Formula& f) { f[C::Ed2] = {.on = true, .compare = kGreater}; },
     [](StockDayRecord& d, int) { d.Ed3 = -1; },
     {1}},
    {"a name outside the condition's list counts as 0",
     1,
     // FocusCond2 offers no 今 values: 0 <= 焦点3
     [](Formula& f) { f[C::Focus2] = {.on = true, .compare = kLess, .left = "今收盘", .right = "焦点3"}; },
     [](StockDayRecord& d, int) {
         // Even with Close at 99 yuan, 今收盘 reads as 0 under Focus2, and 0 <= 1 holds.
         d.Close = 99000;
         d.FocusPrice3 = 1;
     },
     {1}},
    {"a comparison pair with neither button selected never flags",
     2,
     [](Formula& f) { f[C::Reversal] = {.on = true, .compare = Compare::None}; },
     reversals({6, 6}),
     {}},
    {"a counting pair with neither button selected never flags",
     2,
     [](Formula& f) {
         reversalAbove5(1, CountMode::Total)(f);
         f[G::Reversal].mode = CountMode::None;
     },
     reversals({6, 6}),
     {}},
    {"a switched-off condition never prevents a hit", 2, [](Formula&) {}, [](StockDayRecord&, int) {}, {1, 2}},
    {"every switched-on condition must flag",
     2,
     [](Formula& f) {
         reversalAbove5(1, CountMode::Total)(f);
         // Reversal holds on both days, but ED3 >= 1 holds only on day 2; FocusPrice3 10 keeps ED3
         // present on both days.
         f[C::EdValue1] = {.on = true, .compare = kGreater, .left = "ED3", .number = 1};
     },
     [](StockDayRecord& d, int i) {
         d.ReversalCount = 6;
         d.FocusPrice3 = 10;
         d.Ed3 = i == 2 ? 1 : 0;
     },
     {2}},
    // Absent operands: a test on a value that does not exist does not hold, in either direction.
    {"今收盘 大于 焦点30 before the 30-day line exists fails",
     2,
     [](Formula& f) { f[C::Focus1] = {.on = true, .compare = kGreater, .left = "今收盘", .right = "焦点30"}; },
     [](StockDayRecord& d, int i) {
         d.Close = 10000;
         // A zero 焦点30 counts as absent, so only day 2 with 9.5 is compared; 10 >= 9.5 holds
         // there.
         d.FocusPrice30 = i == 2 ? 9.5f : 0;
     },
     {2}},
    {"今收盘 小于 焦点30 before the 30-day line exists fails as well",
     2,
     [](Formula& f) { f[C::Focus1] = {.on = true, .compare = kLess, .left = "今收盘", .right = "焦点30"}; },
     [](StockDayRecord& d, int i) {
         d.Close = 10000;
         d.FocusPrice30 = i == 2 ? 10.5f : 0;
     },
     {2}},
    {"a level marked absent (NaN) fails",
     1,
     [](Formula& f) { f[C::Focus1] = {.on = true, .compare = kLess, .left = "焦点3", .right = "今收盘"}; },
     [](StockDayRecord& d, int) {
         d.Close = 10000;
         // NaN marks the level absent, so Less fails even though any real value here would be
         // compared.
         d.FocusPrice3 = std::numeric_limits<float>::quiet_NaN();
     },
     {}},
    {"量比 0 on a day with volume (too few earlier days) fails 小于",
     2,
     [](Formula& f) {
         f[C::VolumeRatio] = {.on = true, .compare = kLess, .number = 100};
         f[G::VolumeRatio].mode = CountMode::Total;
     },
     [](StockDayRecord& d, int i) {
         d.Volume = 100;
         // Day 1 has volume but a 0 ratio, so the ratio counts as absent and fails; day 2's 0.5 <=
         // 100 holds.
         d.VolumeRatio = i == 2 ? 0.5f : 0;
     },
     {2}},
    {"量比 0 on a day without volume is a value",
     1,
     [](Formula& f) {
         f[C::VolumeRatio] = {.on = true, .compare = kLess, .number = 1};
         f[G::VolumeRatio].mode = CountMode::Total;
     },
     [](StockDayRecord&, int) {},
     {1}},
    {"反转数 0 (absent) fails 小于",
     1,
     [](Formula& f) {
         reversalAbove5(1, CountMode::Total)(f);
         f[C::Reversal].compare = kLess;
     },
     reversals({0}),
     {}},
    {"ED value beside an absent line fails",
     1,
     [](Formula& f) { f[C::EdValue1] = {.on = true, .compare = kLess, .left = "ED30", .number = 100}; },
     [](StockDayRecord&, int) {},
     {}},
    {"ED against ED with one line absent fails",
     1,
     [](Formula& f) { f[C::Ed1] = {.on = true, .compare = kLess, .left = "ED3", .right = "ED30"}; },
     [](StockDayRecord& d, int) { d.FocusPrice3 = 10; },
     {}},
    {"price ratio with an absent left value fails and breaks a 连续 run",
     3,
     [](Formula& f) {
         f[C::PriceRatio1] = {.on = true, .compare = kLess, .left = "焦点30", .right = "今收盘", .number = 100};
         f[G::PriceRatio1] = {2, CountMode::Consecutive};
     },
     [](StockDayRecord& d, int i) {
         d.Close = 10000;
         // Days 1 and 3 hold, but the absent 焦点30 on day 2 fails and ends the run, so no two
         // consecutive days ever hold.
         d.FocusPrice30 = i == 2 ? 0 : 10;
     },
     {}},
    {"前参考 of a first day (no reference) fails",
     1,
     [](Formula& f) { f[C::Focus1] = {.on = true, .compare = kLess, .left = "前参考", .right = "焦点3"}; },
     [](StockDayRecord& d, int) { d.FocusPrice3 = 9.5f; },
     {}},
};

class Conditions : public ::testing::TestWithParam<Case> {};

TEST_P(Conditions, HitDays) {
    const Case& c = GetParam();
    Formula f = Formula::defaults();
    c.setup(f);
    auto settings = compileFormula(f);
    ASSERT_TRUE(settings.ok());
    // One record more than the window: index 0 is the record before the window, and dates rise by
    // one from 20240101 so the records are in order.
    std::vector<StockDayRecord> days(static_cast<std::size_t>(c.window) + 1);
    for (int i = 0; i <= c.window; ++i) {
        days[static_cast<std::size_t>(i)].Date = 20240101 + i;
        c.fill(days[static_cast<std::size_t>(i)], i);
    }
    std::vector<int> got;
    // evaluateStock looks at the last window records of days and returns flagged positions counted
    // from 1 at the oldest window day.
    for (std::size_t p : evaluateStock(*settings, days, static_cast<std::size_t>(c.window)))
        got.push_back(static_cast<int>(p));
    EXPECT_EQ(got, c.hits) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, Conditions, ::testing::ValuesIn(kCases));

TEST(ConditionSettings, DayCountsOutsideOneByteAreRefused) {
    // Only the range is checked: 256, a negative number and a huge number are each refused with
    // the same message naming the group.
    for (double d : {256.0, -1.0, 1e12}) {
        Formula f = Formula::defaults();
        f[G::PriceRatio1].dayCount = d;
        auto s = compileFormula(f);
        ASSERT_FALSE(s.ok()) << d;
        EXPECT_EQ(s.error().message(), "价位比值1的天数必须在0到255之间");
    }
    Formula f = Formula::defaults();
    // A fractional count inside the range is accepted and truncated, so 255.9 is stored as 255.
    f[G::PriceRatio1].dayCount = 255.9;
    ASSERT_TRUE(compileFormula(f).ok());
    EXPECT_EQ(compileFormula(f)->groups[static_cast<std::size_t>(G::PriceRatio1)].dayCount, 255);
}

TEST(SearchWindow, RaisedToTheLargestDayCount) {
    struct Row {
        std::array<double, 6> dayCounts;  // 反转数, 量比, 焦点价位条件, 价位比值2, 价位比值1, ED值条件
        double text3;
        bool raised;
        long long text3After;
        long long n;
    };
    // The window n is the larger of the truncated search window and the truncated largest day
    // count. For example, 3 against 8 is raised to 8; 4.5 against 4 truncates to 4 and is not
    // raised; 2.7 truncates to 2 and raises 1; and 300 raises it even though compiling would
    // refuse 300.
    const Row rows[] = {
        {{5, 8, 1, 1, 1, 1}, 3, true, 8, 8},        {{4, 1, 1, 1, 1, 4}, 4.5, false, 0, 4},
        {{1, 1, 1, 1, 1, 1}, 0, true, 1, 1},        {{1, 1, 2.7, 1, 1, 1}, 1, true, 2, 2},
        {{1, 1, 1, 1, 300, 1}, 10, true, 300, 300},
    };
    for (const Row& r : rows) {
        Formula f = Formula::defaults();
        const G groups[] = {G::Reversal, G::VolumeRatio, G::Focus, G::PriceRatio2, G::PriceRatio1, G::Ed};
        for (int i = 0; i < 6; ++i) f[groups[i]].dayCount = r.dayCounts[static_cast<std::size_t>(i)];
        f.searchWindow = r.text3;
        const SearchWindow w = searchWindow(f);
        EXPECT_EQ(w.raised, r.raised) << r.text3;
        if (r.raised) {
            EXPECT_EQ(w.raisedTo, r.text3After);
        }
        EXPECT_EQ(w.n, r.n);
    }
}

// Every value name reads its own field of the right day: the field is set at its byte offset in
// the day record, every other field is 0, and the name must read exactly 7 yuan.
StockDayRecord withField(std::size_t offset, bool isLong) {
    // A zeroed record of kSize bytes. Long fields are thousandths, so 7000 and 7.0f both stand for
    // 7 yuan once decoded.
    std::array<std::byte, StockDayRecord::kSize> raw{};
    if (isLong)
        le::putI32(raw.data() + offset, 7000);
    else
        le::putF32(raw.data() + offset, 7.0f);
    return StockDayRecord::decode(raw);
}

TEST(ValueNames, EachNameReadsItsFieldOfItsDay) {
    struct Row {
        const char* name;
        std::size_t offset;
        bool isLong;
        bool previousDay;
    };
    const Row rows[] = {
        {"焦点3", 60, false, false},   {"焦点6", 72, false, false},   {"焦点10", 84, false, false},
        {"焦点20", 96, false, false},  {"焦点30", 108, false, false}, {"高价3", 56, false, false},
        {"高价6", 68, false, false},   {"高价10", 80, false, false},  {"高价20", 92, false, false},
        {"高价30", 104, false, false}, {"低价3", 64, false, false},   {"低价6", 76, false, false},
        {"低价10", 88, false, false},  {"低价20", 100, false, false}, {"低价30", 112, false, false},
        {"前参考", 28, false, true},   {"今收盘", 16, true, false},   {"今开盘", 4, true, false},
        {"今最高", 8, true, false},    {"今最低", 12, true, false},   {"ED3", 116, false, false},
        {"ED6", 120, false, false},    {"ED10", 124, false, false},   {"ED20", 128, false, false},
        {"ED30", 132, false, false},
    };
    for (const Row& r : rows) {
        const bool ed = std::string_view(r.name).starts_with("ED");
        std::vector<StockDayRecord> days(2);
        // 前参考 reads the day before, so its field goes into record 0 while record 1 is the day
        // evaluated.
        days[r.previousDay ? 0 : 1] = withField(r.offset, r.isLong);
        // Price names: 价位比值1 "name 比 今开盘" with 今开盘 at 1 yuan reads p = 600 exactly when the
        // name is 7 (今开盘 itself is held against 今收盘). ED names: ED值1 "name" against 7.
        const bool open = std::string_view(r.name) == "今开盘";
        // The divisor is 1 yuan. 今开盘 is itself the name being tested, so its divisor is 今收盘
        // instead.
        if (!ed) (open ? days[1].Close : days[1].Open) = 1000;
        // An ED value exists only beside its focus line.
        if (ed)
            days[1].FocusPrice3 = days[1].FocusPrice6 = days[1].FocusPrice10 = days[1].FocusPrice20 =
                days[1].FocusPrice30 = 7;
        // Greater and Less both include equality, so a hit in both directions shows the value is
        // exactly 7, or p exactly 600, rather than merely near it.
        for (Compare how : {kGreater, kLess}) {
            const bool greater = how == kGreater;
            Formula f = Formula::defaults();
            if (ed)
                f[C::EdValue1] = {.on = true, .compare = how, .left = r.name, .number = 7};
            else
                f[C::PriceRatio1] = {
                    .on = true, .compare = how, .left = r.name, .right = open ? "今收盘" : "今开盘", .number = 600};
            const auto settings = compileFormula(f);
            ASSERT_TRUE(settings.ok());
            EXPECT_EQ(evaluateStock(*settings, days, 1).size(), 1u) << r.name << (greater ? " 大于" : " 小于");
        }
    }
}

TEST(Operands, EachConditionAcceptsItsOwnList) {
    // Each condition has its own operand list: 今开盘 belongs to the price ratios but not to Focus1.
    EXPECT_EQ(operandValue(C::Focus1, "今最高"), ValueName::TodayHigh);
    EXPECT_EQ(operandValue(C::Focus1, "今开盘"), ValueName::None);
    EXPECT_EQ(operandValue(C::PriceRatio1, "今开盘"), ValueName::TodayOpen);
    EXPECT_EQ(operandValue(C::Focus2, "前参考"), ValueName::None);
    // Trailing spaces are trimmed, but names are case-sensitive, so "ed20" does not match.
    EXPECT_EQ(operandValue(C::Ed1, "ED20  "), ValueName::Ed20);
    EXPECT_EQ(operandValue(C::Ed1, "ed20"), ValueName::None);
    EXPECT_EQ(controlsOf(C::PriceRatio2).operands.size(), 20u);
    EXPECT_EQ(controlsOf(C::Focus4).operands.size(), 15u);
    EXPECT_EQ(controlsOf(C::Focus1).operands.size(), 19u);
}

}  // namespace
}  // namespace hf
