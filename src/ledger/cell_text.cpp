/*
 * Turns a stored ledger value into display or export text for a column format. AsStored and
 * Trimmed use the text as it is; every other format reads the value as a number first.
 */
#include "ledger/cell_text.h"

#include <cmath>

#include "base/numbers.h"
#include "base/trim.h"
#include "ledger/posting.h"

namespace hf::ledger {

std::string cellText(CellFormat format, const Value& v, bool blankWhenEmpty, int maxPriceDecimals) {
    // The text formats return before the blank check, so an empty value comes out as its stored
    // text.
    if (format == CellFormat::AsStored) return textOf(v);
    if (format == CellFormat::Trimmed) return std::string(trimBlanks(textOf(v)));
    if (blankWhenEmpty && isEmpty(v)) return {};
    const double n = numberOf(v);
    switch (format) {
        case CellFormat::Amount:
            return FormatFixed(n);
        case CellFormat::Price:
            return priceText(n, maxPriceDecimals);
        case CellFormat::Percent:
            // The stored fraction is scaled, so 0.0525 is passed as 5.25 and a percent sign is
            // appended.
            return FormatFixed(n * 100) + "%";
        case CellFormat::Whole:
            // Floors toward minus infinity, so -1.5 prints -2.
            return std::to_string(static_cast<long long>(std::floor(n)));
        case CellFormat::Market:
            if (const auto market = marketFromNumber(n)) return marketChar(*market);
            // A number that names no market prints as empty text.
            return "";
        case CellFormat::AsStored:
        case CellFormat::Trimmed:
            break;
    }
    return textOf(v);
}

}  // namespace hf::ledger
