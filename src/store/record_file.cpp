#include "store/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "base/atomic_file.h"

namespace hf {
namespace fs = std::filesystem;

RecordFile::RecordFile(fs::path path, std::size_t recordSize, int fd)
    : m_path(std::move(path)), m_recordSize(recordSize), m_fd(fd) {}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_recordSize(other.m_recordSize), m_fd(std::exchange(other.m_fd, -1)) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_path = std::move(other.m_path);
        m_recordSize = other.m_recordSize;
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

RecordFile::~RecordFile() {
    if (m_fd >= 0) ::close(m_fd);
}

Result<RecordFile> RecordFile::open(const fs::path& path, std::size_t recordSize, Access access) {
    int flags = O_CLOEXEC;
    switch (access) {
    case Access::ReadOnly: flags |= O_RDONLY; break;
    case Access::ReadWrite: flags |= O_RDWR; break;
    case Access::CreateReadWrite: flags |= O_RDWR | O_CREAT; break;
    }
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) return ioError(path, "无法打开");
    return RecordFile(path, recordSize, fd);
}

std::int64_t RecordFile::count() const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) return 0;
    return static_cast<std::int64_t>(st.st_size) / static_cast<std::int64_t>(m_recordSize);
}

Status RecordFile::read(std::int64_t first, std::int64_t n, std::span<std::byte> out) const {
    const auto total = static_cast<size_t>(n) * m_recordSize;
    if (first < 1 || n < 0 || out.size() < total) return internalError("读取范围超出 " + m_path.string());
    size_t done = 0;
    const auto base = static_cast<off_t>(first - 1) * static_cast<off_t>(m_recordSize);
    while (done < total) {
        const ssize_t got = ::pread(m_fd, out.data() + done, total - done, base + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return ioError(m_path, "无法读取");
        }
        if (got == 0) return badFormat(m_path, "记录超出文件末尾");
        done += static_cast<size_t>(got);
    }
    return success();
}

Status RecordFile::write(std::int64_t first, std::span<const std::byte> records) {
    if (first < 1 || first > count() + 1 || records.size() % m_recordSize != 0)
        return internalError("写入位置超出 " + m_path.string());
    const auto base = static_cast<off_t>(first - 1) * static_cast<off_t>(m_recordSize);
    size_t done = 0;
    while (done < records.size()) {
        const ssize_t n =
            ::pwrite(m_fd, records.data() + done, records.size() - done, base + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return ioError(m_path, "无法写入");
        }
        done += static_cast<size_t>(n);
    }
    return success();
}

Status RecordFile::writeField(std::int64_t k, std::size_t offset, std::span<const std::byte> bytes) {
    if (k < 1 || k > count() || offset + bytes.size() > m_recordSize)
        return internalError("字段位置超出 " + m_path.string());
    const auto pos = static_cast<off_t>(k - 1) * static_cast<off_t>(m_recordSize) + static_cast<off_t>(offset);
    if (::pwrite(m_fd, bytes.data(), bytes.size(), pos) != static_cast<ssize_t>(bytes.size()))
        return ioError(m_path, "无法写入");
    return success();
}

Result<DayFile> DayFile::open(const fs::path& path, RecordFile::Access access) {
    auto f = RecordFile::open(path, StockDayRecord::kSize, access);
    if (!f) return f.error();
    return DayFile(std::move(*f));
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

Result<std::vector<StockDayRecord>> DayFile::readRange(std::int64_t first, std::int64_t n) const {
    std::vector<std::byte> raw(static_cast<size_t>(n) * StockDayRecord::kSize);
    if (auto s = m_file.read(first, n, raw); !s) return s.error();
    std::vector<StockDayRecord> days;
    days.reserve(static_cast<size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        days.push_back(StockDayRecord::decode(
            std::span<const std::byte, StockDayRecord::kSize>(raw.data() + i * StockDayRecord::kSize,
                                                              StockDayRecord::kSize)));
    return days;
}

Result<std::vector<StockDayRecord>> DayFile::readLast(std::int64_t n) const {
    const std::int64_t c = count();
    const std::int64_t take = std::min(n, c);
    if (take <= 0) return std::vector<StockDayRecord>{};
    return readRange(c - take + 1, take);
}

Result<std::optional<StockDayRecord>> DayFile::latest() const {
    const std::int64_t c = count();
    if (c == 0) return std::optional<StockDayRecord>{};
    auto r = read(c);
    if (!r) return r.error();
    return std::optional<StockDayRecord>(*r);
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
    std::vector<std::byte> raw(static_cast<size_t>(c) * NameRecord::kSize);
    if (c > 0)
        if (auto s = m_file.read(1, c, raw); !s) return s.error();
    std::vector<NameRecord> records(static_cast<size_t>(c));
    for (std::int64_t i = 0; i < c; ++i)
        std::copy_n(raw.data() + i * NameRecord::kSize, NameRecord::kSize, records[static_cast<size_t>(i)].bytes.begin());
    return records;
}

Result<std::vector<NameRecord>> readNameTable(const fs::path& path) {
    auto table = NameTable::open(path, RecordFile::Access::ReadOnly);
    if (!table) return table.error();
    return table->readAll();
}

std::vector<std::byte> encodeDays(std::span<const StockDayRecord> days) {
    std::vector<std::byte> raw(days.size() * StockDayRecord::kSize);
    for (size_t i = 0; i < days.size(); ++i)
        days[i].encode(std::span<std::byte, StockDayRecord::kSize>(raw.data() + i * StockDayRecord::kSize,
                                                                    StockDayRecord::kSize));
    return raw;
}

}  // namespace hf
