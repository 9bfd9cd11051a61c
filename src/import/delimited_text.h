#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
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

// The position of the first of names found in a header of lower-cased names, or -1.
int columnOf(const std::vector<std::string>& header, std::initializer_list<std::string_view> names);

// A date cell of a table as yyyymmdd: "YYYY-MM-DD", "YYYY/MM/DD" or "YYYYMMDD", a valid
// calendar day; blanks around it are ignored.
std::optional<std::int32_t> dateCellOf(std::string_view text);

}  // namespace hf
