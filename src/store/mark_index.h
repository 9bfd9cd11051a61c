#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/file_handle.h"
#include "base/result.h"
#include "store/market.h"
#include "store/stored_field.h"

namespace hf {

// The mark index of a market, "hfxgbj_sh.idx" / "hfxgbj_sz.idx" in AppDir: for every day file
// the last screening run left behind, the file's identity and change times as they stood after
// the run, and the records it marked. An append that since only extended a file at its end gives
// its entry the file's new stamp, the marks unchanged (store/extended_files.h). An entry is trusted only while the
// file's device, inode, length, modification and status-change times are all unchanged; any write to the file (the
// append, a copy, an editor) changes the status-change time, and the entry is then ignored and
// the file read whole. File times tick coarsely, so a write in the same tick as the run's last
// one could leave the times unchanged: the index is therefore written only once the clock has
// moved past every file's recorded times, and an entry is trusted only when its times are older
// than the index file itself.
//
// Layout, little-endian, no padding: the header fields, then per entry NameLength, the name's
// bytes, the fields of kMarkIndexEntryFields (offsets from the end of the name) and MarkCount
// record numbers of 4 bytes each.
inline constexpr StoredField kMarkIndexHeaderFields[] = {{"Magic", 0, 8}, {"EntryCount", 8, 4}};
inline constexpr std::size_t kMarkIndexHeaderSize = 12;
inline constexpr std::size_t kMarkIndexNameLengthWidth = 4;
inline constexpr StoredField kMarkIndexEntryFields[] = {
    {"Dev", 0, 8}, {"Ino", 8, 8}, {"Size", 16, 8}, {"MtimeNs", 24, 8}, {"CtimeNs", 32, 8}, {"MarkCount", 40, 4},
};
inline constexpr std::size_t kMarkIndexEntryFixedSize = 44;  // the fields above, before the marks

struct MarkIndexEntry {
    FileStamp stamp;
    std::vector<std::uint32_t> marks;  // record numbers, ascending, each holding ScreenMark 1
};

using MarkIndexEntries = std::unordered_map<std::string, MarkIndexEntry>;  // key: file name in the day directory

struct MarkIndex {
    MarkIndexEntries entries;    // key: file name in the day directory
    std::int64_t writtenNs = 0;  // modification time of the index file; 0: there was none

    // True when the entry for a file now stamped now may stand for reading the file.
    static bool trusted(const MarkIndexEntry& entry, const FileStamp& now, std::int64_t indexWrittenNs);
};

std::filesystem::path markIndexPath(const std::filesystem::path& appDir, Market market);

// The rule under which an index of ours (the mark index, the window summary) may stand for a
// file it names: the file's stamp is the one recorded, and the recorded times are older than
// the index file, written at indexWrittenNs.
bool stampTrusted(const FileStamp& recorded, const FileStamp& now, std::int64_t indexWrittenNs);
// The 40-byte stamp block both indexes start an entry with (Dev, Ino, Size, MtimeNs, CtimeNs,
// 8 bytes each, little-endian), at p.
inline constexpr std::size_t kStampBlockSize = 40;
void putStampBlock(std::byte* p, const FileStamp& stamp);
FileStamp getStampBlock(const std::byte* p);
// Replaces an index file atomically once it can be younger than latestNs, the newest time it
// records; when it cannot, no index is left.
Status writeYoungerThan(const std::filesystem::path& path, std::span<const std::byte> raw, std::int64_t latestNs);

std::vector<std::byte> encodeMarkIndex(const MarkIndexEntries& entries);
// The entries of a whole index file's bytes; a damaged file gives none.
MarkIndexEntries decodeMarkIndex(std::span<const std::byte> raw);

// The index as stored; a missing, unreadable or damaged index is an empty one.
MarkIndex readMarkIndex(const std::filesystem::path& path);
// Replaces the index atomically once it can be younger than every file it names; when it
// cannot, no index is left.
Status writeMarkIndex(const std::filesystem::path& path, const MarkIndexEntries& entries);
// Removes the index for good (flushed), before marks it names change.
Status retireMarkIndex(const std::filesystem::path& path);

}  // namespace hf
