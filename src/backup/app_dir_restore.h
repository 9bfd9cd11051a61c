#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "store/writer_lock.h"

namespace hf {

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
// the data directory. The archive is checked first; then it is unpacked into a fresh directory
// beside the data directory (files flushed, the ledger's integrity checked) and the two are
// swapped in one rename, so any failure leaves the old data whole. The old content is then
// removed, after what is not data in it (the program of a portable copy, the user's own files)
// moved into the restored directory. The old writer lock stays on the old directory: replace
// it with the returned one.
Result<RestoreResult> restoreAppDir(const std::filesystem::path& appDir, const std::filesystem::path& archive);

}  // namespace hf
