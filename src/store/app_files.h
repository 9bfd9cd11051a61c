#pragma once

#include <span>
#include <string_view>

namespace hf {

// One file (or directory) directly in AppDir that the program owns.
struct AppFile {
    enum class Writing {
        Atomic,    // replaced whole: written beside as "<name>.tmp<digits>", fsync'ed, renamed over
        Database,  // SQLite writes it in place under its own journal
        Scratch,   // only ever a temporary "<name>.tmp<digits>", unlinked once open
    };
    std::string_view name;   // the system's own spelling; matched in any letter case
    std::string_view owner;  // the module that opens, writes and replaces it
    bool directory;          // a day directory: its files are the day files (appended, or replaced whole)
    Writing writing;
    bool data;  // part of the user's data: backed up and replaced by a restore

    // True when "<name>.tmp<digits>" beside it is what an interrupted command left.
    bool leavesTemporaries() const { return writing != Writing::Database; }
};

// Every file of AppDir the program writes: the one list the leftover sweep, backup and
// restore and the file table of docs/architecture.md follow. Anything else in AppDir (a
// portable copy's program, the user's own files) is nobody's: never swept, backed up or replaced.
std::span<const AppFile> appFiles();

// The registry's entry for a top-level name of AppDir (any letter case), or nullptr.
const AppFile* findAppFile(std::string_view name);

}  // namespace hf
