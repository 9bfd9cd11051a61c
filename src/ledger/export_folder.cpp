/*
 * Exports four ledger tables as CSV files into one folder under fixed names, stopping at the first
 * that fails, and returns a message naming the folder.
 */
#include "ledger/export_folder.h"

namespace hf::ledger {
namespace {

// The tables are exported in this order.
constexpr ExportKind kAllKinds[] = {ExportKind::Trades, ExportKind::Cash, ExportKind::Holdings, ExportKind::History};

}  // namespace

const char* exportFileName(ExportKind kind) {
    switch (kind) {
        case ExportKind::Trades:
            return "交易记录.csv";
        case ExportKind::Cash:
            return "资金存取.csv";
        case ExportKind::Holdings:
            return "股票账户.csv";
        case ExportKind::History:
            return "资金走势.csv";
    }
    // Reached only for a value outside the four kinds, which gets an empty name.
    return "";
}

Result<std::string> exportAllTables(LedgerDb& db, const std::filesystem::path& folder) {
    for (ExportKind kind : kAllKinds)
        if (auto st = exportTable(db, kind, folder / exportFileName(kind)); !st) return st.error();
    return "已导出交易记录、资金存取、股票账户和资金走势四个表格到 " + folder.string();
}

}  // namespace hf::ledger
