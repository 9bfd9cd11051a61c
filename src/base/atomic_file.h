#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/file_handle.h"
#include "base/result.h"

namespace hf {

// Writes a new version of a file beside it and renames it over the old one, so the file is
// always either its old or its new content. The temporary is removed unless committed. Only a
// regular file or nothing is replaced (checkReplaceable).
class AtomicFileWriter final {
public:
    explicit AtomicFileWriter(std::filesystem::path target);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    Status open();
    Status write(std::span<const std::byte> bytes);
    // Flushes the new content to disk and renames it into place. With syncDirectoryNow the
    // directory entry is flushed too; without it the caller flushes the directory once for
    // many files (syncDirectory or syncFileSystem) before it ends.
    Status commit(bool syncDirectoryNow = true);

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    std::optional<FileHandle> m_file;  // open from open() until commit()
    std::int64_t m_written = 0;
};

// Whether a whole file may be written at target: nothing there, or a regular file. A symbolic
// link is refused (linkRefused: renaming over it would replace the link with a private copy); so
// are a directory and a device, FIFO or socket, which a rename would replace by a regular file
// (an output path of /dev/full would replace the system's device).
Status checkReplaceable(const std::filesystem::path& target);

// Replaces a whole file atomically with the given bytes.
Status writeFileAtomically(const std::filesystem::path& target, std::span<const std::byte> bytes,
                           bool syncDirectoryNow = true);

// The file name an atomic replacement's temporary stands for ("a.tbl" for "a.tbl.tmp123"), or
// nothing for any other name.
std::optional<std::string_view> atomicSaveTarget(std::string_view fileName);

// Flushes a directory's entries (after a rename, a removal or a new entry in it).
Status syncDirectory(const std::filesystem::path& dir);

// Flushes every file of the file system that holds path to disk.
Status syncFileSystem(const std::filesystem::path& path);

}  // namespace hf
