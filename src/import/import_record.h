#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "store/day_record.h"

namespace hf {

// One stock's data for one trading day as delivered by an import file: 212 packed bytes.
//   0   Name, 8 bytes of GBK text
//   8   Code, 8 bytes of text
//   16  Market, Single (1 = Shanghai, 2 = Shenzhen)
//   20  Day, a StockDayRecord of 192 bytes; only its first 172 bytes (Date .. MarkCode) are used
struct ImportRecord {
    static constexpr std::size_t kSize = 212;
    static constexpr std::size_t kNameOffset = 0;
    static constexpr std::size_t kNameWidth = 8;
    static constexpr std::size_t kCodeOffset = 8;
    static constexpr std::size_t kCodeWidth = 8;
    static constexpr std::size_t kMarketOffset = 16;
    static constexpr std::size_t kDayOffset = 20;

    std::array<std::byte, kSize> bytes{};

    static ImportRecord decode(std::span<const std::byte, kSize> raw);

    // Trimmed raw bytes of the text fields.
    std::string_view nameBytes() const;
    std::string_view codeBytes() const;
    float market() const;
    StockDayRecord day() const;

    void setNameBytes(std::string_view gbk);
    void setCodeBytes(std::string_view bytes);
    void setMarket(float market);
    // Stores the whole day record (all 192 bytes) at offset 20.
    void setDay(const StockDayRecord& day);
};

// Views on the fields of one raw import record, without copying it.
namespace import_fields {
std::string_view name(const std::byte* record);  // trimmed
std::string_view code(const std::byte* record);  // trimmed
float market(const std::byte* record);
std::int32_t date(const std::byte* record);
}  // namespace import_fields

}  // namespace hf
