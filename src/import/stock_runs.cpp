/*
 * Spills import records into one unlinked temporary file and hands them back grouped by stock.
 * open must come first. addRun appends each chunk at the file's end and keeps that run's per-stock
 * counts, with a cursor starting at the run's first byte. readNextStock visits every run for the
 * next stock number and advances that run's cursor past the records it read. So within a run the
 * records must already be grouped in stock-number order, and stocks must be read back in that same
 * order.
 */
#include "import/stock_runs.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "base/file_handle.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "hfimport.run.tmp";
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

}  // namespace

StockRuns::~StockRuns() = default;

Status StockRuns::open(const fs::path& dir, std::size_t recordSize) {
    m_recordSize = recordSize;
    m_path = dir / (std::string(kPrefix) + std::to_string(::getpid()));
    // A file of this name is a leftover of a killed run of this same process id.
    ::unlink(m_path.c_str());
    auto file = FileHandle::open(m_path, FileHandle::Mode::CreateNew);
    if (!file) return file.error();
    m_file.emplace(std::move(*file));
    ::unlink(m_path.c_str());
    return success();
}

Status StockRuns::addRun(std::span<const std::byte> records, std::span<const std::uint32_t> counts) {
    if (auto s = m_file->writeAt(m_end, records); !s) return s;
    m_runs.push_back(Run{m_end, std::vector<std::uint32_t>(counts.begin(), counts.end())});
    m_end += static_cast<std::int64_t>(records.size());
    return success();
}

Result<std::int64_t> StockRuns::readNextStock(const std::function<void(std::span<const std::byte>)>& take) {
    const std::uint32_t stock = m_nextStock++;
    // Each piece holds about 1 MiB of whole records. With 32-byte records that is 32768 records; a
    // record larger than 1 MiB still yields one record per piece.
    const std::size_t perPiece = std::max<std::size_t>(1, kPieceBytes / m_recordSize);
    std::int64_t total = 0;
    for (Run& run : m_runs) {
        // A run whose counts are shorter than this stock number holds none of its records.
        if (stock >= run.counts.size()) continue;
        for (std::size_t left = run.counts[stock]; left > 0;) {
            const std::size_t n = std::min(left, perPiece);
            m_piece.resize(n * m_recordSize);
            if (auto s = m_file->readAt(run.cursor, m_piece); !s) return s.error();
            take(m_piece);
            run.cursor += static_cast<std::int64_t>(m_piece.size());
            left -= n;
            total += static_cast<std::int64_t>(n);
        }
    }
    return total;
}

}  // namespace hf
