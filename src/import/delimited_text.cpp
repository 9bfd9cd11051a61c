/*
 * Splits delimited text into rows of fields with libcsv, and adds helpers for matching header
 * columns and reading date cells. The parser's field callback appends each field to a RowState
 * buffer. The row-end callback hands the finished row to the caller's function and then clears the
 * buffer.
 */
#include "import/delimited_text.h"

#include <csv.h>

#include <algorithm>
#include <charconv>

#include "base/trim.h"
#include "import/demo_import.h"

namespace hf {
namespace {

struct RowState {
    std::vector<std::string> fields;
    // Points at the caller's function, which forEachDelimitedRow holds for the whole parse.
    const std::function<void(const std::vector<std::string>&)>* row;
};

void onField(void* data, std::size_t length, void* state) {
    auto* s = static_cast<RowState*>(state);
    // A null data pointer is stored as an empty field.
    s->fields.emplace_back(data ? static_cast<const char*>(data) : "", data ? length : 0);
}

void onRowEnd(int, void* state) {
    auto* s = static_cast<RowState*>(state);
    (*s->row)(s->fields);
    s->fields.clear();
}

// Only the blank is trimmed: a tab may be the delimiter.
int isBlank(unsigned char c) { return c == ' ' ? 1 : 0; }

}  // namespace

bool forEachDelimitedRow(std::string_view text, char delimiter,
                         const std::function<void(const std::vector<std::string>&)>& row) {
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) return false;
    csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
    csv_set_space_func(&parser, isBlank);
    RowState state{{}, &row};
    // Success needs every byte consumed. csv_fini then flushes a last row that has no line end,
    // and a failure there also makes the result false.
    bool ok = csv_parse(&parser, text.data(), text.size(), onField, onRowEnd, &state) == text.size();
    if (csv_fini(&parser, onField, onRowEnd, &state) != 0) ok = false;
    csv_free(&parser);
    return ok;
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

int columnOf(const std::vector<std::string>& header, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        const auto it = std::find(header.begin(), header.end(), name);
        if (it != header.end()) return static_cast<int>(it - header.begin());
    }
    return -1;
}

std::optional<std::int32_t> dateCellOf(std::string_view text) {
    text = trimBlanks(text);
    std::string digits;
    // Both separators must match: "2023/01/05" becomes 20230105, while "2023-01/05" is refused.
    if (text.size() == 10 && (text[4] == '-' || text[4] == '/') && text[7] == text[4])
        digits = std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) + std::string(text.substr(8, 2));
    else if (text.size() == 8)
        digits = std::string(text);
    else
        return std::nullopt;
    std::int32_t v = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // The end-pointer check rejects a cell only partly numeric, such as "2023ab05"; isValidDate
    // rejects impossible days such as 20230230.
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || !isValidDate(v)) return std::nullopt;
    return v;
}

}  // namespace hf
