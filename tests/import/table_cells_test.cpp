#include <gtest/gtest.h>

#include <optional>

#include "import/delimited_text.h"

namespace hf {
namespace {

// The date cells every table reader of the import accepts, and those it refuses.
TEST(TableCells, DateCellsInEachWrittenForm) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> date;
    };
    const Case cases[] = {
        {"2024-01-02", 20240102},     {"2024/01/02", 20240102}, {"20240102", 20240102},     {"  20240229\t", 20240229},
        {"2023-02-29", std::nullopt},  // no such day
        {"2024-01/02", std::nullopt},  // mixed separators
        {"2024-1-2", std::nullopt},   {"240102", std::nullopt}, {"2024010", std::nullopt},  {"+2024010", std::nullopt},
        {"2024-0a-02", std::nullopt}, {"", std::nullopt},       {"20241301", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(dateCellOf(c.text), c.date) << c.text;
}

TEST(TableCells, ColumnOfFindsTheFirstNameThatStands) {
    const std::vector<std::string> header{"date", "code", "ts_code", "close"};
    EXPECT_EQ(columnOf(header, {"ts_code", "code"}), 2);
    EXPECT_EQ(columnOf(header, {"symbol", "code"}), 1);
    EXPECT_EQ(columnOf(header, {"open"}), -1);
}

}  // namespace
}  // namespace hf
