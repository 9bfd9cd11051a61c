/*
 * Formats a formula error as the sentence the user reads.
 */
#include "formula/formula_error.h"

namespace hf {

std::string FormulaError::text() const {
    if (line == 0) return message;
    return "第" + std::to_string(line) + "行第" + std::to_string(column) + "列：" + message;
}

}  // namespace hf
