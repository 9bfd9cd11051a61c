/*
 * Parses and formats decimal numbers as text. numberPrefix measures an optional sign, digits,
 * optional decimal part and optional exponent at the start of a text. leadingNumber converts that
 * prefix with strtod, and isNumber accepts a trimmed text only when the prefix covers all of it.
 * FormatFixed takes the shortest fixed-notation digits of the magnitude, cuts them to the wanted
 * places, rounds up on the first dropped digit with incrementDigits, and adds the sign last.
 * shortestText uses fixed notation for ordinary magnitudes and to_chars' own choice for the rest.
 */
#include "base/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/trim.h"

namespace hf {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the longest number at the start of s (after the sign), or 0 when there is none.
size_t numberPrefix(std::string_view s) {
    size_t i = 0;
    // A sign with nothing after it counts no digits, so "+" and "-" give 0.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    // Digits on both sides of the point count together, so ".5" and "5." are numbers but "." alone
    // is not.
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    // The exponent is looked at only after a real mantissa, so "e5" gives 0.
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        const size_t expStart = j;
        while (j < s.size() && isDigit(s[j])) ++j;
        // The exponent is taken only when at least one digit follows it. For "2.5e3x" the length
        // is 5, while for "1e+" it stays 1 and the 'e' is left out.
        if (j > expStart) i = j;
    }
    return i;
}

// Adds one unit in the last place of a run of decimal digits ("1299" -> "1300").
// Returns true when the carry ran out of the front.
bool incrementDigits(std::string& digits) {
    // The walk from the right skips the point, so the carry crosses it: "9.99" becomes "0.00" and
    // returns true, and the caller then prepends '1'.
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '.') continue;
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

}  // namespace

namespace {

// Plain decimals for every magnitude a user meets; an exponent only for the extremes.
template <typename F>
std::string shortestOf(F value) {
    char buf[64];
    const F magnitude = std::fabs(value);
    // Zero and magnitudes from 1e-7 up to below 1e21 use fixed notation. NaN, infinities and the
    // extremes use the format-less to_chars, which writes whichever of fixed and scientific is
    // shorter.
    const bool plain = std::isfinite(value) && (magnitude == 0 || (magnitude >= F(1e-7) && magnitude < F(1e21)));
    const auto r = plain ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

}  // namespace

std::string shortestText(double value) { return shortestOf(value); }

// Formatting the float itself keeps float's shortest digits, so 0.1f gives "0.1" rather than the
// longer double expansion.
std::string shortestText(float value) { return shortestOf(value); }

std::string FormatFixed(double value) { return FormatFixed(value, 2); }

std::string FormatFixed(double value, int places) {
    // NaN and infinities get their own words before any digit handling.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
    char buf[400];
    // Only the magnitude is formatted, in its shortest round-trip digits, so 2.675 reads "2.675"
    // and not its binary expansion; the sign is added at the end.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    std::string text(buf, r.ptr);
    auto point = text.find('.');
    // A whole number such as "3" gets a point, so "3" becomes "3." and then "3.00" by the padding
    // below.
    if (point == std::string::npos) {
        text += ".";
        point = text.size() - 1;
    }
    const auto kept = static_cast<size_t>(places);
    const size_t decimals = text.size() - point - 1;
    // Rounding looks only at the first dropped digit of the magnitude, which is half away from
    // zero. For "2.675" with 2 places that digit is '5', so the result is "2.68".
    const bool roundUp = decimals > kept && text[point + 1 + kept] >= '5';
    text.resize(point + 1 + std::min(decimals, kept));
    while (text.size() < point + 1 + kept) text += '0';
    // A carry out of the front adds a digit: "99.996" with 2 places is cut to "99.99", rolls over
    // to "00.00", and becomes "100.00".
    if (roundUp && incrementDigits(text)) text.insert(text.begin(), '1');
    // A result made only of zeros loses the minus, so -0.001 gives "0.00".
    const bool zero = text.find_first_not_of("0.") == std::string::npos;
    return (value < 0 && !zero) ? "-" + text : text;
}

double leadingNumber(std::string_view text) {
    // Only spaces and tabs are skipped here, a narrower set than the trimBlanks used by isNumber.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return 0;
    const std::string_view s = text.substr(first);
    const size_t len = numberPrefix(s);
    if (len == 0) return 0;
    // The view is copied because strtod needs a terminated string. Passing only the measured
    // prefix keeps strtod inside this grammar, so "0x10" reads 0 and "1e5x" reads 100000.
    return std::strtod(std::string(s.substr(0, len)).c_str(), nullptr);
}

bool isNumber(std::string_view text) {
    const std::string_view s = trimBlanks(text);
    // An empty or all-blank text is not a number. "12a" and "1e" fail because the prefix stops
    // short of the end.
    return !s.empty() && numberPrefix(s) == s.size();
}

}  // namespace hf
