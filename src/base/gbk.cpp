/*
 * Converts between GBK bytes of fixed-width record fields and UTF-8 text. ASCII bytes pass through
 * directly; each multibyte unit is handed alone to a per-thread iconv converter, so one bad unit
 * becomes U+FFFD or '?' without ending the conversion. cutGbk limits bytes without splitting a
 * two-byte character, and the field helpers trim, decode, encode, cut and blank-pad on top of
 * these.
 */
#include "base/gbk.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/trim.h"

namespace hf {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// A GBK two-byte character starts with 0x81-0xFE and continues with 0x40-0xFE except 0x7F.
bool isLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool isTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// One converter per direction and thread; iconv_open is costly compared with a short field.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        // iconv_open returns (iconv_t)-1 when the conversion is unavailable; then nothing is
        // closed and convert always fails.
        if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts one complete unit; false when iconv refuses it.
    bool convert(std::string_view in, std::string& out) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) return false;
        // Resets the shift state so a failure in an earlier unit does not affect this one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // One unit is at most four bytes, so 16 bytes of output are enough.
        char buf[16];
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0) return false;
        out.append(buf, static_cast<size_t>(dst - buf));
        return true;
    }

private:
    iconv_t m_cd;
};

Converter& gbkDecoder() {
    // thread_local gives each thread its own converter, since one iconv descriptor must not be
    // used by two threads at once.
    thread_local Converter c("UTF-8", "GBK");
    return c;
}

Converter& gbkEncoder() {
    thread_local Converter c("GBK", "UTF-8");
    return c;
}

// Length of the UTF-8 sequence starting with b (1 for a stray byte).
size_t utf8Length(unsigned char b) {
    if (b >= 0xF0 && b <= 0xF4) return 4;
    // 0xE4 gives 3; bytes 0xF5-0xFF, 0x80-0xC1 and continuation bytes give 1.
    if (b >= 0xE0) return b <= 0xEF ? 3 : 1;
    if (b >= 0xC2) return 2;
    return 1;
}

}  // namespace

std::string gbkToUtf8(std::string_view gbk) {
    std::string out;
    // Two GBK bytes become three UTF-8 bytes, so half again the input size is reserved.
    out.reserve(gbk.size() * 3 / 2);
    size_t i = 0;
    while (i < gbk.size()) {
        const auto b = static_cast<unsigned char>(gbk[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        if (isLeadByte(b) && i + 1 < gbk.size() && isTrailByte(static_cast<unsigned char>(gbk[i + 1])) &&
            gbkDecoder().convert(gbk.substr(i, 2), out)) {
            i += 2;
            continue;
        }
        out.append(kReplacement);
        // Only one byte is skipped, so a following byte is tried again as a lead or ASCII byte.
        ++i;
    }
    return out;
}

std::string utf8ToGbk(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        // Clamped so a sequence cut off at the end of the input is never read past.
        const size_t len = std::min(utf8Length(b), utf8.size() - i);
        // An unconvertible sequence yields a single '?' whatever its length.
        if (len == 1 || !gbkEncoder().convert(utf8.substr(i, len), out)) out.push_back('?');
        i += len;
    }
    return out;
}

std::string_view cutGbk(std::string_view gbk, std::size_t maxBytes) {
    size_t i = 0;
    while (i < gbk.size()) {
        // A lead byte as the last byte counts as one; for "A" plus one two-byte character and
        // maxBytes 2, the result is "A".
        const size_t step = isLeadByte(static_cast<unsigned char>(gbk[i])) && i + 1 < gbk.size() ? 2 : 1;
        if (i + step > maxBytes) break;
        i += step;
    }
    return gbk.substr(0, i);
}

std::string_view fieldBytes(std::span<const std::byte> field) {
    return trimBlanks(std::string_view(reinterpret_cast<const char*>(field.data()), field.size()), Blanks::Spaces);
}

std::string readTextField(std::span<const std::byte> field) { return gbkToUtf8(fieldBytes(field)); }

void writeGbkField(std::span<std::byte> field, std::string_view gbk) {
    const std::string_view cut = cutGbk(gbk, field.size());
    // Blanks fill the whole field first, so the part after the cut text stays blank.
    std::memset(field.data(), ' ', field.size());
    if (!cut.empty()) std::memcpy(field.data(), cut.data(), cut.size());  // an empty view may hold no pointer
}

void writeTextField(std::span<std::byte> field, std::string_view utf8) { writeGbkField(field, utf8ToGbk(utf8)); }

}  // namespace hf
