#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace hf {

// The text of a file written by another program, as UTF-8: UTF-8 with or without a byte
// order mark, else GB18030 (which holds GBK, the encoding of Excel on Chinese Windows).
// Bytes that are neither give a BadFormat-style error naming the encoding problem.
Result<std::string> decodeForeignText(std::string_view bytes);

// True when the bytes are well-formed UTF-8.
bool isUtf8(std::string_view bytes);

}  // namespace hf
