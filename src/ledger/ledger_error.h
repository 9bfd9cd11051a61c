#pragma once

#include <string>

#include "base/result.h"

namespace hf::ledger {

// A ledger failure told to the user as the given Chinese sentence.
inline Error ledgerError(std::string sentence) { return refused(std::move(sentence)); }

// The sentence of an error, as a screen or the command line shows it.
inline std::string errorText(const Error& e) { return e.message(); }

}  // namespace hf::ledger
