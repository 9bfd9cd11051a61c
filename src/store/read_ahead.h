#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "store/market.h"
#include "store/name_record.h"
#include "store/store.h"

namespace hf {

// Files a run over a market is about to read near their ends (each stock's newest records).
// When the ends of a few sampled files are not in the page cache (the evening's first run after
// a cold start), the last tailBytes of every file are requested at once with
// posix_fadvise(WILLNEED), which does not wait: the disk then serves the run's reads together
// instead of one file at a time. When the samples are cached nothing more is done, so a warm
// run pays for a few probes only. Missing or unreadable files are passed over; this never fails
// and never changes a file.
void readAheadTails(std::span<const std::filesystem::path> files, std::int64_t tailBytes);

// The same for the day files of a market's stocks: their newest records (the whole file when
// it holds fewer).
void readAheadNewestRecords(const Store& store, Market market, std::span<const NameRecord> names, std::int64_t records);

}  // namespace hf
