#pragma once

#include <string>

#include "base/result.h"

namespace hf::ledger {

// The sentence of an error, as a screen or the command line shows it.
inline std::string errorText(const Error& e) { return e.message(); }

}  // namespace hf::ledger
