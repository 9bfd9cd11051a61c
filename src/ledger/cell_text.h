#pragma once

#include <string>

#include "ledger/ledger_db.h"
#include "ledger/ledger_schema.h"

namespace hf::ledger {

// The text of a stored value in a column's format. In a grid (blankWhenEmpty) an empty value
// reads as nothing; in the export a number format reads it as 0. A price shows at most
// maxPriceDecimals decimals (a dividend's cash per share keeps four).
std::string cellText(CellFormat format, const Value& v, bool blankWhenEmpty, int maxPriceDecimals = 3);

}  // namespace hf::ledger
