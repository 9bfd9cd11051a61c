// Commands of the data append: demo-import, check, append.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "base/numbers.h"
#include "commands/cli_support.h"
#include "import/append.h"
#include "import/bar_convert.h"
#include "import/bar_import.h"
#include "import/demo_import.h"
#include "import/future_days.h"
#include "import/import_check.h"
#include "import/import_messages.h"
#include "import/import_summary.h"

namespace hf::cli {
namespace {

namespace fs = std::filesystem;

// Parses the four optional limits, writes the demo import file to the single positional path, and
// prints the record count from demoImportRecords with the same options. The file is not read back
// for that count.
int runDemoImport(Context& ctx) {
    auto args = parseArgs(ctx, {"stocks", "days", "start", "seed"});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return wrongArguments(ctx);
    DemoImportOptions options;
    if (auto v = args->option("stocks")) {
        const auto n = parseCount(*v);
        // Each option is checked only when given. An absent one keeps the default in
        // DemoImportOptions.
        if (!n || *n > 9990) return usageError(ctx, "--stocks 须是不大于 9990 的整数");
        options.stocks = static_cast<int>(*n);
    }
    if (auto v = args->option("days")) {
        const auto n = parseCount(*v);
        if (!n || *n > 20000) return usageError(ctx, "--days 须是不大于 20000 的整数");
        options.days = static_cast<int>(*n);
    }
    if (auto v = args->option("start")) {
        const auto n = parseCount(*v);
        // The length check refuses any text that is not exactly eight characters, even when
        // parseCount accepts the number. So a seven-digit value fails before isValidDate is asked.
        if (!n || v->size() != 8 || !isValidDate(static_cast<std::int32_t>(*n)))
            return usageError(ctx, "--start 须是 YYYYMMDD 形式的日期");
        options.start = static_cast<std::int32_t>(*n);
    }
    if (auto v = args->option("seed")) {
        const auto n = parseCount(*v);
        if (!n) return usageError(ctx, "--seed 须是整数");
        options.seed = static_cast<std::uint64_t>(*n);
    }
    if (auto s = writeDemoImport(args->positional[0], options); !s) return failure(ctx, s.error());
    ctx.out << "File\tRecords\n" << args->positional[0] << '\t' << demoImportRecords(options) << '\n';
    return kSuccess;
}

// Prints the record and trailing-byte counts whatever the outcome. The preview rows are printed
// only when the check passed. A failed check returns through failure with the checker's reason.
int runCheck(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return wrongArguments(ctx);
    const fs::path path = args->positional[0];
    auto check = checkImportFile(path);
    if (!check) return failure(ctx, check.error());
    ctx.out << "Records\tTrailingBytes\tCheck\n"
            << check->records << '\t' << check->trailingBytes << '\t' << (check->passed ? "passed" : "failed") << '\n';
    if (!check->passed) return failure(ctx, importMessage(ImportMessage::ImportFileFaulty, check->reason));
    ctx.out << "Date\tCode\tName\tOpen\tClose\tVolume\n";
    for (const auto& r : check->preview)
        ctx.out << r.date << '\t' << cellText(r.code) << '\t' << cellText(r.name) << '\t' << r.open << '\t' << r.close
                << '\t' << r.volume << '\n';
    return kSuccess;
}

// The header and the value row are written in the same column order, so a new field must be added
// to both.
void printSummary(std::ostream& out, const AppendSummary& s) {
    out << "Records\tStored\tDuplicates\tRejected\tOtherMarket\tNewStocks\tRenamedStocks\tTrailingBytes\n"
        << s.records << '\t' << s.stored << '\t' << s.duplicates << '\t' << s.rejected << '\t' << s.otherMarket << '\t'
        << s.newStocks << '\t' << s.renamedStocks << '\t' << s.trailingBytes << '\n';
}

// The share of the work done, on standard error while the command runs when that is a terminal
// (one line rewritten in place); end() closes the line.
class PercentLine {
public:
    // Progress is shown only when err is the process's own std::cerr and standard error is a
    // terminal. Any other stream, such as a redirected or captured one, gets no progress.
    PercentLine(Context& ctx, std::string label)
        : m_ctx(ctx), m_label(std::move(label)), m_terminal(&ctx.err == &std::cerr && ::isatty(STDERR_FILENO)) {}

    // An empty function goes into the options when progress is not shown.
    std::function<void(std::int64_t, std::int64_t)> callback() {
        if (!m_terminal) return {};
        return [this](std::int64_t done, std::int64_t total) {
            // Integer division rounds down: 3 done of 7 gives 42. A total of zero counts as
            // complete. Redrawing happens only when the whole percent changes, so callbacks after
            // each file do not flood the terminal.
            const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
            if (percent == m_shown) return;
            m_shown = percent;
            m_ctx.err << '\r' << m_label << percent << '%' << std::flush;
        };
    }

    // The newline is written only when some percent was shown, so a non-terminal run adds no blank
    // line.
    void end() {
        if (m_shown >= 0) m_ctx.err << '\n';
    }

private:
    Context& m_ctx;
    std::string m_label;
    bool m_terminal;
    // -1 means nothing has been printed yet. It also lets the first callback, even at 0%, draw.
    int m_shown = -1;
};

// refuseDailyBarsFile runs before anything is appended. percent.end() closes the progress line
// before the summary, so the summary starts on a fresh line.
int runAppend(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return wrongArguments(ctx);
    const fs::path path = args->positional[0];
    if (auto s = refuseDailyBarsFile(path); !s) return failure(ctx, s.error());

    AppendOptions options;
    PercentLine percent(ctx, "正在追加 " + path.filename().string() + "：");
    options.progress = percent.callback();
    const AppendOutcome outcome = appendImportFile(ctx.appDir, path, options);
    percent.end();
    printSummary(ctx.out, outcome.summary);
    ctx.err << summaryText(outcome.summary) << '\n';
    if (outcome.summary.futureDays > 0)
        ctx.err << futureRecordsText(outcome.summary.futureDays, newestStorableDate()) << '\n';
    if (!outcome.signalNotice.empty()) ctx.err << outcome.signalNotice << '\n';
    // The summary and notices are printed before this check, so an interrupted append still
    // reports what it stored.
    if (outcome.error) return failure(ctx, importMessage(ImportMessage::AppendInterrupted, outcome.error->message()));
    return kSuccess;
}

void printSkipped(std::ostream& err, const std::vector<SkippedSource>& skipped) {
    for (const SkippedSource& s : skipped) err << "跳过 " << s.path.string() << "：" << s.reason << '\n';
}

// At most one --names file is taken. Every positional argument is a source path handed to
// importBars in the given order.
int runImport(Context& ctx) {
    auto args = parseArgs(ctx, {"names"});
    if (!args) return kUsage;
    if (args->positional.empty()) return wrongArguments(ctx);
    BarImportOptions options;
    if (auto v = args->option("names")) options.nameFiles.push_back(*v);
    std::vector<fs::path> paths(args->positional.begin(), args->positional.end());

    PercentLine percent(ctx, "正在导入日线：");
    options.progress = percent.callback();
    const BarImportOutcome outcome = importBars(ctx.appDir, paths, options);
    percent.end();
    const BarImportSummary& s = outcome.summary;
    ctx.out << "Records\tStored\tDuplicates\tRejected\tOtherMarket\tNewStocks\tRenamedStocks\tTrailingBytes\tDerived"
               "\tSkippedFiles\tNoName\tImpliedEvents\n"
            << s.records << '\t' << s.stored << '\t' << s.duplicates << '\t' << s.rejected << '\t' << s.otherMarket
            << '\t' << s.newStocks << '\t' << s.renamedStocks << '\t' << s.trailingBytes << '\t' << s.derived << '\t'
            << s.skippedFiles << '\t' << s.noName << '\t' << s.impliedEvents << '\n';
    ctx.err << summaryText(s) << '\n';
    printSkipped(ctx.err, outcome.skipped);
    // Days stored with a value at its limit are notices only. They do not change the exit status.
    for (const SkippedSource& a : outcome.atLimit) ctx.err << "注意 " << a.path.string() << "：" << a.reason << '\n';
    // A write error is reported first, then the absence of any recognised source, then the case
    // where all sources were refused. A run that found everything already stored passes all three
    // checks and succeeds.
    if (outcome.error) return failure(ctx, importMessage(ImportMessage::ImportInterrupted, outcome.error->message()));
    if (outcome.sourceFiles == 0) return failure(ctx, importMessage(ImportMessage::NoDailyBars));
    if (everySourceRefused(outcome)) return failure(ctx, importMessage(ImportMessage::EverySourceRefused));
    return kSuccess;
}

// Needs --out and at least one source. The output is then run through checkImportFile.
int runConvert(Context& ctx) {
    auto args = parseArgs(ctx, {"out", "names"});
    if (!args) return kUsage;
    const auto out = args->option("out");
    if (args->positional.empty() || !out) return wrongArguments(ctx);
    std::vector<fs::path> nameFiles;
    if (auto v = args->option("names")) nameFiles.push_back(*v);
    const auto outcome =
        convertBars(std::vector<fs::path>(args->positional.begin(), args->positional.end()), *out, nameFiles);
    if (!outcome) return failure(ctx, outcome.error().message());
    ctx.out << "File\tRecords\tStocks\tIndexRecords\n"
            << *out << '\t' << outcome->records << '\t' << outcome->stocks << '\t' << outcome->indexRecords << '\n';
    printSkipped(ctx.err, outcome->skipped);
    for (const SkippedSource& a : outcome->atLimit) ctx.err << "注意 " << a.path.string() << "：" << a.reason << '\n';
    auto check = checkImportFile(*out);
    // A failed check of the written file only adds a notice, and the command still returns
    // success.
    if (check && !check->passed) ctx.err << "注意：" << check->reason << '\n';
    return kSuccess;
}

// Applies the same eight-character and valid-date rule used for --start.
std::optional<std::int32_t> parseDate(const std::string& text) {
    const auto n = parseCount(text);
    if (!n || text.size() != 8 || !isValidDate(static_cast<std::int32_t>(*n))) return std::nullopt;
    return static_cast<std::int32_t>(*n);
}

// With --all, one positional argument names a market and every stock's days after the date are
// trimmed. Without it, two arguments name the market and code of one stock.
int runTrim(Context& ctx) {
    auto args = parseArgs(ctx, {"after"}, {"all"});
    if (!args) return kUsage;
    const bool all = args->options.contains("all");
    const auto afterText = args->option("after");
    if (!afterText || args->positional.size() != (all ? 1u : 2u)) return wrongArguments(ctx);
    const auto after = parseDate(*afterText);
    if (!after) return usageError(ctx, "--after 须是 YYYYMMDD 形式的日期");
    const Store store(ctx.appDir);
    // The empty summary is overwritten by whichever branch runs. It exists only so the Result can
    // be declared before the branch.
    Result<TrimSummary> trimmed = TrimSummary{};
    if (all) {
        const auto market = parseMarket(ctx, args->positional[0]);
        if (!market) return kUsage;
        trimmed = trimMarketDays(store, *market, *after);
    } else {
        const auto stock = parseStock(ctx, args->positional[0], args->positional[1]);
        if (!stock) return kUsage;
        trimmed = trimStockDays(store, stock->market, stock->code, *after);
    }
    if (!trimmed) return failure(ctx, trimmed.error());
    ctx.out << "Files\tRemovedDays\n" << trimmed->files << '\t' << trimmed->days << '\n';
    return kSuccess;
}

}  // namespace

// Gives each command's name, its flag and its handler. Every run function above is reachable only
// through this list.
std::vector<Command> importCommands() {
    return {
        {"demo-import", false, runDemoImport}, {"check", false, runCheck},     {"append", true, runAppend},
        {"import", true, runImport},           {"convert", false, runConvert}, {"trim", true, runTrim},
    };
}

}  // namespace hf::cli
