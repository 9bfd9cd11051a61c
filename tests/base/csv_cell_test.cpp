/*
 * Checks csvCell against a table of inputs. Text a spreadsheet could take as a formula gets a
 * leading apostrophe: a leading =, +, @, tab, carriage return, or a minus not followed by a plain
 * number. Text holding a comma, quote, carriage return or newline is wrapped in quotes, with inner
 * quotes doubled. Negative numbers with decimals, a percent sign or an exponent pass unchanged.
 */
#include "base/csv_cell.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

TEST(CsvCell, FormulaStartsGetAnApostropheAndDelimitersAreQuoted) {
    const struct {
        const char* text;
        const char* cell;
    } cases[] = {
        {"=1+2*3", "'=1+2*3"},
        {"+cmd|x", "'+cmd|x"},
        {"@SUM(1,2", "\"'@SUM(1,2\""},
        {"-x", "'-x"},
        {"-", "'-"},
        {"--5", "'--5"},
        {"-5x", "'-5x"},
        {"-1+2", "'-1+2"},
        {"-.", "'-."},
        {"-1e", "'-1e"},
        {"\tcmd", "'\tcmd"},
        {"\rcmd", "\"'\rcmd\""},
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"-5", "-5"},
        {"-3.00", "-3.00"},
        {"-.5", "-.5"},
        {"-1.98%", "-1.98%"},
        {"-1e-05", "-1e-05"},
        {"-2E+10", "-2E+10"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"a=b", "a=b"},
        {"贵州茅台", "贵州茅台"},
        {"", ""},
        {"12.5", "12.5"},
    };
    // The input is streamed on failure, so a mismatching case is named by its text.
    for (const auto& c : cases) EXPECT_EQ(csvCell(c.text), c.cell) << c.text;
}

}  // namespace
}  // namespace hf
