// The small text files of the data directory and the events file a user imports, any bytes.
// The first byte chooses the file: the Shanghai events file (shcqcx.csv), the watch list
// (hfzxg.txt), the settings (hfsettings.ini) or a CSV given to import-events; the rest is the
// file. What must hold:
// - reading changes no file of the store, and read twice the file gives the same values (or
//   the same refusal);
// - what was read, written back and read again gives the same values, and writing it again
//   the same bytes;
// - a CSV refused by import-events leaves every file of the store as it was; one imported,
//   imported again, changes nothing.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/demo_store.h"
#include "fuzz/fuzz_support.h"
#include "import/import_events.h"
#include "store/events_file.h"
#include "store/settings_file.h"
#include "store/watch_list.h"

namespace {

using namespace hf;
namespace fs = std::filesystem;

enum class Kind : std::uint8_t { Events, WatchList, Settings, ImportedEvents };

template <typename T, typename Equal>
bool sameResult(const Result<T>& a, const Result<T>& b, Equal equal) {
    if (a.ok() != b.ok()) return false;
    return a ? equal(*a, *b) : a.error().message() == b.error().message();
}

// Reads the file twice, writes back what was read, reads and writes again: the values and the
// written bytes stay.
template <typename T, typename Equal>
void checkRoundTrip(const fs::path& app, const fs::path& file, const std::function<Result<T>()>& read,
                    const std::function<Status(const T&)>& write, Equal equal) {
    const auto before = fuzz::tree(app);
    const Result<T> first = read();
    fuzz::check(sameResult(first, read(), equal), "the same file read twice gave different values");
    fuzz::check(fuzz::tree(app) == before, "reading changed the store");
    if (!first) return;
    fuzz::check(write(*first).ok(), "what was read could not be written");
    const auto written = fuzz::readFile(file);
    const Result<T> back = read();
    fuzz::check(back.ok() && equal(*first, *back), "what was written reads back different");
    fuzz::check(write(*back).ok() && fuzz::readFile(file) == written, "writing the same values gave other bytes");
}

void checkImportedEvents(const fs::path& app, const fs::path& csv) {
    const Store store(app);
    const auto before = fuzz::tree(app);
    const auto imported = importEvents(store, csv);
    if (!imported) {
        fuzz::check(fuzz::tree(app) == before, "refused events changed the store");
        return;
    }
    const auto after = fuzz::tree(app);
    fuzz::check(importEvents(store, csv).ok(), "the same events refused the second time");
    fuzz::check(fuzz::tree(app) == after, "the same events imported again changed the store");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto kind = static_cast<Kind>(data[0] % 4);
    const fs::path app = fuzz::freshDir("store-text") / "store";
    fuzz::copyTree(fuzz::demoStore(2, 5), app);
    const Store store(app);
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    switch (kind) {
        case Kind::Events: {
            const fs::path file = app / eventsFileName(Market::Shanghai);
            fuzz::writeFile(file, bytes);
            checkRoundTrip<std::vector<ExRightsEvent>>(
                app, file, [&] { return readEvents(store, Market::Shanghai); },
                [&](const std::vector<ExRightsEvent>& e) { return writeEvents(store, Market::Shanghai, e); },
                std::equal_to<>());
            break;
        }
        case Kind::WatchList: {
            const fs::path file = app / kWatchListFileName;
            fuzz::writeFile(file, bytes);
            checkRoundTrip<std::vector<WatchEntry>>(
                app, file, [&] { return readWatchList(store); },
                [&](const std::vector<WatchEntry>& e) { return writeWatchList(store, e); }, std::equal_to<>());
            break;
        }
        case Kind::Settings: {
            const fs::path file = app / kSettingsFileName;
            fuzz::writeFile(file, bytes);
            checkRoundTrip<Settings>(
                app, file, [&] { return readSettings(store); },
                [&](const Settings& s) { return writeSettings(store, s); },
                [](const Settings& a, const Settings& b) { return a.values() == b.values(); });
            break;
        }
        case Kind::ImportedEvents: {
            const fs::path csv = app.parent_path() / "events.csv";
            fuzz::writeFile(csv, bytes);
            checkImportedEvents(app, csv);
            break;
        }
    }
    return 0;
}
