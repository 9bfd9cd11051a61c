// Commands over the investment ledger: deposit, withdraw, buy, sell, analyze, show, chart.
#include <filesystem>

#include "base/numbers.h"
#include "cli/cli_support.h"
#include "ledger/code_lookup.h"
#include "ledger/fund_chart_picture.h"
#include "ledger/ledger.h"
#include "shell/picture_export.h"
#include "store/store.h"

namespace hf::cli {
namespace {

using namespace hf::ledger;

// On failure the caller gets null, and status holds failure's exit code to return.
std::unique_ptr<LedgerDb> openLedger(Context& ctx, int& status) {
    auto db = LedgerDb::open(ctx.appDir);
    if (!db) {
        status = failure(ctx, db.error());
        return nullptr;
    }
    return std::move(*db);
}

bool ledgerExists(const Context& ctx) {
    std::error_code ec;
    // The error_code overload makes a path that cannot be examined count as no ledger.
    return std::filesystem::exists(Store(ctx.appDir).appFilePath(kLedgerFileName), ec);
}

int reportSave(Context& ctx, const SaveOutcome& out, const std::string& done) {
    if (out.result == SaveResult::Accepted) {
        ctx.out << done << '\n';
        return kSuccess;
    }
    std::string text;
    // Refusal messages are joined with "; "; with none, the save error text is shown.
    for (const auto& m : out.messages) text += (text.empty() ? "" : "; ") + m.text;
    if (text.empty()) text = "保存失败: " + out.error;
    return failure(ctx, text);
}

int runCash(Context& ctx, bool deposit) {
    auto args = parseArgs(ctx, {"date"});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return usageError(ctx, "needs one AMOUNT");
    int status = kFailure;
    auto db = openLedger(ctx, status);
    if (!db) return status;
    // The date defaults to today; the amount goes on as typed, and saveCash judges it.
    const CashEntry entry{deposit, args->option("date").value_or(TodayText()), args->positional[0]};
    const auto out = saveCash(*db, entry);
    // The balance is read after the save whether or not it was accepted; a table that cannot be
    // opened shows 0.
    auto cash = RowSet::open(*db, "jyzjb");
    const double balance = cash ? cashBalance(**cash) : 0;
    return reportSave(ctx, out, "balance\t" + FormatFixed(balance));
}

int runTrade(Context& ctx, bool buy) {
    auto args = parseArgs(ctx, {"date", "market"});
    if (!args) return kUsage;
    if (args->positional.size() != 4) return usageError(ctx, "needs CODE QTY PRICE FEES");
    const auto& pos = args->positional;
    std::optional<Market> wanted;
    if (auto tag = args->option("market")) {
        wanted = parseMarket(ctx, *tag);
        if (!wanted) return kUsage;
    }
    // The quantity, price and fees are checked before any lookup or ledger access; each message
    // sits at its positional index, so slot 0 is unused.
    for (int i = 1; i <= 3; ++i)
        if (!isNumber(pos[static_cast<size_t>(i)])) {
            static const char* const messages[] = {"", "请用数字表示交易数量", "请用数字表示交易单价",
                                                   "请用数字表示交易费用"};
            return failure(ctx, messages[i]);
        }
    const std::string date = args->option("date").value_or(TodayText());
    // The date is only checked to be a number here, not to be a calendar day.
    if (!isNumber(date)) return failure(ctx, "日期格式为：年月日的数字，如：20020208，请用数字表示");

    // The code is looked up before the ledger is opened, so an unknown code fails without touching
    // the file.
    auto found = lookupCode(ctx.appDir, pos[0]);
    if (!found) return failure(ctx, found.error());
    int market = 0;
    std::string name;
    // A code in both name tables needs --market; a code in one table must agree with any --market
    // given; a code in neither is refused.
    if (found->shanghaiName && found->shenzhenName) {
        if (!wanted) return failure(ctx, "代码 " + pos[0] + " 沪深两市都有，请用 --market sh|sz 选择");
        market = marketNumber(*wanted);
        name = *wanted == Market::Shanghai ? *found->shanghaiName : *found->shenzhenName;
    } else if (found->shanghaiName || found->shenzhenName) {
        const Market m = found->shanghaiName ? Market::Shanghai : Market::Shenzhen;
        if (wanted && *wanted != m) return failure(ctx, "代码 " + pos[0] + " 不在所选市场");
        market = marketNumber(m);
        name = found->shanghaiName ? *found->shanghaiName : *found->shenzhenName;
    } else {
        return failure(ctx, "输入的股票代码可能有误,没有找到相应的股票");
    }

    TradeEntry e;
    e.date = date;
    e.code = pos[0];
    e.name = name;
    e.quantity = pos[1];
    e.price = pos[2];
    e.fees = pos[3];
    e.entryMode = buy ? 1 : 2;
    // The total is worked out from the numbers the typed texts start with.
    e.total = tradeTotalText(e.entryMode, leadingNumber(e.quantity), leadingNumber(e.price), leadingNumber(e.fees));
    e.type = buy ? "买入" : "卖出";
    e.market = market;
    int status = kFailure;
    auto db = openLedger(ctx, status);
    if (!db) return status;
    const auto out = postTrade(*db, e);
    auto cash = RowSet::open(*db, "jyzjb");
    const double balance = cash ? cashBalance(**cash) : 0;
    return reportSave(ctx, out, "total\t" + FormatFixed(leadingNumber(e.total)) + "\nbalance\t" + FormatFixed(balance));
}

// The header line is always printed, so a missing ledger still shows the columns.
void printTable(Context& ctx, LedgerDb* db, const TableInfo& table) {
    bool first = true;
    for (const auto& c : table.columns) {
        ctx.out << (first ? "" : "\t") << c.name;
        first = false;
    }
    ctx.out << '\n';
    if (!db) return;
    auto rs = RowSet::open(*db, table.name);
    if (!rs) return;
    // Each row prints every schema column as text, tab-separated and in schema order.
    for ((*rs)->moveFirst(); !(*rs)->eof(); (*rs)->moveNext()) {
        first = true;
        for (const auto& c : table.columns) {
            ctx.out << (first ? "" : "\t") << (*rs)->text(c.name);
            first = false;
        }
        ctx.out << '\n';
    }
}

int runShow(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    static const std::pair<const char*, const char*> kinds[] = {
        {"trades", "jygpb"}, {"cash", "zjglb"}, {"holdings", "gpclb"}, {"history", "hfzjfx"}, {"balance", "jyzjb"}};
    if (args->positional.size() != 1) return usageError(ctx, "show needs trades, cash, holdings, history or balance");
    const char* table = nullptr;
    for (const auto& [word, t] : kinds)
        if (args->positional[0] == word) table = t;
    if (!table) return usageError(ctx, "show needs trades, cash, holdings, history or balance");
    std::unique_ptr<LedgerDb> db;
    // show on a missing ledger does not create one; only the header is printed.
    if (ledgerExists(ctx)) {
        int status = kFailure;
        db = openLedger(ctx, status);
        if (!db) return status;
    }
    printTable(ctx, db.get(), *findTable(table));
    return kSuccess;
}

int runAnalyze(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (!args->positional.empty()) return usageError(ctx, "analyze takes no arguments");
    int status = kFailure;
    auto db = openLedger(ctx, status);
    if (!db) return status;
    auto holdings = RowSet::open(*db, "gpclb");
    if (!holdings) return failure(ctx, holdings.error());
    if (auto st = deleteEmptyHoldings(*db, **holdings); !st) return failure(ctx, st.error());
    auto r = runAnalysis(*db, **holdings, ctx.appDir, TodayText());
    if (!r) return failure(ctx, r.error());
    printTable(ctx, db.get(), *findTable("gpclb"));
    // The return is (ratio − 1) × 100, or "-" when nothing was invested; the total is cash plus
    // market value.
    ctx.out << "\ninvestment\tmarket_value\treturn_percent\tcash\ttotal\n"
            << ledger::plainNumber(r->investment) << '\t' << ledger::plainNumber(r->marketValue) << '\t'
            << (r->ratio ? FormatFixed((*r->ratio - 1) * 100) : std::string("-")) << '\t' << FormatFixed(r->cash)
            << '\t' << FormatFixed(r->cash + r->marketValue) << '\n';
    // When the newest fund row lies after today, the day is not recorded: a warning goes to stderr
    // but the command still succeeds.
    if (!r->fundRowWritten) ctx.err << "hefeng-cli: 资金记录的最后一天晚于今天，本日资金未记录\n";
    return kSuccess;
}

int runChart(Context& ctx) {
    auto args = parseArgs(ctx, {"png"});
    if (!args) return kUsage;
    const auto png = args->option("png");
    if (!png || !args->positional.empty()) return usageError(ctx, "chart needs --png FILE");
    FundChartData data;
    data.endDate = TodayText();
    // Without a ledger the chart spans the 49 days before today up to today, with no points.
    data.startDate = daysBefore(data.endDate, 49);
    // A missing ledger is not created; an empty chart is drawn instead.
    if (ledgerExists(ctx)) {
        int status = kFailure;
        auto db = openLedger(ctx, status);
        if (!db) return status;
        auto loaded = loadFundChart(*db, TodayText());
        if (!loaded) return failure(ctx, loaded.error());
        data = *loaded;
    }
    // The GUI application is set up before the picture is rendered.
    ensureGuiApplication();
    if (auto st = savePng(renderFundChartPicture(data), *png); !st) return failure(ctx, st.error());
    ctx.out << "png\t" << *png << '\n';
    return kSuccess;
}

}  // namespace

// Each entry gives the command words, its usage, a description, a flag and the handler that runs
// it.
std::vector<Command> ledgerCommands() {
    return {
        {"ledger deposit", "AMOUNT [--date YYYYMMDD]", "deposit cash into the investment account", true,
         [](Context& c) { return runCash(c, true); }},
        {"ledger withdraw", "AMOUNT [--date YYYYMMDD]", "withdraw cash from the investment account", true,
         [](Context& c) { return runCash(c, false); }},
        {"ledger buy", "CODE QTY PRICE FEES [--date YYYYMMDD] [--market sh|sz]",
         "post a buy (the market is needed when the code is in both name tables)", true,
         [](Context& c) { return runTrade(c, true); }},
        {"ledger sell", "CODE QTY PRICE FEES [--date YYYYMMDD] [--market sh|sz]",
         "post a sell (the market is needed when the code is in both name tables)", true,
         [](Context& c) { return runTrade(c, false); }},
        {"ledger analyze", "", "value the holdings at the newest close and record today's funds", true, runAnalyze},
        {"ledger show", "trades|cash|holdings|history|balance", "print a ledger table", false, runShow},
        {"ledger chart", "--png FILE", "draw the fund trend chart into a PNG file", false, runChart},
    };
}

}  // namespace hf::cli
