/*
 * Reads and writes a market's mark index. The file is a fixed header followed by one
 * variable-length entry per day file, and each entry holds a 40-byte stamp block and the marked
 * record numbers. writeMarkIndex finds the newest recorded time and passes the encoded bytes to
 * writeYoungerThan, which keeps the file only once its own modification time is past that time.
 * readMarkIndex returns the decoded entries together with that modification time, and stampTrusted
 * checks each recorded stamp against it. retireMarkIndex removes the file and flushes its
 * directory.
 */
#include "store/mark_index.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>

#include "base/atomic_file.h"
#include "base/le.h"
#include "store/record_file.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

constexpr char kIndexMagic[8] = {'H', 'F', 'X', 'G', 'B', 'J', '0', '1'};
// An index larger than this is no index of ours: 255 marks of a name of 255 bytes for a
// million files stays far below it.
constexpr std::int64_t kMaxIndexBytes = std::int64_t{1} << 31;

// Looks up offsets by name in kMarkIndexEntryFields, so encoder and decoder follow the documented
// layout table: "Dev" gives 0 and "MarkCount" gives 40, and an unknown name gives SIZE_MAX.
constexpr std::size_t at(const char* name) {
    for (const auto& f : kMarkIndexEntryFields)
        if (std::string_view(f.name) == name) return f.offset;
    return SIZE_MAX;
}

// Stats by path rather than through a handle, so it sees whatever file the rename just put in
// place; a failed stat gives nothing, and the caller counts that as a failed attempt.
std::optional<FileStamp> stampOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileStamp::of(st);
}

}  // namespace

fs::path markIndexPath(const fs::path& appDir, Market market) {
    return appDir / (std::string("hfxgbj_") + marketTag(market) + ".idx");
}

// Both recorded times must be strictly older than the index. For example, with the index written
// at 1000 ns, a recorded mtime of 1000 is refused even when the rest of the stamp matches.
bool stampTrusted(const FileStamp& recorded, const FileStamp& now, std::int64_t indexWrittenNs) {
    return recorded == now && recorded.ctimeNs < indexWrittenNs && recorded.mtimeNs < indexWrittenNs;
}

Status writeYoungerThan(const fs::path& path, std::span<const std::byte> raw, std::int64_t latestNs) {
    // Rewrite until the index is younger than every file it describes (one clock tick at most).
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (auto s = writeFileAtomically(path, raw); !s) return s;
        // The check reads back the file system's own timestamp, since that clock, not the
        // process's, must pass latestNs; 50 attempts 2 ms apart allow roughly 100 ms.
        const auto stamp = stampOf(path);
        if (stamp && stamp->mtimeNs > latestNs) return success();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return removeFile(path);  // never leave an index that cannot be trusted
}

bool MarkIndex::trusted(const MarkIndexEntry& entry, const FileStamp& now, std::int64_t indexWrittenNs) {
    return stampTrusted(entry.stamp, now, indexWrittenNs);
}

// This assertion lets putStampBlock and getStampBlock work at the Dev offset: the stamp block
// opens an entry's fixed fields, and MarkCount follows right after its 40 bytes.
static_assert(kMarkIndexEntryFields[0].offset == 0 && kMarkIndexEntryFields[5].offset == kStampBlockSize);

void putStampBlock(std::byte* p, const FileStamp& stamp) {
    le::putU64(p, stamp.dev);
    le::putU64(p + 8, stamp.ino);
    le::putU64(p + 16, static_cast<std::uint64_t>(stamp.size));
    le::putU64(p + 24, static_cast<std::uint64_t>(stamp.mtimeNs));
    le::putU64(p + 32, static_cast<std::uint64_t>(stamp.ctimeNs));
}

FileStamp getStampBlock(const std::byte* p) {
    FileStamp stamp;
    stamp.dev = le::getU64(p);
    stamp.ino = le::getU64(p + 8);
    stamp.size = static_cast<std::int64_t>(le::getU64(p + 16));
    stamp.mtimeNs = static_cast<std::int64_t>(le::getU64(p + 24));
    stamp.ctimeNs = static_cast<std::int64_t>(le::getU64(p + 32));
    return stamp;
}

// Each entry grows the buffer by exactly its own size. A 10-byte name with 3 marks adds 4 + 10 +
// 44 + 12 = 70 bytes.
std::vector<std::byte> encodeMarkIndex(const MarkIndexEntries& entries) {
    std::vector<std::byte> raw(kMarkIndexHeaderSize);
    std::memcpy(raw.data(), kIndexMagic, 8);
    le::putU32(raw.data() + 8, static_cast<std::uint32_t>(entries.size()));
    for (const auto& [name, entry] : entries) {
        const std::size_t start = raw.size();
        raw.resize(start + kMarkIndexNameLengthWidth + name.size() + kMarkIndexEntryFixedSize + 4 * entry.marks.size());
        std::byte* p = raw.data() + start;
        le::putU32(p, static_cast<std::uint32_t>(name.size()));
        std::memcpy(p + kMarkIndexNameLengthWidth, name.data(), name.size());
        p += kMarkIndexNameLengthWidth + name.size();
        putStampBlock(p + at("Dev"), entry.stamp);
        le::putU32(p + at("MarkCount"), static_cast<std::uint32_t>(entry.marks.size()));
        for (std::size_t m = 0; m < entry.marks.size(); ++m)
            le::putU32(p + kMarkIndexEntryFixedSize + 4 * m, entry.marks[m]);
    }
    return raw;
}

// Any inconsistency yields an empty map, never a partial one: a truncated field, a name over 255
// bytes, more than 255 marks, or bytes left after the last entry. need cannot underflow, because
// pos advances only after need succeeds. A repeated name keeps its later entry.
MarkIndexEntries decodeMarkIndex(std::span<const std::byte> raw) {
    MarkIndexEntries index;
    std::size_t pos = 0;
    auto need = [&](std::size_t n) { return n <= raw.size() - pos; };
    if (!need(kMarkIndexHeaderSize) || std::memcmp(raw.data(), kIndexMagic, 8) != 0) return {};
    const std::uint32_t entries = le::getU32(raw.data() + 8);
    pos = kMarkIndexHeaderSize;
    for (std::uint32_t e = 0; e < entries; ++e) {
        if (!need(kMarkIndexNameLengthWidth)) return {};
        const std::uint32_t nameLen = le::getU32(raw.data() + pos);
        pos += kMarkIndexNameLengthWidth;
        if (nameLen > 255 || !need(nameLen + kMarkIndexEntryFixedSize)) return {};
        std::string name(reinterpret_cast<const char*>(raw.data() + pos), nameLen);
        pos += nameLen;
        const std::byte* p = raw.data() + pos;
        MarkIndexEntry entry;
        entry.stamp = getStampBlock(p + at("Dev"));
        const std::uint32_t marks = le::getU32(p + at("MarkCount"));
        pos += kMarkIndexEntryFixedSize;
        if (marks > 255 || !need(4u * marks)) return {};
        for (std::uint32_t m = 0; m < marks; ++m) entry.marks.push_back(le::getU32(raw.data() + pos + 4 * m));
        pos += 4u * marks;
        index[std::move(name)] = std::move(entry);
    }
    if (pos != raw.size()) return {};
    return index;
}

// Opening with record size 1 makes count equal the byte length, so one read takes the whole file.
// A missing file, a file over kMaxIndexBytes, or an unreadable one gives an empty index with
// writtenNs 0. A damaged file still sets writtenNs, with no entries.
MarkIndex readMarkIndex(const fs::path& path) {
    MarkIndex loaded;
    auto file = RecordFile::open(path, 1, RecordFile::Access::ReadOnly);
    if (!file || file->length() > kMaxIndexBytes) return loaded;
    auto stamp = file->stamp();
    if (!stamp) return loaded;
    std::vector<std::byte> raw(static_cast<std::size_t>(file->length()));
    if (!raw.empty() && !file->read(1, file->count(), raw)) return loaded;
    loaded.entries = decodeMarkIndex(raw);
    loaded.writtenNs = stamp->mtimeNs;
    return loaded;
}

Status writeMarkIndex(const fs::path& path, const MarkIndexEntries& entries) {
    std::int64_t latest = 0;
    // With no entries, latest stays 0, so the first write whose mtime is positive is kept.
    for (const auto& [name, entry] : entries) latest = std::max({latest, entry.stamp.ctimeNs, entry.stamp.mtimeNs});
    return writeYoungerThan(path, encodeMarkIndex(entries), latest);
}

// The directory is synced after the unlink so that the removal is on disk before the caller
// changes any marks the index names.
Status retireMarkIndex(const fs::path& path) {
    if (auto s = removeFile(path); !s) return s;
    auto dir = DirHandle::open(path.parent_path());
    if (!dir) return dir.error();
    return dir->sync();
}

}  // namespace hf
