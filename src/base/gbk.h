#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace hf {

// Text fields of the record files hold GBK (code page 936) bytes; the program's text is UTF-8.

// Decodes GBK bytes; a byte sequence that is not valid GBK reads as U+FFFD.
std::string gbkToUtf8(std::string_view gbk);

// Encodes UTF-8 text as GBK; characters GBK cannot hold become '?'.
std::string utf8ToGbk(std::string_view utf8);

// Cuts GBK bytes to at most maxBytes without splitting a two-byte character.
std::string_view cutGbk(std::string_view gbk, std::size_t maxBytes);

// Reads a fixed-width text field: trimmed, decoded to UTF-8.
std::string readTextField(std::span<const std::byte> field);

// Writes UTF-8 text into a fixed-width field: GBK, left-justified, cut at a whole character,
// padded with blanks.
void writeTextField(std::span<std::byte> field, std::string_view utf8);

// Writes raw GBK bytes into a fixed-width field, cut at a whole character and blank-padded.
void writeGbkField(std::span<std::byte> field, std::string_view gbk);

// The raw bytes of a field with surrounding blanks removed.
std::string_view fieldBytes(std::span<const std::byte> field);

}  // namespace hf
