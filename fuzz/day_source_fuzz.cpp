// A trading client's day file, any bytes. The first byte chooses the file's name (a stock of
// either market, an index, a fund priced in thousandths); the rest is the file. What must hold:
// - read twice, the file gives the same bars (or the same refusal);
// - imported into a store holding stocks, a refused file leaves every file of the store as it
//   was, and an imported one imported again changes nothing;
// - imported into an empty store, it gives the same day files and name tables as the file
//   converted to a 212-byte import file and appended (docs/derived-fields.md: the deriver
//   computes from the same history either way).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/demo_store.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/source_checks.h"
#include "import/client_day_file.h"

namespace {

using namespace hf;
namespace fs = std::filesystem;

struct Named {
    const char* file;
    Market market;
    const char* digits;
};
const Named kNames[] = {{"sh600001.day", Market::Shanghai, "600001"},
                        {"sz000001.day", Market::Shenzhen, "000001"},
                        {"sh000001.day", Market::Shanghai, "000001"},
                        {"sz159915.day", Market::Shenzhen, "159915"}};

bool sameBars(const Result<ClientDayRead>& a, const Result<ClientDayRead>& b) {
    if (a.ok() != b.ok()) return false;
    if (!a) return a.error().message() == b.error().message();
    if (a->bars.size() != b->bars.size() || a->recordsInFile != b->recordsInFile) return false;
    for (std::size_t i = 0; i < a->bars.size(); ++i) {
        const SourceBar &x = a->bars[i], &y = b->bars[i];
        if (x.date != y.date || x.open != y.open || x.high != y.high || x.low != y.low || x.close != y.close ||
            x.volume != y.volume || x.amount != y.amount)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Named& named = kNames[data[0] % 4];
    const fs::path work = fuzz::freshDir("day-source");
    const fs::path source = work / named.file;
    fuzz::writeFile(source, std::span(data + 1, size - 1));

    const auto first = readClientDayFile(source, named.market, named.digits, {});
    fuzz::check(sameBars(first, readClientDayFile(source, named.market, named.digits, {})),
                "the same day file read twice gave different bars");

    const fs::path app = work / "store";
    fuzz::copyTree(fuzz::demoStore(4, 30), app);
    fuzz::checkImportOf(app, source);
    fuzz::checkConvertEqualsImport(work, source);
    return 0;
}
