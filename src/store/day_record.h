#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace hf {

// The largest value a stored Long holds. A source value above it is stored as this limit, so a
// Long field that holds it means "this much or more" and is shown with "≥".
inline constexpr std::int32_t kLongLimit = 2147483647;
inline constexpr bool atLongLimit(std::int32_t value) { return value == kLongLimit; }

// One trading day of one stock: 192 packed little-endian bytes. Long prices are thousandths
// of a yuan, Single prices are yuan. Offsets 0..171 come from the import unchanged; the
// 20 bytes from 172 hold the reserved words and ScreenMark.
struct StockDayRecord {
    static constexpr std::size_t kSize = 192;
    static constexpr std::size_t kImportedSize = 172;  // Date .. MarkCode

    std::int32_t Date = 0;                     // 0
    std::int32_t Open = 0;                     // 4
    std::int32_t High = 0;                     // 8
    std::int32_t Low = 0;                      // 12
    std::int32_t Close = 0;                    // 16
    std::int32_t Amount = 0;                   // 20
    std::int32_t Volume = 0;                   // 24
    float RefPrice = 0;                        // 28
    float ChangeRate = 0;                      // 32
    float VolumeRatio = 0;                     // 36
    float Extra1 = 0;                          // 40
    float Extra2 = 0;                          // 44
    float Extra3 = 0;                          // 48
    float Extra4 = 0;                          // 52
    float HighPrice3 = 0;                      // 56
    float FocusPrice3 = 0;                     // 60
    float LowPrice3 = 0;                       // 64
    float HighPrice6 = 0;                      // 68
    float FocusPrice6 = 0;                     // 72
    float LowPrice6 = 0;                       // 76
    float HighPrice10 = 0;                     // 80
    float FocusPrice10 = 0;                    // 84
    float LowPrice10 = 0;                      // 88
    float HighPrice20 = 0;                     // 92
    float FocusPrice20 = 0;                    // 96
    float LowPrice20 = 0;                      // 100
    float HighPrice30 = 0;                     // 104
    float FocusPrice30 = 0;                    // 108
    float LowPrice30 = 0;                      // 112
    float Ed3 = 0;                             // 116
    float Ed6 = 0;                             // 120
    float Ed10 = 0;                            // 124
    float Ed20 = 0;                            // 128
    float Ed30 = 0;                            // 132
    float SignalCode = 0;                      // 136
    float SignalFlag = 0;                      // 140
    float ReversalCount = 0;                   // 144
    float Extra5 = 0;                          // 148
    float Extra6 = 0;                          // 152
    float Extra7 = 0;                          // 156
    float Extra8 = 0;                          // 160
    float Extra9 = 0;                          // 164
    float MarkCode = 0;                        // 168
    std::array<std::byte, 4> Reserved1{};      // 172
    float ScreenMark = 0;                      // 176
    std::array<std::byte, 12> Reserved2to4{};  // 180, 184, 188

    static StockDayRecord decode(std::span<const std::byte, kSize> raw);
    void encode(std::span<std::byte, kSize> out) const;
};

inline constexpr std::size_t kScreenMarkOffset = 176;

// Every field of the day record by name, offset and type, with its member; drives the codec,
// printing and generic access.
struct DayFieldInfo {
    const char* name;
    std::size_t offset;
    bool isLong;  // Long (int32) when true, Single otherwise
    std::int32_t StockDayRecord::*longMember = nullptr;
    float StockDayRecord::*singleMember = nullptr;
};

// Date .. MarkCode, then ScreenMark: the named fields in record order.
std::span<const DayFieldInfo> dayFields();

// The one table of the day record: every named field with its offset, its type and its member.
inline constexpr DayFieldInfo kDayFields[] = {
    {"Date", 0, true, &StockDayRecord::Date},
    {"Open", 4, true, &StockDayRecord::Open},
    {"High", 8, true, &StockDayRecord::High},
    {"Low", 12, true, &StockDayRecord::Low},
    {"Close", 16, true, &StockDayRecord::Close},
    {"Amount", 20, true, &StockDayRecord::Amount},
    {"Volume", 24, true, &StockDayRecord::Volume},
    {"RefPrice", 28, false, nullptr, &StockDayRecord::RefPrice},
    {"ChangeRate", 32, false, nullptr, &StockDayRecord::ChangeRate},
    {"VolumeRatio", 36, false, nullptr, &StockDayRecord::VolumeRatio},
    {"Extra1", 40, false, nullptr, &StockDayRecord::Extra1},
    {"Extra2", 44, false, nullptr, &StockDayRecord::Extra2},
    {"Extra3", 48, false, nullptr, &StockDayRecord::Extra3},
    {"Extra4", 52, false, nullptr, &StockDayRecord::Extra4},
    {"HighPrice3", 56, false, nullptr, &StockDayRecord::HighPrice3},
    {"FocusPrice3", 60, false, nullptr, &StockDayRecord::FocusPrice3},
    {"LowPrice3", 64, false, nullptr, &StockDayRecord::LowPrice3},
    {"HighPrice6", 68, false, nullptr, &StockDayRecord::HighPrice6},
    {"FocusPrice6", 72, false, nullptr, &StockDayRecord::FocusPrice6},
    {"LowPrice6", 76, false, nullptr, &StockDayRecord::LowPrice6},
    {"HighPrice10", 80, false, nullptr, &StockDayRecord::HighPrice10},
    {"FocusPrice10", 84, false, nullptr, &StockDayRecord::FocusPrice10},
    {"LowPrice10", 88, false, nullptr, &StockDayRecord::LowPrice10},
    {"HighPrice20", 92, false, nullptr, &StockDayRecord::HighPrice20},
    {"FocusPrice20", 96, false, nullptr, &StockDayRecord::FocusPrice20},
    {"LowPrice20", 100, false, nullptr, &StockDayRecord::LowPrice20},
    {"HighPrice30", 104, false, nullptr, &StockDayRecord::HighPrice30},
    {"FocusPrice30", 108, false, nullptr, &StockDayRecord::FocusPrice30},
    {"LowPrice30", 112, false, nullptr, &StockDayRecord::LowPrice30},
    {"Ed3", 116, false, nullptr, &StockDayRecord::Ed3},
    {"Ed6", 120, false, nullptr, &StockDayRecord::Ed6},
    {"Ed10", 124, false, nullptr, &StockDayRecord::Ed10},
    {"Ed20", 128, false, nullptr, &StockDayRecord::Ed20},
    {"Ed30", 132, false, nullptr, &StockDayRecord::Ed30},
    {"SignalCode", 136, false, nullptr, &StockDayRecord::SignalCode},
    {"SignalFlag", 140, false, nullptr, &StockDayRecord::SignalFlag},
    {"ReversalCount", 144, false, nullptr, &StockDayRecord::ReversalCount},
    {"Extra5", 148, false, nullptr, &StockDayRecord::Extra5},
    {"Extra6", 152, false, nullptr, &StockDayRecord::Extra6},
    {"Extra7", 156, false, nullptr, &StockDayRecord::Extra7},
    {"Extra8", 160, false, nullptr, &StockDayRecord::Extra8},
    {"Extra9", 164, false, nullptr, &StockDayRecord::Extra9},
    {"MarkCode", 168, false, nullptr, &StockDayRecord::MarkCode},
    {"ScreenMark", kScreenMarkOffset, false, nullptr, &StockDayRecord::ScreenMark},
};

// The offset of the named field, at compile time.
consteval std::size_t dayFieldOffset(std::string_view name) {
    for (const DayFieldInfo& f : kDayFields)
        if (name == f.name) return f.offset;
    throw "no such day field";
}

}  // namespace hf
