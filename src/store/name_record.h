#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "store/stored_field.h"

namespace hf {

// One stock of a market's name table: 16 packed bytes.
//   0  reserved byte (kept as read)
//   1  Code, 6 bytes of text
//   7  Name, 8 bytes of GBK text
//   15 reserved byte (kept as read)
struct NameRecord {
    static constexpr std::size_t kSize = 16;
    static constexpr std::size_t kCodeWidth = 6;
    static constexpr std::size_t kNameWidth = 8;

    std::array<std::byte, kSize> bytes{};

    static NameRecord decode(std::span<const std::byte, kSize> raw);
    void encode(std::span<std::byte, kSize> out) const;

    // Trimmed raw bytes, for byte-exact comparison and copying.
    std::string_view codeBytes() const;
    std::string_view nameBytes() const;
    // Trimmed, decoded to UTF-8.
    std::string code() const;
    std::string name() const;

    void setCodeBytes(std::string_view gbk);
    void setNameBytes(std::string_view gbk);
    void setCode(std::string_view utf8);
    void setName(std::string_view utf8);

    std::byte reservedFirst() const { return bytes[kFields[0].offset]; }
    std::byte reservedLast() const { return bytes[kFields[3].offset]; }

    std::span<const std::byte> codeField() const { return std::span(bytes).subspan(kFields[1].offset, kCodeWidth); }
    std::span<const std::byte> nameField() const { return std::span(bytes).subspan(kFields[2].offset, kNameWidth); }

    static constexpr StoredField kFields[] = {
        {"Reserved", 0, 1}, {"Code", 1, kCodeWidth}, {"Name", 7, kNameWidth}, {"Reserved", 15, 1}};
};

}  // namespace hf
