/*
 * Checks the rules by which a field of a stored StockDayRecord counts as absent rather than as a
 * real value. Each case starts from fullDay, applies one change and checks one field, chosen by
 * pointer to member, with isAbsent and presentValue. The cases show that a zero is absent for some
 * fields and a value for others, and that for some fields it depends on another field such as
 * RefPrice, Volume or the matching level. A mark set by markAbsent must also survive encode and
 * decode.
 */
#include "store/absent_values.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hf {
namespace {

using D = StockDayRecord;

// A day of a history long enough for every level, as the import stores it.
StockDayRecord fullDay() {
    // Every level is set nonzero, so each field starts out present and each case changes only what
    // it tests.
    StockDayRecord d;
    d.Close = 10000;
    d.Volume = 500;
    d.RefPrice = 9.9f;
    d.ChangeRate = 1.01f;
    d.VolumeRatio = 1.2f;
    d.FocusPrice3 = d.FocusPrice30 = 10;
    d.HighPrice30 = 11;
    d.LowPrice30 = 9;
    // Ed fields of 0 count as values here because their levels, FocusPrice3 and FocusPrice30, are
    // set.
    d.Ed3 = d.Ed30 = 0;  // the close on its line: a real 0
    d.ReversalCount = 4;
    return d;
}

struct Case {
    const char* what;
    // Each lambda in the table captures nothing, so it converts to this plain function pointer.
    void (*change)(StockDayRecord&);
    // Every field tested, SignalCode and ReversalCount included, must be a float member to fit
    // this pointer type.
    float D::*field;
    bool absent;
};

const Case kCases[] = {
    {"a full day has its levels", [](D&) {}, &D::FocusPrice30, false},
    {"an Ed of 0 on a day with its line is a value", [](D&) {}, &D::Ed30, false},
    {"a change of 0 with a reference price is a value", [](D& d) { d.ChangeRate = 0; }, &D::ChangeRate, false},
    {"a level stored as 0 before its window is full", [](D& d) { d.FocusPrice30 = 0; }, &D::FocusPrice30, true},
    {"a high level stored as 0", [](D& d) { d.HighPrice30 = 0; }, &D::HighPrice30, true},
    {"the Ed of a level stored as 0", [](D& d) { d.FocusPrice30 = 0; }, &D::Ed30, true},
    {"the Ed of another level stays", [](D& d) { d.FocusPrice30 = 0; }, &D::Ed3, false},
    {"the reference price of a first day", [](D& d) { d.RefPrice = 0; }, &D::RefPrice, true},
    {"the change of a first day", [](D& d) { d.RefPrice = 0, d.ChangeRate = 0; }, &D::ChangeRate, true},
    {"a change marked absent", [](D& d) { markAbsent(d, &D::ChangeRate); }, &D::ChangeRate, true},
    {"量比 0 on a day with volume", [](D& d) { d.VolumeRatio = 0; }, &D::VolumeRatio, true},
    {"量比 0 on a day without volume is a value", [](D& d) { d.VolumeRatio = 0, d.Volume = 0; }, &D::VolumeRatio,
     false},
    {"量比 marked absent", [](D& d) { d.Volume = 0, markAbsent(d, &D::VolumeRatio); }, &D::VolumeRatio, true},
    {"a reversal count of 0", [](D& d) { d.ReversalCount = 0; }, &D::ReversalCount, true},
    {"a signal code of 0 means no signal", [](D& d) { d.SignalCode = 0; }, &D::SignalCode, false},
    {"a signal flag marked absent", [](D& d) { markAbsent(d, &D::SignalFlag); }, &D::SignalFlag, true},
    {"a negative level", [](D& d) { d.LowPrice30 = -1; }, &D::LowPrice30, true},
};

TEST(AbsentValues, OneRulePerField) {
    for (const Case& c : kCases) {
        StockDayRecord d = fullDay();
        c.change(d);
        // isAbsent and presentValue must agree: an absent field yields an empty optional.
        EXPECT_EQ(isAbsent(d, c.field), c.absent) << c.what;
        EXPECT_EQ(presentValue(d, c.field).has_value(), !c.absent) << c.what;
    }
}

// The mark survives the record's codec, so an absent value written is absent read back.
TEST(AbsentValues, MarkSurvivesTheRecordCodec) {
    StockDayRecord d = fullDay();
    markAbsent(d, &D::ChangeRate);
    // A zeroed buffer of kSize bytes; encode fills it, and each decode builds a fresh record from
    // the same bytes.
    std::array<std::byte, StockDayRecord::kSize> raw{};
    d.encode(raw);
    EXPECT_TRUE(isAbsent(StockDayRecord::decode(raw), &D::ChangeRate));
    // Marking ChangeRate must not spill onto RefPrice, which stays 9.9.
    EXPECT_FALSE(isAbsent(StockDayRecord::decode(raw), &D::RefPrice));
}

}  // namespace
}  // namespace hf
