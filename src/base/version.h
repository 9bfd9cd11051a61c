#pragma once

#include <string_view>

namespace hf {

// The program's version, set once in the top-level CMakeLists.txt (project VERSION).
std::string_view programVersion();

}  // namespace hf
