/*
 * Loads the signal formula chosen in the settings and writes each stock's per-day SignalFlag from
 * it. A signal formula is either a fixed-condition formula from the formula file or a compiled
 * expression from the formula book. chooseSignalFormula stores the choice, kind before name, then
 * reflags each listed stock of each market that has a name table. Only files whose flags change
 * are rewritten. flagSignals decides a day by signalHolds over a trailing window for conditions,
 * or by one evaluation of the whole history for expressions.
 */
#include "query/signal_formula.h"

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "base/trim.h"
#include "formula/column_eval.h"
#include "formula/formula_library.h"
#include "formula/look_ahead.h"
#include "formula/stock_series.h"
#include "query/formula_book.h"
#include "query/formula_codec.h"
#include "query/screening_run.h"
#include "store/record_file.h"
#include "store/security_code.h"
#include "store/settings_file.h"
#include "store/store.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

// Resolves the name through planRun; the signal keeps the plan's settings and window length n, and
// stores the name with blanks trimmed.
Result<SignalFormula> loadConditions(const fs::path& appDir, std::string_view name) {
    auto book = openFormulaBook(appDir, FormulaFileOpen::ReadOnly);
    if (!book) return book.error();
    auto record = findFormula(*book, name);
    if (!record) return record.error();
    auto plan = planRun(formulaFromRecord(*record));
    if (!plan) return plan.error();
    SignalFormula f;
    f.name = std::string(trimBlanks(name));
    f.settings = plan->settings;
    f.window = static_cast<std::size_t>(plan->window.n);
    return f;
}

// Compiles the book formula with an empty value list and refuses one that lacks a condition or
// looks ahead; each failure becomes a RunFailed refusal with the underlying message.
Result<SignalFormula> loadExpression(const fs::path& appDir, std::string_view name) {
    auto text = findFormulaText(appDir, name);
    if (!text) return formulaRefusal(FormulaMessage::RunFailed, {text.error().message()});
    const FormulaReferences references = bookReferences(appDir, text->name);
    auto compiled = compiledWithValues(*text, {}, &references);
    if (!compiled) return formulaRefusal(FormulaMessage::RunFailed, {compiled.error().message()});
    if (auto s = checkHasCondition(*compiled); !s)
        return formulaRefusal(FormulaMessage::RunFailed, {s.error().message()});
    if (auto s = checkNoLookAhead(*compiled); !s)
        return formulaRefusal(FormulaMessage::RunFailed, {s.error().message()});
    SignalFormula f;
    f.name = text->name;
    f.kind = SignalFormulaKind::Expression;
    f.expression = std::make_shared<const CompiledFormula>(std::move(*compiled));
    return f;
}

// A name without a kind: the fixed-condition formula file first (where every choice made
// before the formula book existed lives), then the book. A name in neither is refused as
// missing from the formula file.
Result<SignalFormula> loadByName(const fs::path& appDir, std::string_view name, std::optional<SignalFormulaKind> kind) {
    if (kind == SignalFormulaKind::Expression) return loadExpression(appDir, name);
    auto conditions = loadConditions(appDir, name);
    // Any given kind ends the search here; only a missing kind may fall through to the book.
    if (conditions || kind) return conditions;
    // A failure other than a missing name is returned as is, without trying the book.
    if (formulaMessageOf(conditions.error()) != FormulaMessage::NoSuchName) return conditions;
    auto expression = loadExpression(appDir, name);
    // If the book also fails, for whatever reason, the caller sees the formula file's NoSuchName
    // error.
    return expression ? std::move(expression) : std::move(conditions);
}

Error failed(const Error& e) { return formulaRefusal(FormulaMessage::RunFailed, {e.message()}); }

// Flags one stock's whole history; the file is replaced only when a flag changes.
Status reflagStock(const fs::path& path, const SignalFormula* formula, std::span<const ExRightsEvent> events,
                   int priceDecimals, SignalChoice& choice) {
    auto file = DayFile::open(path, RecordFile::Access::ReadOnly);
    // A stock with no day file is skipped and not counted; any other open error stops the pass.
    if (!file) return file.error().kind == Error::Kind::NotFound ? success() : Status(file.error());
    // The whole history is read and flagged from index 0, so every day's flag is recomputed.
    auto days = file->readRange(1, file->count());
    if (!days) return days.error();
    ++choice.stocks;
    const bool changed = flagSignals(formula, *days, 0, events, priceDecimals);
    for (const StockDayRecord& d : *days) choice.flaggedDays += d.SignalFlag == 1;
    if (!changed) return success();
    ++choice.rewritten;
    return DayFile::replaceWhole(path, encodeDays(*days), false);
}

// Where an expression holds among the days: evaluated over the days as formulas see them.
std::vector<bool> expressionHolds(const CompiledFormula& formula, std::span<const StockDayRecord> days,
                                  std::span<const ExRightsEvent> events, int priceDecimals) {
    // With no ex-rights events the raw days serve directly and no adjusted copy is made; otherwise
    // the series also sees formulaDays' adjusted prices.
    const std::vector<StockDayRecord> adjusted =
        events.empty() ? std::vector<StockDayRecord>{} : formulaDays(days, events, priceDecimals);
    const StockSeries series(events.empty() ? days : std::span<const StockDayRecord>(adjusted), days);
    FormulaEvaluation evaluation(formula, series);
    std::vector<bool> holds(days.size(), false);
    for (std::size_t i : daysHolding(evaluation.condition(), 0)) holds[i] = true;
    return holds;
}

}  // namespace

std::string_view signalKindKey(SignalFormulaKind kind) {
    return kind == SignalFormulaKind::Expression ? "expression" : "conditions";
}

SignalFormulaKind signalKindFromKey(std::string_view key) {
    // Any other key, including an empty or missing one, reads as Conditions.
    return key == "expression" ? SignalFormulaKind::Expression : SignalFormulaKind::Conditions;
}

Result<std::optional<SignalFormula>> chosenSignalFormula(const fs::path& appDir) {
    auto settings = readSettings(Store(appDir));
    if (!settings) return formulaRefusal(FormulaMessage::RunFailed, {settings.error().message()});
    const std::string name = settings->get(kSignalFormulaKey, "");
    // An empty stored name means no signal formula is chosen.
    if (name.empty()) return std::optional<SignalFormula>{};
    // The kind key always yields a kind, an absent one reading as Conditions, so this lookup never
    // falls back to the book.
    auto formula = loadByName(appDir, name, signalKindFromKey(settings->get(kSignalFormulaKindKey, "")));
    if (!formula) return formula.error();
    return std::optional<SignalFormula>(std::move(*formula));
}

std::optional<std::size_t> signalReach(const SignalFormula& formula, bool withEvents) {
    // For conditions the reach is the window n, the n earlier days signalHolds needs.
    if (formula.kind == SignalFormulaKind::Conditions) return formula.window;
    const auto reach = formula.expression->conditionLookback();
    if (!reach) return std::nullopt;
    return *reach + (withEvents ? kAdjustmentMargin : 0);
}

bool signalHolds(const SignalFormula& formula, std::span<const StockDayRecord> days, std::size_t index) {
    const std::size_t n = formula.window;
    // A day needs n earlier days; before that, or past the end, it never holds.
    if (index < n || index >= days.size()) return false;
    // Only days index-n to index are evaluated, and the day holds when the last hit is position n;
    // e.g. n = 5, index = 7 evaluates days 2 to 7 and needs a hit on day 7.
    const auto hits = evaluateStock(formula.settings, days.subspan(index - n, n + 1), n);
    return !hits.empty() && hits.back() == n;
}

bool flagSignals(const SignalFormula* formula, std::span<StockDayRecord> days, std::size_t from,
                 std::span<const ExRightsEvent> events, int priceDecimals) {
    if (from >= days.size()) return false;
    std::vector<bool> holds;
    // An expression is evaluated once over the whole history, days before from included, so
    // earlier days feed its result.
    if (formula && formula->kind == SignalFormulaKind::Expression)
        holds = expressionHolds(*formula->expression, days, events, priceDecimals);
    bool changed = false;
    for (std::size_t i = from; i < days.size(); ++i) {
        // holds is sized to days, which are non-empty past the early return, so it is empty only
        // for conditions or no formula; a null formula sets every flag to 0.
        const bool held = formula && (holds.empty() ? signalHolds(*formula, days, i) : holds[i]);
        const float flag = held ? 1.0f : 0.0f;
        // Compared bit for bit: a NaN or another supplier value is a change too.
        changed = changed || !(days[i].SignalFlag == flag);
        days[i].SignalFlag = flag;
    }
    return changed;
}

Result<EventsByCode> eventsByCode(const fs::path& appDir, Market market) {
    auto events = readEvents(Store(appDir), market);
    if (!events) return events.error();
    EventsByCode byCode;
    for (ExRightsEvent& e : *events) byCode[e.code].push_back(std::move(e));
    return byCode;
}

std::span<const ExRightsEvent> eventsOf(const EventsByCode& events, std::string_view code) {
    const auto it = events.find(code);
    // A code with no events gets an empty span; a found span points into the map and is valid only
    // while the map lives.
    return it == events.end() ? std::span<const ExRightsEvent>{} : std::span<const ExRightsEvent>(it->second);
}

Result<SignalChoice> chooseSignalFormula(const fs::path& appDir, std::string_view name,
                                         const std::function<void()>& yield, std::optional<SignalFormulaKind> kind) {
    std::optional<SignalFormula> formula;
    // A blank name chooses no formula: the name is stored empty and every flag is cleared.
    if (!trimBlanks(name).empty()) {
        auto loaded = loadByName(appDir, name, kind);
        if (!loaded) return loaded.error();
        formula = std::move(*loaded);
    }
    SignalChoice choice;
    choice.name = formula ? formula->name : std::string();
    choice.kind = formula ? formula->kind : SignalFormulaKind::Conditions;
    const Store store(appDir);
    // The kind first: a stop between the two leaves the old name, which the next choice mends.
    if (auto s = rememberSetting(store, kSignalFormulaKindKey, std::string(signalKindKey(choice.kind))); !s)
        return failed(s.error());
    if (auto s = rememberSetting(store, kSignalFormulaKey, choice.name); !s) return failed(s.error());
    const bool expression = formula && formula->kind == SignalFormulaKind::Expression;
    for (Market market : kMarkets) {
        if (!store.hasNameTable(market)) continue;
        auto names = readNameTable(store.nameTablePath(market));
        if (!names) return failed(names.error());
        EventsByCode events;
        // Ex-rights events are read only for expressions, which use them for adjusted prices.
        if (expression) {
            auto read = eventsByCode(appDir, market);
            if (!read) return failed(read.error());
            events = std::move(*read);
        }
        for (const NameRecord& n : *names) {
            if (yield) yield();
            const auto path = store.dayFilePath(market, n.codeBytes());
            if (!path) continue;
            const int decimals = priceDecimals(market, n.code());
            // Any error stops the pass; files already rewritten keep their new flags and the
            // stored choice stays.
            if (auto s =
                    reflagStock(*path, formula ? &*formula : nullptr, eventsOf(events, n.code()), decimals, choice);
                !s)
                return failed(s.error());
        }
    }
    // The directory entries of the replaced files reach the disk once, at the end.
    if (choice.rewritten > 0)
        if (auto s = syncFileSystem(appDir); !s) return failed(s.error());
    return choice;
}

}  // namespace hf
