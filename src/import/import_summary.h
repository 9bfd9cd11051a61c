#pragma once

#include <cstdint>
#include <string>

namespace hf {

// What every import of days counts, the append of a 212-byte import file and the bar import
// alike, in days (records) unless said otherwise.
struct ImportCounts {
    std::int64_t records = 0;        // days read (a client day file: only its new tail)
    std::int64_t stored = 0;         // day records written into the store
    std::int64_t duplicates = 0;     // skipped: date already stored or met earlier in the sources
    std::int64_t rejected = 0;       // skipped: cannot be stored (append: a code that names no day file;
                                     // bar import: a value that does not fit its field)
    std::int64_t otherMarket = 0;    // skipped: a market without a store of ours, and suspended rows
    std::int64_t futureDays = 0;     // skipped: dated after tomorrow (newestStorableDate)
    std::int64_t newStocks = 0;      // name records added
    std::int64_t renamedStocks = 0;  // name records whose name changed
    std::int64_t trailingBytes = 0;  // bytes of a partial last record of an import file, never stored

    void add(const ImportCounts& other);
};

// What an append did.
struct AppendSummary : ImportCounts {
    std::int64_t filesWritten = 0;  // name tables and day files written
};

// What a bar import did: its counts (the import files among its sources appended as above) and
// what only reading outside files brings.
struct BarImportSummary : ImportCounts {
    std::int64_t derived = 0;        // day records whose derived fields were computed
    std::int64_t skippedFiles = 0;   // files left out (unknown kind, other market, damaged)
    std::int64_t noName = 0;         // new stocks stored with their code as name
    std::int64_t impliedEvents = 0;  // ex-rights days implied by a source's pre-close, newly recorded
    std::int64_t atLimit = 0;        // new days stored with a value at its field's limit
    // Day files of markets the store does not keep, once they were told: only counted.
    std::int64_t otherMarketFiles = 0;
};

// The one line that tells the user what an append or a bar import did, shown by the 数据追加
// screen under its buttons and printed by the command line after its table.
std::string summaryText(const AppendSummary& summary);
std::string summaryText(const BarImportSummary& summary);

}  // namespace hf
