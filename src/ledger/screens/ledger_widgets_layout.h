#pragma once

// The sizes of the ledger screens' shared widgets, the data grid and the navigator bar, in
// twips; each screen's own table says where they stand.

namespace hf::ledger::widgetsLayout {

inline constexpr int kGridRowHeight = 300;
inline constexpr int kGridRowHeaderWidth = 240;  // the narrow column left of the rows

inline constexpr int kNavigatorButtonWidth = 330;  // |◀ ◀ ▶ ▶|
inline constexpr int kNavigatorBorder = 15;        // around the buttons and the caption

}  // namespace hf::ledger::widgetsLayout
