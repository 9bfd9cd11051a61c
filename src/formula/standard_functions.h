#pragma once

#include <vector>

#include "formula/functions.h"

namespace hf {

// The functions the standard indicators are written with, beyond the first list: rows of the
// one function table (see functionTable), each with its rule beside its code.
std::vector<FunctionSpec> standardIndicatorFunctions();

}  // namespace hf
