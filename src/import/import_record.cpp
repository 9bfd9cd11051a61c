/*
 * Wraps the 212 packed bytes of one import-file record. Getters and setters read and write the
 * name, code, market and day fields in place at the offsets fixed in the header. The free
 * import_fields functions read the same fields straight from a raw record pointer, so a scan need
 * not copy each record into an ImportRecord first.
 */
#include "import/import_record.h"

#include <algorithm>

#include "base/gbk.h"
#include "base/le.h"

namespace hf {

// Copies all 212 bytes. The span's fixed extent makes the compiler reject a buffer of any other
// size.
ImportRecord ImportRecord::decode(std::span<const std::byte, kSize> raw) {
    ImportRecord r;
    std::copy(raw.begin(), raw.end(), r.bytes.begin());
    return r;
}

std::string_view ImportRecord::nameBytes() const { return import_fields::name(bytes.data()); }
std::string_view ImportRecord::codeBytes() const { return import_fields::code(bytes.data()); }
float ImportRecord::market() const { return import_fields::market(bytes.data()); }

StockDayRecord ImportRecord::day() const {
    // The day record starts at offset 20 and takes its full 192 bytes, which ends exactly at byte
    // 212 (20 + 192).
    return StockDayRecord::decode(
        std::span<const std::byte, StockDayRecord::kSize>(bytes.data() + kDayOffset, StockDayRecord::kSize));
}

void ImportRecord::setNameBytes(std::string_view gbk) {
    writeGbkField(std::span(bytes).subspan(kNameOffset, kNameWidth), gbk);
}

void ImportRecord::setCodeBytes(std::string_view raw) {
    writeGbkField(std::span(bytes).subspan(kCodeOffset, kCodeWidth), raw);
}

// The market is stored as a little-endian 32-bit float, matching how market() reads it back.
void ImportRecord::setMarket(float market) { le::putF32(bytes.data() + kMarketOffset, market); }

void ImportRecord::setDay(const StockDayRecord& day) {
    day.encode(std::span<std::byte, StockDayRecord::kSize>(bytes.data() + kDayOffset, StockDayRecord::kSize));
}

namespace import_fields {

// The pointer must reach at least kSize readable bytes, because nothing here checks the length.
std::string_view name(const std::byte* record) {
    return fieldBytes(std::span(record + ImportRecord::kNameOffset, ImportRecord::kNameWidth));
}

std::string_view code(const std::byte* record) {
    return fieldBytes(std::span(record + ImportRecord::kCodeOffset, ImportRecord::kCodeWidth));
}

float market(const std::byte* record) { return le::getF32(record + ImportRecord::kMarketOffset); }

// Reads the first four bytes of the day record as a little-endian int32, the Date field at the
// start of StockDayRecord.
std::int32_t date(const std::byte* record) { return le::getI32(record + ImportRecord::kDayOffset); }

}  // namespace import_fields

}  // namespace hf
