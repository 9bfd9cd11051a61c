#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "base/result.h"
#include "store/day_record.h"
#include "store/name_record.h"

namespace hf {

// A file of fixed-length records without header, numbered from 1. The record count is the
// file length divided by the record length, rounded down: a partial record at the end (left by
// an interrupted write) is not counted, and the next write at count + 1 overwrites it.
class RecordFile final {
public:
    enum class Access { ReadOnly, ReadWrite, CreateReadWrite };

    static Result<RecordFile> open(const std::filesystem::path& path, std::size_t recordSize, Access access);

    RecordFile(RecordFile&& other) noexcept;
    RecordFile& operator=(RecordFile&& other) noexcept;
    ~RecordFile();

    const std::filesystem::path& path() const { return m_path; }
    std::size_t recordSize() const { return m_recordSize; }

    std::int64_t count() const;
    // Reads n records from record number first (1-based) into out (n × record size bytes).
    Status read(std::int64_t first, std::int64_t n, std::span<std::byte> out) const;
    // Writes whole records from number first; first may be at most count + 1.
    Status write(std::int64_t first, std::span<const std::byte> records);
    // Writes bytes inside record k at the given offset (an in-place field update).
    Status writeField(std::int64_t k, std::size_t offset, std::span<const std::byte> bytes);

private:
    RecordFile(std::filesystem::path path, std::size_t recordSize, int fd);

    std::filesystem::path m_path;
    std::size_t m_recordSize = 0;
    int m_fd = -1;
};

// Typed access to a day file.
class DayFile final {
public:
    static Result<DayFile> open(const std::filesystem::path& path, RecordFile::Access access);

    std::int64_t count() const { return m_file.count(); }
    Result<StockDayRecord> read(std::int64_t k) const;
    Status write(std::int64_t k, const StockDayRecord& record);
    // Records first .. first + n - 1 in one read.
    Result<std::vector<StockDayRecord>> readRange(std::int64_t first, std::int64_t n) const;
    // The last n records in date order (fewer when the file holds fewer).
    Result<std::vector<StockDayRecord>> readLast(std::int64_t n) const;
    // The newest day, or nothing for an empty file.
    Result<std::optional<StockDayRecord>> latest() const;
    RecordFile& file() { return m_file; }

private:
    explicit DayFile(RecordFile file) : m_file(std::move(file)) {}
    RecordFile m_file;
};

// Typed access to a name table.
class NameTable final {
public:
    static Result<NameTable> open(const std::filesystem::path& path, RecordFile::Access access);

    std::int64_t count() const { return m_file.count(); }
    Result<NameRecord> read(std::int64_t k) const;
    Status write(std::int64_t k, const NameRecord& record);
    Result<std::vector<NameRecord>> readAll() const;

private:
    explicit NameTable(RecordFile file) : m_file(std::move(file)) {}
    RecordFile m_file;
};

// Whole-file helpers: every record of a file in one read.
Result<std::vector<NameRecord>> readNameTable(const std::filesystem::path& path);
std::vector<std::byte> encodeDays(std::span<const StockDayRecord> days);

}  // namespace hf
