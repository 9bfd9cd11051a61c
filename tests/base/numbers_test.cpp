/*
 * Pins down the number-text helpers with case tables run in loops, each failure printing its
 * input. The helpers are fixed-place formatting that rounds half away from zero on the decimal as
 * written rather than on the binary double, shortest text that reads back as the same number,
 * lenient and strict parsing, and today's date as text.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <string>

namespace hf {
namespace {

TEST(FormatFixed, RoundsHalfAwayFromZeroOnTheTypedDecimal) {
    // 2.675 and 1.005 lie just below the half as doubles yet round up; -0.0 and -0.001 print with
    // no sign, so a zero result never shows a minus.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.5, "0.50"},
        {1234.5, "1234.50"},
        {-3, "-3.00"},
        {2.675, "2.68"},
        {1.005, "1.01"},
        {-0.005, "-0.01"},
        {-2.675, "-2.68"},
        {0, "0.00"},
        {-0.0, "0.00"},
        {-0.001, "0.00"},
        {0.994, "0.99"},
        {0.995, "1.00"},
        {9.995, "10.00"},
        {99.999, "100.00"},
        {1e15, "1000000000000000.00"},
        {12.55, "12.55"},
        {8745, "8745.00"},
        {0.125, "0.13"},
        {1e-7, "0.00"},
        {123456789.125, "123456789.13"},
        {-1255.004999, "-1255.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.value), c.text) << c.value;
}

TEST(FormatFixed, AnyNumberOfPlacesRoundsTheSameWay) {
    // The same rule at three places and at one: -0.0004 prints with no sign, and 18.8849 stays
    // below the half.
    const struct {
        double value;
        int places;
        const char* text;
    } cases[] = {
        {2.357, 3, "2.357"},  {2.3575, 3, "2.358"},  {-2.3575, 3, "-2.358"}, {2.3574999, 3, "2.357"},
        {0.9995, 3, "1.000"}, {5, 3, "5.000"},       {-0.0004, 3, "0.000"},  {2.35, 1, "2.4"},
        {18.885, 2, "18.89"}, {18.8849, 2, "18.88"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.value, c.places), c.text) << c.value << " " << c.places;
}

// Float and double both take the fewest digits that read back: 0.1f prints "0.1", not the widened
// double's digits. Whole numbers drop the point; 1e15 stays plain, while 1e21 and 1.5e-8 switch to
// exponent form.
TEST(ShortestText, ReadsBackAsTheSameNumber) {
    EXPECT_EQ(shortestText(12.5), "12.5");
    EXPECT_EQ(shortestText(8.0), "8");
    EXPECT_EQ(shortestText(1234.567), "1234.567");
    EXPECT_EQ(shortestText(0.1f), "0.1");
    EXPECT_EQ(shortestText(12.34f), "12.34");
    EXPECT_EQ(shortestText(-0.0f), "-0");
    EXPECT_EQ(shortestText(100000.0), "100000");
    EXPECT_EQ(shortestText(100000.0f), "100000");
    EXPECT_EQ(shortestText(2147483.647), "2147483.647");
    EXPECT_EQ(shortestText(1e15), "1000000000000000");
    EXPECT_EQ(shortestText(0.001), "0.001");
    EXPECT_EQ(shortestText(1e21), "1e+21");
    EXPECT_EQ(shortestText(1.5e-8), "1.5e-08");
}

// Skips leading blanks, reads as far as a number goes and ignores the rest; text with no number
// gives 0, and "1e" reads as 1.
TEST(LeadingNumber, ReadsTheNumberAtTheStartOfAText) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12.5", 12.5}, {"  7abc", 7}, {"abc", 0},    {"", 0},       {"-5", -5},     {"+3.25x", 3.25},
        {".5", 0.5},    {"5.", 5},     {"1e3", 1000}, {"1e", 1},     {"2E-2", 0.02}, {"-", 0},
        {"1.2.3", 1.2}, {"  ", 0},     {"0012", 12},  {"12 34", 12},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value) << c.text;
}

// Unlike leadingNumber, the whole text must be a number apart from blanks around it, so "1e", a
// lone sign or point, and a thousands separator fail.
TEST(IsNumber, AcceptsSignDigitsDecimalsAndExponentOnly) {
    const struct {
        const char* text;
        bool number;
    } cases[] = {
        {"12", true},   {"-12.5", true}, {"+0.5", true}, {".5", true},   {"5.", true},   {"1e5", true},
        {"1E-5", true}, {" 12 ", true},  {"", false},    {" ", false},   {"abc", false}, {"12a", false},
        {"1e", false},  {"-", false},    {".", false},   {"1 2", false}, {"--1", false}, {"1,000", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isNumber(c.text), c.number) << c.text;
}

// The machine's local date as YYYYMMDD, put together field by field.
std::string plainLocalDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets; the sum gives eight digits
    // for any four-digit year.
    const int ymd = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    return std::to_string(ymd);
}

TEST(TodayText, IsTheLocalDate) {
    const std::string before = plainLocalDate();
    const std::string t = TodayText();
    const std::string after = plainLocalDate();
    EXPECT_TRUE(t == before || t == after) << t << " " << before << " " << after;  // midnight may pass
    ASSERT_EQ(t.size(), 8u);
}

}  // namespace
}  // namespace hf
