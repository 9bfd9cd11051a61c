/*
 * Checks the GBK conversions in both directions and the fixed-width text fields built on them. It
 * covers the byte form of Chinese text, what invalid or unmappable input turns into, and how a
 * field is cut, padded with spaces and trimmed on reading.
 */
#include "base/gbk.h"

#include <gtest/gtest.h>

#include <array>

namespace hf {
namespace {

// Views the string's own bytes as a writable span, so the field writer fills the string in place;
// the string must outlive the span.
std::span<std::byte> asBytes(std::string& s) { return {reinterpret_cast<std::byte*>(s.data()), s.size()}; }

TEST(Gbk, RoundTripsChineseText) {
    const std::string gbk = utf8ToGbk("浦发银行");
    EXPECT_EQ(gbk, "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0");
    EXPECT_EQ(gbkToUtf8(gbk), "浦发银行");
    EXPECT_EQ(gbkToUtf8("ST\xD6\xD0"), "ST中");
}

TEST(Gbk, InvalidBytesReadAsReplacementCharacter) {
    EXPECT_EQ(gbkToUtf8("\xC6"), "\xEF\xBF\xBD");  // lead byte at the end
    // A bad trail byte costs only the lead byte: the space after it is kept and decoded as its own
    // character.
    EXPECT_EQ(gbkToUtf8("\xC6\x20"
                        "A"),
              "\xEF\xBF\xBD A");  // lead byte with a bad trail
    EXPECT_EQ(gbkToUtf8("\x80"
                        "1"),
              "\xEF\xBF\xBD"
              "1");
    EXPECT_EQ(gbkToUtf8("\xFF\xFF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Gbk, CharactersOutsideGbkBecomeQuestionMarks) { EXPECT_EQ(utf8ToGbk("A😀B"), "A?B"); }

TEST(GbkField, CutNeverSplitsATwoByteCharacter) {
    std::string field(8, '\0');
    // Eight bytes hold one byte short of the last two-byte character, so that byte becomes a space
    // rather than half a character.
    writeTextField(asBytes(field), "A浦发银行");  // 9 bytes: the last character does not fit
    EXPECT_EQ(field, std::string("A\xC6\xD6\xB7\xA2\xD2\xF8 "));
    EXPECT_EQ(readTextField(asBytes(field)), "A浦发银");
}

TEST(GbkField, ShortTextIsPaddedAndReadBackTrimmed) {
    std::string field(8, '\0');
    writeTextField(asBytes(field), "中信");
    EXPECT_EQ(field, std::string("\xD6\xD0\xD0\xC5    "));
    EXPECT_EQ(readTextField(asBytes(field)), "中信");
    std::string code(6, '\0');
    writeTextField(asBytes(code), "601");
    EXPECT_EQ(code, "601   ");
    EXPECT_EQ(readTextField(asBytes(code)), "601");
}

}  // namespace
}  // namespace hf
