#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "store/writer_lock.h"

namespace hf {

// Bounds of what a restore unpacks. A whole-market store of 5,300 stocks with 30 years of days
// holds about 7.6 GB in some 5,400 files; an archive beyond these bounds is no data directory.
inline constexpr std::uint64_t kMaxRestoreBytes = std::uint64_t{64} << 30;
inline constexpr std::size_t kMaxRestoreEntries = 200000;
// Room left free on the disk after the unpack.
inline constexpr std::uint64_t kRestoreRoomToSpare = std::uint64_t{64} << 20;
// The mark inside a directory being restored: a directory beside the data directory that holds
// it was never swapped in.
inline constexpr const char* kRestoreMarkName = "hfrestore.new";

// One entry of a backup archive that passed the checks.
struct ArchiveEntry {
    std::string name;  // relative path, '/'-separated, without a trailing '/'
    bool directory = false;
    std::uint64_t index = 0;
    std::uint64_t size = 0;
};

// Reads the whole archive before anything is written: every entry must have a plain relative
// name (no absolute path, no "..", no "\") within the data (see isDataEntry), be a file or a
// directory (no links), unencrypted,
// named once, and read back with its checksum; the archive must hold a name table or the
// ledger of this system. Returns its entries or the reason it is refused.
Result<std::vector<ArchiveEntry>> checkBackupArchive(const std::filesystem::path& archive);

struct RestoreResult {
    WriterLock lock;  // held on the restored directory: keep it where the old lock was
    std::size_t files = 0;
    // Set when a file beside the data (see isDataEntry) could not be moved into the restored
    // directory: the old content was kept there.
    std::filesystem::path keptOldContent;
};

// Replaces the data directory with the archive's content. The caller holds the writer lock on
// the data directory. The archive is checked first (entries, the bounds above, the free space,
// no mount point as data directory); then it is unpacked into a fresh directory beside the data
// directory (files flushed, the ledger checked to be intact and this program's), what is not
// data (the program of a portable copy, the user's own files) moves into it, and the two are
// swapped in one rename. Any failure before the swap leaves the old data whole; a stop at any
// moment is finished or undone by settleInterruptedRestore. The old content is then removed.
// The old writer lock stays on the old directory: replace it with the returned one.
Result<RestoreResult> restoreAppDir(const std::filesystem::path& appDir, const std::filesystem::path& archive);

// Finishes or undoes a restore that was stopped (killed, a power cut) in the data directory:
// restored content never swapped in is removed and what is not data moved back; after the swap,
// what is not data is moved in and the old content removed. Every ".<name>.restore…" directory
// beside the data directory goes, unless it holds files that could not be moved back (then it
// is kept and named). Returns the one sentence to tell the user, or nothing when no restore was
// stopped. Under the writer lock, before anything else is written.
Result<std::optional<std::string>> settleInterruptedRestore(const std::filesystem::path& appDir);

// For tests: restores swap the directories as on a file system without the one-step exchange
// (two renames) when false.
void setDirectoryExchangeForTesting(bool available);

}  // namespace hf
