#pragma once

#include <limits>
#include <vector>

namespace hf {

// One value per day of a day file, oldest first; NaN where the indicator is not yet defined
// (an MA5 before the fifth day).
using Series = std::vector<double>;

inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

}  // namespace hf
