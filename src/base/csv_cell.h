#pragma once

#include <string>
#include <string_view>

namespace hf {

// One cell of a CSV file this program writes (docs/csv.md). A text a spreadsheet would run as a
// formula (it begins with '=', '+', '@', a tab, a carriage return, or '-' that does not begin a
// number) gets a leading apostrophe; then a cell holding a comma, a quote or a line break is
// quoted, its quotes doubled. Numbers such as "-3.5", "-1.98%" and "1e-05" stay as they are.
std::string csvCell(std::string_view text);

}  // namespace hf
