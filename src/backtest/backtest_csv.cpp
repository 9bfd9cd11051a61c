/*
 * Turns backtest signals into CSV rows and writes them through an AtomicFileWriter, buffering them
 * in memory. open starts the buffer with the byte-order mark and the title row; add appends one
 * row per signal and flushes once the buffer reaches kFlushBytes; commit flushes the rest and then
 * commits. Calls go open, add as often as needed, then commit.
 */
#include "backtest/backtest_csv.h"

#include <span>

#include "base/csv_cell.h"
#include "base/numbers.h"
#include "query/list_export.h"

namespace hf {
namespace {

// 1 MiB, that is 1,048,576 bytes.
constexpr std::size_t kFlushBytes = 1 << 20;

}  // namespace

std::string backtestCsvTitles(const std::vector<int>& holds) {
    std::string row = "日期,市场,代码,名称";
    for (int n : holds) row += ",持有" + std::to_string(n) + "日收益%";
    return row;
}

std::string backtestCsvRow(const BacktestHit& hit) {
    std::string row =
        std::to_string(hit.date) + ',' + marketChar(hit.market) + ',' + codeField(hit.code) + ',' + csvCell(hit.name);
    for (const HoldReturn& r : hit.returns) {
        row += ',';
        // The value is scaled by 100 with two decimals, e.g. 0.0523 gives 5.23; a left-out return
        // still gets its comma but an empty cell.
        if (r.leftOut == LeftOut::None) row += csvCell(FormatFixed(r.value * 100, 2));
    }
    return row;
}

BacktestCsv::BacktestCsv(std::filesystem::path file, std::vector<int> holds)
    : m_writer(std::move(file)), m_holds(std::move(holds)) {}

Status BacktestCsv::open() {
    if (auto s = m_writer.open(); !s) return s;
    m_buffer = "\xEF\xBB\xBF" + backtestCsvTitles(m_holds) + "\r\n";
    return success();
}

Status BacktestCsv::add(const BacktestHit& hit) {
    m_buffer += backtestCsvRow(hit);
    m_buffer += "\r\n";
    return m_buffer.size() >= kFlushBytes ? flush() : success();
}

Status BacktestCsv::flush() {
    auto s = m_writer.write(std::as_bytes(std::span(m_buffer.data(), m_buffer.size())));
    // The buffer is cleared even when the write fails, and that failure is returned.
    m_buffer.clear();
    return s;
}

Status BacktestCsv::commit() {
    if (auto s = flush(); !s) return s;
    return m_writer.commit();
}

}  // namespace hf
