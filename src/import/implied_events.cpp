#include "import/implied_events.h"

#include <sys/stat.h>

#include <cmath>
#include <system_error>

#include "actions/ex_rights.h"
#include "base/atomic_file.h"
#include "base/file_handle.h"
#include "store/record_file.h"

namespace hf {
namespace fs = std::filesystem;

std::vector<ExRightsEvent> eventsImpliedByStoredDays(const std::string& code, std::span<const StockDayRecord> days) {
    std::vector<ExRightsEvent> events;
    for (std::size_t i = 1; i < days.size(); ++i) {
        const StockDayRecord& day = days[i];
        const std::int32_t previousClose = days[i - 1].Close;
        if (day.RefPrice == 0 || previousClose <= 0) continue;
        const double previous = previousClose / 1000.0;
        if (day.RefPrice == static_cast<float>(previous)) continue;  // derived, not a source's
        // The source's decimal price, to the thousandth, as the import read it.
        const double preClose = std::round(static_cast<double>(day.RefPrice) * 1000.0) / 1000.0;
        if (auto e = impliedEvent(code, day.Date, previous, preClose)) events.push_back(std::move(*e));
    }
    return events;
}

namespace {

std::optional<std::string> dayFileCode(const fs::path& file) {
    std::string name = file.filename().string();
    if (name.size() <= 4) return std::nullopt;
    std::string suffix = name.substr(name.size() - 4);
    for (char& c : suffix)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const std::string code = name.substr(0, name.size() - 4);
    if (suffix != ".DAY" || !isFileSafeCode(code)) return std::nullopt;
    return code;
}

// The events implied by every day file of a market written at or after sinceNs.
Result<std::vector<ExRightsEvent>> impliedSince(const Store& store, Market market, std::int64_t sinceNs) {
    std::vector<ExRightsEvent> events;
    std::error_code ec;
    for (fs::directory_iterator it(store.dayDirPath(market), ec), end; !ec && it != end; it.increment(ec)) {
        const auto code = dayFileCode(it->path());
        struct stat st {};
        if (!code || ::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (FileStamp::of(st).mtimeNs < sinceNs) continue;
        auto file = DayFile::open(it->path(), RecordFile::Access::ReadOnly);
        if (!file) return file.error();
        if (file->count() < 2) continue;
        auto days = file->readRange(1, file->count());
        if (!days) return days.error();
        for (ExRightsEvent& e : eventsImpliedByStoredDays(*code, *days)) events.push_back(std::move(e));
    }
    return events;
}

}  // namespace

fs::path ImpliedEventsGuard::markPath() const { return m_store.appDir() / kPendingMarkName; }

Result<std::size_t> ImpliedEventsGuard::begin() {
    // A damaged events file stops the import before a day is stored: its days would
    // otherwise stand without the events they imply.
    for (Market m : kMarkets)
        if (auto events = readEvents(m_store, m); !events) return events.error();
    struct stat st {};
    if (::stat(markPath().c_str(), &st) != 0) {
        if (auto s = writeFileAtomically(markPath(), {}); !s) return s.error();
        return std::size_t{0};
    }
    // An import stopped after storing days: the mark keeps its time, so that should this run
    // stop too, the next one looks at the files of both.
    std::size_t recovered = 0;
    for (Market m : kMarkets) {
        auto events = impliedSince(m_store, m, FileStamp::of(st).mtimeNs);
        if (!events) return events.error();
        if (events->empty()) continue;
        auto merged = mergeEvents(m_store, m, std::move(*events), EventMerge::Keep);
        if (!merged) return merged.error();
        recovered += merged->added;
    }
    return recovered;
}

Status ImpliedEventsGuard::end() {
    if (auto s = removeFile(markPath()); !s) return s;
    return syncDirectory(m_store.appDir());
}

}  // namespace hf
