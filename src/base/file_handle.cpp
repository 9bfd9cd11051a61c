/*
 * Wraps POSIX descriptors in owning handles that turn every failed system call into an Error
 * naming the file. FileHandle::open and openAt pick open flags by mode, map failures through
 * openError, then pass the new descriptor to adopt, which, for Read, closes it again unless it is
 * a regular file or directory. Reads and writes use pread/pwrite at explicit offsets, so the
 * handle keeps no file position. Each step that changes a file calls noteIo before it acts, so an
 * observer sees the step even if it then fails. DirHandle gives the directory descriptor used by
 * openAt and the flushes that follow a rename or removal.
 */
#include "base/file_handle.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "base/io_trace.h"

namespace hf {
namespace fs = std::filesystem;

FileStamp FileStamp::of(const struct stat& st) {
    FileStamp s;
    s.dev = static_cast<std::uint64_t>(st.st_dev);
    s.ino = static_cast<std::uint64_t>(st.st_ino);
    s.size = static_cast<std::int64_t>(st.st_size);
    // Seconds and nanoseconds are folded into one count: tv_sec 2, tv_nsec 500 gives 2000000500.
    s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

namespace {

int flagsOf(FileHandle::Mode mode) {
    switch (mode) {
        case FileHandle::Mode::Read:
            // Only Read omits O_NOFOLLOW, so reads follow a link and every writing mode refuses
            // one; O_NONBLOCK keeps the open itself from waiting on a FIFO until acceptForReading
            // checks the type.
            return O_RDONLY | O_CLOEXEC | O_NONBLOCK;
        case FileHandle::Mode::ReadWrite:
            return O_RDWR | O_CLOEXEC | O_NOFOLLOW;
        case FileHandle::Mode::CreateReadWrite:
            return O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
        case FileHandle::Mode::CreateNew:
            return O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
    }
    // Reached only for a value outside the enumerators.
    return O_RDONLY | O_CLOEXEC;
}

bool isLinkAt(int dirFd, const char* name) {
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW inspects the entry itself, so a link whose target is missing still
    // counts as a link.
    return ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

Error openError(int dirFd, const char* name, const fs::path& path, FileHandle::Mode mode, int e) {
    // O_NOFOLLOW reports a link in the last component as ELOOP (O_EXCL as EEXIST).
    if (mode != FileHandle::Mode::Read && (e == ELOOP || e == EEXIST) && isLinkAt(dirFd, name))
        return linkRefused(path);
    // Opening a socket fails with ENXIO: say what it is.
    struct stat st {};
    // Flag 0 follows links, so the type reported is that of the target.
    if (e == ENXIO && ::fstatat(dirFd, name, &st, 0) == 0 && !S_ISREG(st.st_mode))
        return notRegularFile(path, st.st_mode);
    return ioError(path, mode == FileHandle::Mode::CreateNew ? "无法建立" : "无法打开", e);
}

// A read-only descriptor, opened without waiting, becomes an ordinary blocking one once it is
// known to be a regular file or a directory.
Status acceptForReading(int fd, const fs::path& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return ioError(path, "无法读取状态");
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return notRegularFile(path, st.st_mode);
    const int flags = ::fcntl(fd, F_GETFL);
    // Clearing O_NONBLOCK makes later reads wait for data as ordinary reads do.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return ioError(path, "无法打开");
    return success();
}

}  // namespace

Result<FileHandle> FileHandle::adopt(const fs::path& path, int fd, Mode mode) {
    // A descriptor in a writing mode is taken over as it is.
    if (mode == Mode::Read)
        if (auto s = acceptForReading(fd, path); !s) {
            ::close(fd);
            return s.error();
        }
    return FileHandle(path, fd);
}

Result<FileHandle> FileHandle::open(const fs::path& path, Mode mode, bool noAtime) {
    int fd = ::open(path.c_str(), flagsOf(mode) | (noAtime ? O_NOATIME : 0), 0644);
    // O_NOATIME is allowed only on one's own files.
    if (fd < 0 && noAtime && errno == EPERM) fd = ::open(path.c_str(), flagsOf(mode), 0644);
    if (fd < 0) return openError(AT_FDCWD, path.c_str(), path, mode, errno);
    return adopt(path, fd, mode);
}

Result<FileHandle> FileHandle::openAt(int dirFd, const fs::path& path, Mode mode, bool noAtime) {
    // Only the last component is opened relative to dirFd; the full path is kept for messages.
    const std::string name = path.filename().string();
    int fd = ::openat(dirFd, name.c_str(), flagsOf(mode) | (noAtime ? O_NOATIME : 0), 0644);
    if (fd < 0 && noAtime && errno == EPERM) fd = ::openat(dirFd, name.c_str(), flagsOf(mode), 0644);
    if (fd < 0) return openError(dirFd, name.c_str(), path, mode, errno);
    return adopt(path, fd, mode);
}

Result<FileHandle> FileHandle::createUnique(const fs::path& dir, std::string_view prefix) {
    std::string pattern = (dir / (std::string(prefix) + "XXXXXX")).string();
    // mkostemp replaces the six X in place, so pattern then holds the created name:
    // "/d/.tmp-XXXXXX" might become "/d/.tmp-a1B2c3".
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return ioError(dir, "无法建立临时文件于");
    return FileHandle(pattern, fd);
}

Result<int> FileHandle::duplicateDescriptor() const {
    // The copy gets close-on-exec like every descriptor this class opens.
    const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return ioError(m_path, "无法打开");
    return fd;
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        // The self check keeps a move into itself from closing the descriptor it still needs.
        if (m_fd >= 0) ::close(m_fd);
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (m_fd >= 0) ::close(m_fd);
}

Result<struct stat> FileHandle::status() const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) return ioError(m_path, "无法读取状态");
    return st;
}

Result<std::int64_t> FileHandle::size() const {
    auto st = status();
    if (!st) return st.error();
    return static_cast<std::int64_t>(st->st_size);
}

Result<std::size_t> FileHandle::readSome(std::int64_t offset, std::span<std::byte> out) const {
    std::size_t done = 0;
    // Loops because pread may return fewer bytes; 0 means end of file, so with 100 bytes asked and
    // 60 left the result is 60.
    while (done < out.size()) {
        const ssize_t got =
            ::pread(m_fd, out.data() + done, out.size() - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return ioError(m_path, "无法读取");
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

Status FileHandle::readAt(std::int64_t offset, std::span<std::byte> out) const {
    auto got = readSome(offset, out);
    if (!got) return got.error();
    // Any short read is treated as a damaged record layout rather than an I/O failure.
    if (*got < out.size()) return badFormat(m_path, "记录超出文件末尾");
    return success();
}

bool FileHandle::readCachedOnly(std::int64_t offset, std::span<std::byte> out) const {
    iovec io{out.data(), out.size()};
    ssize_t got;
    // RWF_NOWAIT fails instead of waiting when the data is not cached; a partial read also yields
    // false, though out may hold some bytes.
    do got = ::preadv2(m_fd, &io, 1, static_cast<off_t>(offset), RWF_NOWAIT);
    while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(out.size());
}

void FileHandle::adviseWillNeed(std::int64_t offset, std::int64_t length) const {
    (void)::posix_fadvise(m_fd, static_cast<off_t>(offset), static_cast<off_t>(length), POSIX_FADV_WILLNEED);
}

Status FileHandle::writeAt(std::int64_t offset, std::span<const std::byte> bytes) {
    // Noted before the first pwrite, so a crash test can stop before anything is written.
    noteIo(IoStep::Write, m_path);
    std::size_t done = 0;
    // Continues after short writes until every byte is written at its own offset.
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(m_fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return ioError(m_path, "无法写入");
        }
        done += static_cast<std::size_t>(n);
    }
    return success();
}

Status FileHandle::truncate(std::int64_t length) {
    noteIo(IoStep::Truncate, m_path);
    // ftruncate is retried only while interrupted.
    while (::ftruncate(m_fd, static_cast<off_t>(length)) != 0)
        if (errno != EINTR) return ioError(m_path, "无法截短");
    return success();
}

Status FileHandle::sync() {
    noteIo(IoStep::FileSync, m_path);
    if (::fsync(m_fd) != 0) return ioError(m_path, "无法写盘");
    return success();
}

Status FileHandle::syncData() {
    // Noted as the same step as sync; the observer cannot tell the two apart.
    noteIo(IoStep::FileSync, m_path);
    if (::fdatasync(m_fd) != 0) return ioError(m_path, "无法写盘");
    return success();
}

Status FileHandle::close() {
    // m_fd is cleared first, so the destructor never closes it a second time, even when close
    // fails.
    const int fd = std::exchange(m_fd, -1);
    if (fd >= 0 && ::close(fd) != 0) return ioError(m_path, "无法关闭");
    return success();
}

std::int64_t FileHandle::nextData(std::int64_t offset) const {
    const off_t at = ::lseek(m_fd, static_cast<off_t>(offset), SEEK_DATA);
    if (at >= 0) return static_cast<std::int64_t>(at);
    // ENXIO means no data lies at or after offset, so the size is returned; if size fails too,
    // offset itself.
    if (errno == ENXIO) {
        const auto length = size();
        return length ? *length : offset;
    }
    // Other failures, such as a file system without SEEK_DATA, land here.
    return offset;  // no hole information: every byte counts as data
}

Error notRegularFile(const fs::path& path, mode_t mode) {
    // The checks run in this order; any other non-regular type is named generically.
    const char* what = S_ISFIFO(mode)                   ? "命名管道"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "设备"
                       : S_ISSOCK(mode)                 ? "套接字"
                       : S_ISDIR(mode)                  ? "目录"
                                                        : "特殊文件";
    return badFormat(path, std::string("不是普通文件，是") + what + "，不读取");
}

Status refuseLink(const fs::path& path) {
    struct stat st {};
    // lstat looks at the entry itself; a missing path or failed lstat is success.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return linkRefused(path);
    return success();
}

Status removeFile(const fs::path& path) {
    noteIo(IoStep::Remove, path);
    // ENOENT is accepted so that removing an already absent file succeeds.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return ioError(path, "无法删除");
    return success();
}

Result<DirHandle> DirHandle::open(const fs::path& dir) {
    // An empty path opens the working directory; O_DIRECTORY makes the open fail unless the path
    // is a directory.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ioError(dir, "无法打开目录");
    return DirHandle(dir, fd);
}

DirHandle::DirHandle(DirHandle&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1)) {}

DirHandle& DirHandle::operator=(DirHandle&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

DirHandle::~DirHandle() {
    if (m_fd >= 0) ::close(m_fd);
}

std::optional<struct stat> DirHandle::statAt(const fs::path& path) const {
    struct stat st {};
    // Like openAt, only the file name is looked up inside this directory.
    if (::fstatat(m_fd, path.filename().c_str(), &st, 0) != 0) return std::nullopt;
    return st;
}

Status DirHandle::syncFileSystem() const {
    noteIo(IoStep::FsSync, m_path);
    // syncfs flushes the whole file system that holds the directory, not only its entries.
    if (::syncfs(m_fd) != 0) return ioError(m_path, "无法写盘");
    return success();
}

Status DirHandle::sync() const {
    // fsync on a directory descriptor writes its entries, making a finished rename or removal
    // durable.
    noteIo(IoStep::DirSync, m_path);
    if (::fsync(m_fd) != 0) return ioError(m_path, "无法写盘");
    return success();
}

}  // namespace hf
