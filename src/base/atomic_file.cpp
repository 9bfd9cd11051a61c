/*
 * Replaces a file by writing a temporary beside it, flushing it and renaming it over the target;
 * the temporary is named after the target plus ".tmp" and up to nine random digits. Calls go open,
 * then any number of writes, then commit, and a writer destroyed while its temporary is still open
 * removes that temporary. atomicSaveTarget recognises such temporaries by their name pattern. The
 * two sync helpers flush directory entries for callers that commit without syncing.
 */
#include "base/atomic_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <random>

#include "base/file_handle.h"
#include "base/io_trace.h"

namespace hf {
namespace fs = std::filesystem;

Status syncDirectory(const fs::path& dir) {
    auto handle = DirHandle::open(dir);
    if (!handle) return handle.error();
    return handle->sync();
}

AtomicFileWriter::AtomicFileWriter(fs::path target) : m_target(std::move(target)) {}

// m_file is only set between a successful open and commit, so this removes a temporary that was
// never committed; commit cleans up its own failures.
AtomicFileWriter::~AtomicFileWriter() {
    if (m_file) {
        m_file.reset();
        static_cast<void>(removeFile(m_temp));
    }
}

namespace {
constexpr std::string_view kTempMark = ".tmp";
constexpr int kTempAttempts = 16;
}  // namespace

std::optional<std::string_view> atomicSaveTarget(std::string_view fileName) {
    const auto at = fileName.rfind(kTempMark);
    // "a.tbl.tmp123" gives "a.tbl", while ".tmp5" (nothing before), "a.tmp" (nothing after) and
    // "a.tmpx" give nothing; rfind makes "x.tmp1.tmp2" give "x.tmp1".
    if (at == std::string_view::npos || at == 0 || at + kTempMark.size() == fileName.size()) return std::nullopt;
    for (char c : fileName.substr(at + kTempMark.size()))
        if (c < '0' || c > '9') return std::nullopt;
    return fileName.substr(0, at);
}

Status checkReplaceable(const fs::path& target) {
    struct stat st {};
    // lstat does not follow a link, and a path that cannot be examined, such as a missing one, is
    // let through.
    if (::lstat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return success();
    if (S_ISLNK(st.st_mode)) return linkRefused(target);
    if (S_ISDIR(st.st_mode)) return refused(target.string() + " 是目录：请给出要写入的文件名", target);
    return refused(target.string() + " 不是普通文件（设备、管道或套接字）：禾丰不写入它，也不替换它", target);
}

Status AtomicFileWriter::open() {
    if (auto s = checkReplaceable(m_target); !s) return s;
    thread_local std::mt19937_64 rng{std::random_device{}()};
    // A new file only: a name already there (a leftover, a link) is never written through, and
    // another name is drawn (a forked process draws the same names as its parent).
    for (int attempt = 0;; ++attempt) {
        m_temp = m_target;
        m_temp += std::string(kTempMark) + std::to_string(rng() % 1000000000ULL);
        auto file = FileHandle::open(m_temp, FileHandle::Mode::CreateNew);
        if (file) {
            m_file.emplace(std::move(*file));
            m_written = 0;
            return success();
        }
        struct stat st {};
        // Another name is drawn only when this one already exists; any other open failure, or a
        // clash on the sixteenth try, is returned.
        if (attempt == kTempAttempts - 1 || ::lstat(m_temp.c_str(), &st) != 0) return file.error();
    }
}

Status AtomicFileWriter::write(std::span<const std::byte> bytes) {
    if (!m_file) return ioError(m_temp, "无法写入", EBADF);
    if (auto s = m_file->writeAt(m_written, bytes); !s) return s;
    m_written += static_cast<std::int64_t>(bytes.size());
    return success();
}

Status AtomicFileWriter::commit(bool syncDirectoryNow) {
    if (!m_file) return ioError(m_temp, "无法写盘", EBADF);
    // The new content reaches the disk before its name does: a power cut after the rename
    // must not leave an empty or partial file under the old name.
    if (auto s = m_file->syncData(); !s) return s;
    const Status closed = m_file->close();
    // Dropping the handle here leaves the destructor nothing to remove, so from now on commit
    // removes the temporary itself on failure.
    m_file.reset();
    if (!closed) {
        static_cast<void>(removeFile(m_temp));
        return closed;
    }
    noteIo(IoStep::Rename, m_temp, m_target);
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        const Error e = ioError(m_target, "无法替换");
        static_cast<void>(removeFile(m_temp));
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
    auto handle = DirHandle::open(path);
    if (!handle) return handle.error();
    return handle->syncFileSystem();
}

}  // namespace hf
