#include "import/stock_runs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

namespace hf {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "hfimport.run.tmp";
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

Status writeAll(int fd, const fs::path& path, std::span<const std::byte> bytes, std::int64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return ioError(path, "无法写入");
        }
        done += static_cast<std::size_t>(n);
    }
    return success();
}

Status readAll(int fd, const fs::path& path, std::byte* out, std::size_t bytes, std::int64_t offset) {
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t got =
            ::pread(fd, out + done, bytes - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return ioError(path, "无法读取");
        }
        if (got == 0) return badFormat(path, "文件意外结束");
        done += static_cast<std::size_t>(got);
    }
    return success();
}

}  // namespace

StockRuns::~StockRuns() {
    if (m_fd >= 0) ::close(m_fd);
}

Status StockRuns::open(const fs::path& dir, std::size_t recordSize) {
    m_recordSize = recordSize;
    m_path = dir / (std::string(kPrefix) + std::to_string(::getpid()));
    // A file of this name is a leftover of a killed run of this same process id.
    ::unlink(m_path.c_str());
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_fd < 0) return ioError(m_path, "无法建立");
    ::unlink(m_path.c_str());
    return success();
}

Status StockRuns::addRun(std::span<const std::byte> records, std::span<const std::uint32_t> counts) {
    if (auto s = writeAll(m_fd, m_path, records, m_end); !s) return s;
    m_runs.push_back(Run{m_end, std::vector<std::uint32_t>(counts.begin(), counts.end())});
    m_end += static_cast<std::int64_t>(records.size());
    return success();
}

Result<std::int64_t> StockRuns::readNextStock(const std::function<void(std::span<const std::byte>)>& take) {
    const std::uint32_t stock = m_nextStock++;
    const std::size_t perPiece = std::max<std::size_t>(1, kPieceBytes / m_recordSize);
    std::int64_t total = 0;
    for (Run& run : m_runs) {
        if (stock >= run.counts.size()) continue;
        for (std::size_t left = run.counts[stock]; left > 0;) {
            const std::size_t n = std::min(left, perPiece);
            m_piece.resize(n * m_recordSize);
            if (auto s = readAll(m_fd, m_path, m_piece.data(), m_piece.size(), run.cursor); !s) return s.error();
            take(m_piece);
            run.cursor += static_cast<std::int64_t>(m_piece.size());
            left -= n;
            total += static_cast<std::int64_t>(n);
        }
    }
    return total;
}

}  // namespace hf
