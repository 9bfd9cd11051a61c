#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backtest/backtest.h"
#include "base/atomic_file.h"

namespace hf {

// The signals of a backtest as a spreadsheet file, written as the run goes and put in place
// atomically at the end (nothing replaced when the run fails): UTF-8 with a byte-order mark, CR
// LF, the columns 日期, 市场, 代码 (="600000"), 名称, then 持有N日收益% per hold period (the return in
// percent with two decimals; empty where the signal is left out). Cells through csvCell.
class BacktestCsv final {
public:
    BacktestCsv(std::filesystem::path file, std::vector<int> holds);

    // Opens the temporary beside the file and writes the title row.
    Status open();
    Status add(const BacktestHit& hit);
    Status commit();

private:
    Status flush();

    AtomicFileWriter m_writer;
    std::vector<int> m_holds;
    std::string m_buffer;
};

// The title row and one signal's row, without line ends.
std::string backtestCsvTitles(const std::vector<int>& holds);
std::string backtestCsvRow(const BacktestHit& hit);

}  // namespace hf
