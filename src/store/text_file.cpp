#include "store/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <span>

#include "base/atomic_file.h"

namespace hf {

Result<std::optional<std::string>> readSmallTextFile(const std::filesystem::path& path, std::size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<std::string>{};
        return ioError(path, "无法读取");
    }
    std::string text;
    struct stat st {};
    Status status = success();
    if (::fstat(fd, &st) != 0) {
        status = ioError(path, "无法读取");
    } else if (!S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > maxBytes) {
        status = textFormatError(path, 0, "不是本系统的文件");
    } else {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                status = ioError(path, "无法读取");
                break;
            }
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        text.resize(done);
    }
    ::close(fd);
    if (!status) return status.error();
    return std::optional<std::string>(std::move(text));
}

Status replaceTextFile(const std::filesystem::path& path, std::string_view text) {
    return writeFileAtomically(path, std::as_bytes(std::span(text.data(), text.size())));
}

Error missingFileError(const std::filesystem::path& path) { return ioError(path, "无法读取", ENOENT); }

Error textFormatError(const std::filesystem::path& path, std::size_t line, std::string_view what) {
    std::string detail = line > 0 ? "第" + std::to_string(line) + "行" : std::string();
    return badFormat(path, detail + std::string(what));
}

}  // namespace hf
