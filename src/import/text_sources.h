#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "import/source_bar.h"
#include "store/security_code.h"

namespace hf {

// The kinds of text files met in practice, told apart by their first lines.
enum class TextKind {
    ClientExport,  // line 1 "600519 贵州茅台 日线 不复权", line 2 "日期 开盘 最高 最低 收盘 成交量 成交额"
    ChineseColumns,  // 日期,股票代码,开盘,收盘,最高,最低,成交量(lots),成交额(yuan),…
    TsCodeColumns,   // ts_code,trade_date,open,high,low,close,pre_close,…,vol(lots),amount(thousands)
    BaostockColumns,  // date,code,open,high,low,close,preclose,volume(shares),amount(yuan),adjustflag,…,tradestatus,…
    NameList,         // code,name or ts_code,symbol,name,… or code,code_name,…
    Unknown,
};

// The longest line a text source may have, header included: real rows are a few hundred bytes,
// and a bound keeps a file that is no table from being taken for one by its cut first line.
inline constexpr std::size_t kMaxTextLineBytes = 4096;

// The number of the first line longer than kMaxTextLineBytes (line end not counted), or nothing.
std::optional<std::int64_t> firstOverlongLine(std::string_view text);
// The refusal of a text with such a line.
Error overlongLineError(std::int64_t line);

// The kind of a text by its first lines (UTF-8, as decoded); Unknown when one is too long.
TextKind classifyText(std::string_view utf8Head);

// A stock's code with its market, from a text source.
struct NamedCode {
    Market market;
    std::string code;
    std::string name;  // UTF-8
};

// What a text file holds.
struct TextSource {
    TextKind kind = TextKind::Unknown;
    std::vector<StockBars> stocks;     // bars, one entry per stock of a supported market
    std::vector<NamedCode> names;      // a name list's entries, and the export's title name
    std::int64_t rows = 0;             // data rows read
    std::int64_t suspendedRows = 0;    // rows of days without trading, left out
    std::int64_t otherMarketRows = 0;  // rows of markets without a store of ours, left out
};

// Reads a whole text file of one of the kinds above. fileStem names the stock when the rows
// do not (a file "SH#600519.txt" or "sh600000.csv"). A file of unknown kind, adjusted prices,
// an undecidable volume unit or a malformed row is an error with the reason in Chinese.
Result<TextSource> parseTextSource(std::string_view utf8, std::string_view fileStem);

}  // namespace hf
