#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hf::test {

// One line of a command's trace of file changes (see base/io_trace.h, HEFENG_IO_TRACE).
struct IoEvent {
    std::string step;  // "write", "fsync", "rename", "fsync-dir", "syncfs", "unlink", "mkdir", "truncate"
    std::filesystem::path path, other;
};

std::vector<IoEvent> readIoTrace(const std::filesystem::path& file);

// The breaches of the power-loss order, one sentence each: a renamed file not flushed after its
// last write and before its rename; a directory that received a rename, a removal or a new
// directory not flushed (fsync of the directory, or syncfs) after it and before the end.
std::vector<std::string> powerLossOrderBreaches(const std::vector<IoEvent>& events);

}  // namespace hf::test
