#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/market.h"

namespace hf {

// The one rule of which market a stock code belongs to, for every reader and command.

// Where a code belongs.
enum class ExchangeTag { None, Shanghai, Shenzhen, Beijing, Other };

// A code as data sources write it: "600000", "sh600000", "600000.SH", "sh.600000",
// "SH#600000" (letters in either case). digits are the six digits; tag the market the
// prefix or suffix named (None when there was none).
struct SecurityCode {
    ExchangeTag tag = ExchangeTag::None;
    std::string digits;
};

// Nothing when the text holds no six-digit code in one of those forms. Blanks and quotes
// around the code are passed over (fields of text files).
std::optional<SecurityCode> parseSecurityCode(std::string_view text);

// A code typed as a command argument: exactly six digits, alone or in one of the forms above,
// with a market prefix or suffix of sh, sz or bj (ss, sse, szse and bse too); no blanks, quotes
// or other characters. Anything else gives nothing: a longer code is refused, never cut.
std::optional<SecurityCode> parseCodeArgument(std::string_view text);

// The tag of a market prefix or folder name ("sh", "SZ", "bj", "ds" ...); None for an empty one.
ExchangeTag tagOfMarketName(std::string_view name);

// The market of a six-digit code without prefix, from the number ranges of the exchanges:
// 60/68/90 and funds 5 in Shanghai; 00/30/20, indices 39 and funds 15/16/18 in Shenzhen; 43/83/87/88/92
// are Beijing. Anything else (bonds 1xxxxx other than those funds, which both exchanges use)
// has no market.
ExchangeTag tagOfBareCode(std::string_view digits);

// Where a code belongs: the market its prefix or suffix names, else the market of the folder it
// was found in (a client's sh/, sz/ or bj/), else its number range.
ExchangeTag exchangeOf(const SecurityCode& code, ExchangeTag folder = ExchangeTag::None);

// The store market of a tag, or nothing for a tag of no market of ours (Other, None).
std::optional<Market> marketOfTag(ExchangeTag tag);

// The words a user reads for a skipped market: "其他市场" (every market without a store of ours).
const char* skippedMarketText(ExchangeTag tag);

// Indices: Shanghai 000xxx, 880xxx, 999xxx; Shenzhen 399xxx; Beijing 899xxx (北证50 899050).
bool isIndexCode(Market market, std::string_view digits);

// Client day files keep prices in thousandths for funds and bonds (Shanghai 1xxxxx and
// 5xxxxx, Shenzhen 1xxxxx), in hundredths for everything else (every Beijing code).
bool dayFilePricesInThousandths(Market market, std::string_view digits);

// The decimals a price of the code is shown and exported with: 3 for the codes whose prices
// are quoted to the thousandth (funds such as ETFs and LOFs, and bonds: Shanghai 1xxxxx and
// 5xxxxx, Shenzhen 1xxxxx), 2 for stocks and indices.
int priceDecimals(Market market, std::string_view digits);

}  // namespace hf
