#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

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

    std::byte reservedFirst() const { return bytes[0]; }
    std::byte reservedLast() const { return bytes[15]; }

    std::span<const std::byte> codeField() const { return std::span(bytes).subspan(1, kCodeWidth); }
    std::span<const std::byte> nameField() const { return std::span(bytes).subspan(7, kNameWidth); }
};

}  // namespace hf
