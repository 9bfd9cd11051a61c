#include "store/extended_files.h"

#include <sys/stat.h>

#include <vector>

#include "store/mark_index.h"
#include "store/record_file.h"
#include "store/store.h"
#include "store/window_summary.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

using Stamps = std::unordered_map<std::string, FileStamp>;

// An entry's recorded times must lie before its index was written; otherwise the file may have
// changed in the same clock tick, and a newer index must not start vouching for it.
bool recordedBefore(const FileStamp& recorded, std::int64_t writtenNs) {
    return recorded.ctimeNs < writtenNs && recorded.mtimeNs < writtenNs;
}

// The stamps now of the files that were extended (same file, grown by whole records) and that
// the index vouched for just before; each such entry takes its new stamp.
Stamps carryMarks(const DirHandle& dayDir, const Stamps& before, MarkIndex& index) {
    Stamps now;
    std::erase_if(index.entries, [&](const auto& kv) { return !recordedBefore(kv.second.stamp, index.writtenNs); });
    for (const auto& [key, was] : before) {
        const auto it = index.entries.find(key);
        if (it == index.entries.end()) continue;
        if (!MarkIndex::trusted(it->second, was, index.writtenNs)) {
            index.entries.erase(it);
            continue;
        }
        const auto st = dayDir.statAt(dayDir.path() / key);
        const FileStamp stamp = st && S_ISREG(st->st_mode) ? FileStamp::of(*st) : FileStamp{};
        const bool grown = stamp.dev == was.dev && stamp.ino == was.ino && stamp.size >= was.size &&
                           stamp.size % static_cast<std::int64_t>(StockDayRecord::kSize) == 0;
        if (!grown) {
            index.entries.erase(it);
            continue;
        }
        it->second.stamp = stamp;
        now[key] = stamp;
    }
    return now;
}

// The file's newest records, as many as bytes holds, read for its carried summary entry; false
// when the file no longer has the stamp just taken.
bool readNewest(const DirHandle& dayDir, const std::string& key, const FileStamp& stamp, std::size_t bytes,
                std::vector<std::byte>& out) {
    auto file = RecordFile::openAt(dayDir, dayDir.path() / key, StockDayRecord::kSize, RecordFile::Access::ReadOnly);
    if (!file || !(file->openedStamp() == stamp)) return false;
    const auto n = static_cast<std::int64_t>(bytes / StockDayRecord::kSize);
    if (n == 0) {
        out.clear();
        return true;
    }
    if (file->count() < n) return false;
    out.resize(bytes);
    return static_cast<bool>(file->read(file->count() - n + 1, n, out));
}

// The summary with the extended files' entries carried: same number of records, now the newest.
Status carrySummary(const fs::path& path, const DirHandle& dayDir, const Stamps& before, const Stamps& now) {
    const WindowSummary old = WindowSummary::read(path);
    if (old.size() == 0) return success();
    WindowSummaryBuilder carried;
    std::vector<std::byte> newest;
    old.forEachEntry([&](const std::string& key, const FileStamp& recorded, std::span<const std::byte> records) {
        if (!recordedBefore(recorded, old.writtenNs())) return;
        const auto moved = now.find(key);
        if (moved == now.end()) {
            if (!before.contains(key)) carried.keep(key, recorded, records);
            return;
        }
        if (stampTrusted(recorded, before.at(key), old.writtenNs()) &&
            readNewest(dayDir, key, moved->second, records.size(), newest))
            carried.add(key, moved->second, newest);
    });
    return carried.write(path);
}

}  // namespace

void ExtendedDayFiles::noteBefore(Market market, const std::string& fileName, const FileStamp& before) {
    m_before[marketIndex(market)].emplace(fileName, before);
}

Status ExtendedDayFiles::carryScreeningIndexes(const fs::path& appDir) const {
    const Store store(appDir);
    for (Market market : kMarkets) {
        const Stamps& before = m_before[marketIndex(market)];
        if (before.empty()) continue;
        const fs::path indexPath = markIndexPath(appDir, market);
        MarkIndex index = readMarkIndex(indexPath);
        if (index.writtenNs == 0) continue;
        auto dayDir = DirHandle::open(store.dayDirPath(market));
        if (!dayDir) continue;
        const Stamps now = carryMarks(*dayDir, before, index);
        if (now.empty()) continue;
        if (auto s = writeMarkIndex(indexPath, index.entries); !s) return s;
        if (auto s = carrySummary(windowSummaryPath(appDir, market), *dayDir, before, now); !s) return s;
    }
    return success();
}

}  // namespace hf
