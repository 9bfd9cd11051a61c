#include "import/client_day_file.h"

#include <sys/stat.h>

#include <cmath>

#include "base/atomic_file.h"
#include "base/file_handle.h"
#include "base/le.h"
#include "import/demo_import.h"
#include "store/security_code.h"
#include "store/text_file.h"

namespace hf {
namespace fs = std::filesystem;
namespace {

constexpr std::int64_t kRecord = kClientDayRecordSize;
// Records read from the end first: a few weeks of new days fit in one read.
constexpr std::int64_t kFirstTail = 64;

// A regular file of at most kMaxClientDayFileBytes, with its length. Opened without updating
// the access time where the system allows it: the evening's download has just rewritten every
// day file, so reading one would otherwise give the flush at the end of the import one more
// inode to write per stock.
Result<std::pair<FileHandle, std::int64_t>> openDayFile(const fs::path& path) {
    auto file = FileHandle::open(path, FileHandle::Mode::Read, true);
    if (!file) return file.error();
    auto st = file->status();
    if (!st) return st.error();
    if (!S_ISREG(st->st_mode)) return notRegularFile(path, st->st_mode);
    if (st->st_size > kMaxClientDayFileBytes)
        return badFormat(path, "文件大于 " + sizeText(kMaxClientDayFileBytes) + "，不是日线文件");
    if (st->st_size % kRecord != 0) return badFormat(path, "文件长度不是 32 字节的整数倍，文件不完整");
    const auto length = static_cast<std::int64_t>(st->st_size);
    return std::pair<FileHandle, std::int64_t>(std::move(*file), length);
}

Status readAt(const FileHandle& file, std::byte* out, std::size_t bytes, std::int64_t offset) {
    auto got = file.readSome(offset, std::span(out, bytes));
    if (!got) return got.error();
    if (*got < bytes) return badFormat(file.path(), "文件在读取时变短了");
    return success();
}

struct Units {
    std::int64_t priceFactor;  // to thousandths
    bool volumeInLots;
};

Result<SourceBar> barOf(const std::byte* p, Units units, const fs::path& path) {
    SourceBar b;
    b.date = le::getI32(p);
    if (!isValidDate(b.date)) return badFormat(path, "日期 " + std::to_string(b.date) + " 无效，不是日线文件");
    b.open = std::int64_t{le::getU32(p + 4)} * units.priceFactor;
    b.high = std::int64_t{le::getU32(p + 8)} * units.priceFactor;
    b.low = std::int64_t{le::getU32(p + 12)} * units.priceFactor;
    b.close = std::int64_t{le::getU32(p + 16)} * units.priceFactor;
    const float amount = le::getF32(p + 20);
    if (!std::isfinite(amount) || amount < 0 || amount > 1e15f)
        return badFormat(path, std::to_string(b.date) + " 的成交额无效");
    b.amount = std::llround(static_cast<double>(amount) / 1000.0);
    const std::uint32_t volume = le::getU32(p + 24);
    b.volume = units.volumeInLots ? std::int64_t{volume} : std::llround(static_cast<double>(volume) / 100.0);
    return b;
}

}  // namespace

Result<ClientDayRead> readClientDayFile(const fs::path& path, Market market, std::string_view digits,
                                        StoredSpan stored) {
    auto opened = openDayFile(path);
    if (!opened) return opened.error();
    const FileHandle& file = opened->first;
    ClientDayRead result;
    const std::int64_t n = opened->second / kRecord;
    result.recordsInFile = n;
    const Units units{dayFilePricesInThousandths(market, digits) ? 1 : 10, isIndexCode(market, digits)};

    std::vector<std::byte> raw;
    std::int64_t k = n;  // records read, from the end
    if (stored.newest > 0) {
        k = std::min(n, kFirstTail);
        for (;;) {
            raw.resize(static_cast<std::size_t>(k * kRecord));
            if (auto s = readAt(file, raw.data(), raw.size(), (n - k) * kRecord); !s) return s.error();
            if (k == n || le::getI32(raw.data()) <= stored.newest) break;
            k = std::min(n, k * 16);
        }
        std::int64_t later = 0;  // days of the tail after the newest stored day
        for (std::int64_t i = k; i > 0 && le::getI32(raw.data() + (i - 1) * kRecord) > stored.newest; --i) ++later;
        if (n - later > stored.count) k = n;  // earlier history to bring in
    }
    if (k == n && raw.size() != static_cast<std::size_t>(n * kRecord)) {
        raw.resize(static_cast<std::size_t>(n * kRecord));
        if (auto s = readAt(file, raw.data(), raw.size(), 0); !s) return s.error();
    }
    result.wholeFileRead = k == n;
    result.bars.reserve(static_cast<std::size_t>(k));
    for (std::int64_t i = 0; i < k; ++i) {
        const std::byte* p = raw.data() + i * kRecord;
        if (!result.wholeFileRead && le::getI32(p) <= stored.newest) continue;
        auto bar = barOf(p, units, path);
        if (!bar) return bar.error();
        result.bars.push_back(*bar);
    }
    return result;
}

}  // namespace hf

namespace hf {

Result<ClientDaySpan> clientDayFileSpan(const std::filesystem::path& path) {
    auto opened = openDayFile(path);
    if (!opened) return opened.error();
    const FileHandle& file = opened->first;
    ClientDaySpan span;
    span.records = opened->second / kRecord;
    if (span.records == 0) return span;
    std::byte date[4];
    if (auto s = readAt(file, date, 4, 0); !s) return s.error();
    span.first = le::getI32(date);
    if (auto s = readAt(file, date, 4, (span.records - 1) * kRecord); !s) return s.error();
    span.last = le::getI32(date);
    return span;
}

}  // namespace hf
