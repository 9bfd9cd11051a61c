/*
 * Checks the byte encoding of NameRecord and StockDayRecord: fixed offsets, little-endian numbers
 * and space-padded short text. It also checks that bytes belonging to no named field survive a
 * decode followed by an encode.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "base/le.h"
#include "store/day_record.h"
#include "store/name_record.h"

namespace hf {
namespace {

TEST(NameRecord, ByteExactLayout) {
    NameRecord r;
    r.setCode("600000");
    r.setName("浦发银行");
    // A reserved byte, six code characters, eight name bytes and a final reserved byte make the
    // 16.
    const char expected[] =
        "\x00"
        "600000"
        "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0"
        "\x00";
    ASSERT_EQ(sizeof(NameRecord{}.bytes), 16u);
    EXPECT_EQ(std::memcmp(r.bytes.data(), expected, 16), 0);
    EXPECT_EQ(r.code(), "600000");
    EXPECT_EQ(r.name(), "浦发银行");
}

TEST(NameRecord, ShortFieldsArePaddedAndReservedBytesSurviveARewrite) {
    std::array<std::byte, 16> raw;
    // Code "601" and a short name are padded with spaces to their widths, and decoding trims the
    // padding. The two reserved bytes hold nonzero values so the test can see whether setName
    // keeps them.
    const char source[] =
        "\x07"
        "601   "
        "\xD6\xD0\xD0\xC5    "
        "\xA5";
    std::memcpy(raw.data(), source, 16);
    NameRecord r = NameRecord::decode(raw);
    EXPECT_EQ(r.code(), "601");
    EXPECT_EQ(r.name(), "中信");
    // Only the name is replaced. The code keeps its padded form in the re-encoded bytes.
    r.setName("招商银行");
    std::array<std::byte, 16> out;
    r.encode(out);
    EXPECT_EQ(out[0], std::byte{0x07});
    EXPECT_EQ(out[15], std::byte{0xA5});
    EXPECT_EQ(std::memcmp(out.data() + 1, "601   ", 6), 0);
}

// Every field of the day record at its offset: each gets a distinct value and is checked in the
// encoded bytes, then the record is decoded back.
TEST(StockDayRecord, EveryFieldAtItsOffset) {
    StockDayRecord r;
    std::array<std::byte, StockDayRecord::kSize> raw{};
    int longValue = 1000;
    float singleValue = 0.5f;
    // Longs get 1000, 1001 and so on, and singles get 1.5, 2.5 and so on, in table order, so each
    // field's value gives its position.
    for (const auto& f : dayFields()) {
        if (f.isLong)
            le::putI32(raw.data() + f.offset, longValue++);
        else
            le::putF32(raw.data() + f.offset, singleValue += 1.0f);
    }
    // Fills the bytes between and after the named fields with marker values. The final equality
    // holds only if decode keeps them and encode writes them back.
    for (size_t i = 172; i < 176; ++i) raw[i] = std::byte{0x11};
    for (size_t i = 180; i < 192; ++i) raw[i] = std::byte{0x22};
    r = StockDayRecord::decode(raw);
    EXPECT_EQ(r.Date, 1000);
    EXPECT_EQ(r.Volume, 1006);
    EXPECT_FLOAT_EQ(r.RefPrice, 1.5f);
    EXPECT_FLOAT_EQ(r.FocusPrice3, 9.5f);     // offset 60, the 9th Single
    EXPECT_FLOAT_EQ(r.FocusPrice10, 15.5f);   // offset 84
    EXPECT_FLOAT_EQ(r.FocusPrice30, 21.5f);   // offset 108
    EXPECT_FLOAT_EQ(r.SignalCode, 28.5f);     // offset 136
    EXPECT_FLOAT_EQ(r.ReversalCount, 30.5f);  // offset 144
    EXPECT_FLOAT_EQ(r.MarkCode, 36.5f);       // offset 168
    EXPECT_FLOAT_EQ(r.ScreenMark, 37.5f);     // offset 176
    std::array<std::byte, StockDayRecord::kSize> again{};
    r.encode(again);
    EXPECT_EQ(again, raw);
}

TEST(StockDayRecord, NamedOffsets) {
    StockDayRecord r;
    r.Date = 20030101;
    r.Close = 12500;
    // -1.25 is exactly representable, so the float read back from offset 32 compares equal without
    // tolerance.
    r.ChangeRate = -1.25f;
    r.MarkCode = 10;
    r.ScreenMark = 1;
    std::array<std::byte, StockDayRecord::kSize> raw{};
    r.encode(raw);
    EXPECT_EQ(le::getI32(raw.data() + 0), 20030101);
    EXPECT_EQ(le::getI32(raw.data() + 16), 12500);
    EXPECT_EQ(le::getF32(raw.data() + 32), -1.25f);
    // MarkCode and ScreenMark are stored as floats, so the assigned integers read back as 10.0 and
    // 1.0.
    EXPECT_EQ(le::getF32(raw.data() + 168), 10.0f);
    EXPECT_EQ(le::getF32(raw.data() + 176), 1.0f);
    // 20030101 little-endian
    EXPECT_EQ(raw[0], std::byte{0x95});
    EXPECT_EQ(raw[1], std::byte{0xA2});
    EXPECT_EQ(raw[2], std::byte{0x31});
    EXPECT_EQ(raw[3], std::byte{0x01});
}

}  // namespace
}  // namespace hf
