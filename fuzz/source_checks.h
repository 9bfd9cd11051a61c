#pragma once

// The checks shared by the fuzz targets of the import's readers: one source file imported into
// a store, refused without a trace, imported again without a change, and converted and appended
// to the same day files and names as imported.

#include <string>

#include "fuzz/fuzz_support.h"
#include "import/append.h"
#include "import/bar_convert.h"
#include "import/bar_import.h"
#include "store/startup.h"

namespace hf::fuzz {

inline BarImportOutcome importQuietly(const fs::path& app, const fs::path& source,
                                      std::vector<fs::path> nameFiles = {}) {
    BarImportOptions options;
    options.flush = false;
    options.nameFiles = std::move(nameFiles);
    return importBars(app, {source}, options);
}

// Whether the one source of an import was refused. A source named among the skipped may still
// have been imported: a note on some of its days (after tomorrow, at a field's limit) names it.
inline bool refusedSource(const BarImportOutcome& outcome) { return outcome.refusedSources > 0; }

// The day files and name tables of a store (the ex-rights events a source implies are the
// import's alone: a 212-byte file carries none).
inline std::vector<std::pair<std::string, std::vector<char>>> daysAndNames(const fs::path& app) {
    std::vector<std::pair<std::string, std::vector<char>>> kept;
    for (auto& [name, bytes] : tree(app))
        if (name.ends_with(".day") || name.ends_with(".tbl")) kept.emplace_back(name, std::move(bytes));
    return kept;
}

// Imports source into app: a refused file leaves every file of app as it was; an imported one,
// imported again, changes nothing.
inline BarImportOutcome checkImportOf(const fs::path& app, const fs::path& source) {
    const auto before = tree(app);
    const BarImportOutcome outcome = importQuietly(app, source);
    check(!outcome.error, "the import stopped: " + (outcome.error ? outcome.error->message() : std::string()));
    if (refusedSource(outcome)) {
        check(tree(app) == before, "a refused source changed the store");
        return outcome;
    }
    const auto after = tree(app);
    const BarImportOutcome again = importQuietly(app, source);
    check(!again.error && again.summary.stored == 0, "the same source imported again stored days");
    check(tree(app) == after, "the same source imported again changed the store");
    return outcome;
}

// Into two empty stores: the source imported, and the source converted to a 212-byte file and
// appended, give the same day files and name tables.
inline void checkConvertEqualsImport(const fs::path& work, const fs::path& source) {
    const fs::path imported = work / "imported", appended = work / "appended", converted = work / "converted.day";
    for (const fs::path& app : {imported, appended}) check(prepareStore(app).empty(), "store prepared");
    const BarImportOutcome outcome = importQuietly(imported, source);
    check(!outcome.error, "the import stopped");
    auto convert = convertBars({source}, converted);
    if (!convert) {
        check(outcome.summary.stored == 0, "convert refused a source the import stored: " + convert.error().message());
        return;
    }
    AppendOptions a;
    a.flush = false;
    const AppendOutcome appended_ = appendImportFile(appended, converted, a);
    check(!appended_.error, "the converted file was not appended");
    const auto x = daysAndNames(imported), y = daysAndNames(appended);
    check(x.size() == y.size(), "convert then append leaves other files than import");
    for (std::size_t i = 0; i < x.size(); ++i)
        check(x[i] == y[i], "convert then append differs from import in " + x[i].first);
}

}  // namespace hf::fuzz
