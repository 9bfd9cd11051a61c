// The formula file on damaged input: the input is the whole file. Read as the formula list
// and the `screen` command read it, every stored formula is described, checked and (the first
// few) run over a small store; the read never changes the file. Deleting the first formula
// then rewrites it whole.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz/demo_store.h"
#include "fuzz/fuzz_support.h"
#include "query/condition_eval.h"
#include "query/formula_book.h"
#include "query/formula_codec.h"
#include "query/screening_run.h"

namespace {

using namespace hf;
namespace fs = std::filesystem;

const fs::path& templateStore() { return fuzz::demoStore(4, 30); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path app = fuzz::scratch() / "run";
    fs::remove_all(app);
    fuzz::copyTree(templateStore(), app);
    const fs::path file = app / kFormulaFileName;
    fuzz::writeFile(file, std::span(data, size));
    const auto before = fuzz::readFile(file);

    auto book = openFormulaBook(app, FormulaFileOpen::ReadOnly);
    fuzz::check(fuzz::readFile(file) == before, "reading the formula file changed it");
    if (!book) return 0;
    int runs = 0;
    std::int64_t number = 0;
    for (const FormulaRecord& r : book->records) {
        (void)formulaListItem(++number, r);
        const Formula formula = formulaFromRecord(r);
        (void)describeFormula(formula);
        (void)operandRefusals(formula);
        auto plan = planRun(formula);
        if (plan && runs++ < 3)
            (void)runScreening(app, Market::Shenzhen, plan->settings, plan->window.n, {}, {.useMarkIndex = false});
    }
    (void)deleteFormula(app, 0);
    return 0;
}
