#include "query/signal_formula.h"

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "query/formula_book.h"
#include "query/formula_codec.h"
#include "query/screening_run.h"
#include "store/record_file.h"
#include "store/settings_file.h"
#include "store/store.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

Refusable<SignalFormula> loadByName(const fs::path& appDir, std::string_view name) {
    auto book = openFormulaBook(appDir, FormulaFileOpen::ReadOnly);
    if (!book) return book.refusals();
    auto record = findFormula(*book, name);
    if (!record) return record.refusals();
    auto plan = planRun(formulaFromRecord(*record));
    if (!plan) return plan.refusals();
    return SignalFormula{std::string(trimBlanks(name)), plan->settings, static_cast<std::size_t>(plan->window.n)};
}

Refusable<std::string> failed(const Error& e) { return formulaMessage(FormulaMessage::RunFailed, {e.message()}); }

// Flags one stock's whole history; the file is replaced only when a flag changes.
Status reflagStock(const fs::path& path, const SignalFormula* formula, SignalChoice& choice) {
    auto file = DayFile::open(path, RecordFile::Access::ReadOnly);
    if (!file) return file.error().kind == Error::Kind::NotFound ? success() : Status(file.error());
    auto days = file->readRange(1, file->count());
    if (!days) return days.error();
    ++choice.stocks;
    const bool changed = flagSignals(formula, *days, 0);
    for (const StockDayRecord& d : *days) choice.flaggedDays += d.SignalFlag == 1;
    if (!changed) return success();
    ++choice.rewritten;
    return DayFile::replaceWhole(path, encodeDays(*days), false);
}

}  // namespace

Refusable<std::optional<SignalFormula>> chosenSignalFormula(const fs::path& appDir) {
    auto settings = readSettings(Store(appDir));
    if (!settings) return formulaMessage(FormulaMessage::RunFailed, {settings.error().message()});
    const std::string name = settings->get(kSignalFormulaKey, "");
    if (name.empty()) return std::optional<SignalFormula>{};
    auto formula = loadByName(appDir, name);
    if (!formula) return formula.refusals();
    return std::optional<SignalFormula>(std::move(*formula));
}

bool signalHolds(const SignalFormula& formula, std::span<const StockDayRecord> days, std::size_t index) {
    const std::size_t n = formula.window;
    if (index < n || index >= days.size()) return false;
    const auto hits = evaluateStock(formula.settings, days.subspan(index - n, n + 1), n);
    return !hits.empty() && hits.back() == n;
}

bool flagSignals(const SignalFormula* formula, std::span<StockDayRecord> days, std::size_t from) {
    bool changed = false;
    for (std::size_t i = from; i < days.size(); ++i) {
        const float flag = formula && signalHolds(*formula, days, i) ? 1.0f : 0.0f;
        // Compared bit for bit: a NaN or another supplier value is a change too.
        changed = changed || !(days[i].SignalFlag == flag);
        days[i].SignalFlag = flag;
    }
    return changed;
}

Refusable<SignalChoice> chooseSignalFormula(const fs::path& appDir, std::string_view name,
                                            const std::function<void()>& yield) {
    std::optional<SignalFormula> formula;
    if (!trimBlanks(name).empty()) {
        auto loaded = loadByName(appDir, name);
        if (!loaded) return loaded.refusals();
        formula = std::move(*loaded);
    }
    SignalChoice choice;
    choice.name = formula ? formula->name : std::string();
    const Store store(appDir);
    if (auto s = rememberSetting(store, kSignalFormulaKey, choice.name); !s) return failed(s.error()).refusals();
    for (Market market : kMarkets) {
        if (!store.hasNameTable(market)) continue;
        auto names = readNameTable(store.nameTablePath(market));
        if (!names) return failed(names.error()).refusals();
        for (const NameRecord& n : *names) {
            if (yield) yield();
            const auto path = store.dayFilePath(market, n.codeBytes());
            if (!path) continue;
            if (auto s = reflagStock(*path, formula ? &*formula : nullptr, choice); !s)
                return failed(s.error()).refusals();
        }
    }
    // The directory entries of the replaced files reach the disk once, at the end.
    if (choice.rewritten > 0)
        if (auto s = syncFileSystem(appDir); !s) return failed(s.error()).refusals();
    return choice;
}

}  // namespace hf
