#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "base/file_handle.h"
#include "base/result.h"

namespace hf {

// The records of an import too large to hold, grouped by stock through a temporary file in the
// store directory. Each chunk of the import becomes one run: its records ordered by stock
// number, each stock's in file order. A stock read back takes its part of every run in turn,
// so its records come in file order. The file is unlinked as soon as it is open, so nothing is
// left once the descriptor closes; a name left by a process killed in between is removed by the
// leftover sweep of the next writing command (the file is in the store's registry).
class StockRuns {
public:
    StockRuns() = default;
    StockRuns(const StockRuns&) = delete;
    StockRuns& operator=(const StockRuns&) = delete;
    ~StockRuns();

    // Opens the temporary file in dir, records of recordSize bytes each.
    Status open(const std::filesystem::path& dir, std::size_t recordSize);
    // Adds one run: records grouped by stock number, counts[s] of them for stock s.
    Status addRun(std::span<const std::byte> records, std::span<const std::uint32_t> counts);
    // Passes the records of the next stock (stocks are read in number order, each once) to
    // take, a piece of whole records at a time. Returns the stock's record count.
    Result<std::int64_t> readNextStock(const std::function<void(std::span<const std::byte>)>& take);

private:
    struct Run {
        std::int64_t cursor;                // where the next stock's records begin
        std::vector<std::uint32_t> counts;  // records of each stock number
    };
    std::optional<FileHandle> m_file;
    std::filesystem::path m_path;
    std::size_t m_recordSize = 0;
    std::int64_t m_end = 0;
    std::uint32_t m_nextStock = 0;
    std::vector<Run> m_runs;
    std::vector<std::byte> m_piece;
};

}  // namespace hf
