// A text file from another program, any bytes: a client text export, a CSV of bars in one of its
// dialects, or a name list. The first byte chooses the file's name (the name may give the
// stock) and whether the file is a source or the name list given with --names; the rest is the
// file. What must hold:
// - read twice, the file gives the same stocks, bars and names (or the same refusal);
// - as a source imported into a store holding stocks, a refused file leaves every file of the
//   store as it was, and an imported one imported again changes nothing;
// - as a source imported into an empty store, it gives the same day files and name tables as
//   the file converted to a 212-byte import file and appended (the ex-rights events its
//   pre-closes imply are the import's alone and not compared);
// - as the name list given with --names, a refused list stops the import before any file of
//   the store changes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/demo_store.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/source_checks.h"
#include "import/source_scan.h"
#include "import/text_sources.h"

namespace {

using namespace hf;
namespace fs = std::filesystem;

const char* const kFileNames[] = {"SH#600001.txt", "sz000001.csv", "bars.csv", "names.csv"};

bool sameSource(const Result<TextSource>& a, const Result<TextSource>& b) {
    if (a.ok() != b.ok()) return false;
    if (!a) return a.error().message() == b.error().message();
    if (a->kind != b->kind || a->rows != b->rows || a->stocks.size() != b->stocks.size() ||
        a->names.size() != b->names.size())
        return false;
    for (std::size_t i = 0; i < a->stocks.size(); ++i) {
        const StockBars &x = a->stocks[i], &y = b->stocks[i];
        if (x.market != y.market || x.code != y.code || x.name != y.name || x.bars.size() != y.bars.size())
            return false;
        for (std::size_t k = 0; k < x.bars.size(); ++k) {
            const SourceBar &p = x.bars[k], &q = y.bars[k];
            if (p.date != q.date || p.open != q.open || p.high != q.high || p.low != q.low || p.close != q.close ||
                p.volume != q.volume || p.amount != q.amount || p.refPrice != q.refPrice)
                return false;
        }
    }
    for (std::size_t i = 0; i < a->names.size(); ++i)
        if (a->names[i].code != b->names[i].code || a->names[i].name != b->names[i].name) return false;
    return true;
}

Result<TextSource> parsed(const fs::path& file) {
    auto text = readForeignText(file, kMaxTextSourceBytes);
    if (!text) return text.error();
    return parseTextSource(*text, file.stem().string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool asNameList = (data[0] & 0x80) != 0;
    const fs::path work = fuzz::freshDir("text-source");
    const fs::path file = work / kFileNames[data[0] % 4];
    fuzz::writeFile(file, std::span(data + 1, size - 1));

    fuzz::check(sameSource(parsed(file), parsed(file)), "the same text read twice gave different results");

    const fs::path app = work / "store";
    fuzz::copyTree(fuzz::demoStore(4, 30), app);
    if (asNameList) {
        const auto before = fuzz::tree(app);
        const fs::path day = work / "sz000001.day";
        fuzz::writeFile(day, std::span<const std::uint8_t>());
        const BarImportOutcome outcome = fuzz::importQuietly(app, day, {file});
        if (outcome.error) fuzz::check(fuzz::tree(app) == before, "a refused name list changed the store");
        return 0;
    }
    fuzz::checkImportOf(app, file);
    fuzz::checkConvertEqualsImport(work, file);
    return 0;
}
