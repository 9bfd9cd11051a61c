#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/result.h"
#include "import/source_scan.h"

namespace hf {

struct ConvertOutcome {
    std::int64_t records = 0;
    std::int64_t stocks = 0;
    std::int64_t indexRecords = 0;  // records of indices (their names carry 上 or 深)
    std::vector<SkippedSource> skipped;
    std::vector<SkippedSource> atLimit;  // values above a stored Long, written at the limit
};

// Writes the days of the sources as one 212-byte import file, derived fields computed from
// each source's own history. The file is replaced whole (write beside, flush, rename).
Result<ConvertOutcome> convertBars(const std::vector<std::filesystem::path>& paths, const std::filesystem::path& out,
                                   const std::vector<std::filesystem::path>& nameFiles = {});

}  // namespace hf
