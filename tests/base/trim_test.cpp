#include "base/trim.h"

#include <gtest/gtest.h>

#include <string_view>

namespace hf {
namespace {

TEST(Trim, RemovesTheBlanksAroundText) {
    struct Case {
        std::string_view in;
        std::string_view ascii;   // typed text, lines and fields of text files
        std::string_view spaces;  // the padding of fixed-width record fields
    };
    const Case cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {" \t\r\n\v\f", "", "\t\r\n\v\f"},
        {"600000", "600000", "600000"},
        {"  600000  ", "600000", "600000"},
        {"\t12.5\r\n", "12.5", "\t12.5\r\n"},
        {" a b ", "a b", "a b"},  // blanks inside stay
        {"a\tb\t", "a\tb", "a\tb\t"},
        // The full-width space (UTF-8 E3 80 80, GBK A1 A1) is a character of the text, never a blank.
        {"\xE3\x80\x80浦发\xE3\x80\x80", "\xE3\x80\x80浦发\xE3\x80\x80", "\xE3\x80\x80浦发\xE3\x80\x80"},
        {"\xC6\xD6\xB7\xA2\xA1\xA1  ", "\xC6\xD6\xB7\xA2\xA1\xA1", "\xC6\xD6\xB7\xA2\xA1\xA1"},
        {std::string_view("a\0 ", 3), std::string_view("a\0", 2), std::string_view("a\0", 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trimBlanks(c.in), c.ascii) << '"' << c.in << '"';
        EXPECT_EQ(trimBlanks(c.in, Blanks::Spaces), c.spaces) << '"' << c.in << '"';
    }
}

}  // namespace
}  // namespace hf
