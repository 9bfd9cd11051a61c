#pragma once

#include <filesystem>
#include <utility>

#include "base/file_handle.h"
#include "base/result.h"

namespace hf {

// An advisory exclusive lock on AppDir held by every run that writes the store, so two
// writers never interleave in the same files. Released when destroyed.
class WriterLock final {
public:
    static Result<WriterLock> acquire(const std::filesystem::path& appDir);

private:
    explicit WriterLock(DirHandle dir) : m_dir(std::move(dir)) {}
    DirHandle m_dir;  // the lock lives as long as this descriptor
};

}  // namespace hf
