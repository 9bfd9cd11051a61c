#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hf {

// Calls row for every line of a comma- or tab-separated text, with its fields (quotes removed,
// surrounding blanks trimmed). Blank lines are left out. Returns false when the text is not
// well-formed (a quote left open or standing inside an unquoted field).
bool forEachDelimitedRow(std::string_view text, char delimiter,
                         const std::function<void(const std::vector<std::string>& fields)>& row);

// A header name in lower case (ASCII letters only), for matching column names.
std::string lowerAscii(std::string_view s);

}  // namespace hf
