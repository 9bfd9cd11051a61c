/*
 * Implements fixed-size record files and the typed day-file and name-table views over them.
 * RecordFile turns 1-based record numbers into byte offsets on a FileHandle. It keeps its own
 * length, taken from one status call at open and raised by its own writes, so count needs no
 * further stat. DayFile decodes StockDayRecord and adds a read-only fallback for marking runs that
 * remembers why writes must fail; NameTable does the same for NameRecord. Whole-file replacements
 * of either go through writeFileAtomically.
 */
#include "store/record_file.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "base/atomic_file.h"
#include "base/le.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

FileHandle::Mode modeOf(RecordFile::Access access) {
    switch (access) {
        case RecordFile::Access::ReadOnly:
            return FileHandle::Mode::Read;
        case RecordFile::Access::ReadWrite:
            return FileHandle::Mode::ReadWrite;
        case RecordFile::Access::CreateReadWrite:
            return FileHandle::Mode::CreateReadWrite;
    }
    return FileHandle::Mode::Read;
}

}  // namespace

// Every open passes through here. A single status call supplies the length, the opened stamp and
// whether the file is regular, so all three describe the same moment. A directory is refused with
// EISDIR; other non-regular files are accepted and flagged through isRegular.
Result<RecordFile> RecordFile::opened(Result<FileHandle> file, std::size_t recordSize) {
    if (!file) return file.error();
    auto st = file->status();
    if (!st) return st.error();
    if (S_ISDIR(st->st_mode)) return ioError(file->path(), "无法打开", EISDIR);
    return RecordFile(std::move(*file), recordSize, *st);
}

Result<RecordFile> RecordFile::open(const fs::path& path, std::size_t recordSize, Access access) {
    return opened(FileHandle::open(path, modeOf(access)), recordSize);
}

Result<RecordFile> RecordFile::openAt(const DirHandle& dir, const fs::path& path, std::size_t recordSize,
                                      Access access) {
    return opened(FileHandle::openAt(dir.fd(), path, modeOf(access), true), recordSize);
}

Result<FileStamp> RecordFile::stamp() const {
    auto st = m_file.status();
    if (!st) return st.error();
    return FileStamp::of(*st);
}

// The range is checked only against the buffer; DayFile::readWindow adds a check against count.
// Record first starts at (first - 1) × record size: with 16-byte records, first 3 and n 2 read
// bytes 32 to 63.
Status RecordFile::read(std::int64_t first, std::int64_t n, std::span<std::byte> out) const {
    const auto total = static_cast<std::size_t>(n) * m_recordSize;
    if (first < 1 || n < 0 || out.size() < total) return internalError("读取范围超出 " + path().string());
    return m_file.readAt((first - 1) * static_cast<std::int64_t>(m_recordSize), out.first(total));
}

// This is only a hint: an empty or invalid range is ignored, and nothing is reported.
void RecordFile::readAhead(std::int64_t first, std::int64_t n) const {
    if (first < 1 || n <= 0) return;
    const auto size = static_cast<std::int64_t>(m_recordSize);
    m_file.adviseWillNeed((first - 1) * size, n * size);
}

// Allowing first up to count + 1 means writes never leave a gap, and a trailing partial record is
// overwritten by the next write at count + 1. The length only grows, so overwriting earlier
// records leaves it unchanged.
Status RecordFile::write(std::int64_t first, std::span<const std::byte> records) {
    if (first < 1 || first > count() + 1 || records.size() % m_recordSize != 0)
        return internalError("写入位置超出 " + path().string());
    const std::int64_t at = (first - 1) * static_cast<std::int64_t>(m_recordSize);
    if (auto s = m_file.writeAt(at, records); !s) return s;
    m_length = std::max(m_length, at + static_cast<std::int64_t>(records.size()));
    return success();
}

Status RecordFile::appendRecords(std::span<const std::byte> records) {
    // old rounds down to whole records, so a failed append also drops any partial record that was
    // already there. With 16-byte records and a 70-byte file, count is 4 and the file is cut to 64
    // bytes. A failing truncate is ignored, and the write's error is returned.
    const std::int64_t old = count() * static_cast<std::int64_t>(m_recordSize);
    if (auto s = write(count() + 1, records); !s) {
        // Leave the file as it was: drop whatever part of the new records reached it.
        (void)m_file.truncate(old);
        m_length = std::min(m_length, old);
        return s;
    }
    return success();
}

// Only an existing record may be touched, and the bytes must fit inside it, so the length cannot
// change and m_length needs no update.
Status RecordFile::writeFieldInPlace(std::int64_t k, std::size_t offset, std::span<const std::byte> bytes) {
    if (k < 1 || k > count() || offset + bytes.size() > m_recordSize)
        return internalError("字段位置超出 " + path().string());
    return m_file.writeAt((k - 1) * static_cast<std::int64_t>(m_recordSize) + static_cast<std::int64_t>(offset), bytes);
}

std::int64_t RecordFile::nextRecordWithData(std::int64_t k) const {
    const auto size = static_cast<std::int64_t>(m_recordSize);
    // The byte offset from nextData is turned into the record containing it, clamped between k and
    // count + 1. With 32-byte records, k 1 and data at byte 100, this gives 100 / 32 + 1 = 4, the
    // record spanning bytes 96 to 127.
    const std::int64_t data = m_file.nextData((k - 1) * size);
    return std::max(k, std::min(count() + 1, data / size + 1));
}

Result<DayFile> DayFile::open(const fs::path& path, RecordFile::Access access) {
    auto f = RecordFile::open(path, StockDayRecord::kSize, access);
    if (!f) return f.error();
    return DayFile(std::move(*f));
}

// Read-write is tried first. Any failure other than NotFound is kept as the reason, and a
// read-only open is tried instead. A missing file, ENOTDIR, EISDIR and non-regular files all give
// an empty optional; every other failure is returned.
Result<std::optional<DayFile>> DayFile::openForMarks(const DirHandle& dir, const fs::path& path) {
    std::optional<Error> readOnlyBecause;
    auto f = RecordFile::openAt(dir, path, StockDayRecord::kSize, RecordFile::Access::ReadWrite);
    if (!f && f.error().kind != Error::Kind::NotFound) {
        readOnlyBecause = f.error();
        f = RecordFile::openAt(dir, path, StockDayRecord::kSize, RecordFile::Access::ReadOnly);
    }
    if (!f) {
        const int e = f.error().sysErrno;
        if (f.error().kind == Error::Kind::NotFound || e == ENOTDIR || e == EISDIR) return std::optional<DayFile>();
        return f.error();
    }
    if (!f->isRegular()) return std::optional<DayFile>();
    DayFile file(std::move(*f));
    // This kept error is what writeFieldInPlace and writeInPlace return for a file opened
    // read-only.
    file.m_readOnlyBecause = std::move(readOnlyBecause);
    return std::optional<DayFile>(std::move(file));
}

Status DayFile::createWith(const fs::path& path, std::span<const std::byte> records) {
    // CreateNew refuses an existing file. When the write fails, the new file is removed again, and
    // a failing removal is ignored.
    auto file = FileHandle::open(path, FileHandle::Mode::CreateNew);
    if (!file) return file.error();
    if (auto s = file->writeAt(0, records); !s) {
        (void)removeFile(path);
        return s;
    }
    return success();
}

Status DayFile::replaceWhole(const fs::path& path, std::span<const std::byte> records, bool durable) {
    return writeFileAtomically(path, records, durable);
}

Result<StockDayRecord> DayFile::read(std::int64_t k) const {
    std::array<std::byte, StockDayRecord::kSize> raw;
    if (auto s = m_file.read(k, 1, raw); !s) return s.error();
    return StockDayRecord::decode(raw);
}

Status DayFile::write(std::int64_t k, const StockDayRecord& record) {
    std::array<std::byte, StockDayRecord::kSize> raw;
    record.encode(raw);
    return m_file.write(k, raw);
}

// Reads the whole record but decodes only its first 4 bytes, the Date field, as a little-endian
// signed value.
Result<std::int32_t> DayFile::dateOf(std::int64_t k) const {
    std::array<std::byte, StockDayRecord::kSize> raw;
    if (auto s = m_file.read(k, 1, raw); !s) return s.error();
    return le::getI32(raw.data());
}

Status DayFile::readWindow(std::int64_t first, std::int64_t n, std::vector<std::byte>& out) const {
    // Rejects any range reaching past count, so only whole stored records come back.
    if (first < 1 || n < 0 || first - 1 + n > count()) return internalError("读取范围超出 " + m_file.path().string());
    out.resize(static_cast<std::size_t>(n) * StockDayRecord::kSize);
    return m_file.read(first, n, out);
}

Status DayFile::readRangeInto(std::int64_t first, std::int64_t n, std::vector<std::byte>& scratch,
                              std::vector<StockDayRecord>& out) const {
    if (auto s = readWindow(first, n, scratch); !s) return s;
    out.resize(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = StockDayRecord::decode(std::span<const std::byte, StockDayRecord::kSize>(
            scratch.data() + i * StockDayRecord::kSize, StockDayRecord::kSize));
    return success();
}

Result<std::vector<StockDayRecord>> DayFile::readRange(std::int64_t first, std::int64_t n) const {
    std::vector<std::byte> raw;
    std::vector<StockDayRecord> days;
    if (auto s = readRangeInto(first, n, raw, days); !s) return s.error();
    return days;
}

Result<std::optional<StockDayRecord>> DayFile::latest() const {
    const std::int64_t c = count();
    // An empty file is not an error; it gives an empty optional.
    if (c == 0) return std::optional<StockDayRecord>{};
    auto r = read(c);
    if (!r) return r.error();
    return std::optional<StockDayRecord>(*r);
}

Status DayFile::writeFieldInPlace(std::int64_t k, std::size_t offset, std::span<const std::byte> bytes) {
    // A read-only file reports its reason before anything is marked. m_written is set before the
    // write, so it stays true even when that write fails.
    if (m_readOnlyBecause) return *m_readOnlyBecause;
    m_written = true;
    return m_file.writeFieldInPlace(k, offset, bytes);
}

Status DayFile::writeInPlace(std::int64_t first, std::span<const std::byte> records) {
    if (m_readOnlyBecause) return *m_readOnlyBecause;
    // Only existing records may be overwritten, so the file is never extended. With count 6, first
    // 5 and 3 records, 5 - 1 + 3 = 7 exceeds 6 and the write is refused.
    if (first < 1 || first - 1 + static_cast<std::int64_t>(records.size() / StockDayRecord::kSize) > count())
        return internalError("写入位置超出 " + m_file.path().string());
    m_written = true;
    return m_file.write(first, records);
}

Result<NameTable> NameTable::open(const fs::path& path, RecordFile::Access access) {
    auto f = RecordFile::open(path, NameRecord::kSize, access);
    if (!f) return f.error();
    return NameTable(std::move(*f));
}

Result<NameRecord> NameTable::read(std::int64_t k) const {
    std::array<std::byte, NameRecord::kSize> raw;
    if (auto s = m_file.read(k, 1, raw); !s) return s.error();
    return NameRecord::decode(raw);
}

Status NameTable::write(std::int64_t k, const NameRecord& record) { return m_file.write(k, record.bytes); }

Result<std::vector<NameRecord>> NameTable::readAll() const {
    const std::int64_t c = count();
    // An empty table does no read and gives an empty vector.
    std::vector<std::byte> raw(static_cast<size_t>(c) * NameRecord::kSize);
    if (c > 0)
        if (auto s = m_file.read(1, c, raw); !s) return s.error();
    std::vector<NameRecord> records(static_cast<size_t>(c));
    for (std::int64_t i = 0; i < c; ++i)
        std::copy_n(raw.data() + i * NameRecord::kSize, NameRecord::kSize,
                    records[static_cast<size_t>(i)].bytes.begin());
    return records;
}

Status NameTable::replaceWhole(const fs::path& path, std::span<const NameRecord> records, bool durable) {
    // Records are laid out in order, record i at byte i × 16, reserved bytes included as held.
    std::vector<std::byte> raw(records.size() * NameRecord::kSize);
    for (std::size_t i = 0; i < records.size(); ++i)
        std::copy(records[i].bytes.begin(), records[i].bytes.end(),
                  raw.begin() + static_cast<std::ptrdiff_t>(i * NameRecord::kSize));
    return writeFileAtomically(path, raw, durable);
}

Result<std::vector<NameRecord>> readNameTable(const fs::path& path) {
    auto table = NameTable::open(path, RecordFile::Access::ReadOnly);
    if (!table) return table.error();
    return table->readAll();
}

std::vector<std::byte> encodeDays(std::span<const StockDayRecord> days) {
    std::vector<std::byte> raw(days.size() * StockDayRecord::kSize);
    for (size_t i = 0; i < days.size(); ++i)
        days[i].encode(
            std::span<std::byte, StockDayRecord::kSize>(raw.data() + i * StockDayRecord::kSize, StockDayRecord::kSize));
    return raw;
}

}  // namespace hf
