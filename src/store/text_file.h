#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace hf {

// The small text files of AppDir that the program keeps for itself (watch list, ex-rights
// events, settings): read whole, replaced whole atomically (write, fsync, rename).

// The file's text, or nothing when it does not exist. A file longer than maxBytes is refused
// rather than read: these files stay small, and a huge one is not ours.
Result<std::optional<std::string>> readSmallTextFile(const std::filesystem::path& path,
                                                     std::size_t maxBytes = 16u << 20);
Status replaceTextFile(const std::filesystem::path& path, std::string_view text);

// The bytes of a regular file of at most maxBytes, read in one pass; a larger file is refused
// before it is read ("文件大于 N MiB，" then tooLarge), as is a FIFO, device, socket or directory.
// A missing file is an error of kind NotFound.
Result<std::string> readBoundedFile(const std::filesystem::path& path, std::size_t maxBytes, std::string_view tooLarge);
// "16 MiB", "64 KiB" or "100 字节".
std::string sizeText(std::size_t bytes);

// A file that is not there where one is needed.
Error missingFileError(const std::filesystem::path& path);
// A file whose text does not follow its layout.
Error textFormatError(const std::filesystem::path& path, std::size_t line, std::string_view what);

}  // namespace hf
