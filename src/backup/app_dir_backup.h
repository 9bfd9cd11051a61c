#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/result.h"

namespace hf {

struct BackupSummary {
    std::size_t files = 0;     // files in the archive, the ledger included
    std::uintmax_t bytes = 0;  // their size before compression
};

// Writes the data of the data directory into a zip archive: name tables, day files, formula
// file, result list and every other file of ours (see isDataEntry), directories included; the ledger database as a
// snapshot taken through SQLite's online backup, so a program writing it meanwhile cannot
// tear it. The archive appears whole or not at all (written beside, flushed, renamed).
// Leftover temporaries of interrupted writes and the ledger's journal files are left out.
// Refuses an archive path inside the data directory, which a restore would replace.
Result<BackupSummary> backupAppDir(const std::filesystem::path& appDir, const std::filesystem::path& archive);

// True when the data directory holds anything worth keeping: a non-empty data file. What
// start-up creates (empty name tables, empty day directories) does not count.
bool appDirHoldsData(const std::filesystem::path& appDir);

// True for a top-level name of the data directory that belongs to the data: a file of the
// registry (store/app_files.h) marked as data, in any letter case. Anything else beside them - the
// program itself in a portable copy, a build tree, the user's own files - is neither backed up
// nor replaced by a restore.
bool isDataEntry(const std::string& topLevelName);

// File names of the data directory a backup leaves out: temporaries of an atomic replacement
// ("<name>.tmp<digits>") and SQLite's side files of the ledger.
bool isTransientFile(const std::filesystem::path& relative);

}  // namespace hf
