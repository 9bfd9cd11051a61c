/*
 * Holds the fixed registry of the files the program owns in AppDir and looks entries up by name
 * without regard to ASCII letter case. appFiles() hands out the table in its own order.
 * findAppFile returns a pointer into the static table, which stays valid for the life of the
 * program.
 */
#include "store/app_files.h"

#include <algorithm>

namespace hf {

namespace {

using enum AppFile::Writing;

// Each entry gives name, owner, directory, writing and data, in that order. Only the three day
// directories are directories, only the ledger database is Database, and only hfimport.run is
// Scratch. The last three entries are working files with data false, so they are left out of
// backup and restore.
constexpr AppFile kAppFiles[] = {
    {"shname.tbl", "store/record_file (NameTable)", false, Atomic, true},
    {"szname.tbl", "store/record_file (NameTable)", false, Atomic, true},
    {"bjname.tbl", "store/record_file (NameTable)", false, Atomic, true},
    {"shdata", "store/record_file (DayFile)", true, Atomic, true},
    {"szdata", "store/record_file (DayFile)", true, Atomic, true},
    {"bjdata", "store/record_file (DayFile)", true, Atomic, true},
    {"hfcxtbl.tbl", "query/result_list", false, Atomic, true},
    {"hfxgtjb.tbl", "query/formula_record", false, Atomic, true},
    {"hfgs.txt", "store/formula_texts", false, Atomic, true},
    {"hfxgbj_sh.idx", "store/mark_index", false, Atomic, true},
    {"hfxgbj_sz.idx", "store/mark_index", false, Atomic, true},
    {"hfxgbj_bj.idx", "store/mark_index", false, Atomic, true},
    {"hfxgzy_sh.idx", "store/window_summary", false, Atomic, true},
    {"hfxgzy_sz.idx", "store/window_summary", false, Atomic, true},
    {"hfxgzy_bj.idx", "store/window_summary", false, Atomic, true},
    {"hfjysjk.mdb", "ledger/ledger_db (SQLite)", false, Database, true},
    {"hfzxg.txt", "store/watch_list", false, Atomic, true},
    {"shcqcx.csv", "store/events_file", false, Atomic, true},
    {"szcqcx.csv", "store/events_file", false, Atomic, true},
    {"bjcqcx.csv", "store/events_file", false, Atomic, true},
    {"hfsettings.ini", "store/settings_file", false, Atomic, true},
    {"hfimport.run", "import/stock_runs", false, Scratch, false},
    {"hfevents.pending", "import/implied_events", false, Atomic, false},
    {"hfrestore.new", "backup/app_dir_restore", false, Atomic, false},
};

// ranges::equal fails when the lengths differ. Only A to Z are folded, so non-ASCII bytes such as
// UTF-8 must match exactly.
bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

}  // namespace

std::span<const AppFile> appFiles() { return kAppFiles; }

// Finds the first entry whose name matches in any ASCII case, or nullptr when none does.
const AppFile* findAppFile(std::string_view name) {
    const auto it =
        std::ranges::find_if(kAppFiles, [&](const AppFile& f) { return sameIgnoringAsciiCase(f.name, name); });
    return it == std::end(kAppFiles) ? nullptr : &*it;
}

}  // namespace hf
