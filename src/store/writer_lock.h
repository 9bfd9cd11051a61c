#pragma once

#include <filesystem>

#include "base/result.h"

namespace hf {

// An advisory exclusive lock on AppDir held by every run that writes the store, so two
// writers never interleave in the same files. Released when destroyed.
class WriterLock final {
public:
    static Result<WriterLock> acquire(const std::filesystem::path& appDir);

    WriterLock(WriterLock&& other) noexcept;
    WriterLock& operator=(WriterLock&& other) noexcept;
    ~WriterLock();

private:
    explicit WriterLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

}  // namespace hf
