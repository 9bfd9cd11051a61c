/*
 * Converts a 16-byte name-table record to and from its stored bytes. It also reads and writes the
 * code and name fields, either as raw GBK or as UTF-8 converted through the GBK helpers.
 */
#include "store/name_record.h"

#include <algorithm>

#include "base/gbk.h"

namespace hf {

// Copies all 16 bytes unchanged, so the reserved bytes survive a decode followed by an encode.
NameRecord NameRecord::decode(std::span<const std::byte, kSize> raw) {
    NameRecord r;
    std::copy(raw.begin(), raw.end(), r.bytes.begin());
    return r;
}

void NameRecord::encode(std::span<std::byte, kSize> out) const { std::copy(bytes.begin(), bytes.end(), out.begin()); }

std::string_view NameRecord::codeBytes() const { return fieldBytes(codeField()); }
std::string_view NameRecord::nameBytes() const { return fieldBytes(nameField()); }
std::string NameRecord::code() const { return gbkToUtf8(codeBytes()); }
std::string NameRecord::name() const { return gbkToUtf8(nameBytes()); }

// Writes only the 6 bytes at Code's offset, leaving the reserved bytes and the name untouched.
void NameRecord::setCodeBytes(std::string_view gbk) {
    writeGbkField(std::span(bytes).subspan(kFields[1].offset, kCodeWidth), gbk);
}
void NameRecord::setNameBytes(std::string_view gbk) {
    writeGbkField(std::span(bytes).subspan(kFields[2].offset, kNameWidth), gbk);
}
void NameRecord::setCode(std::string_view utf8) { setCodeBytes(utf8ToGbk(utf8)); }
void NameRecord::setName(std::string_view utf8) { setNameBytes(utf8ToGbk(utf8)); }

}  // namespace hf
