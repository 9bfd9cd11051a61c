#include "store/day_record.h"

#include <algorithm>

#include "base/le.h"

namespace hf {
namespace {

// Members in record order, each paired with its offset. The Long fields come first.
constexpr std::int32_t StockDayRecord::*kLongs[] = {
    &StockDayRecord::Date,  &StockDayRecord::Open,   &StockDayRecord::High,  &StockDayRecord::Low,
    &StockDayRecord::Close, &StockDayRecord::Amount, &StockDayRecord::Volume,
};

constexpr float StockDayRecord::*kSingles[] = {
    &StockDayRecord::RefPrice,     &StockDayRecord::ChangeRate,  &StockDayRecord::VolumeRatio,
    &StockDayRecord::Extra1,       &StockDayRecord::Extra2,      &StockDayRecord::Extra3,
    &StockDayRecord::Extra4,       &StockDayRecord::HighPrice3,  &StockDayRecord::FocusPrice3,
    &StockDayRecord::LowPrice3,    &StockDayRecord::HighPrice6,  &StockDayRecord::FocusPrice6,
    &StockDayRecord::LowPrice6,    &StockDayRecord::HighPrice10, &StockDayRecord::FocusPrice10,
    &StockDayRecord::LowPrice10,   &StockDayRecord::HighPrice20, &StockDayRecord::FocusPrice20,
    &StockDayRecord::LowPrice20,   &StockDayRecord::HighPrice30, &StockDayRecord::FocusPrice30,
    &StockDayRecord::LowPrice30,   &StockDayRecord::Ed3,         &StockDayRecord::Ed6,
    &StockDayRecord::Ed10,         &StockDayRecord::Ed20,        &StockDayRecord::Ed30,
    &StockDayRecord::SignalCode,   &StockDayRecord::SignalFlag,  &StockDayRecord::ReversalCount,
    &StockDayRecord::Extra5,       &StockDayRecord::Extra6,      &StockDayRecord::Extra7,
    &StockDayRecord::Extra8,       &StockDayRecord::Extra9,      &StockDayRecord::MarkCode,
};

constexpr std::size_t kFirstSingle = 28;
static_assert(kFirstSingle + 4 * std::size(kSingles) == StockDayRecord::kImportedSize);
static_assert(4 * std::size(kLongs) == kFirstSingle);

constexpr DayFieldInfo kFieldTable[] = {
    {"Date", 0, true},          {"Open", 4, true},          {"High", 8, true},
    {"Low", 12, true},          {"Close", 16, true},        {"Amount", 20, true},
    {"Volume", 24, true},       {"RefPrice", 28, false},    {"ChangeRate", 32, false},
    {"VolumeRatio", 36, false}, {"Extra1", 40, false},      {"Extra2", 44, false},
    {"Extra3", 48, false},      {"Extra4", 52, false},      {"HighPrice3", 56, false},
    {"FocusPrice3", 60, false}, {"LowPrice3", 64, false},   {"HighPrice6", 68, false},
    {"FocusPrice6", 72, false}, {"LowPrice6", 76, false},   {"HighPrice10", 80, false},
    {"FocusPrice10", 84, false}, {"LowPrice10", 88, false}, {"HighPrice20", 92, false},
    {"FocusPrice20", 96, false}, {"LowPrice20", 100, false}, {"HighPrice30", 104, false},
    {"FocusPrice30", 108, false}, {"LowPrice30", 112, false}, {"Ed3", 116, false},
    {"Ed6", 120, false},        {"Ed10", 124, false},       {"Ed20", 128, false},
    {"Ed30", 132, false},       {"SignalCode", 136, false}, {"SignalFlag", 140, false},
    {"ReversalCount", 144, false}, {"Extra5", 148, false},  {"Extra6", 152, false},
    {"Extra7", 156, false},     {"Extra8", 160, false},     {"Extra9", 164, false},
    {"MarkCode", 168, false},   {"ScreenMark", 176, false},
};

}  // namespace

StockDayRecord StockDayRecord::decode(std::span<const std::byte, kSize> raw) {
    StockDayRecord r;
    const std::byte* p = raw.data();
    for (std::size_t i = 0; i < std::size(kLongs); ++i) r.*kLongs[i] = le::getI32(p + 4 * i);
    for (std::size_t i = 0; i < std::size(kSingles); ++i) r.*kSingles[i] = le::getF32(p + kFirstSingle + 4 * i);
    std::copy_n(p + 172, 4, r.Reserved1.begin());
    r.ScreenMark = le::getF32(p + kScreenMarkOffset);
    std::copy_n(p + 180, 12, r.Reserved2to4.begin());
    return r;
}

void StockDayRecord::encode(std::span<std::byte, kSize> out) const {
    std::byte* p = out.data();
    for (std::size_t i = 0; i < std::size(kLongs); ++i) le::putI32(p + 4 * i, this->*kLongs[i]);
    for (std::size_t i = 0; i < std::size(kSingles); ++i) le::putF32(p + kFirstSingle + 4 * i, this->*kSingles[i]);
    std::copy(Reserved1.begin(), Reserved1.end(), p + 172);
    le::putF32(p + kScreenMarkOffset, ScreenMark);
    std::copy(Reserved2to4.begin(), Reserved2to4.end(), p + 180);
}

std::span<const DayFieldInfo> dayFields() { return kFieldTable; }

}  // namespace hf
