#include "formula/formula_error.h"

namespace hf {

std::string FormulaError::text() const {
    return "第" + std::to_string(line) + "行第" + std::to_string(column) + "列：" + message;
}

}  // namespace hf
