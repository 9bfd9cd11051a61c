/*
 * Parses stock codes in the forms data sources and users write them, and decides which exchange a
 * code belongs to and how its prices are treated. parseSecurityCode drops surrounding blanks, tabs
 * and quotes, then accepts six bare digits, a suffix form such as "600000.SH" or a letter prefix
 * such as "sh600000". parseCodeArgument narrows that to plain characters and known markets.
 * exchangeOf picks a market from the code's own tag, else a folder tag, else tagOfBareCode's
 * number ranges. marketOfTag turns the tag into a store Market, which isIndexCode,
 * dayFilePricesInThousandths and priceDecimals take together with the digits.
 */
#include "store/security_code.h"

#include <algorithm>
#include <cctype>

namespace hf {
namespace {

bool allDigits(std::string_view s) {
    // An empty view gives false, and only ASCII '0' to '9' count, whatever the locale.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char keeps bytes above 127, such as GBK text, from reaching
    // std::tolower as negative values.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

ExchangeTag tagOfMarketName(std::string_view name) {
    const std::string n = lower(name);
    // An empty name gives None, not Other, so exchangeOf falls through to the next source of the
    // market.
    if (n.empty()) return ExchangeTag::None;
    if (n == "sh" || n == "ss" || n == "sse") return ExchangeTag::Shanghai;
    if (n == "sz" || n == "szse") return ExchangeTag::Shenzhen;
    if (n == "bj" || n == "bse") return ExchangeTag::Beijing;
    return ExchangeTag::Other;
}

std::optional<SecurityCode> parseSecurityCode(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '"')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '"')) text.remove_suffix(1);
    // Fewer than six characters cannot hold the six digits of any form.
    if (text.size() < 6) return std::nullopt;
    if (allDigits(text)) {
        // All digits but longer, such as "6000001", is refused rather than cut to six.
        if (text.size() != 6) return std::nullopt;
        return SecurityCode{ExchangeTag::None, std::string(text)};
    }
    // Suffix form: 600000.SH
    if (text.size() > 7 && text[6] == '.' && allDigits(text.substr(0, 6)))
        return SecurityCode{tagOfMarketName(text.substr(7)), std::string(text.substr(0, 6))};
    // Prefix forms: sh600000, sh.600000, SH#600000
    const std::string_view digits = text.substr(text.size() - 6);
    // The prefix forms end in the six digits. "600000." has only seven characters, so it misses
    // the suffix test, and its last six "00000." fail here.
    if (!allDigits(digits)) return std::nullopt;
    std::string_view prefix = text.substr(0, text.size() - 6);
    // Only one separator is dropped: "sh.600000" gives the prefix "sh", while "sh..600000" keeps
    // "sh." and fails the letter test below.
    if (!prefix.empty() && (prefix.back() == '.' || prefix.back() == '#')) prefix.remove_suffix(1);
    if (prefix.empty() ||
        !std::all_of(prefix.begin(), prefix.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    return SecurityCode{tagOfMarketName(prefix), std::string(digits)};
}

std::optional<SecurityCode> parseCodeArgument(std::string_view text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        // Blanks, tabs and quotes fail this test, so an argument never gets the trimming that
        // parseSecurityCode applies to file fields.
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '#';
    });
    if (!plain) return std::nullopt;
    auto code = parseSecurityCode(text);
    // An unknown market name (Other) is refused, while bare digits (None) pass.
    if (!code || code->tag == ExchangeTag::Other) return std::nullopt;
    return code;
}

ExchangeTag exchangeOf(const SecurityCode& code, ExchangeTag folder) {
    if (code.tag != ExchangeTag::None) return code.tag;
    if (folder != ExchangeTag::None) return folder;
    // With no prefix and no folder, "600000" falls to its number range: "60" gives Shanghai.
    return tagOfBareCode(code.digits);
}

ExchangeTag tagOfBareCode(std::string_view d) {
    if (d.size() != 6) return ExchangeTag::Other;
    const std::string_view two = d.substr(0, 2);
    // Any code starting with '5', such as "510300", is Shanghai.
    if (two == "60" || two == "68" || two == "90" || d[0] == '5') return ExchangeTag::Shanghai;
    // Of the codes starting with '1', only 15, 16 and 18 are placed in Shenzhen. Shanghai's 1xxxxx
    // codes and the rest give Other.
    if (two == "00" || two == "30" || two == "39" || two == "20" || two == "15" || two == "16" || two == "18")
        return ExchangeTag::Shenzhen;
    if (two == "43" || two == "83" || two == "87" || two == "88" || two == "92") return ExchangeTag::Beijing;
    return ExchangeTag::Other;
}

std::optional<Market> marketOfTag(ExchangeTag tag) {
    if (tag == ExchangeTag::Shanghai) return Market::Shanghai;
    if (tag == ExchangeTag::Shenzhen) return Market::Shenzhen;
    if (tag == ExchangeTag::Beijing) return Market::Beijing;
    // None and Other have no store market.
    return std::nullopt;
}

// The tag is ignored, so every skipped market shows the same words.
const char* skippedMarketText(ExchangeTag) { return "其他市场"; }

bool isIndexCode(Market market, std::string_view d) {
    switch (market) {
        case Market::Shanghai:
            // The market decides: "000001" is an index under Shanghai but not under Shenzhen.
            return d.starts_with("000") || d.starts_with("880") || d.starts_with("999");
        case Market::Shenzhen:
            return d.starts_with("399");
        case Market::Beijing:
            return d.starts_with("899");
    }
    return false;
}

bool dayFilePricesInThousandths(Market market, std::string_view d) {
    // Checked first so that d[0] below is never read from an empty view.
    if (d.empty()) return false;
    switch (market) {
        case Market::Shanghai:
            return d[0] == '1' || d[0] == '5';
        case Market::Shenzhen:
            return d[0] == '1';
        case Market::Beijing:
            return false;  // stocks only, quoted to the fen
    }
    return false;
}

// Shanghai "510300" gives 3, Shanghai "600000" gives 2, and every Beijing code gives 2.
int priceDecimals(Market market, std::string_view digits) { return dayFilePricesInThousandths(market, digits) ? 3 : 2; }

}  // namespace hf
