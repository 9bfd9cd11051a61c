#pragma once

// The screening run done the plain way: every record of every day file of the market read to
// clear old marks, then each stock's window evaluated and its hit days marked, the result list
// written in name-table order. The differential test and the benchmark hold the fast run
// against it.

#include <filesystem>
#include <vector>

#include "base/result.h"
#include "query/condition_eval.h"
#include "query/result_list.h"
#include "store/record_file.h"
#include "store/store.h"

namespace hf::test {

enum class ClearingReads {
    PerRecord,  // one read per record, as first written
    WholeFile,  // each day file in one read (a stronger baseline for the benchmark)
};

inline Status clearMarks(DayFile& file, ClearingReads reads) {
    if (reads == ClearingReads::PerRecord) {
        for (std::int64_t k = 1; k <= file.count(); ++k) {
            auto rec = file.read(k);
            if (!rec) return rec.error();
            if (rec->ScreenMark > 0) {
                rec->ScreenMark = 0;
                if (auto s = file.write(k, *rec); !s) return s;
            }
        }
        return success();
    }
    auto all = file.readRange(1, file.count());
    if (!all) return all.error();
    for (std::size_t k = 0; k < all->size(); ++k) {
        auto& rec = (*all)[k];
        if (rec.ScreenMark > 0) {
            rec.ScreenMark = 0;
            if (auto s = file.write(static_cast<std::int64_t>(k) + 1, rec); !s) return s;
        }
    }
    return success();
}

// Runs the plain two passes; the number of listed stocks, or the first failure.
inline Result<std::size_t> plainScreeningRun(const std::filesystem::path& appDir, Market market,
                                             const ScreeningSettings& settings, long long n,
                                             ClearingReads reads = ClearingReads::PerRecord) {
    namespace fs = std::filesystem;
    const Store store(appDir);
    std::vector<ResultRecord> list;
    const auto namePath = store.nameTablePath(market);
    if (fs::exists(namePath)) {
        const auto names = readNameTable(namePath);
        if (!names) return names.error();
        for (const auto& name : *names) {
            const auto path = store.dayFilePath(market, name.code());
            if (!path || !fs::exists(*path)) continue;
            auto file = DayFile::open(*path, RecordFile::Access::ReadWrite);
            if (!file) return file.error();
            if (auto s = clearMarks(*file, reads); !s) return s.error();
        }
        for (const auto& name : *names) {
            const auto path = store.dayFilePath(market, name.code());
            if (!path || !fs::exists(*path)) continue;
            auto file = DayFile::open(*path, RecordFile::Access::ReadWrite);
            if (!file) return file.error();
            const std::int64_t count = file->count();
            if (count <= n) continue;
            const auto days = file->readRange(count - n, n + 1);
            if (!days) return days.error();
            bool listed = false;
            for (std::size_t p : evaluateStock(settings, *days, static_cast<std::size_t>(n))) {
                if (!listed) list.push_back(ResultRecord::fromName(market, name));
                listed = true;
                const std::int64_t k = count - n + static_cast<std::int64_t>(p);
                auto rec = file->read(k);
                if (!rec) return rec.error();
                rec->ScreenMark = 1;
                if (auto s = file->write(k, *rec); !s) return s.error();
            }
        }
    }
    if (auto s = writeResultList(store.appFilePath(kResultListFileName), list); !s) return s.error();
    return list.size();
}

}  // namespace hf::test
