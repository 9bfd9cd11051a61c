#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace hf {

// One preview row of the data append screen, as shown (UTF-8).
struct PreviewRow {
    std::string date;    // Date as plain digits
    std::string code;    // trimmed, at most 6 characters
    std::string name;    // trimmed, at most 4 characters
    std::string open;    // Open / 1000, shortest decimal form
    std::string close;   // Close / 1000
    std::string volume;  // Volume / 1000
};

// What the check of an import file found.
struct ImportCheck {
    std::int64_t records = 0;         // whole 212-byte records
    std::int64_t trailingBytes = 0;   // bytes of a partial last record, never used
    bool passed = false;              // more than 20 records and a name holding "上" or "深"
    std::vector<PreviewRow> preview;  // records 1 to 3 (filled when the check passes)
    std::string reason;               // why the check failed, one Chinese sentence (empty when passed)
};

// An import file passes when it holds more than 20 whole records and the Name of at least
// one of them contains "上" or "深". A partial last record is not counted.
Result<ImportCheck> checkImportFile(const std::filesystem::path& path);

// True when GBK name bytes contain the character "上" or "深" (whole characters only).
bool nameMarksMarket(std::string_view gbkName);

// The preview row of one raw 212-byte import record.
PreviewRow previewRow(const std::byte* record);

}  // namespace hf
