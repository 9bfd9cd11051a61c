/*
 * Resolves typed stock codes against the market name tables. lookupCode encodes the trimmed code
 * to GBK and compares it with each record's raw code field. Matching names are turned back into
 * UTF-8. parseTypedCode maps a parsed exchange tag onto a market. nameTablesExist checks only the
 * two tables the trade screen needs.
 */
#include "ledger/code_lookup.h"

#include "base/gbk.h"
#include "base/trim.h"
#include "store/record_file.h"
#include "store/security_code.h"
#include "store/store.h"

namespace hf::ledger {
namespace {

// A missing table counts as no match, but any other read error is returned. The first record with
// an equal code wins, and its name is converted from GBK.
Result<std::optional<std::string>> find(const std::filesystem::path& table, const std::string& codeGbk) {
    auto records = readNameTable(table);
    if (!records && records.error().kind == Error::Kind::NotFound) return std::optional<std::string>{};
    if (!records) return records.error();
    for (const auto& r : *records) {
        const auto field = r.codeField();
        const std::string code(reinterpret_cast<const char*>(field.data()), field.size());
        if (code == codeGbk) {
            const auto name = r.nameField();
            return std::optional<std::string>(
                gbkToUtf8(std::string(reinterpret_cast<const char*>(name.data()), name.size())));
        }
    }
    return std::optional<std::string>{};
}

}  // namespace

std::optional<TypedCode> parseTypedCode(const std::string& text) {
    const auto parsed = parseSecurityCode(std::string(trimBlanks(text)));
    if (!parsed) return std::nullopt;
    switch (parsed->tag) {
        case ExchangeTag::None:
            return TypedCode{parsed->digits, std::nullopt};
        case ExchangeTag::Shanghai:
            return TypedCode{parsed->digits, Market::Shanghai};
        case ExchangeTag::Shenzhen:
            return TypedCode{parsed->digits, Market::Shenzhen};
        case ExchangeTag::Beijing:
            return TypedCode{parsed->digits, Market::Beijing};
        // A tag for an exchange outside the three markets yields nothing rather than a code
        // without a market.
        case ExchangeTag::Other:
            break;
    }
    return std::nullopt;
}

// All three tables are searched, so one code can be found in several markets. The first table that
// fails to read ends the lookup with its error.
Result<CodeLookup> lookupCode(const std::filesystem::path& appDir, const std::string& code) {
    const Store store(appDir);
    const std::string c = utf8ToGbk(std::string(trimBlanks(code)));
    CodeLookup out;
    auto sh = find(store.nameTablePath(Market::Shanghai), c);
    if (!sh) return sh.error();
    auto sz = find(store.nameTablePath(Market::Shenzhen), c);
    if (!sz) return sz.error();
    auto bj = find(store.nameTablePath(Market::Beijing), c);
    if (!bj) return bj.error();
    out.shanghaiName = *sh;
    out.shenzhenName = *sz;
    out.beijingName = *bj;
    return out;
}

const std::optional<std::string>& CodeLookup::nameIn(Market market) const {
    switch (market) {
        case Market::Shanghai:
            return shanghaiName;
        case Market::Shenzhen:
            return shenzhenName;
        case Market::Beijing:
            return beijingName;
    }
    // Reached only for a value outside the listed markets.
    return shanghaiName;
}

std::vector<Market> CodeLookup::markets() const {
    std::vector<Market> out;
    for (Market m : kMarkets)
        if (nameIn(m)) out.push_back(m);
    return out;
}

bool nameTablesExist(const std::filesystem::path& appDir) {
    const Store store(appDir);
    return store.hasNameTable(Market::Shanghai) && store.hasNameTable(Market::Shenzhen);
}

}  // namespace hf::ledger
