/*
 * Turns the bytes of a foreign file into UTF-8 through iconv. A UTF-8 byte order mark is dropped,
 * and bytes that convert cleanly from UTF-8 are kept as they are; anything else is converted from
 * GB18030. isUtf8 runs the same conversion with no output, only to test it.
 */
#include "base/text_decode.h"

#include <iconv.h>

#include <cerrno>

namespace hf {
namespace {

// Converts a whole text with iconv; false when a byte sequence is invalid in the source.
bool convertAll(const char* to, const char* from, std::string_view in, std::string* out) {
    iconv_t cd = iconv_open(to, from);
    // When the converter cannot be opened, the result is false, the same as for invalid bytes.
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[16384];
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        if (out) out->append(buffer, static_cast<std::size_t>(dst - buffer));
        // E2BIG only means the buffer is full; what was written has already been appended, so the
        // loop goes on. Any other failure, including a sequence cut off at the end, stops with
        // false.
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    return ok;
}

}  // namespace

bool isUtf8(std::string_view bytes) { return convertAll("UTF-32LE", "UTF-8", bytes, nullptr); }

Result<std::string> decodeForeignText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (isUtf8(bytes)) return std::string(bytes);
    std::string out;
    // Two-byte GBK characters become three UTF-8 bytes, hence the room for half as much again.
    out.reserve(bytes.size() * 3 / 2);
    if (!convertAll("UTF-8", "GB18030", bytes, &out)) return hf::refused("文本编码无法识别（既非 UTF-8 也非 GBK）");
    return out;
}

}  // namespace hf
