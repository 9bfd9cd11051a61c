/*
 * Reads, checks and writes a market's window summary file. WindowSummary::read loads the whole
 * file through RecordFile and hands the bytes to decodeOwned, which checks the magic and the
 * checksum and then walks the entries, noting where each name's records lie in the buffer it
 * keeps. Any inconsistency anywhere gives an empty summary. held serves an entry's records only
 * while stampTrusted accepts its stamp. WindowSummaryBuilder collects entries, copied by add or
 * referenced in place by keep, and bytes() lays them out body first and header last, so spans
 * given to keep must outlive bytes() or write().
 */
#include "store/window_summary.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/le.h"
#include "store/day_record.h"
#include "store/mark_index.h"
#include "store/record_file.h"

namespace hf {

// Ties the entry table to the stamp block: the block read or written at Dev's offset ends exactly
// where RecordCount starts (offset 40).
static_assert(kWindowSummaryEntryFields[0].offset == 0 && kWindowSummaryEntryFields[5].offset == kStampBlockSize);
namespace fs = std::filesystem;

namespace {

// The first 8 header bytes must match this; decodeOwned compares them with memcmp.
constexpr char kSummaryMagic[8] = {'H', 'F', 'X', 'G', 'Z', 'Y', '0', '1'};
// A longer file is treated as unreadable, which bounds the single allocation in read.
constexpr std::int64_t kMaxSummaryBytes = std::int64_t{1} << 31;

// Offset of a named field in an entry's fixed part, found by its name in
// kWindowSummaryEntryFields; SIZE_MAX when no field has that name.
constexpr std::size_t at(const char* name) {
    for (const auto& f : kWindowSummaryEntryFields)
        if (std::string_view(f.name) == name) return f.offset;
    return SIZE_MAX;
}

// The same lookup for the header fields.
constexpr std::size_t headerAt(const char* name) {
    for (const auto& f : kWindowSummaryHeaderFields)
        if (std::string_view(f.name) == name) return f.offset;
    return SIZE_MAX;
}

// FNV-1a over 8-byte little-endian words, the last word zero-padded, in four interleaved lanes
// (word i goes to lane i mod 4) that are then folded in lane order by the same step.
std::uint64_t checksum(std::span<const std::byte> bytes) {
    // The standard 64-bit FNV offset basis and prime.
    constexpr std::uint64_t kBasis = 14695981039346656037ull, kPrime = 1099511628211ull;
    std::uint64_t lane[4] = {kBasis, kBasis, kBasis, kBasis};
    // Rounded up: a 17-byte body has 3 words, the last holding 1 byte and 7 zero bytes.
    const std::size_t words = (bytes.size() + 7) / 8;
    auto word = [&](std::size_t w) {
        // A full word is read in place; a short tail is copied into a zeroed buffer, so nothing
        // past the end is read.
        if (8 * w + 8 <= bytes.size()) return le::getU64(bytes.data() + 8 * w);
        std::byte last[8] = {};
        std::memcpy(last, bytes.data() + 8 * w, bytes.size() - 8 * w);
        return le::getU64(last);
    };
    std::size_t w = 0;
    // Whole groups of four words, with word w + l going to lane l.
    for (; w + 4 <= words; w += 4)
        for (std::size_t l = 0; l < 4; ++l) lane[l] = (lane[l] ^ word(w + l)) * kPrime;
    // The 0 to 3 leftover words keep the same lane rule. With 6 words, w4 goes to lane 0 and w5 to
    // lane 1.
    for (; w < words; ++w) lane[w % 4] = (lane[w % 4] ^ word(w)) * kPrime;
    std::uint64_t h = kBasis;
    // An empty body leaves every lane at the basis, and this fold still runs over those four
    // values.
    for (std::uint64_t l : lane) h = (h ^ l) * kPrime;
    return h;
}

}  // namespace

// Market tag "sh" gives "hfxgzy_sh.idx".
fs::path windowSummaryPath(const fs::path& appDir, Market market) {
    return appDir / (std::string("hfxgzy_") + marketTag(market) + ".idx");
}

WindowSummary WindowSummary::read(const fs::path& path) {
    auto file = RecordFile::open(path, 1, RecordFile::Access::ReadOnly);
    // A missing, unopenable or oversized file gives an empty summary.
    if (!file || file->length() > kMaxSummaryBytes) return {};
    // The stamp's mtime becomes the summary's write time, which held passes to stampTrusted.
    auto stamp = file->stamp();
    if (!stamp) return {};
    const auto size = static_cast<std::size_t>(file->length());
    // The buffer is not zeroed, because the read fills all of it.
    auto bytes = std::make_unique_for_overwrite<std::byte[]>(size);
    // An empty file skips the read; decodeOwned then rejects it as shorter than the header.
    if (size > 0 && !file->read(1, file->count(), std::span(bytes.get(), size))) return {};
    return decodeOwned(std::move(bytes), size, stamp->mtimeNs);
}

// Copies raw, so the summary owns its bytes whatever happens to the caller's span.
WindowSummary WindowSummary::decode(std::span<const std::byte> raw, std::int64_t writtenNs) {
    auto bytes = std::make_unique_for_overwrite<std::byte[]>(raw.size());
    std::copy(raw.begin(), raw.end(), bytes.get());
    return decodeOwned(std::move(bytes), raw.size(), writtenNs);
}

WindowSummary WindowSummary::decodeOwned(std::unique_ptr<std::byte[]> bytes, std::size_t size, std::int64_t writtenNs) {
    WindowSummary summary;
    const std::span<const std::byte> raw(bytes.get(), size);
    if (raw.size() < kWindowSummaryHeaderSize || std::memcmp(raw.data(), kSummaryMagic, 8) != 0) return {};
    const std::span<const std::byte> body = raw.subspan(kWindowSummaryHeaderSize);
    // The checksum is verified before any count or offset in the body is believed.
    if (le::getU64(raw.data() + headerAt("Checksum")) != checksum(body)) return {};
    const std::uint32_t entries = le::getU32(raw.data() + headerAt("EntryCount"));
    std::size_t pos = kWindowSummaryHeaderSize;
    // Compares n with the bytes left, not pos + n with the size, so the sum cannot overflow; pos
    // never passes raw.size() because each advance was checked first.
    auto need = [&](std::size_t n) { return n <= raw.size() - pos; };
    summary.m_slots.reserve(entries);
    for (std::uint32_t e = 0; e < entries; ++e) {
        if (!need(kWindowSummaryNameLengthWidth)) return {};
        const std::uint32_t nameLen = le::getU32(raw.data() + pos);
        pos += kWindowSummaryNameLengthWidth;
        // The name and the fixed fields are checked together before either is read.
        if (nameLen > 255 || !need(nameLen + kWindowSummaryEntryFixedSize)) return {};
        std::string name(reinterpret_cast<const char*>(raw.data() + pos), nameLen);
        pos += nameLen;
        const std::byte* p = raw.data() + pos;
        Slot slot;
        slot.stamp = getStampBlock(p + at("Dev"));
        slot.records = le::getU32(p + at("RecordCount"));
        pos += kWindowSummaryEntryFixedSize;
        // The count is bounded by 61 first, so records × 192 cannot overflow. The records must fit
        // in the bytes left, and the recorded file size must hold that many records: a size of
        // 1000 allows at most 5.
        if (slot.records > kWindowSummaryMaxRecords || !need(slot.records * StockDayRecord::kSize) ||
            slot.stamp.size < 0 || static_cast<std::uint64_t>(slot.stamp.size) / StockDayRecord::kSize < slot.records)
            return {};
        slot.offset = pos;
        pos += slot.records * StockDayRecord::kSize;
        // A name seen twice keeps its later slot.
        summary.m_slots[std::move(name)] = slot;
    }
    // Trailing bytes after the last entry invalidate the whole file.
    if (pos != raw.size()) return {};
    // m_raw points into m_bytes. Moving the unique_ptr keeps the heap address, so the span stays
    // valid when the summary is returned or moved.
    summary.m_bytes = std::move(bytes);
    summary.m_raw = raw;
    summary.m_writtenNs = writtenNs;
    return summary;
}

std::optional<std::span<const std::byte>> WindowSummary::held(const std::string& key, const FileStamp& now) const {
    const auto it = m_slots.find(key);
    // No entry, or a stamp that may no longer stand for the file, gives nullopt, and the caller
    // goes to the day file.
    if (it == m_slots.end() || !stampTrusted(it->second.stamp, now, m_writtenNs)) return std::nullopt;
    return m_raw.subspan(it->second.offset, it->second.records * StockDayRecord::kSize);
}

void WindowSummaryBuilder::add(const std::string& key, const FileStamp& stamp, std::span<const std::byte> records) {
    // Keeps an offset rather than a pointer, because m_copied may reallocate when later entries
    // are appended.
    m_entries.push_back({key, stamp, nullptr, m_copied.size(), records.size()});
    m_copied.insert(m_copied.end(), records.begin(), records.end());
    // The newest mtime or ctime of any named file, which write must get past.
    m_latestNs = std::max({m_latestNs, stamp.mtimeNs, stamp.ctimeNs});
}

void WindowSummaryBuilder::keep(const std::string& key, const FileStamp& stamp, std::span<const std::byte> records) {
    // Only the pointer is kept; the bytes it points at must still be alive when bytes() runs.
    m_entries.push_back({key, stamp, records.data(), 0, records.size()});
    m_latestNs = std::max({m_latestNs, stamp.mtimeNs, stamp.ctimeNs});
}

std::vector<std::byte> WindowSummaryBuilder::bytes() const {
    // Sizes are summed first, so the output is allocated once.
    std::size_t total = kWindowSummaryHeaderSize;
    for (const Entry& e : m_entries)
        total += kWindowSummaryNameLengthWidth + e.key.size() + kWindowSummaryEntryFixedSize + e.length;
    std::vector<std::byte> raw(total);
    std::byte* p = raw.data() + kWindowSummaryHeaderSize;
    for (const Entry& e : m_entries) {
        le::putU32(p, static_cast<std::uint32_t>(e.key.size()));
        std::memcpy(p + kWindowSummaryNameLengthWidth, e.key.data(), e.key.size());
        p += kWindowSummaryNameLengthWidth + e.key.size();
        putStampBlock(p + at("Dev"), e.stamp);
        // Derived from the byte length: 11520 bytes gives a RecordCount of 60.
        le::putU32(p + at("RecordCount"), static_cast<std::uint32_t>(e.length / StockDayRecord::kSize));
        p += kWindowSummaryEntryFixedSize;
        // A zero length skips memcpy, so an empty span's pointer is never used.
        if (e.length > 0) std::memcpy(p, e.kept ? e.kept : m_copied.data() + e.offset, e.length);
        p += e.length;
    }
    // The header is filled last, once the body it checksums is complete.
    std::memcpy(raw.data(), kSummaryMagic, 8);
    le::putU32(raw.data() + headerAt("EntryCount"), static_cast<std::uint32_t>(m_entries.size()));
    le::putU64(raw.data() + headerAt("Checksum"), checksum(std::span(raw).subspan(kWindowSummaryHeaderSize)));
    return raw;
}

// bytes() is built afresh on each call.
Status WindowSummaryBuilder::write(const fs::path& path) const { return writeYoungerThan(path, bytes(), m_latestNs); }

}  // namespace hf
