/*
 * Reads and replaces the program's small text files in AppDir as a whole. readBoundedFile opens
 * the file, refuses anything not regular or larger than maxBytes before reading, and reads at most
 * the size stat reported. readSmallTextFile turns a missing file into an empty optional.
 * replaceTextFile hands the bytes to writeFileAtomically, and the error helpers build messages
 * that name the path.
 */
#include "store/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <span>

#include "base/atomic_file.h"
#include "base/file_handle.h"

namespace hf {

Result<std::optional<std::string>> readSmallTextFile(const std::filesystem::path& path, std::size_t maxBytes) {
    auto text = readBoundedFile(path, maxBytes, "不是本系统的文件");
    if (!text) {
        // Only NotFound becomes "no file". Any other error, such as a refused size, is passed on.
        if (text.error().kind == Error::Kind::NotFound) return std::optional<std::string>{};
        return text.error();
    }
    return std::optional<std::string>(std::move(*text));
}

Result<std::string> readBoundedFile(const std::filesystem::path& path, std::size_t maxBytes,
                                    std::string_view tooLarge) {
    auto file = FileHandle::open(path, FileHandle::Mode::Read);
    if (!file) return file.error();
    auto st = file->status();
    if (!st) return st.error();
    if (!S_ISREG(st->st_mode)) return notRegularFile(path, st->st_mode);
    // A file of exactly maxBytes is accepted.
    if (static_cast<std::uint64_t>(st->st_size) > maxBytes)
        return badFormat(path, "文件大于 " + sizeText(maxBytes) + "，" + std::string(tooLarge));
    // What the size said, no more: a file growing meanwhile cannot pass the bound.
    std::string text(static_cast<std::size_t>(st->st_size), '\0');
    // One read at offset 0, into a buffer of the size stat reported.
    auto got = file->readSome(0, std::as_writable_bytes(std::span(text.data(), text.size())));
    if (!got) return got.error();
    // A file that shrank since stat gives a shorter text.
    text.resize(*got);
    return text;
}

std::string sizeText(std::size_t bytes) {
    // 16u << 20 gives "16 MiB" and 2048 gives "2 KiB", while 1536 is no whole KiB and gives "1536
    // 字节". Zero divides evenly and gives "0 MiB".
    if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " 字节";
}

Status replaceTextFile(const std::filesystem::path& path, std::string_view text) {
    return writeFileAtomically(path, std::as_bytes(std::span(text.data(), text.size())));
}

Error missingFileError(const std::filesystem::path& path) { return ioError(path, "无法读取", ENOENT); }

Error textFormatError(const std::filesystem::path& path, std::size_t line, std::string_view what) {
    // A line of 0 leaves out the line number, for faults that belong to the whole file.
    std::string detail = line > 0 ? "第" + std::to_string(line) + "行" : std::string();
    return badFormat(path, detail + std::string(what));
}

}  // namespace hf
