#pragma once

#include <array>
#include <functional>
#include <span>
#include <vector>

#include "chart/chart_view_model.h"
#include "chart/render/chart_canvas.h"
#include "shell/render/palette.h"
#include "store/day_record.h"

namespace hf {

// STICKLINE's WIDTH that makes a bar as wide as a candle's body; wider ones stop at the day's slot.
inline constexpr double kStickLineBodyWidth = 8;

// A formula's lines without a colour of their own take these in turn: the first as MA5 (or
// DIF, K), the next as MA10.
inline constexpr std::array<palette::Colour, 6> kFormulaColours = {palette::kWhite, palette::kYellow, palette::kMagenta,
                                                                   palette::kLime,  palette::kCyan,   palette::kRed};

// What a formula draws over the window: its lines that are not NODRAW and its drawings' places.
std::vector<std::span<const double>> drawnFormulaValues(const FormulaWindow& w);
// Whether a shown line stands on 0 (COLORSTICK, STICK, VOLSTICK): its zone's range then holds 0.
bool drawsSticks(const FormulaWindow& w);

// The formula's output lines as their attributes ask (colour, LINETHICKn, shape; NODRAW lines
// left out), then its drawing statements, on a zone whose values `y` maps to twips. Line k
// without a colour of its own takes kFormulaColours[k mod 6].
void paintFormula(Canvas& c, const DayGeometry& g, const FormulaWindow& w, std::span<const StockDayRecord> days,
                  const std::function<double(double)>& y);

}  // namespace hf
