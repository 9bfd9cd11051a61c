#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "import/source_bar.h"

namespace hf {

// A trading client's day file (vipdoc/sh/lday/sh600000.day): 32-byte little-endian records
// without header, in ascending date order:
//   0 date yyyymmdd, 4 open, 8 high, 12 low, 16 close (uint32, hundredths of a yuan, or
//   thousandths for funds and bonds), 20 amount (float32, yuan), 24 volume (uint32, shares;
//   lots for indices), 28 reserved.
inline constexpr std::size_t kClientDayRecordSize = 32;
// The largest day file read: a million days, some four thousand years of trading.
inline constexpr std::int64_t kMaxClientDayFileBytes = std::int64_t{32} << 20;

// What the store already holds of the stock: how many days and the newest date (0 when none).
struct StoredSpan {
    std::int64_t count = 0;
    std::int32_t newest = 0;
};

struct ClientDayRead {
    std::vector<SourceBar> bars;  // in file order
    std::int64_t recordsInFile = 0;
    bool wholeFileRead = false;
};

// The days of the file the store may not hold yet. When the store holds days of the stock,
// only the tail past the newest stored day is read (one read of its last records, widened only
// when the new days are more than fit) - unless the file holds more days up to the newest
// stored day than the store does: then the store lacks earlier history and the whole file is
// read. A file whose length is not a whole number of records, or a record
// with an impossible date, is an error: nothing of such a file is used.
Result<ClientDayRead> readClientDayFile(const std::filesystem::path& path, Market market, std::string_view digits,
                                        StoredSpan stored);

}  // namespace hf

namespace hf {

// The record count and the first and last dates of a client day file, from two reads.
struct ClientDaySpan {
    std::int64_t records = 0;
    std::int32_t first = 0;
    std::int32_t last = 0;
};
Result<ClientDaySpan> clientDayFileSpan(const std::filesystem::path& path);

}  // namespace hf
