#pragma once

#include <filesystem>

#include "base/result.h"
#include "import/append.h"
#include "import/demo_import.h"

namespace hf {

// Fills the store with a generated demo market (random-walk prices, not real quotes) by
// appending a generated import file, for a user who has no data yet. The import file is
// written to the temporary directory and removed afterwards.
Result<AppendSummary> loadDemoMarket(const std::filesystem::path& appDir, const DemoImportOptions& options = {});

}  // namespace hf
