#include "ledger/security_kind.h"

#include "store/security_code.h"

namespace hf::ledger {

SecurityKind securityKind(int market, std::string_view code) {
    if (code.size() < 2) return SecurityKind::Stock;
    if (market == 0) {
        const ExchangeTag tag = tagOfBareCode(code);
        market = tag == ExchangeTag::Shanghai ? 1 : tag == ExchangeTag::Shenzhen ? 2 : 0;
    }
    const char first = code[0];
    const char second = code[1];
    if (market == 1) {
        if (first == '5') return SecurityKind::Fund;
        if (first == '0' || first == '1' || first == '2') return SecurityKind::Bond;
    } else if (first == '1') {
        // Shenzhen, or a code of neither market's stock ranges: 10 to 13 are bonds in both.
        if (market == 2 && (second == '5' || second == '6' || second == '8')) return SecurityKind::Fund;
        if (second >= '0' && second <= '3') return SecurityKind::Bond;
    }
    return SecurityKind::Stock;
}

}  // namespace hf::ledger
