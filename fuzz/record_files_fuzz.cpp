// The readers of the record files on damaged input: the first byte chooses the file the rest
// of the input replaces in a small store (a day file, the name table, the result list or the
// screening mark index), then everything that reads it runs: the market lists, the chart
// session over the result list, the day reads of `days` and the screening run. The run with
// the mark index must leave the same files as the run that reads every day file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/chart_session.h"
#include "fuzz/demo_store.h"
#include "fuzz/fuzz_support.h"
#include "query/market_lists.h"
#include "query/result_list.h"
#include "query/screening_run.h"
#include "store/store.h"

namespace {

using namespace hf;
namespace fs = std::filesystem;

enum class Kind : std::uint8_t { DayFile, NameTable, ResultList, MarkIndex };

const fs::path& templateStore() { return fuzz::demoStore(6, 40); }

RunPlan screeningPlan() {
    Formula f = Formula::defaults();
    f[ConditionId::Reversal] = {.on = true, .compare = Compare::Greater, .number = 2};
    f.searchWindow = 20;
    auto plan = planRun(f);
    if (!plan) fuzz::fail("screening plan refused");
    return *plan;
}

fs::path fuzzedPath(const fs::path& app, Kind kind) {
    const Store store(app);
    switch (kind) {
        case Kind::DayFile: {
            auto names = readNameTable(store.nameTablePath(Market::Shanghai));
            fuzz::check(names.ok() && !names->empty(), "template names read");
            return *store.dayFilePath(Market::Shanghai, names->front().code());
        }
        case Kind::NameTable:
            return store.nameTablePath(Market::Shanghai);
        case Kind::ResultList:
            return store.appFilePath(kResultListFileName);
        case Kind::MarkIndex:
            return markIndexPath(app, Market::Shanghai);
    }
    return {};
}

// What the list, chart and days commands read; only crashes and undefined behaviour count.
void readEverything(const fs::path& app) {
    ChartSession chart(app);
    if (auto opened = chart.open(); opened && *opened == ChartSession::Opened::Stock) {
        for (int i = 0; i < 4; ++i) {
            (void)chart.earlier();
            (void)chart.clickAt(100.0 * i + 50);
            (void)chart.later();
            if (!chart.next()) break;
        }
        (void)chart.previous();
        (void)chart.enterCode("600000");
    }
    const Store store(app);
    for (const ListOrder order :
         {ListOrder::NameTable, ListOrder::ChangeRate, ListOrder::ReversalCount, ListOrder::VolumeRatio})
        (void)buildMarketList(store, Market::Shanghai, order);
    (void)buildSignalList(store, Market::Shanghai);
    if (auto names = readNameTable(store.nameTablePath(Market::Shanghai)))
        for (const NameRecord& n : *names)
            if (auto file = openDayFile(store, Market::Shanghai, n.code()); file && *file) {
                (void)(*file)->readRange(std::max<std::int64_t>(1, (*file)->count() - 29),
                                         std::min<std::int64_t>(30, (*file)->count()));
                (void)(*file)->latest();
            }
}

std::vector<std::pair<std::string, std::vector<char>>> storeFiles(const fs::path& app) {
    auto files = fuzz::tree(app);
    std::erase_if(files, [](const auto& f) { return f.first.ends_with(".idx"); });
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Kind kind = static_cast<Kind>(data[0] % 4);
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const fs::path work = fuzz::freshDir("run");
    const fs::path indexed = work / "indexed", plain = work / "plain";
    for (const auto& app : {indexed, plain}) {
        fuzz::copyTree(templateStore(), app);
        fuzz::writeFile(fuzzedPath(app, kind), bytes);
    }
    readEverything(indexed);

    // Screening twice: the second run trusts the index the first one wrote.
    static const RunPlan plan = screeningPlan();
    for (int run = 0; run < 2; ++run) {
        const auto a =
            runScreening(indexed, Market::Shanghai, plan.settings, plan.window.n, {}, {.useMarkIndex = true});
        const auto b = runScreening(plain, Market::Shanghai, plan.settings, plan.window.n, {}, {.useMarkIndex = false});
        fuzz::check(a.ok() == b.ok(), "the screening run with and without the mark index disagree on failing");
        fuzz::check(storeFiles(indexed) == storeFiles(plain),
                    "the screening run with the mark index leaves other files");
    }
    readEverything(indexed);
    return 0;
}
