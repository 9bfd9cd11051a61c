#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/file_handle.h"
#include "base/result.h"
#include "store/day_record.h"
#include "store/market.h"
#include "store/stored_field.h"

namespace hf {

// The window summary of a market, "hfxgzy_sh.idx" / "hfxgzy_sz.idx" in AppDir, kept beside the
// mark index: for every day file the last screening run went through, the file's stamp as it
// stood after the run and the newest records the run evaluated (its window and the record
// before it; none for a file too short to evaluate). An append that since extended the file at
// its end moves the entry along: the new stamp and as many records, now the newest
// (store/extended_files.h). A later run takes a stock's newest records
// from here instead of opening its day file, under the mark index's rule (stampTrusted): only
// while the file's stamp is the recorded one and older than the summary file. The ScreenMark
// bytes of the held records are never taken from here; a run that must change marks opens the
// file.
//
// Layout, little-endian, no padding: the header fields, then per entry NameLength, the name's
// bytes, the fields of kWindowSummaryEntryFields (offsets from the end of the name) and
// RecordCount day records of 192 bytes, the file's last ones in date order. Checksum covers
// everything after the header: the 8-byte little-endian words w0, w1, … (the last one
// zero-padded) go round-robin into four 64-bit FNV-1a lanes (lane j takes w[j], w[j+4], …;
// each step h = (h ^ w) × 1099511628211, from 14695981039346656037), and the four lanes are
// folded the same way, in order, from the same start. A summary whose checksum does not match
// is ignored whole.
inline constexpr StoredField kWindowSummaryHeaderFields[] = {
    {"Magic", 0, 8}, {"EntryCount", 8, 4}, {"Checksum", 12, 8}};
inline constexpr std::size_t kWindowSummaryHeaderSize = 20;
inline constexpr std::size_t kWindowSummaryNameLengthWidth = 4;
inline constexpr StoredField kWindowSummaryEntryFields[] = {
    {"Dev", 0, 8}, {"Ino", 8, 8}, {"Size", 16, 8}, {"MtimeNs", 24, 8}, {"CtimeNs", 32, 8}, {"RecordCount", 40, 4},
};
inline constexpr std::size_t kWindowSummaryEntryFixedSize = 44;  // the fields above, before the records
// The most records an entry holds: runs with a longer window (N + 1 above it) neither read nor
// write the summary, so it stays small (at most about 12 KB a stock).
inline constexpr std::size_t kWindowSummaryMaxRecords = 61;

std::filesystem::path windowSummaryPath(const std::filesystem::path& appDir, Market market);

// A summary as read: the file's bytes, and where each entry's records stand in them.
class WindowSummary final {
public:
    // The stored summary; a missing, unreadable or damaged one is empty.
    static WindowSummary read(const std::filesystem::path& path);
    // A summary of the given bytes written at writtenNs; damaged bytes give an empty one.
    static WindowSummary decode(std::span<const std::byte> raw, std::int64_t writtenNs);

    // The records held for the file named key (192 bytes each, the file's last ones in date
    // order), when its entry may stand for the file now stamped now.
    std::optional<std::span<const std::byte>> held(const std::string& key, const FileStamp& now) const;
    std::size_t size() const { return m_slots.size(); }
    std::int64_t writtenNs() const { return m_writtenNs; }
    // Every entry as stored, trusted or not: f(key, recorded stamp, records).
    template <typename F>
    void forEachEntry(F f) const {
        for (const auto& [key, slot] : m_slots)
            f(key, slot.stamp, m_raw.subspan(slot.offset, slot.records * StockDayRecord::kSize));
    }

private:
    struct Slot {
        FileStamp stamp;
        std::size_t offset = 0;  // of the first record in m_raw
        std::size_t records = 0;
    };
    // The file's bytes, read without clearing the buffer first (it is a few megabytes).
    static WindowSummary decodeOwned(std::unique_ptr<std::byte[]> bytes, std::size_t size, std::int64_t writtenNs);

    std::unique_ptr<std::byte[]> m_bytes;
    std::span<const std::byte> m_raw;
    std::unordered_map<std::string, Slot> m_slots;
    std::int64_t m_writtenNs = 0;
};

// A new summary, entry by entry; the bytes are put together only when it is written.
class WindowSummaryBuilder final {
public:
    // records: the file's last records, 192 bytes each (at most kWindowSummaryMaxRecords), copied.
    void add(const std::string& key, const FileStamp& stamp, std::span<const std::byte> records);
    // As add, for records that stay in place (held by a WindowSummary) until the summary is written.
    void keep(const std::string& key, const FileStamp& stamp, std::span<const std::byte> records);
    std::size_t size() const { return m_entries.size(); }
    // The whole file's bytes.
    std::vector<std::byte> bytes() const;
    // Replaces the summary atomically once it can be younger than every file it names; when it
    // cannot, no summary is left.
    Status write(const std::filesystem::path& path) const;

private:
    struct Entry {
        std::string key;
        FileStamp stamp;
        const std::byte* kept = nullptr;  // the records in place, or nullptr: at offset in m_copied
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    std::vector<Entry> m_entries;
    std::vector<std::byte> m_copied;
    std::int64_t m_latestNs = 0;
};

}  // namespace hf
