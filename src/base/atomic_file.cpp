#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "base/io_trace.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

Status writeAll(int fd, std::span<const std::byte> bytes, const fs::path& path) {
    noteIo(IoStep::Write, path);
    const std::byte* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ioError(path, "无法写入");
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return success();
}

}  // namespace

Status syncDirectory(const fs::path& dir) {
    noteIo(IoStep::DirSync, dir);
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ioError(dir, "无法打开目录");
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0) return ioError(dir, "无法写盘（目录）");
    return success();
}

AtomicFileWriter::AtomicFileWriter(fs::path target) : m_target(std::move(target)) {}

AtomicFileWriter::~AtomicFileWriter() {
    if (m_fd >= 0) {
        ::close(m_fd);
        noteIo(IoStep::Remove, m_temp);
        ::unlink(m_temp.c_str());
    }
}

namespace {
constexpr std::string_view kTempMark = ".tmp";
}  // namespace

std::optional<std::string_view> atomicSaveTarget(std::string_view fileName) {
    const auto at = fileName.rfind(kTempMark);
    if (at == std::string_view::npos || at == 0 || at + kTempMark.size() == fileName.size()) return std::nullopt;
    for (char c : fileName.substr(at + kTempMark.size()))
        if (c < '0' || c > '9') return std::nullopt;
    return fileName.substr(0, at);
}

Status checkReplaceable(const fs::path& target) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return success();
    if (S_ISLNK(st.st_mode)) return linkRefused(target);
    if (S_ISDIR(st.st_mode)) return refused(target.string() + " 是目录：请给出要写入的文件名", target);
    return refused(target.string() + " 不是普通文件（设备、管道或套接字）：禾丰不写入它，也不替换它", target);
}

Status AtomicFileWriter::open() {
    if (auto s = checkReplaceable(m_target); !s) return s;
    thread_local std::mt19937_64 rng{std::random_device{}()};
    m_temp = m_target;
    m_temp += std::string(kTempMark) + std::to_string(rng() % 1000000000ULL);
    m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0) return ioError(m_temp, "无法建立");
    return success();
}

Status AtomicFileWriter::write(std::span<const std::byte> bytes) { return writeAll(m_fd, bytes, m_temp); }

Status AtomicFileWriter::commit(bool syncDirectoryNow) {
    // The new content reaches the disk before its name does: a power cut after the rename
    // must not leave an empty or partial file under the old name.
    noteIo(IoStep::FileSync, m_temp);
    if (::fdatasync(m_fd) != 0) return ioError(m_temp, "无法写盘");
    if (::close(m_fd) != 0) {
        m_fd = -1;
        ::unlink(m_temp.c_str());
        return ioError(m_temp, "无法关闭");
    }
    m_fd = -1;
    noteIo(IoStep::Rename, m_temp, m_target);
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        const Error e = ioError(m_target, "无法替换");
        ::unlink(m_temp.c_str());
        return e;
    }
    if (syncDirectoryNow) return syncDirectory(m_target.parent_path());
    return success();
}

Status writeFileAtomically(const fs::path& target, std::span<const std::byte> bytes, bool syncDirectoryNow) {
    AtomicFileWriter writer(target);
    if (auto s = writer.open(); !s) return s;
    if (auto s = writer.write(bytes); !s) return s;
    return writer.commit(syncDirectoryNow);
}

Status syncFileSystem(const fs::path& path) {
    noteIo(IoStep::FsSync, path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ioError(path, "无法打开");
    const int rc = ::syncfs(fd);
    ::close(fd);
    if (rc != 0) return ioError(path, "无法写盘");
    return success();
}

}  // namespace hf
