/*
 * Converts chart options to and from their settings texts, steps the price-line and lower-pane
 * switches through the built-in choices and then the book formulas, and cuts whole-file indicator
 * and formula series down to the days of a shown window. The keys work in pairs: a writer
 * (priceLinesKey, lowerPaneKey, maShownKey or the *Setting functions) and a reader that maps any
 * text it does not know to Focus, None or no MA. All window cutting goes through slice, which
 * returns an empty span when a series ends before the window's last day, so a drawn span may be
 * shorter than the window.
 */
#include "chart/chart_view_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace hf {
namespace {

std::span<const double> slice(const Series& s, DaySpan span) {
    // The window's first day is 1-based, hence the offset first - 1: first 3 and shown 5 take
    // elements 2 to 6. No days shown, or a series too short, gives an empty span instead of a view
    // past the series' end.
    if (span.shown <= 0 || static_cast<std::int64_t>(s.size()) < span.last()) return {};
    return std::span(s).subspan(static_cast<std::size_t>(span.first - 1), static_cast<std::size_t>(span.shown));
}

}  // namespace

// Focus leaves the switch and reaches the return below it, so an enum value outside the cases also
// gives "focus".
std::string_view priceLinesKey(PriceLines lines) {
    switch (lines) {
        case PriceLines::MovingAverages:
            return "ma";
        case PriceLines::Boll:
            return "boll";
        case PriceLines::Formula:
            return "formula";
        case PriceLines::Focus:
            break;
    }
    return "focus";
}

std::string_view lowerPaneKey(LowerPane pane) {
    switch (pane) {
        case LowerPane::Macd:
            return "macd";
        case LowerPane::Kdj:
            return "kdj";
        case LowerPane::Rsi:
            return "rsi";
        case LowerPane::Formula:
            return "formula";
        case LowerPane::None:
            break;
    }
    return "none";
}

// "formula" and every unknown text read as Focus. A formula choice is read back only by
// applyPriceLinesSetting through its prefix, and the chart command rejects a --lines text whose
// key, read back, differs from it.
PriceLines priceLinesFromKey(std::string_view key) {
    if (key == "ma") return PriceLines::MovingAverages;
    if (key == "boll") return PriceLines::Boll;
    return PriceLines::Focus;
}

// As with the price lines, "formula" and every unknown text read as None.
LowerPane lowerPaneFromKey(std::string_view key) {
    if (key == "macd") return LowerPane::Macd;
    if (key == "kdj") return LowerPane::Kdj;
    if (key == "rsi") return LowerPane::Rsi;
    return LowerPane::None;
}

// The periods of the checked entries, joined by commas in kMaPeriods order: {true, false, true,
// false} gives the first and third periods. Nothing checked gives "none", which maShownFromKey
// reads back as all false.
std::string maShownKey(const std::array<bool, 4>& shown) {
    std::string key;
    for (std::size_t k = 0; k < shown.size(); ++k)
        if (shown[k]) key += (key.empty() ? "" : ",") + std::to_string(kMaPeriods[k]);
    return key.empty() ? "none" : key;
}

// Each comma-separated part sets the flag whose period's decimal text equals it. Unknown or empty
// parts and "none" set nothing, and a repeated period sets the same flag again. When no comma is
// left, the remainder is cleared, which ends the loop.
std::array<bool, 4> maShownFromKey(std::string_view key) {
    std::array<bool, 4> shown{};
    while (!key.empty()) {
        const auto comma = key.find(',');
        const std::string_view part = key.substr(0, comma);
        for (std::size_t k = 0; k < kMaPeriods.size(); ++k)
            if (part == std::to_string(kMaPeriods[k])) shown[k] = true;
        key = comma == std::string_view::npos ? std::string_view{} : key.substr(comma + 1);
    }
    return shown;
}

// Formula also leads to Focus, because it is the step after the last formula.
PriceLines nextPriceLines(PriceLines lines) {
    return lines == PriceLines::Focus            ? PriceLines::MovingAverages
           : lines == PriceLines::MovingAverages ? PriceLines::Boll
                                                 : PriceLines::Focus;  // after BOLL and a formula
}

// None, Macd, Kdj, Rsi, then back to None; Formula also returns to None.
LowerPane nextLowerPane(LowerPane pane) {
    return pane == LowerPane::None   ? LowerPane::Macd
           : pane == LowerPane::Macd ? LowerPane::Kdj
           : pane == LowerPane::Kdj  ? LowerPane::Rsi
                                     : LowerPane::None;
}

std::string priceLinesSetting(const ChartOptions& options) {
    if (options.priceLines == PriceLines::Formula) return std::string(kFormulaSettingPrefix) + options.priceFormula;
    return std::string(priceLinesKey(options.priceLines));
}

std::string lowerPaneSetting(const ChartOptions& options) {
    if (options.pane == LowerPane::Formula) return std::string(kFormulaSettingPrefix) + options.paneFormula;
    return std::string(lowerPaneKey(options.pane));
}

void applyPriceLinesSetting(ChartOptions& options, std::string_view text) {
    // The text must be longer than the prefix, so a bare "formula:" falls to priceLinesFromKey and
    // becomes Focus. The formula name is cleared for every other choice, which matters because
    // ChartOptions' equality compares it.
    const bool formula = text.starts_with(kFormulaSettingPrefix) && text.size() > kFormulaSettingPrefix.size();
    options.priceLines = formula ? PriceLines::Formula : priceLinesFromKey(text);
    options.priceFormula = formula ? std::string(text.substr(kFormulaSettingPrefix.size())) : std::string();
}

void applyLowerPaneSetting(ChartOptions& options, std::string_view text) {
    // The same rule as for the price lines: only a prefix followed by a name chooses a formula.
    const bool formula = text.starts_with(kFormulaSettingPrefix) && text.size() > kFormulaSettingPrefix.size();
    options.pane = formula ? LowerPane::Formula : lowerPaneFromKey(text);
    options.paneFormula = formula ? std::string(text.substr(kFormulaSettingPrefix.size())) : std::string();
}

namespace {

// The formula after `current` in formulas; nothing after the last one or for a name not there.
std::optional<std::string> formulaAfter(std::span<const std::string> formulas, const std::string& current) {
    // A name listed twice matches its first occurrence.
    const auto it = std::find(formulas.begin(), formulas.end(), current);
    if (it == formulas.end() || it + 1 == formulas.end()) return std::nullopt;
    return *(it + 1);
}

}  // namespace

// With formulas {A, B}, the steps run Boll, A, B, Focus. If the list is empty, Boll goes straight
// to Focus. If the current formula is no longer in the list, next stays empty and nextPriceLines
// turns Formula into Focus.
void stepPriceLines(ChartOptions& options, std::span<const std::string> formulas) {
    std::optional<std::string> next;
    if (options.priceLines == PriceLines::Formula)
        next = formulaAfter(formulas, options.priceFormula);
    else if (options.priceLines == PriceLines::Boll && !formulas.empty())
        next = formulas.front();
    options.priceLines = next ? PriceLines::Formula : nextPriceLines(options.priceLines);
    options.priceFormula = next.value_or(std::string());
}

// The pane cycles the same way: Rsi, then the first formula, then each later formula, then None.
void stepLowerPane(ChartOptions& options, std::span<const std::string> formulas) {
    std::optional<std::string> next;
    if (options.pane == LowerPane::Formula)
        next = formulaAfter(formulas, options.paneFormula);
    else if (options.pane == LowerPane::Rsi && !formulas.empty())
        next = formulas.front();
    options.pane = next ? LowerPane::Formula : nextLowerPane(options.pane);
    options.paneFormula = next.value_or(std::string());
}

// Each output line and each of a drawing's four value series is cut by slice. Labels and styles
// are copied whole, so their counts stay those of the formula.
FormulaWindow formulaWindow(const ChartFormula& formula, DaySpan span) {
    FormulaWindow w;
    w.name = formula.name;
    w.labels = formula.labels;
    for (const Series& s : formula.values) w.lines.push_back(slice(s, span));
    w.styles = formula.styles;
    for (const DrawingValues& d : formula.drawings)
        w.drawings.push_back({d.kind, d.colour, d.text, slice(d.at, span), slice(d.to, span), slice(d.size, span),
                              slice(d.hollow, span)});
    return w;
}

// day is 1-based within the window, and anything below 1 gives the name alone. labels must have at
// least as many entries as lines. A day past a line's end, including a line that slice left empty,
// reads as kNoValue.
std::string formulaValuesText(const FormulaWindow& window, std::int64_t day, int decimals) {
    std::string text = window.name;
    if (day < 1) return text;
    const auto at = static_cast<std::size_t>(day - 1);
    for (std::size_t k = 0; k < window.lines.size(); ++k) {
        text += "  " + window.labels[k] + ":";
        const double v = at < window.lines[k].size() ? window.lines[k][at] : kNoValue;
        if (std::isnan(v)) {
            text += "—";
            continue;
        }
        char number[64];
        // The precision comes from decimals: 10.5 with 2 gives "10.50", making "NAME
        // LABEL:10.50". snprintf truncates to the buffer and does not overrun it.
        std::snprintf(number, sizeof number, "%.*f", decimals, v);
        text += number;
    }
    return text;
}

// The volume averages go with either the moving averages or the bands. A formula on either side
// sets none of the built-in flags.
IndicatorChoice indicatorsDrawn(const ChartOptions& options) {
    IndicatorChoice c;
    c.ma = options.priceLines == PriceLines::MovingAverages;
    c.boll = options.priceLines == PriceLines::Boll;
    c.volumeMa = c.ma || c.boll;
    c.macd = options.pane == LowerPane::Macd;
    c.kdj = options.pane == LowerPane::Kdj;
    c.rsi = options.pane == LowerPane::Rsi;
    return c;
}

// priceFormula and paneFormula are left at their defaults here. The caller fills them with
// formulaWindow over the same span, as the chart command does.
WindowSeries windowSeries(const IndicatorSet& set, DaySpan span) {
    WindowSeries w;
    for (std::size_t k = 0; k < 4; ++k) w.ma[k] = slice(set.ma[k], span);
    w.bollMid = slice(set.boll.mid, span);
    w.bollUpper = slice(set.boll.upper, span);
    w.bollLower = slice(set.boll.lower, span);
    w.dif = slice(set.macd.dif, span);
    w.dea = slice(set.macd.dea, span);
    w.macd = slice(set.macd.bar, span);
    w.k = slice(set.kdj.k, span);
    w.d = slice(set.kdj.d, span);
    w.j = slice(set.kdj.j, span);
    for (std::size_t k = 0; k < 3; ++k) w.rsi[k] = slice(set.rsi[k], span);
    for (std::size_t k = 0; k < 2; ++k) w.volumeMa[k] = slice(set.volumeMa[k], span);
    return w;
}

}  // namespace hf
