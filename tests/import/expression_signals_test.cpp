// A formula of the formula book as the signal formula: its flags on the real sample held
// against a plain evaluation written out here, the choice between a book formula and a
// fixed-condition formula of the same name, and the flags the append gives its new days.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "formula/formula_library.h"
#include "import/bar_import.h"
#include "import/store_fixture.h"
#include "query/formula_book.h"
#include "query/signal_formula.h"
#include "store/events_file.h"
#include "store/record_file.h"
#include "store/settings_file.h"
#include "store/startup.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

const fs::path kSampleSh = test::sharedDataDir() / "tdx-sample" / "vipdoc" / "sh" / "lday";

fs::path importInto(const fs::path& app, const std::vector<fs::path>& sources) {
    EXPECT_TRUE(prepareStore(app).empty());
    BarImportOptions options;
    options.flush = false;
    EXPECT_FALSE(importBars(app, sources, options).error);
    return app;
}

std::vector<StockDayRecord> allDays(const fs::path& file) {
    auto f = DayFile::open(file, RecordFile::Access::ReadOnly);
    EXPECT_TRUE(f.ok()) << file;
    return f.ok() ? *f->readRange(1, f->count()) : std::vector<StockDayRecord>{};
}

std::vector<fs::path> dayFiles(const fs::path& app) {
    std::vector<fs::path> out;
    for (const char* dir : {"shdata", "szdata"})
        for (const auto& e : fs::directory_iterator(app / dir)) out.push_back(e.path());
    return out;
}

// The mean of n values ending at i, summed oldest first; nothing before the window is full.
template <typename Get>
std::optional<double> mean(const std::vector<StockDayRecord>& days, std::size_t i, std::size_t n, Get get) {
    if (i + 1 < n) return std::nullopt;
    double sum = 0;
    for (std::size_t k = i + 1 - n; k <= i; ++k) sum += get(days[k]);
    return sum / static_cast<double>(n);
}

double closeOf(const StockDayRecord& d) { return d.Close / 1000.0; }
double volumeOf(const StockDayRecord& d) { return d.Volume; }

// CROSS(MA(C,5),MA(C,20)) AND V>1.5*MA(V,5), the plain way; nothing where a comparison is too
// close to call (the evaluator may round the other way there).
std::optional<bool> plainCrossWithVolume(const std::vector<StockDayRecord>& days, std::size_t i) {
    if (i < 20) return false;
    const double fast = *mean(days, i, 5, closeOf), slow = *mean(days, i, 20, closeOf);
    const double fastBefore = *mean(days, i - 1, 5, closeOf), slowBefore = *mean(days, i - 1, 20, closeOf);
    const double volumeLine = 1.5 * *mean(days, i, 5, volumeOf);
    const double eps = 1e-9;
    if (std::abs(fast - slow) < eps || std::abs(fastBefore - slowBefore) < eps ||
        std::abs(volumeOf(days[i]) - volumeLine) < eps)
        return std::nullopt;
    return fast > slow && fastBefore <= slowBefore && volumeOf(days[i]) > volumeLine;
}

constexpr const char* kCrossText = "CROSS(MA(C,5),MA(C,20)) AND V>1.5*MA(V,5)";

// Every flagged day of the sample satisfies the formula by the plain evaluation, and every day
// that satisfies it is flagged.
TEST(ExpressionSignals, FlagsOfTheSampleAreThePlainEvaluation) {
    test::TempDir dir;
    const fs::path app = importInto(dir / "app", {test::sharedDataDir() / "tdx-sample"});
    ASSERT_TRUE(saveFormulaText(app, "金叉放量", kCrossText, false).ok());
    const auto choice = chooseSignalFormula(app, "金叉放量");
    ASSERT_TRUE(choice.ok());
    EXPECT_EQ(choice->kind, SignalFormulaKind::Expression);
    std::int64_t flagged = 0, checked = 0;
    for (const fs::path& file : dayFiles(app)) {
        const auto days = allDays(file);
        for (std::size_t i = 0; i < days.size(); ++i) {
            flagged += days[i].SignalFlag == 1.0f;
            const auto plain = plainCrossWithVolume(days, i);
            if (!plain) continue;
            ++checked;
            ASSERT_EQ(days[i].SignalFlag, *plain ? 1.0f : 0.0f) << file << " " << days[i].Date;
        }
    }
    EXPECT_GT(flagged, 100);
    EXPECT_EQ(choice->flaggedDays, flagged);
    EXPECT_GT(checked, 30000);
}

// Flags are worked out on the adjusted prices the user sees, rounded to the cent for a stock:
// a formula that holds only on whole cents holds on every day after a cash dividend that
// leaves the earlier prices at fractions of a cent.
TEST(ExpressionSignals, AdjustedPricesAreRoundedAsTheChartShowsThem) {
    test::TempDir dir;
    const fs::path app = importInto(dir / "app", {kSampleSh / "sh600000.day"});
    const auto days = allDays(app / "shdata" / "600000.day");
    ASSERT_GT(days.size(), 100u);
    // 0.333 yuan per share cash on the 60th day: earlier prices × (1 − 0.333 / close) are no
    // longer whole cents before rounding.
    ASSERT_TRUE(writeEvents(Store(app), Market::Shanghai, {{"600000", days[60].Date, 3.33, 0, 0, 0, 0}}));
    ASSERT_TRUE(saveFormulaText(app, "整分", "ABS(C*100-ROUND(C*100))<0.000001", false).ok());
    const auto choice = chooseSignalFormula(app, "整分");
    ASSERT_TRUE(choice.ok());
    for (const StockDayRecord& d : allDays(app / "shdata" / "600000.day")) ASSERT_EQ(d.SignalFlag, 1.0f) << d.Date;
}

// Where the name is looked up, and what the settings remember.
TEST(ExpressionSignals, NameResolutionAndTheChoiceRoundTrip) {
    test::TempDir dir;
    const fs::path app = importInto(dir / "app", {kSampleSh / "sh600941.day"});
    Formula both = Formula::defaults();
    both[ConditionId::Focus1] = Condition{true, Compare::Greater, "今收盘", "焦点10", 0};
    FormulaRecord working;
    ASSERT_TRUE(addFormula(app, both, "同名", "", working).ok());
    ASSERT_TRUE(saveFormulaText(app, "同名", "C>REF(C,1)", false).ok());
    ASSERT_TRUE(saveFormulaText(app, "只在公式库", "C<REF(C,1)", false).ok());

    struct Case {
        const char* name;
        std::optional<SignalFormulaKind> asked;
        SignalFormulaKind chosen;
        const char* kindKey;
    };
    const Case cases[] = {
        {"同名", std::nullopt, SignalFormulaKind::Conditions, "conditions"},  // the formula file first
        {"同名", SignalFormulaKind::Expression, SignalFormulaKind::Expression, "expression"},
        {"只在公式库", std::nullopt, SignalFormulaKind::Expression, "expression"},
        {"同名", SignalFormulaKind::Conditions, SignalFormulaKind::Conditions, "conditions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto choice = chooseSignalFormula(app, c.name, {}, c.asked);
        ASSERT_TRUE(choice.ok());
        EXPECT_EQ(choice->kind, c.chosen);
        const auto settings = readSettings(Store(app));
        EXPECT_EQ(settings->get(kSignalFormulaKey, ""), c.name);
        EXPECT_EQ(settings->get(kSignalFormulaKindKey, ""), c.kindKey);
        const auto chosen = chosenSignalFormula(app);
        ASSERT_TRUE(chosen.ok() && chosen->has_value());
        EXPECT_EQ((*chosen)->name, c.name);
        EXPECT_EQ((*chosen)->kind, c.chosen);
        // Flagged once already: choosing the same again changes no file.
        EXPECT_EQ(chooseSignalFormula(app, c.name, {}, c.asked)->rewritten, 0);
    }
    // Only in the formula file, asked for in the book; in neither.
    Formula onlyFixed = both;
    ASSERT_TRUE(addFormula(app, onlyFixed, "只在条件", "", working).ok());
    EXPECT_FALSE(chooseSignalFormula(app, "只在条件", {}, SignalFormulaKind::Expression).ok());
    const auto missing = chooseSignalFormula(app, "哪里都没有");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message(), "公式库中没有名为“哪里都没有”的公式");

    // Settings written before the formula book name a fixed-condition formula without a kind.
    Settings old;
    const auto current = readSettings(Store(app));
    ASSERT_TRUE(current.ok());
    for (const auto& [key, value] : current->values())
        if (key != kSignalFormulaKindKey) old.set(key, value);
    old.set(kSignalFormulaKey, "同名");
    ASSERT_TRUE(writeSettings(Store(app), old).ok());
    EXPECT_EQ((*chosenSignalFormula(app))->kind, SignalFormulaKind::Conditions);

    // A chosen book formula that no longer compiles is refused with the compiler's sentence.
    ASSERT_TRUE(chooseSignalFormula(app, "只在公式库").ok());
    FormulaText broken{"只在公式库", "MAA(C,5)"};
    ASSERT_TRUE(writeFormulaTexts(Store(app), {broken}).ok());
    const auto refused = chosenSignalFormula(app);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message().find("MAA"), std::string::npos);
}

// The command line: --book takes the book's formula of a name the formula file holds too.
TEST(ExpressionSignals, CommandLineChoosesFromTheBook) {
    test::TempDir dir;
    const fs::path app = importInto(dir / "app", {kSampleSh / "sh600941.day"});
    Formula f = Formula::defaults();
    f[ConditionId::Focus1] = Condition{true, Compare::Greater, "今收盘", "焦点10", 0};
    FormulaRecord working;
    ASSERT_TRUE(addFormula(app, f, "同名", "", working).ok());
    ASSERT_TRUE(saveFormulaText(app, "同名", "C>REF(C,1)", false).ok());
    auto run = test::runCli({"--appdir", app.string(), "signal-formula", "--book", "同名"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("SignalFormula\t同名\nKind\texpression\nStocks\t1\n", 0), 0u) << run.out;
    run = test::runCli({"--appdir", app.string(), "signal-formula"});
    EXPECT_EQ(run.out, "SignalFormula\t同名\nKind\texpression\n");
    run = test::runCli({"--appdir", app.string(), "signal-formula", "同名"});
    EXPECT_EQ(run.out.rfind("SignalFormula\t同名\nKind\tconditions\n", 0), 0u) << run.out;
    EXPECT_EQ(test::runCli({"--appdir", app.string(), "signal-formula", "--book"}).status, 2);
    EXPECT_EQ(test::runCli({"--appdir", app.string(), "signal-formula", "--book", "--none"}).status, 2);
}

// A book formula whose condition reads later days is no signal formula: the choice is refused
// with the sentence that says why, and the days keep their flags.
TEST(ExpressionSignals, AFormulaReadingLaterDaysIsRefused) {
    test::TempDir dir;
    const fs::path app = importInto(dir / "app", {kSampleSh / "sh600941.day"});
    ASSERT_TRUE(saveFormulaText(app, "偷看", "REFX(C,3)>C*1.1", false).ok());
    const auto before = test::readBytes(app / "shdata" / "600941.day");
    const auto run = test::runCli({"--appdir", app.string(), "signal-formula", "--book", "偷看"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("公式用到了未来数据的函数REFX，选股、信号和回测不能用（会让结果失真）"), std::string::npos)
        << run.err;
    EXPECT_EQ(test::readBytes(app / "shdata" / "600941.day"), before);
}

// An import file (212 bytes a record) with the last 30 days of 600941, each carrying the
// supplier's SignalFlag 7.
fs::path importFileOfLastDays(const fs::path& dir, const std::vector<StockDayRecord>& days, std::size_t n) {
    std::vector<std::byte> bytes;
    for (std::size_t i = days.size() - n; i < days.size(); ++i) {
        StockDayRecord d = days[i];
        d.SignalFlag = 7;
        ImportRecord r = test::makeImport("中国移动", "600941", 1.0f, d.Date);
        r.setDay(d);
        bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    }
    const fs::path file = dir / "evening.dat";
    test::writeBytes(file, bytes);
    return file;
}

// The append flags its new days as choosing the formula over the whole history does, for a
// formula of either kind; without a choice the supplier's flags stay.
TEST(ExpressionSignals, AppendFlagsItsNewDays) {
    test::TempDir dir;
    const fs::path full = importInto(dir / "full", {kSampleSh / "sh600941.day"});
    const auto fullDays = allDays(full / "shdata" / "600941.day");
    const std::size_t n = 30;
    const auto raw = test::readBytes(kSampleSh / "sh600941.day");
    fs::create_directories(dir / "early" / "sh" / "lday");
    test::writeBytes(dir / "early" / "sh" / "lday" / "sh600941.day",
                     std::vector<std::byte>(raw.begin(), raw.end() - static_cast<std::ptrdiff_t>(n * 32)));
    const fs::path evening = importFileOfLastDays(dir.path(), fullDays, n);

    struct Case {
        const char* label;
        std::optional<SignalFormulaKind> kind;  // nothing: no signal formula
    };
    const Case cases[] = {{"none", std::nullopt},
                          {"conditions", SignalFormulaKind::Conditions},
                          {"expression", SignalFormulaKind::Expression}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path app = importInto(dir / c.label, {dir / "early"});
        Formula f = Formula::defaults();
        f[ConditionId::Focus1] = Condition{true, Compare::Greater, "今收盘", "焦点10", 0};
        FormulaRecord working;
        ASSERT_TRUE(addFormula(app, f, "信号", "", working).ok());
        ASSERT_TRUE(saveFormulaText(app, "信号", "EMA(C,12)>EMA(C,26) AND V>MA(V,10)", false).ok());
        if (c.kind) {
            ASSERT_TRUE(chooseSignalFormula(app, "信号", {}, c.kind).ok());
        }
        const auto appended = test::append(app, evening);
        ASSERT_FALSE(appended.error);
        EXPECT_TRUE(appended.signalNotice.empty());
        ASSERT_EQ(appended.summary.stored, static_cast<std::int64_t>(n));
        const auto days = allDays(app / "shdata" / "600941.day");
        ASSERT_EQ(days.size(), fullDays.size());
        if (!c.kind) {
            for (std::size_t i = days.size() - n; i < days.size(); ++i) EXPECT_EQ(days[i].SignalFlag, 7.0f);
            continue;
        }
        int flagged = 0;
        for (std::size_t i = days.size() - n; i < days.size(); ++i) {
            EXPECT_TRUE(days[i].SignalFlag == 0.0f || days[i].SignalFlag == 1.0f) << days[i].Date;
            flagged += days[i].SignalFlag == 1.0f;
        }
        EXPECT_GT(flagged, 0);
        // The whole history flagged again finds nothing to change.
        const auto again = chooseSignalFormula(app, "信号", {}, c.kind);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again->rewritten, 0);
    }
}

// A chosen formula that cannot be used leaves the new days as they came, and says why.
TEST(ExpressionSignals, AppendWithAnUnusableChoiceKeepsTheSuppliersFlags) {
    test::TempDir dir;
    const fs::path full = importInto(dir / "full", {kSampleSh / "sh600941.day"});
    const auto fullDays = allDays(full / "shdata" / "600941.day");
    const fs::path app = importInto(dir / "app", {});
    ASSERT_TRUE(saveFormulaText(app, "信号", "C>O", false).ok());
    ASSERT_TRUE(chooseSignalFormula(app, "信号").ok());
    ASSERT_TRUE(deleteFormulaText(app, "信号").ok());
    const auto appended = test::append(app, importFileOfLastDays(dir.path(), fullDays, 5));
    ASSERT_FALSE(appended.error);
    EXPECT_NE(appended.signalNotice.find("信号公式"), std::string::npos) << appended.signalNotice;
    for (const StockDayRecord& d : allDays(app / "shdata" / "600941.day")) EXPECT_EQ(d.SignalFlag, 7.0f);
}

}  // namespace
}  // namespace hf
