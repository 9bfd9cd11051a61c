/*
 * Escapes one text as a CSV cell: a text a spreadsheet would evaluate gets an apostrophe in front,
 * and then a cell holding separators is quoted.
 */
#include "base/csv_cell.h"

namespace hf {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits at pos; returns the position after them.
std::size_t skipDigits(std::string_view s, std::size_t pos) {
    while (pos < s.size() && isDigit(s[pos])) ++pos;
    return pos;
}

// "-12", "-0.5", "-.5", "-1.98%", "-1e-05": what a spreadsheet reads as a negative number.
bool isNegativeNumber(std::string_view s) {
    if (s.size() < 2 || s[0] != '-') return false;
    std::size_t pos = skipDigits(s, 1);
    bool digits = pos > 1;
    if (pos < s.size() && s[pos] == '.') {
        const std::size_t after = skipDigits(s, pos + 1);
        // "-.5" has no digits before the point but one after it, so it still counts as a number.
        digits = digits || after > pos + 1;
        pos = after;
    }
    if (!digits) return false;
    if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
        std::size_t exp = pos + 1;
        if (exp < s.size() && (s[exp] == '+' || s[exp] == '-')) ++exp;
        const std::size_t after = skipDigits(s, exp);
        // An exponent with no digits, as in "-1e" or "-1e+", is not a number, so such a text gets
        // the apostrophe.
        if (after == exp) return false;
        pos = after;
    }
    if (pos < s.size() && s[pos] == '%') ++pos;
    return pos == s.size();
}

bool startsFormula(std::string_view s) {
    if (s.empty()) return false;
    switch (s.front()) {
        case '=':
        case '+':
        case '@':
        case '\t':
        case '\r':
            return true;
        case '-':
            return !isNegativeNumber(s);
        default:
            return false;
    }
}

}  // namespace

std::string csvCell(std::string_view text) {
    // The apostrophe goes in before quoting, so =a,b becomes '=a,b and is then wrapped in quotes
    // because of its comma.
    std::string cell = startsFormula(text) ? "'" + std::string(text) : std::string(text);
    if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace hf
