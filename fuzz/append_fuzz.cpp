// The append against the plain per-record append: from the same store and the same import
// file both must leave byte-identical files. The input describes two imports: the first builds
// the store (with the plain append), the second is appended by both.
//
// Input: a sequence of records, a byte 0xFF ending the first import. A record starting with
// a byte below 0x80 is compact (a few bytes choose market, code, name, date and prices from
// small sets, so codes and dates meet again); one from 0x80 on is followed by 212 raw bytes.
// Bytes left over after the last whole record become a partial record at the end.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/le.h"
#include "fuzz/fuzz_support.h"
#include "import/append.h"
#include "import/literal_append.h"
#include "store/startup.h"

namespace {

using namespace hf;

constexpr std::size_t kImportSize = 212;

struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    std::uint8_t next() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
};

std::array<std::byte, kImportSize> compactRecord(Reader& in, std::uint8_t lead) {
    static const char* const codes[] = {"600000",  "600001", "000001",  "000002", "300750", "1",
                                        "ABCDEF",  "abc123", "6000001", "60 001", "",       "600000 ",
                                        " 000001", "60/001", "999999",  "399001"};
    // GBK names: two of four characters, one all blank, one of eight ASCII letters.
    static const char* const names[] = {"\xc6\xd6\xb7\xa2\xd2\xf8\xd0\xd0", "\xcd\xf2\xbf\xc6", "", "ABCDEFGH"};
    static const float markets[] = {1, 2, 0, 3};
    std::array<std::byte, kImportSize> r;
    r.fill(std::byte{' '});
    const std::uint8_t b1 = in.next(), b2 = in.next(), b3 = in.next(), b4 = in.next();
    const char* name = names[b2 & 3];
    std::memcpy(r.data(), name, std::strlen(name));
    const char* code = codes[lead & 15];
    std::memcpy(r.data() + 8, code, std::min<std::size_t>(std::strlen(code), 8));
    le::putF32(r.data() + 16, markets[(lead >> 4) & 3]);
    std::memset(r.data() + 20, 0, kImportSize - 20);
    le::putI32(r.data() + 20, 20240101 + (b1 % 48));               // Date
    le::putI32(r.data() + 24, b3 * 100);                           // Open
    le::putI32(r.data() + 36, b4 * 100);                           // Close
    le::putF32(r.data() + 20 + 168, static_cast<float>(b2 >> 2));  // MarkCode
    return r;
}

struct Imports {
    std::vector<std::byte> first, second;
};

Imports decode(const std::uint8_t* data, std::size_t size) {
    Imports out;
    std::vector<std::byte>* target = &out.first;
    Reader in{data, size};
    while (in.n > 0) {
        const std::uint8_t lead = in.next();
        if (lead == 0xFF) {
            target = &out.second;
            continue;
        }
        if (lead >= 0x80) {
            const std::size_t take = std::min(in.n, kImportSize);
            target->insert(target->end(), reinterpret_cast<const std::byte*>(in.p),
                           reinterpret_cast<const std::byte*>(in.p) + take);
            in.p += take;
            in.n -= take;
            continue;  // a short raw record is the partial tail of the file
        }
        const auto r = compactRecord(in, lead);
        target->insert(target->end(), r.begin(), r.end());
    }
    return out;
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::byte>& bytes) {
    fuzz::writeFile(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Imports imports = decode(data, size);
    const auto work = fuzz::freshDir("append");
    const auto fast = work / "fast", plain = work / "plain";
    const auto first = work / "first.day", second = work / "second.day";
    writeBytes(first, imports.first);
    writeBytes(second, imports.second);
    for (const auto& app : {fast, plain}) {
        fuzz::check(prepareStore(app).empty(), "store prepared");
        test::literalAppend(app, first);
    }
    AppendOptions options;
    options.flush = false;
    const AppendOutcome outcome = appendImportFile(fast, second, options);
    if (outcome.error) fuzz::fail("append refused: " + outcome.error->message());
    test::literalAppend(plain, second);
    const auto a = fuzz::tree(fast), b = fuzz::tree(plain);
    if (a.size() != b.size()) fuzz::fail("the append and the plain append leave different files");
    for (std::size_t i = 0; i < a.size(); ++i)
        fuzz::check(a[i] == b[i], "the append and the plain append differ in " + a[i].first);
    return 0;
}
