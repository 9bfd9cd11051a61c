#pragma once

#include <cmath>
#include <map>
#include <string>

#include "formula/column_eval.h"
#include "formula/parser.h"

namespace hf::test {

inline constexpr double N = kNoValue;

// Days given field by field; a field not given is undefined on every day.
class FakeSeries final : public SeriesSource {
public:
    FakeSeries(std::size_t days, std::map<InputField, Series> fields) : m_days(days), m_fields(std::move(fields)) {}
    std::size_t days() const override { return m_days; }
    Series field(InputField f) const override {
        const auto it = m_fields.find(f);
        return it == m_fields.end() ? Series(m_days, kNoValue) : it->second;
    }

private:
    std::size_t m_days;
    std::map<InputField, Series> m_fields;
};

inline CompiledFormula compiled(const std::string& text) {
    auto f = compileFormula(text);
    if (auto* e = std::get_if<FormulaError>(&f)) throw std::runtime_error(text + ": " + e->text());
    return std::get<CompiledFormula>(std::move(f));
}

// Both undefined, or the same number (within rounding of the last digits when near is set).
inline bool sameValue(double a, double b, double near = 0) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return near == 0 ? a == b : std::fabs(a - b) <= near * std::max(1.0, std::fabs(b));
}

inline std::string seriesText(const Series& s) {
    std::string out;
    for (double v : s) out += (out.empty() ? "" : ", ") + (std::isnan(v) ? std::string("N") : std::to_string(v));
    return "{" + out + "}";
}

}  // namespace hf::test
