#include "store/day_record.h"

#include <algorithm>
#include <utility>

#include "base/le.h"

namespace hf {
namespace {

constexpr std::size_t kReserved1Offset = 172;
constexpr std::size_t kReserved2Offset = 180;

// The table covers the record: 4 bytes per field, contiguous up to MarkCode, the reserved
// bytes filling the rest.
constexpr bool coversRecord() {
    for (std::size_t i = 0; i + 1 < std::size(kDayFields); ++i)
        if (kDayFields[i].offset + 4 != kDayFields[i + 1].offset && kDayFields[i + 1].offset != kScreenMarkOffset)
            return false;
    return kDayFields[std::size(kDayFields) - 2].offset + 4 == kReserved1Offset &&
           kReserved1Offset + std::tuple_size_v<decltype(StockDayRecord::Reserved1)> == kScreenMarkOffset &&
           kScreenMarkOffset + 4 == kReserved2Offset &&
           kReserved2Offset + std::tuple_size_v<decltype(StockDayRecord::Reserved2to4)> == StockDayRecord::kSize &&
           kDayFields[std::size(kDayFields) - 2].offset + 4 == StockDayRecord::kImportedSize;
}
static_assert(coversRecord());

// Field I of the table, with its member and offset known at compile time: the decode then
// runs as straight-line loads (a screening run decodes every window record of the market).
template <std::size_t I>
void decodeField(StockDayRecord& r, const std::byte* p) {
    constexpr DayFieldInfo f = kDayFields[I];
    if constexpr (f.isLong)
        r.*f.longMember = le::getI32(p + f.offset);
    else
        r.*f.singleMember = le::getF32(p + f.offset);
}

}  // namespace

StockDayRecord StockDayRecord::decode(std::span<const std::byte, kSize> raw) {
    StockDayRecord r;
    const std::byte* p = raw.data();
    [&]<std::size_t... I>(std::index_sequence<I...>) { (decodeField<I>(r, p), ...); }
    (std::make_index_sequence<std::size(kDayFields)>());
    std::copy_n(p + kReserved1Offset, r.Reserved1.size(), r.Reserved1.begin());
    std::copy_n(p + kReserved2Offset, r.Reserved2to4.size(), r.Reserved2to4.begin());
    return r;
}

void StockDayRecord::encode(std::span<std::byte, kSize> out) const {
    std::byte* p = out.data();
    for (const DayFieldInfo& f : kDayFields) {
        if (f.isLong)
            le::putI32(p + f.offset, this->*f.longMember);
        else
            le::putF32(p + f.offset, this->*f.singleMember);
    }
    std::copy(Reserved1.begin(), Reserved1.end(), p + kReserved1Offset);
    std::copy(Reserved2to4.begin(), Reserved2to4.end(), p + kReserved2Offset);
}

std::span<const DayFieldInfo> dayFields() { return kDayFields; }

}  // namespace hf
