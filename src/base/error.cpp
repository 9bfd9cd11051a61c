/*
 * Turns errors into the sentences shown to the user. systemReason names an errno in words, and
 * Error::message and Error::reason build the full sentence from the error's kind, path, errno and
 * detail. The helpers below build each kind of Error, and shownText cuts arbitrary text down so it
 * can be shown.
 */
#include "base/error.h"

#include <cerrno>

namespace hf {

std::string systemReason(int e) {
    switch (e) {
        case ENOSPC:
            return "磁盘空间不足";
        case EDQUOT:
            return "超出磁盘配额";
        case EFBIG:
        case EOVERFLOW:
            return "文件过大";
        case EACCES:
        case EPERM:
            return "没有权限";
        case EROFS:
            return "磁盘只读";
        case ENOENT:
            return "文件或目录不存在";
        case EISDIR:
            return "已有同名目录";
        case ENOTDIR:
            return "路径中有同名文件";
        case EEXIST:
            return "已有同名文件";
        case EIO:
            return "磁盘读写出错";
        case EMFILE:
        case ENFILE:
            return "打开的文件过多";
        case ELOOP:
            return "符号链接循环";
        case ENAMETOOLONG:
            return "名称太长";
        case ENOMEM:
            return "内存不足";
        case EBUSY:
        case ETXTBSY:
            return "文件正被使用";
        case EAGAIN:
            return "资源暂时不可用";
        case EINTR:
            return "操作被中断";
        case EINVAL:
            return "参数无效";
        case EXDEV:
            return "不能跨文件系统移动";
        case ENOTEMPTY:
            return "目录不为空";
        case ENODEV:
        case ENXIO:
            return "设备不存在";
        case ESTALE:
            return "网络文件已失效";
        case ETIMEDOUT:
            return "操作超时";
        case ENOLCK:
            return "无法加锁";
        case EOPNOTSUPP:
            return "文件系统不支持此操作";
        case EMLINK:
            return "链接过多";
        case EBADF:
            return "文件未打开";
        default:
            // An errno not listed above is shown by its number after a generic phrase.
            return "系统错误 " + std::to_string(e);
    }
}

std::string Error::message() const {
    const std::string where = path.empty() ? std::string() : " " + path.string();
    switch (kind) {
        case Kind::NotFound:
        case Kind::Io: {
            const std::string action = detail.empty() ? "无法访问" : detail;
            // An errno of 0 falls back to ENOENT for NotFound and to EIO for Io; for example,
            // ioError("/d/a", "无法写入", ENOSPC) reads 无法写入 /d/a：磁盘空间不足.
            const int e = sysErrno != 0 ? sysErrno : (kind == Kind::NotFound ? ENOENT : EIO);
            return action + where + "：" + systemReason(e);
        }
        case Kind::BadFormat:
            if (path.empty()) return "数据有误：" + detail;
            return "文件" + where + " 有误：" + detail;
        case Kind::Refused:
        case Kind::Busy:
            // Refused and Busy carry a finished sentence and the path is not added, so that
            // sentence names the path itself where needed.
            return detail;
        case Kind::Internal:
            break;
    }
    // Reached by Internal and by any kind value the switch does not list.
    return "程序内部错误：" + detail;
}

std::string Error::reason() const {
    // Works like message but leaves out the path, for callers that show the path elsewhere; an
    // error without a path gives message unchanged.
    if (path.empty()) return message();
    switch (kind) {
        case Kind::NotFound:
        case Kind::Io: {
            const int e = sysErrno != 0 ? sysErrno : (kind == Kind::NotFound ? ENOENT : EIO);
            return (detail.empty() ? "无法访问" : detail) + "：" + systemReason(e);
        }
        case Kind::BadFormat:
            return detail;
        default:
            return message();
    }
}

std::string shownText(std::string_view text, std::size_t maxBytes) {
    std::string out;
    std::size_t i = 0;
    for (; i < text.size() && i < maxBytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Control bytes and DEL become '?' one byte for one, so out stays aligned with text.
        out += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    }
    if (i == text.size()) return out;
    // Back to the start of a UTF-8 character: continuation bytes are 10xxxxxx.
    while (!out.empty() && (static_cast<unsigned char>(text[out.size()]) & 0xC0) == 0x80) out.pop_back();
    return out + "…";
}

Error ioError(const std::filesystem::path& path, std::string_view action, int sysErrno) {
    // ENOENT makes the error NotFound; every other errno, 0 included, makes it Io.
    const Error::Kind kind = sysErrno == ENOENT ? Error::Kind::NotFound : Error::Kind::Io;
    return Error{kind, path, sysErrno, std::string(action)};
}

// Reads errno as it stands, so it must be called right after the failing call.
Error ioError(const std::filesystem::path& path, std::string_view action) { return ioError(path, action, errno); }

Error badFormat(const std::filesystem::path& path, std::string detail) {
    return Error{Error::Kind::BadFormat, path, 0, std::move(detail)};
}

Error refused(std::string sentence, std::filesystem::path path) {
    return Error{Error::Kind::Refused, std::move(path), 0, std::move(sentence)};
}

Error refusedWithCode(int code, std::string sentence, std::vector<std::string> args) {
    return Error{Error::Kind::Refused, {}, 0, std::move(sentence), code, std::move(args)};
}

Error busy(std::string sentence, std::filesystem::path path) {
    return Error{Error::Kind::Busy, std::move(path), 0, std::move(sentence)};
}

Error linkRefused(const std::filesystem::path& path) {
    return refused(path.string() + " 是符号链接：禾丰不通过链接写入，也不替换链接，以免改动链接所指的文件", path);
}

Error internalError(std::string detail) { return Error{Error::Kind::Internal, {}, 0, std::move(detail)}; }

}  // namespace hf
