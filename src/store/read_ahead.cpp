/*
 * Warms the page cache for the ends of many files before a run reads them. It first probes a few
 * sampled tails with cache-only reads, and only when one is not cached does it request every tail
 * with a non-blocking hint.
 */
#include "store/read_ahead.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "base/file_handle.h"
#include "store/day_record.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kSamples = 8;

// The byte range of a file's last tailBytes.
struct Tail {
    std::int64_t offset = 0, length = 0;
};

// A missing or non-positive size gives an empty tail. A file shorter than tailBytes gives all of
// itself: 1000 bytes with tailBytes 4096 gives offset 0 and length 1000.
Tail tailOf(const FileHandle& file, std::int64_t tailBytes) {
    const auto size = file.size();
    if (!size || *size <= 0) return {};
    const std::int64_t length = std::min(*size, tailBytes);
    return {*size - length, length};
}

// True when the sampled files' ends can be read without waiting for the disk.
bool samplesCached(std::span<const fs::path> files, std::int64_t tailBytes) {
    // step spreads about kSamples probes over the list. 20 files give step 2, probing indices 0,
    // 2, …, 18; 100 files give step 12, probing 9 files.
    const std::size_t step = std::max<std::size_t>(1, files.size() / kSamples);
    std::vector<std::byte> buffer;
    for (std::size_t i = 0; i < files.size(); i += step) {
        auto file = FileHandle::open(files[i], FileHandle::Mode::Read);
        if (!file) continue;
        const Tail tail = tailOf(*file, tailBytes);
        buffer.resize(static_cast<std::size_t>(tail.length));
        // A single uncached tail is enough to make the full read-ahead go ahead; files that cannot
        // be opened are not counted.
        if (tail.length > 0 && !file->readCachedOnly(tail.offset, buffer)) return false;
    }
    return true;
}

}  // namespace

void readAheadTails(std::span<const fs::path> files, std::int64_t tailBytes) {
    if (files.empty() || tailBytes <= 0 || samplesCached(files, tailBytes)) return;
    for (const fs::path& path : files) {
        auto file = FileHandle::open(path, FileHandle::Mode::Read);
        if (!file) continue;
        const Tail tail = tailOf(*file, tailBytes);
        if (tail.length > 0) file->adviseWillNeed(tail.offset, tail.length);
    }
}

void readAheadNewestRecords(const Store& store, Market market, std::span<const NameRecord> names,
                            std::int64_t records) {
    std::vector<fs::path> paths;
    paths.reserve(names.size());
    for (const NameRecord& name : names)
        if (auto path = store.dayFilePath(market, name.codeBytes())) paths.push_back(std::move(*path));
    // records is capped so that multiplying by the record size below cannot overflow int64.
    constexpr auto kMost = std::numeric_limits<std::int64_t>::max() / static_cast<std::int64_t>(StockDayRecord::kSize);
    readAheadTails(paths, std::min(records, kMost) * static_cast<std::int64_t>(StockDayRecord::kSize));
}

}  // namespace hf
