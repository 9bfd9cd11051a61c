/*
 * Converts result records to and from fixed-size byte records and stores lists of them.
 * writeResultList replaces a whole list atomically, readResultList loads one, and ResultListFile
 * reads or writes single records in place. All field offsets come from ResultRecord::kFields, so
 * encode and decode share one layout.
 */
#include "query/result_list.h"

#include <algorithm>

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "base/le.h"
#include "store/file_handle.h"
#include "store/record_file.h"

namespace hf {
namespace fs = std::filesystem;

namespace {
constexpr std::size_t kMarketAt = ResultRecord::kFields[0].offset;
constexpr std::size_t kCodeAt = ResultRecord::kFields[1].offset;
constexpr std::size_t kNameAt = ResultRecord::kFields[2].offset;
constexpr std::size_t kSortKeyAt = ResultRecord::kFields[3].offset;
// The sort key must be the last field and end exactly at kSize, so no byte of a record lies
// outside the encoded fields.
static_assert(kSortKeyAt + ResultRecord::kFields[3].width == ResultRecord::kSize);
}  // namespace

ResultRecord ResultRecord::fromName(Market market, const NameRecord& name, double sortKey) {
    ResultRecord r;
    r.market = static_cast<std::uint8_t>(market);
    // This relies on the name record's code and name fields being no longer than the record's
    // arrays.
    std::ranges::copy(name.codeField(), r.code.begin());
    std::ranges::copy(name.nameField(), r.name.begin());
    r.sortKey = sortKey;
    return r;
}

ResultRecord ResultRecord::decode(std::span<const std::byte, kSize> raw) {
    ResultRecord r;
    // Code and name are kept as raw fixed-width bytes; codeText and nameText read them as text
    // only when asked.
    r.market = static_cast<std::uint8_t>(raw[kMarketAt]);
    std::copy_n(raw.begin() + kCodeAt, r.code.size(), r.code.begin());
    std::copy_n(raw.begin() + kNameAt, r.name.size(), r.name.begin());
    // The sort key is a little-endian double, so a NaN absent key is stored as it is.
    r.sortKey = le::getF64(raw.data() + kSortKeyAt);
    return r;
}

void ResultRecord::encode(std::span<std::byte, kSize> out) const {
    out[kMarketAt] = static_cast<std::byte>(market);
    std::copy(code.begin(), code.end(), out.begin() + kCodeAt);
    std::copy(name.begin(), name.end(), out.begin() + kNameAt);
    le::putF64(out.data() + kSortKeyAt, sortKey);
}

std::string ResultRecord::codeText() const { return readTextField(code); }
std::string ResultRecord::nameText() const { return readTextField(name); }

Status writeResultList(const fs::path& path, std::span<const ResultRecord> records) {
    // An empty list gives an empty file.
    std::vector<std::byte> raw(records.size() * ResultRecord::kSize);
    for (size_t i = 0; i < records.size(); ++i)
        records[i].encode(
            std::span<std::byte, ResultRecord::kSize>(raw.data() + i * ResultRecord::kSize, ResultRecord::kSize));
    return writeFileAtomically(path, raw);
}

Result<std::vector<ResultRecord>> readResultList(const fs::path& path) {
    auto file = RecordFile::open(path, ResultRecord::kSize, RecordFile::Access::ReadOnly);
    // A missing file reads as an empty list, while any other open error is returned.
    if (!file && file.error().kind == Error::Kind::NotFound) return std::vector<ResultRecord>{};
    if (!file) return file.error();
    const std::int64_t n = file->count();
    std::vector<std::byte> raw(static_cast<size_t>(n) * ResultRecord::kSize);
    // Record numbers start at 1, and the read is skipped for an empty file.
    if (n > 0)
        if (auto s = file->read(1, n, raw); !s) return s.error();
    std::vector<ResultRecord> records;
    records.reserve(static_cast<size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        records.push_back(ResultRecord::decode(std::span<const std::byte, ResultRecord::kSize>(
            raw.data() + i * ResultRecord::kSize, ResultRecord::kSize)));
    return records;
}

Result<ResultListFile> ResultListFile::start(const fs::path& path) {
    // The path must not be a link, and any old file is removed first, so a started list always
    // begins empty.
    if (auto s = refuseLink(path); !s) return s.error();
    if (auto s = removeFile(path); !s) return s.error();
    auto file = RecordFile::open(path, ResultRecord::kSize, RecordFile::Access::CreateReadWrite);
    if (!file) return file.error();
    return ResultListFile(std::move(*file));
}

Result<ResultListFile> ResultListFile::open(const fs::path& path) {
    auto file = RecordFile::open(path, ResultRecord::kSize, RecordFile::Access::ReadOnly);
    if (!file) return file.error();
    return ResultListFile(std::move(*file));
}

// k is a record number as RecordFile counts them, the first being 1.
Result<ResultRecord> ResultListFile::get(std::int64_t k) const {
    std::array<std::byte, ResultRecord::kSize> raw;
    if (auto s = m_file.read(k, 1, raw); !s) return s.error();
    return ResultRecord::decode(raw);
}

Status ResultListFile::put(std::int64_t k, const ResultRecord& record) {
    std::array<std::byte, ResultRecord::kSize> raw;
    record.encode(raw);
    return m_file.write(k, raw);
}

}  // namespace hf
