#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "base/file_handle.h"
#include "base/result.h"
#include "store/market.h"

namespace hf {

// Day files a command extended at their end (records added after the last one, nothing before
// it changed), each with its stamp before the first addition. Once the additions are on disk,
// carryScreeningIndexes moves the mark index and the window summary along: an entry that stood
// for a file just before it was extended stands for it afterwards, with the same marks (added
// records carry none) and, in the summary, the file's newest records. Without this the first
// screening after an evening's append would read every day file whole to find its old marks.
class ExtendedDayFiles final {
public:
    // Records the stamp of a file before this command first extends it (later calls for the
    // same file are ignored).
    void noteBefore(Market market, const std::string& fileName, const FileStamp& before);

    // Rewrites both indexes of each market whose files were extended. An entry that the old
    // index did not vouch for is dropped rather than carried. Call only after the extended
    // files are flushed: the indexes must never name records a power loss could take back.
    Status carryScreeningIndexes(const std::filesystem::path& appDir) const;

private:
    std::array<std::unordered_map<std::string, FileStamp>, kMarketCount> m_before;  // by market, key: file name
};

}  // namespace hf
