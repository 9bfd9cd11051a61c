#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "store/events_file.h"
#include "store/market.h"

namespace hf {

// The dividend tables (分红送配) users fetch from the common open data libraries, told apart by
// their header line like the bar tables:
enum class DividendTableKind {
    Per10Columns,  // 送股,转增,派息[,配股,配股价格],除权除息日 — per 10 shares, a code column or the file name
    TsCodeColumns,    // ts_code,…,stk_div[,stk_bo_rate,stk_co_rate],cash_div[,cash_div_tax],…,ex_date — per share
    BaostockColumns,  // code,…,dividOperateDate,dividCashPsBeforeTax,…,dividStocksPs[,dividReserveToStockPs] — per
                      // share
    NotADividendTable,
};

// The kind of a table by its header line (UTF-8).
DividendTableKind classifyDividendHeader(std::string_view headerLine);

struct MarketEvent {
    Market market;
    ExRightsEvent event;  // per 10 shares, as the events files keep them
};

struct DividendTable {
    DividendTableKind kind = DividendTableKind::NotADividendTable;
    std::vector<MarketEvent> events;
    std::int64_t notCarriedOut = 0;  // rows without an ex-date (plans, 不分配): left out
    std::int64_t otherMarket = 0;    // rows of markets without a store of ours: left out
};

// Reads a whole dividend table (UTF-8). Per-share values are turned into per-10 ones; the cash
// is the one before tax. A value that is no number or lies outside what a corporate action can
// be (valueOutOfBounds) refuses the table, naming its line and column: "第3行「派息」列…".
Result<DividendTable> parseDividendTable(std::string_view utf8, std::string_view fileStem);

}  // namespace hf
