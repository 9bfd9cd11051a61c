#pragma once

#include <cstdint>
#include <optional>

#include "store/events_file.h"

namespace hf {

// A price carried through ex-rights events, p → (a·p + s) ÷ d, in exact integers: the events'
// per-10-share figures are decimals of at most six places, so the adjusted price is an exact
// fraction and is rounded once, half away from zero, to the places it is shown with. (Rounding
// a binary approximation to thousandths first and to cents when shown puts 18.8846 at 18.89.)
// A map whose numbers would not fit, or an event whose figures are no such decimals (the share
// change a source's pre-close implies), is not exact; the caller then uses floating point.
class ExactPriceMap final {
public:
    ExactPriceMap() = default;  // the identity
    static ExactPriceMap ofEvent(const ExRightsEvent& event);

    // This map applied after first.
    ExactPriceMap after(const ExactPriceMap& first) const;

    // A price in thousandths of a yuan carried through, rounded half away from zero to places
    // decimals (2 or 3) and given again in thousandths; nothing when the map is not exact.
    std::optional<std::int32_t> apply(std::int32_t thousandths, int places) const;

    bool exact() const { return m_exact; }
    bool identity() const { return m_exact && m_s == 0 && m_a == m_d; }

private:
    void reduce();

    __int128 m_a = 1;
    __int128 m_s = 0;
    __int128 m_d = 1;
    bool m_exact = true;
};

}  // namespace hf
