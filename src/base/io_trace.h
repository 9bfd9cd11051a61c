#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace hf {

// The steps by which a command changes files, told to an observer just before each is taken:
// crash tests stop a command at every step, and a test keeps the order of flushes and renames
// (write beside, fsync the file, rename, fsync the directory) from regressing.
enum class IoStep { Write, FileSync, Rename, DirSync, FsSync, Remove, MakeDir, Truncate };

// path is the file written, flushed, removed or created, or the directory flushed; a rename
// names its source in path and its target in other.
using IoObserver =
    std::function<void(IoStep step, const std::filesystem::path& path, const std::filesystem::path& other)>;

// Installs the observer of this process (an empty one removes it). Not for use while other
// threads write.
void setIoObserver(IoObserver observer);

void noteIo(IoStep step, const std::filesystem::path& path, const std::filesystem::path& other = {});

std::string_view ioStepName(IoStep step);

}  // namespace hf
