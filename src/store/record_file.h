#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "base/file_handle.h"
#include "base/result.h"
#include "store/day_record.h"
#include "store/name_record.h"

namespace hf {

// A file of fixed-length records without header, numbered from 1. The record count is the
// file length divided by the record length, rounded down: a partial record at the end (left by
// an interrupted write) is not counted, and the next write at count + 1 overwrites it. The
// length is taken when the file is opened and follows this object's own writes.
class RecordFile final {
public:
    enum class Access { ReadOnly, ReadWrite, CreateReadWrite };

    static Result<RecordFile> open(const std::filesystem::path& path, std::size_t recordSize, Access access);
    // The file name of path inside an open directory (see FileHandle::openAt).
    static Result<RecordFile> openAt(const DirHandle& dir, const std::filesystem::path& path, std::size_t recordSize,
                                     Access access);

    const std::filesystem::path& path() const { return m_file.path(); }
    std::size_t recordSize() const { return m_recordSize; }
    std::int64_t count() const { return m_length / static_cast<std::int64_t>(m_recordSize); }
    std::int64_t length() const { return m_length; }
    // The file's identity and times as they are now, and as they were when it was opened.
    Result<FileStamp> stamp() const;
    const FileStamp& openedStamp() const { return m_opened; }
    bool isRegular() const { return m_regular; }

    // Reads n records from record number first (1-based) into out (n × record size bytes).
    Status read(std::int64_t first, std::int64_t n, std::span<std::byte> out) const;
    // Asks the system to bring records first .. first + n - 1 into the page cache without
    // waiting, for a read that follows later (the next block of a file read in blocks).
    void readAhead(std::int64_t first, std::int64_t n) const;
    // Writes whole records from number first; first may be at most count + 1.
    Status write(std::int64_t first, std::span<const std::byte> records);
    // Writes whole records after the last; on failure the file is cut back to its old length.
    Status appendRecords(std::span<const std::byte> records);
    // Writes bytes inside record k at the given offset, in place.
    Status writeFieldInPlace(std::int64_t k, std::size_t offset, std::span<const std::byte> bytes);
    // The first record number at or after k that may hold data (records wholly inside a hole
    // of a sparse file are all zero bytes), or count + 1.
    std::int64_t nextRecordWithData(std::int64_t k) const;

private:
    RecordFile(FileHandle file, std::size_t recordSize, const struct stat& st)
        : m_file(std::move(file)),
          m_recordSize(recordSize),
          m_length(static_cast<std::int64_t>(st.st_size)),
          m_opened(FileStamp::of(st)),
          m_regular(S_ISREG(st.st_mode)) {}
    static Result<RecordFile> opened(Result<FileHandle> file, std::size_t recordSize);

    FileHandle m_file;
    std::size_t m_recordSize = 0;
    std::int64_t m_length = 0;
    FileStamp m_opened;
    bool m_regular = true;
};

// Typed access to a day file.
class DayFile final {
public:
    static Result<DayFile> open(const std::filesystem::path& path, RecordFile::Access access);
    // A day file of a directory held open for a run over the market, for reading and writing
    // in place where allowed: nothing when it is missing or no regular file. A file that can
    // only be read opens read-only; writeFieldInPlace then fails with the reason.
    static Result<std::optional<DayFile>> openForMarks(const DirHandle& dir, const std::filesystem::path& path);
    // Creates a day file holding the encoded records; fails with EEXIST when it exists. A
    // failed write removes the file again.
    static Status createWith(const std::filesystem::path& path, std::span<const std::byte> records);
    // Replaces the whole file atomically (write beside, rename over).
    static Status replaceWhole(const std::filesystem::path& path, std::span<const std::byte> records, bool durable);

    std::int64_t count() const { return m_file.count(); }
    Result<FileStamp> stamp() const { return m_file.stamp(); }
    const FileStamp& openedStamp() const { return m_file.openedStamp(); }
    Result<StockDayRecord> read(std::int64_t k) const;
    Status write(std::int64_t k, const StockDayRecord& record);
    // The Date field of record k alone.
    Result<std::int32_t> dateOf(std::int64_t k) const;
    // Records first .. first + n - 1 in one read.
    Result<std::vector<StockDayRecord>> readRange(std::int64_t first, std::int64_t n) const;
    // The same into out (resized), through scratch for the raw bytes: a caller that reads again
    // and again keeps both buffers and allocates nothing once they are large enough.
    Status readRangeInto(std::int64_t first, std::int64_t n, std::vector<std::byte>& scratch,
                         std::vector<StockDayRecord>& out) const;
    // The raw bytes of records first .. first + n - 1 in one read, into out (resized).
    Status readWindow(std::int64_t first, std::int64_t n, std::vector<std::byte>& out) const;
    // The newest day, or nothing for an empty file.
    Result<std::optional<StockDayRecord>> latest() const;
    Status appendRecords(std::span<const std::byte> records) { return m_file.appendRecords(records); }
    Status writeFieldInPlace(std::int64_t k, std::size_t offset, std::span<const std::byte> bytes);
    // Writes whole stored records from number first over the old ones, in place.
    Status writeInPlace(std::int64_t first, std::span<const std::byte> records);
    std::int64_t nextRecordWithData(std::int64_t k) const { return m_file.nextRecordWithData(k); }
    bool writable() const { return !m_readOnlyBecause; }
    // True once this object wrote to the file in place.
    bool written() const { return m_written; }
    RecordFile& file() { return m_file; }

private:
    explicit DayFile(RecordFile file) : m_file(std::move(file)) {}
    RecordFile m_file;
    std::optional<Error> m_readOnlyBecause;  // why a file opened for marks could not be written
    bool m_written = false;
};

// Typed access to a name table.
class NameTable final {
public:
    static Result<NameTable> open(const std::filesystem::path& path, RecordFile::Access access);

    std::int64_t count() const { return m_file.count(); }
    Result<NameRecord> read(std::int64_t k) const;
    Status write(std::int64_t k, const NameRecord& record);
    Result<std::vector<NameRecord>> readAll() const;
    // Replaces the whole table atomically.
    static Status replaceWhole(const std::filesystem::path& path, std::span<const NameRecord> records, bool durable);

private:
    explicit NameTable(RecordFile file) : m_file(std::move(file)) {}
    RecordFile m_file;
};

// Whole-file helpers: every record of a file in one read.
Result<std::vector<NameRecord>> readNameTable(const std::filesystem::path& path);
std::vector<std::byte> encodeDays(std::span<const StockDayRecord> days);

}  // namespace hf
