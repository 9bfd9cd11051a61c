#pragma once

#include <string_view>

#include "query/formula.h"
#include "query/formula_record.h"

namespace hf {

// The formula a stored record holds, as the editor shows it after the record is selected: a
// pair of option buttons that a record written elsewhere marks twice ends on its later button
// (the buttons are set in element order); operands keep their padding blanks; the search
// window is the one kept with the formula, or, in a record that keeps none, the largest of 1
// and the whole parts of the day counts.
Formula formulaFromRecord(const FormulaRecord& record);

// Fills the working record from a formula (its search window in whole days), its name (trimmed,
// cut or padded to 20 bytes) and the text of the formula list. The elements the editor does not use keep what the
// record holds.
void fillRecord(FormulaRecord& working, const Formula& formula, std::string_view name, std::string_view listText = {});

// The search window of a stored formula that keeps none: from its day counts.
double windowForStoredFormula(const Formula& formula);

}  // namespace hf
