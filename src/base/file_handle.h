#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "base/result.h"

namespace hf {

// A file's identity and change times: two equal stamps mean the file was not written between
// them (see MarkIndex).
struct FileStamp {
    std::uint64_t dev = 0, ino = 0;
    std::int64_t size = 0, mtimeNs = 0, ctimeNs = 0;
    bool operator==(const FileStamp&) const = default;

    static FileStamp of(const struct stat& st);
};

// One open file: the one descriptor wrapper of the program, for the record files of AppDir and
// for every other file it opens (sources, archives, settings, run files, scratch files). Reads
// and writes move whole byte ranges at an offset (short transfers continued, EINTR retried);
// every failure is an Error naming the file.
//
// Symbolic links: a file is read through a link, but never written through one. Opening for
// writing refuses a link in the last component with a message naming it (see linkRefused), so
// a file shared through a link is neither changed behind the other program's back nor split
// into a private copy.
class FileHandle final {
public:
    enum class Mode {
        Read,             // read only; never creates or alters anything; only a regular file or a
                          // directory: a FIFO, device or socket is refused at once (see open)
        ReadWrite,        // an existing file
        CreateReadWrite,  // created empty when missing
        CreateNew,        // created; fails with EEXIST (kind Io) when it exists
    };

    // With noAtime, reads leave the access time alone where the system allows. Read opens
    // without waiting (a FIFO would wait for a writer), then refuses what is not a regular file
    // or a directory, so no read can hang on a pipe or run on without end from a device.
    static Result<FileHandle> open(const std::filesystem::path& path, Mode mode, bool noAtime = false);
    // Opens path's file name inside an open directory, for runs over many files of one
    // directory.
    static Result<FileHandle> openAt(int dirFd, const std::filesystem::path& path, Mode mode, bool noAtime = false);
    // Creates a new file in dir under prefix and a unique ending, readable by its owner only
    // (a scratch file beside a target). Fails with "无法建立临时文件于 dir".
    static Result<FileHandle> createUnique(const std::filesystem::path& dir, std::string_view prefix);

    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    ~FileHandle();

    const std::filesystem::path& path() const { return m_path; }
    // A second descriptor of the open file, for a library that takes one over (libzip).
    Result<int> duplicateDescriptor() const;

    Result<struct stat> status() const;
    Result<std::int64_t> size() const;
    // Reads out.size() bytes from offset; a file that ends before is a BadFormat error.
    Status readAt(std::int64_t offset, std::span<std::byte> out) const;
    // Reads up to out.size() bytes from offset; returns how many the file had.
    Result<std::size_t> readSome(std::int64_t offset, std::span<std::byte> out) const;
    // True when out.size() bytes from offset could be read from the page cache without waiting
    // for the disk (they are then in out); false also where the system cannot tell.
    bool readCachedOnly(std::int64_t offset, std::span<std::byte> out) const;
    // Asks the system to bring length bytes from offset into the page cache; does not wait.
    void adviseWillNeed(std::int64_t offset, std::int64_t length) const;
    Status writeAt(std::int64_t offset, std::span<const std::byte> bytes);
    Status truncate(std::int64_t length);
    // Flushes the file's content and its metadata to disk.
    Status sync();
    // Flushes the file's content (and the size, where it changed) to disk.
    Status syncData();
    // Closes the descriptor now, telling a failure (a write the system could not finish);
    // the handle is then closed whatever the outcome.
    Status close();
    // The offset of the first byte of data at or after offset (holes of sparse files skipped),
    // or the file's size when only a hole follows.
    std::int64_t nextData(std::int64_t offset) const;

private:
    FileHandle(std::filesystem::path path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    // Takes over fd; for Read, refuses what is not a regular file or a directory.
    static Result<FileHandle> adopt(const std::filesystem::path& path, int fd, Mode mode);

    std::filesystem::path m_path;
    int m_fd = -1;
};

// The refusal of a file that is not a regular file (a FIFO, device, socket or directory) where
// one is to be read, naming it and what it is.
Error notRegularFile(const std::filesystem::path& path, mode_t mode);

// linkRefused when path is a symbolic link, else success: for writes that go by name.
Status refuseLink(const std::filesystem::path& path);

// Removes a file; a missing file is no error. A link is removed, never what it points to.
Status removeFile(const std::filesystem::path& path);

// An open directory, for FileHandle::openAt and for flushing many files of one file system.
class DirHandle final {
public:
    // A missing directory is an error of kind NotFound.
    static Result<DirHandle> open(const std::filesystem::path& dir);
    DirHandle(DirHandle&& other) noexcept;
    DirHandle& operator=(DirHandle&& other) noexcept;
    ~DirHandle();

    int fd() const { return m_fd; }
    const std::filesystem::path& path() const { return m_path; }
    // The status of path's file name inside the directory, links followed; nothing when it
    // cannot be had (missing, or no permission).
    std::optional<struct stat> statAt(const std::filesystem::path& path) const;
    // Flushes every file of the directory's file system to disk.
    Status syncFileSystem() const;
    // Flushes the directory's entries (after a removal or a rename in it).
    Status sync() const;

private:
    DirHandle(std::filesystem::path path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    std::filesystem::path m_path;
    int m_fd = -1;
};

}  // namespace hf
