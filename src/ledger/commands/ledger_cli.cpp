// Commands over the investment ledger. Each calls the same use case as the screens; a refusal
// exits 1 with its Chinese reason and changes nothing. Read commands open the ledger read-only.
#include <filesystem>

#include "base/numbers.h"
#include "base/trim.h"
#include "commands/cli_support.h"
#include "ledger/cash_entry.h"
#include "ledger/corporate_action.h"
#include "ledger/ledger.h"
#include "ledger/ledger_error.h"
#include "ledger/ledger_reports.h"
#include "ledger/ledger_rows.h"
#include "ledger/ledger_schema.h"
#include "ledger/posting.h"
#include "ledger/render/fund_chart_picture.h"
#include "ledger/reversal.h"
#include "ledger/trade_entry.h"
#include "shell/render/picture_export.h"

namespace hf::cli {
namespace {

using namespace hf::ledger;

// On failure the status is set through failure() and null is returned; callers then return that
// status.
std::unique_ptr<LedgerDb> openLedger(Context& ctx, int& status, bool readOnly = false) {
    auto db = readOnly ? LedgerDb::openReadOnly(ctx.appDir) : LedgerDb::open(ctx.appDir);
    if (!db) {
        status = failure(ctx, errorText(db.error()));
        return nullptr;
    }
    return std::move(*db);
}

template <typename T>
int refusedOrFailed(Context& ctx, const Result<T>& out) {
    return failure(ctx, messageOf(out));
}

// The --market option into `market`, left empty when absent (the use case settles it); false
// (status set) when it names no market.
bool readMarketOption(Context& ctx, const ParsedArgs& args, MarketChoice& market, int& status) {
    const auto tag = args.option("market");
    if (!tag) return true;
    const auto m = parseMarket(ctx, *tag);
    if (!m) {
        status = kUsage;
        return false;
    }
    market = *m;
    return true;
}

// Takes exactly one positional, the amount; for example "ledger deposit 500" becomes a request for
// 500 dated today.
int runCash(Context& ctx, bool isDeposit) {
    auto args = parseArgs(ctx, {"date"});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return wrongArguments(ctx);
    int status = kFailure;
    auto db = openLedger(ctx, status);
    if (!db) return status;
    const CashRequest r{args->option("date").value_or(TodayText()), args->positional[0]};
    const auto out = isDeposit ? deposit(*db, r) : withdraw(*db, r);
    if (!out) return refusedOrFailed(ctx, out);
    ctx.out << "balance\t" << FormatFixed(*out) << '\n';
    return kSuccess;
}

// Takes three or four positionals, with a missing fourth becoming "auto". The market option is
// checked before the ledger is opened, so a bad market never touches it.
int runTrade(Context& ctx, Side side) {
    auto args = parseArgs(ctx, {"date", "market"});
    if (!args) return kUsage;
    const auto& pos = args->positional;
    if (pos.size() != 3 && pos.size() != 4) return wrongArguments(ctx);
    int status = kUsage;
    MarketChoice market;
    if (!readMarketOption(ctx, *args, market, status)) return status;
    auto db = openLedger(ctx, status);
    if (!db) return status;
    const TradeRequest r{side,   args->option("date").value_or(TodayText()),    pos[0], market, pos[1],
                         pos[2], pos.size() == 4 ? pos[3] : std::string("auto")};
    const auto out = enterTrade(*db, ctx.appDir, r);
    if (!out) return refusedOrFailed(ctx, out);
    ctx.out << "total\t" << FormatFixed(out->total) << "\nbalance\t" << FormatFixed(out->balance) << '\n';
    return kSuccess;
}

// The second positional must be buy or sell. The ledger is opened read-only, and the amounts are
// printed through fenText.
int runFee(Context& ctx) {
    auto args = parseArgs(ctx, {"date", "market"});
    if (!args) return kUsage;
    const auto& pos = args->positional;
    if (pos.size() != 4 || (pos[1] != "buy" && pos[1] != "sell")) return wrongArguments(ctx);
    int status = kUsage;
    MarketChoice market;
    if (!readMarketOption(ctx, *args, market, status)) return status;
    auto db = openLedger(ctx, status, true);
    if (!db) return status;
    const FeeRequest request{pos[0], market, pos[1] == "buy" ? Side::Buy : Side::Sell,
                             pos[2], pos[3], args->option("date").value_or(TodayText())};
    const auto out = suggestFees(*db, request);
    if (!out) return refusedOrFailed(ctx, out);
    ctx.out << "Commission\tStampDuty\tTransferFee\tTotal\n"
            << fenText(out->commission) << '\t' << fenText(out->stampDuty) << '\t' << fenText(out->transferFee) << '\t'
            << fenText(out->total()) << '\n';
    return kSuccess;
}

// Both options may be absent and are passed on as such; positionals are refused.
int runSettings(Context& ctx) {
    auto args = parseArgs(ctx, {"commission-rate", "commission-min"});
    if (!args) return kUsage;
    if (!args->positional.empty()) return wrongArguments(ctx);
    int status = kFailure;
    auto db = openLedger(ctx, status);
    if (!db) return status;
    const auto out = saveFeeSettings(*db, args->option("commission-rate"), args->option("commission-min"));
    if (!out) return refusedOrFailed(ctx, out);
    ctx.out << "CommissionRate\tCommissionMin\n"
            << percentText(out->commissionPpm) << "%\t" << fenText(out->commissionMinFen) << '\n';
    return kSuccess;
}

// Rights takes three positionals and bonus and dividend take two; the third field is empty for the
// latter.
int runAction(Context& ctx, ActionKind kind) {
    auto args = parseArgs(ctx, {"date", "market"});
    if (!args) return kUsage;
    const auto& pos = args->positional;
    const size_t wanted = kind == ActionKind::Rights ? 3 : 2;
    if (pos.size() != wanted) return wrongArguments(ctx);
    int status = kUsage;
    MarketChoice market;
    if (!readMarketOption(ctx, *args, market, status)) return status;
    auto db = openLedger(ctx, status);
    if (!db) return status;
    const ActionRequest r{kind,   args->option("date").value_or(TodayText()),         pos[0], market,
                          pos[1], kind == ActionKind::Rights ? pos[2] : std::string()};
    const auto out = enterCorporateAction(*db, r);
    if (!out) return refusedOrFailed(ctx, out);
    ctx.out << "trade\t" << out->tradeNo << "\nshares\t" << plainNumber(out->quantity) << "\ntotal\t"
            << FormatFixed(out->total) << "\nbalance\t" << FormatFixed(out->balance) << '\n';
    return kSuccess;
}

int runReverse(Context& ctx) {
    auto args = parseArgs(ctx, {"date"});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return wrongArguments(ctx);
    // The number is checked before the ledger is opened, so a bad number only gives a usage error.
    const auto number = parseCount(args->positional[0]);
    if (!number) return usageError(ctx, "交易号须是“ledger show trades”显示的序号");
    int status = kFailure;
    auto db = openLedger(ctx, status);
    if (!db) return status;
    const auto out = reverseTrade(*db, *number, args->option("date").value_or(TodayText()));
    if (!out) return refusedOrFailed(ctx, out);
    ctx.out << "trade\t" << out->tradeNo << "\nbalance\t" << FormatFixed(out->balance) << '\n';
    return kSuccess;
}

// A table as stored, one line per row; trades carry their row number first.
void printTable(Context& ctx, LedgerDb& db, const TableInfo& table) {
    const bool numbered = std::string_view(table.name) == schema::trades::kTable;
    ctx.out << (numbered ? "No\t" : "");
    bool first = true;
    for (const auto& c : table.columns) {
        ctx.out << (first ? "" : "\t") << c.name;
        first = false;
    }
    ctx.out << '\n';
    auto rows = readTableRows(db, table);
    if (!rows) return;
    int n = 0;
    for (const auto& row : *rows) {
        if (numbered) ctx.out << ++n << '\t';
        first = true;
        for (const auto& v : row.values) {
            ctx.out << (first ? "" : "\t") << textOf(v);
            first = false;
        }
        ctx.out << '\n';
    }
}

// One line per holding, then a Total line whose three empty fields sit under the code, name and
// shares columns, then cash with total assets.
int printProfit(Context& ctx, LedgerDb& db) {
    auto report = profitReport(db, ctx.appDir);
    if (!report) return failure(ctx, errorText(report.error()));
    ctx.out << "Code\tName\tShares\tInvested\tMarketValue\tFloating\tRealized\n";
    for (const auto& p : report->holdings)
        ctx.out << std::string(trimBlanks(p.code)) << '\t' << std::string(trimBlanks(p.name)) << '\t'
                << plainNumber(p.shares) << '\t' << FormatFixed(p.invested) << '\t' << FormatFixed(p.marketValue)
                << '\t' << FormatFixed(p.floating) << '\t' << FormatFixed(p.realized) << '\n';
    ctx.out << "Total\t\t\t" << FormatFixed(report->invested) << '\t' << FormatFixed(report->marketValue) << '\t'
            << FormatFixed(report->floating) << '\t' << FormatFixed(report->realized) << '\n'
            << "\nCash\tTotalAssets\n"
            << FormatFixed(report->cash) << '\t' << FormatFixed(report->totalAssets()) << '\n';
    return kSuccess;
}

int printReturns(Context& ctx, LedgerDb& db) {
    auto returns = periodReturns(db);
    if (!returns) return failure(ctx, errorText(returns.error()));
    ctx.out << "Period\tTWR\tXIRR\n";
    for (const auto& r : *returns)
        ctx.out << r.period << '\t' << returnPercentText(r.twr) << '\t' << returnPercentText(r.xirr) << '\n';
    return kSuccess;
}

// An unknown word is refused before the ledger is opened. profit and returns carry no table and go
// to their report printers before any table is looked up.
int runShow(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    static const std::pair<const char*, const char*> kinds[] = {{"trades", schema::trades::kTable},
                                                                {"cash", schema::movements::kTable},
                                                                {"holdings", schema::holdings::kTable},
                                                                {"history", schema::history::kTable},
                                                                {"balance", schema::account::kTable},
                                                                {"profit", nullptr},
                                                                {"returns", nullptr}};
    if (args->positional.size() != 1) return wrongArguments(ctx);
    const std::string& word = args->positional[0];
    const auto* kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return word == k.first; });
    if (kind == std::end(kinds)) return wrongArguments(ctx);
    int status = kFailure;
    auto db = openLedger(ctx, status, true);
    if (!db) return status;
    if (word == "profit") return printProfit(ctx, *db);
    if (word == "returns") return printReturns(ctx, *db);
    printTable(ctx, *db, *findTable(kind->second));
    return kSuccess;
}

// Needs both one positional naming the table and the --csv file.
int runExport(Context& ctx) {
    auto args = parseArgs(ctx, {"csv"});
    if (!args) return kUsage;
    static const std::pair<const char*, ExportKind> kinds[] = {{"trades", ExportKind::Trades},
                                                               {"cash", ExportKind::Cash},
                                                               {"holdings", ExportKind::Holdings},
                                                               {"history", ExportKind::History}};
    const auto file = args->option("csv");
    if (args->positional.size() != 1 || !file) return wrongArguments(ctx);
    const auto* kind =
        std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return args->positional[0] == k.first; });
    if (kind == std::end(kinds)) return wrongArguments(ctx);
    int status = kFailure;
    auto db = openLedger(ctx, status, true);
    if (!db) return status;
    if (auto st = exportTable(*db, kind->second, *file); !st) return failure(ctx, errorText(st.error()));
    ctx.out << "csv\t" << *file << '\n';
    return kSuccess;
}

// Opens the ledger for writing. The holdings table is printed after the analysis has run, so it
// shows the analysed values. A ratio of 1.08 prints FormatFixed(8); without a ratio the return
// column shows "-".
int runAnalyze(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (!args->positional.empty()) return wrongArguments(ctx);
    int status = kFailure;
    auto db = openLedger(ctx, status);
    if (!db) return status;
    auto r = analyzeHoldings(*db, ctx.appDir, TodayText());
    if (!r) return failure(ctx, errorText(r.error()));
    printTable(ctx, *db, *findTable(schema::holdings::kTable));
    ctx.out << "\ninvestment\tmarket_value\treturn_percent\tcash\ttotal\n"
            << ledger::plainNumber(r->investment) << '\t' << ledger::plainNumber(r->marketValue) << '\t'
            << (r->ratio ? FormatFixed((*r->ratio - 1) * 100) : std::string("-")) << '\t' << FormatFixed(r->cash)
            << '\t' << FormatFixed(r->cash + r->marketValue) << '\n';
    // Skipping the day's fund row is only a note on stderr; the command still succeeds.
    if (!r->fundRowWritten) ctx.err << "hefeng-cli: 资金记录的最后一天晚于今天，本日资金未记录\n";
    return kSuccess;
}

int runChart(Context& ctx) {
    auto args = parseArgs(ctx, {"png"});
    if (!args) return kUsage;
    const auto png = args->option("png");
    if (!png || !args->positional.empty()) return wrongArguments(ctx);
    int status = kFailure;
    auto db = openLedger(ctx, status, true);
    if (!db) return status;
    auto data = loadFundChart(*db, TodayText());
    if (!data) return failure(ctx, errorText(data.error()));
    // Called before the picture is rendered and saved.
    ensureGuiApplication();
    if (auto st = savePng(renderFundChartPicture(*data), *png); !st) return failure(ctx, errorText(st.error()));
    ctx.out << "png\t" << *png << '\n';
    return kSuccess;
}

}  // namespace

// The boolean is true exactly for the commands whose run opens the ledger for writing, and false
// for fee, show, export and chart, which open it read-only.
std::vector<Command> ledgerCommands() {
    return {
        {"ledger deposit", true, [](Context& c) { return runCash(c, true); }},
        {"ledger withdraw", true, [](Context& c) { return runCash(c, false); }},
        {"ledger buy", true, [](Context& c) { return runTrade(c, Side::Buy); }},
        {"ledger sell", true, [](Context& c) { return runTrade(c, Side::Sell); }},
        {"ledger fee", false, runFee},
        {"ledger settings", true, runSettings},
        {"ledger bonus", true, [](Context& c) { return runAction(c, ActionKind::Bonus); }},
        {"ledger dividend", true, [](Context& c) { return runAction(c, ActionKind::Dividend); }},
        {"ledger rights", true, [](Context& c) { return runAction(c, ActionKind::Rights); }},
        {"ledger reverse", true, runReverse},
        {"ledger analyze", true, runAnalyze},
        {"ledger show", false, runShow},
        {"ledger export", false, runExport},
        {"ledger chart", false, runChart},
    };
}

}  // namespace hf::cli
