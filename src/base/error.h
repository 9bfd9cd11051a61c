#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hf {

// Why an operation failed, kept apart from how it is told, so callers can ask (a missing file is
// often no failure at all) and the user reads one Chinese sentence made in one place: message().
struct Error {
    enum class Kind {
        NotFound,   // the file or directory is not there
        Io,         // the system refused or failed a file operation; sysErrno says why
        BadFormat,  // a file's bytes do not follow its layout; detail says what is wrong
        Refused,    // a rule of the program refused; detail is the sentence the user reads
        Busy,       // another program holds what is needed; detail is the sentence
        Internal,   // the program asked something of itself it cannot do; detail says what
    };
    Kind kind = Kind::Internal;
    std::filesystem::path path;
    int sysErrno = 0;
    // NotFound/Io: the action that failed ("无法写入"); otherwise see Kind.
    std::string detail;
    // Refused/Busy: which entry of its domain's message table made detail (0: none), and the
    // values put into that entry's placeholders. The sentence is resolved when the error is made;
    // the code stays so that callers can ask which rule refused and find the entry's title. Each
    // domain owns a range of codes (the ledger 1000-1999), so base knows none of them.
    int code = 0;
    std::vector<std::string> args = {};

    // The one sentence a screen or the command line shows for this error, always in Chinese.
    std::string message() const;
    // The same sentence for a line already headed by the file's name ("跳过 X：…"): the path
    // left out where the sentence would repeat it.
    std::string reason() const;
};

// A failed file operation on path from errno: action says in Chinese what could not be done
// ("无法写入"). ENOENT makes a NotFound error.
Error ioError(const std::filesystem::path& path, std::string_view action);
Error ioError(const std::filesystem::path& path, std::string_view action, int sysErrno);
Error badFormat(const std::filesystem::path& path, std::string detail);
Error refused(std::string sentence, std::filesystem::path path = {});
// A refusal made from entry code of a domain's message table: sentence is that entry with args
// filled in.
Error refusedWithCode(int code, std::string sentence, std::vector<std::string> args);
Error busy(std::string sentence, std::filesystem::path path = {});
Error internalError(std::string detail);
// A write refused because path is a symbolic link: the program never writes through a link nor
// replaces one.
Error linkRefused(const std::filesystem::path& path);

// A piece of a file's content quoted in a message, so that the message stays one short line:
// control characters (a line end inside a quoted CSV field) shown as "?", and cut after
// maxBytes on a character boundary, "…" marking the cut.
std::string shownText(std::string_view text, std::size_t maxBytes = 40);

// The system's reason for errno value e in the user's words ("磁盘空间不足"; "系统错误 N" when unknown).
std::string systemReason(int e);

}  // namespace hf
