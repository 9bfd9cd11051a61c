/*
 * Checks a raw import file of fixed-size records before it is appended, and builds its preview
 * rows. checkImportFile counts the whole records and fails a file with fewer than 21. It then
 * scans the names block by block until nameMarksMarket finds one holding either marker character.
 * Only then does it fill three preview rows from the first block, through previewRow, which
 * decodes the code and name from GBK and writes the prices as decimals.
 */
#include "import/import_check.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "base/le.h"
#include "import/import_record.h"
#include "store/day_record.h"
#include "store/record_file.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

// The first n characters of UTF-8 text.
std::string firstCharacters(const std::string& utf8, std::size_t n) {
    std::size_t i = 0;
    // Steps by the length that each lead byte announces. For example, with n = 4, a name of six
    // three-byte characters stops after 12 bytes.
    for (std::size_t chars = 0; i < utf8.size() && chars < n; ++chars) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    }
    // The min keeps the cut inside the text when the last lead byte announces more bytes than
    // remain.
    return utf8.substr(0, std::min(i, utf8.size()));
}

// v / 1000 in the fewest digits that read back as the same number, always in plain decimal
// notation: 100000 and 2000000, never 1e+05 or 2e+06.
std::string thousandths(std::int32_t v) {
    char buf[64];
    // Fixed format with no precision gives the shortest text that reads back as the same number.
    // For example, 12345 gives "12.345" and 100000000 gives "100000".
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v) / 1000.0, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

}  // namespace

bool nameMarksMarket(std::string_view gbk) {
    // "上" is C9 CF and "深" is C9 EE in GBK.
    for (std::size_t i = 0; i < gbk.size();) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        // A byte from 0x81 to 0xFE starts a two-byte character and its trail byte is skipped, so a
        // marker pair is matched only at a character start. A lead byte at the very end counts
        // alone.
        if (lead >= 0x81 && lead <= 0xFE && i + 1 < gbk.size()) {
            const auto trail = static_cast<unsigned char>(gbk[i + 1]);
            if (lead == 0xC9 && (trail == 0xCF || trail == 0xEE)) return true;
            i += 2;
        } else {
            ++i;
        }
    }
    return false;
}

PreviewRow previewRow(const std::byte* record) {
    // The day fields sit at kDayOffset inside the import record and are found by name through
    // dayFieldOffset.
    const std::byte* day = record + ImportRecord::kDayOffset;
    PreviewRow row;
    row.date = std::to_string(le::getI32(day + dayFieldOffset("Date")));
    row.code = firstCharacters(gbkToUtf8(import_fields::code(record)), 6);
    row.name = firstCharacters(gbkToUtf8(import_fields::name(record)), 4);
    row.open = thousandths(le::getI32(day + dayFieldOffset("Open")));
    row.close = thousandths(le::getI32(day + dayFieldOffset("Close")));
    row.volume = thousandths(le::getI32(day + dayFieldOffset("Volume")));
    return row;
}

Result<ImportCheck> checkImportFile(const fs::path& path) {
    auto file = RecordFile::open(path, ImportRecord::kSize, RecordFile::Access::ReadOnly);
    if (!file) return file.error();
    ImportCheck check;
    check.records = file->count();
    check.trailingBytes = file->length() % static_cast<std::int64_t>(ImportRecord::kSize);
    // A file that is too short fails here, with passed left false and no preview.
    if (check.records <= 20) {
        check.reason = "文件只有 " + std::to_string(check.records) + " 条完整记录，至少需要 21 条。";
        return check;
    }

    // Scan the names in large blocks; stop at the first that marks a market.
    constexpr std::int64_t kBlock = 8192;
    // A single buffer of 8192 records is reused for every block.
    std::vector<std::byte> buffer(static_cast<std::size_t>(kBlock) * ImportRecord::kSize);
    std::vector<std::byte> head;
    // The inner break only leaves the block; the passed test in this loop condition is what stops
    // further reads.
    for (std::int64_t first = 0; first < check.records && !check.passed; first += kBlock) {
        const std::int64_t n = std::min(kBlock, check.records - first);
        const std::size_t bytes = static_cast<std::size_t>(n) * ImportRecord::kSize;
        if (auto s = file->read(first + 1, n, std::span(buffer).first(bytes)); !s) return s.error();
        // The first three records are copied before the buffer is reused. Since more than 20
        // records exist, all three are whole.
        if (first == 0) head.assign(buffer.begin(), buffer.begin() + 3 * ImportRecord::kSize);
        for (std::int64_t i = 0; i < n; ++i) {
            if (nameMarksMarket(import_fields::name(buffer.data() + i * ImportRecord::kSize))) {
                check.passed = true;
                break;
            }
        }
    }
    if (!check.passed)
        check.reason = "没有一条记录的股票名称含“上”或“深”：数据文件应含指数记录（如上证指数、深证成指）。";
    if (check.passed)
        for (int r = 0; r < 3; ++r) check.preview.push_back(previewRow(head.data() + r * ImportRecord::kSize));
    return check;
}

}  // namespace hf
