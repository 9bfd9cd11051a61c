#include "ledger/ledger.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "base/numbers.h"
#include "store/record_file.h"
#include "store/store.h"

namespace hf::ledger {
namespace {

const std::string kError = "错误";

std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The first n characters of UTF-8 text, padded with blanks to n characters.
std::string fitChars(const std::string& s, size_t n) {
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < s.size() && chars < n;) {
        size_t len = 1;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        out += s.substr(i, len);
        i += len;
        ++chars;
    }
    out.append(n - chars, ' ');
    return out;
}

// A number as the two-decimal text gives it: the stored value of a rounded column.
double fixed2(double v) { return leadingNumber(FormatFixed(v)); }

SaveOutcome failed(const Error& e) { return {SaveResult::Failed, {}, e.message()}; }

}  // namespace

std::string tradeCode(const std::string& code) { return fitChars(trimmed(code), 6); }
std::string tradeName(const std::string& name) { return fitChars(trimmed(name), 4); }

std::string tradeTotalText(int entryMode, double quantity, double price, double fees) {
    return plainNumber(entryMode == 1 ? quantity * price + fees : quantity * price - fees);
}

double cashBalance(RowSet& cash) {
    if (cash.count() == 0) return 0;
    cash.moveFirst();
    return cash.number("jy_ye");
}

SaveOutcome postTrade(LedgerDb& db, RowSet& trades, RowSet& holdings, RowSet& cash, const TradeEntry& e) {
    const std::string c6 = tradeCode(e.code);
    const std::string n4 = tradeName(e.name);
    const double q = leadingNumber(e.quantity);
    const double p = leadingNumber(e.price);
    const double f = leadingNumber(e.fees);
    const double t = leadingNumber(e.total);
    const int m = e.market;

    Transaction tx(db);
    if (!tx.status()) return failed(tx.status().error());
    // Work on the rows as stored now, inside the transaction, not on what the screen read when
    // it opened: another writer may have changed the balance or the holdings since.
    if (auto st = holdings.requery(); !st) return failed(st.error());
    if (auto st = cash.requery(); !st) return failed(st.error());

    SaveOutcome out;
    bool posted = false;
    bool paid = false;
    // Shares are whole and prices not negative: such a trade would leave a holding with no or
    // negative shares and is refused like any other trade that cannot be posted. A total too
    // large for any number shows as "inf", which would read as 0: never post such a trade free.
    const bool sane = std::isfinite(q) && std::isfinite(p) && std::isfinite(f) && std::isfinite(t) && q > 0 &&
                      p >= 0 && isNumber(e.total);

    auto newHolding = [&]() -> Status {
        holdings.addNew();
        for (auto st :
             {holdings.set("gp_bh", c6), holdings.set("gp_mc", n4), holdings.set("gp_zmsl", std::floor(q)),
              holdings.set("gp_cbze", fixed2(t)), holdings.set("gp_date", e.date), holdings.set("gp_jxjg", fixed2(p)),
              holdings.set("gp_pjjg", q > 0 ? fixed2(t / q) : 0.0), holdings.set("gp_sqh", static_cast<double>(m))})
            if (!st) return st;
        return success();
    };

    if (!sane) {
        // nothing is posted
    } else if (e.entryMode == 1) {
        if (cash.count() > 0) {
            cash.moveFirst();
            const double b = cash.number("jy_ye");
            if (b < t) {
                out.messages.push_back({"资金不足，无法买入", "资金不足"});
            } else {
                if (auto st = cash.edit(); !st) return failed(st.error());
                if (auto st = cash.set("jy_ye", fixed2(b - t)); !st) return failed(st.error());
                paid = true;
            }
        }
        if (paid) {
            if (holdings.count() == 0) {
                if (auto st = newHolding(); !st) return failed(st.error());
                posted = true;
            } else {
                bool found = false;
                for (holdings.moveFirst(); !holdings.eof(); holdings.moveNext()) {
                    if (holdings.text("gp_bh") != c6) continue;
                    found = true;
                    const double shares = std::floor(holdings.number("gp_zmsl") + q);
                    const double invested = fixed2(holdings.number("gp_cbze") + t);
                    if (invested > 0 && shares == 0) return failed(refused("买入后持股数为零，无法计算成本价"));
                    if (auto st = holdings.edit(); !st) return failed(st.error());
                    (void)holdings.set("gp_zmsl", shares);
                    (void)holdings.set("gp_cbze", invested);
                    (void)holdings.set("gp_pjjg", invested > 0 ? fixed2(invested / shares) : 0.0);
                    posted = true;
                    break;
                }
                if (!found && q > 0) {
                    if (auto st = newHolding(); !st) return failed(st.error());
                    posted = true;
                }
            }
        }
    } else {
        for (holdings.moveFirst(); !holdings.eof(); holdings.moveNext()) {
            if (holdings.text("gp_bh") != c6 || holdings.number("gp_sqh") != m || holdings.number("gp_zmsl") < q)
                continue;
            const double shares = holdings.number("gp_zmsl") - q;
            const double invested = fixed2(shares * holdings.number("gp_pjjg"));
            if (auto st = holdings.edit(); !st) return failed(st.error());
            (void)holdings.set("gp_zmsl", shares);
            (void)holdings.set("gp_cbze", invested);
            posted = true;
            break;
        }
        if (posted) {
            double b = 0;
            if (cash.count() == 0) {
                cash.addNew();
            } else {
                cash.moveFirst();
                b = cash.number("jy_ye");
                if (auto st = cash.edit(); !st) return failed(st.error());
            }
            (void)cash.set("jy_ye", fixed2(b + t));
            paid = true;
        }
    }

    if (posted && paid && m != 0) {
        // The entry's row was dropped by a move of the navigator: nothing to store, no message.
        if (trades.pending() != RowSet::Pending::New) return failed(refused({}));
        for (auto st : {trades.set("jy_date", e.date), trades.set("jy_type", trimmed(e.type)), trades.set("gp_nom", c6),
                        trades.set("gp_name", n4), trades.set("jy_sl", fixed2(q)), trades.set("jy_dj", fixed2(p)),
                        trades.set("jy_fy", fixed2(f)), trades.set("jy_ze", fixed2(t)),
                        trades.set("jy_sq", static_cast<double>(m))})
            if (!st) return failed(st.error());
        if (auto st = trades.update(); !st) return failed(st.error());
        if (auto st = holdings.update(); !st) return failed(st.error());
        if (auto st = cash.update(); !st) return failed(st.error());
        if (auto st = tx.commit(); !st) return failed(st.error());
        trades.moveLast();
        out.result = SaveResult::Accepted;
        return out;
    }
    out.messages.push_back({"发生错误，无法保存", kError});
    (void)tx.rollback();
    out.result = SaveResult::Refused;
    return out;
}

SaveOutcome saveCash(LedgerDb& db, RowSet& movements, RowSet& cash, const CashEntry& e) {
    Transaction tx(db);
    if (!tx.status()) return failed(tx.status().error());
    if (auto st = cash.requery(); !st) return failed(st.error());
    SaveOutcome out;
    double b = 0;
    const bool hadRow = cash.count() > 0;
    if (hadRow) {
        cash.moveFirst();
        b = cash.number("jy_ye");
    }
    const double a = leadingNumber(e.amount);
    double n = 0;
    bool refused = false;
    if (e.deposit) {
        n = b + a;
    } else if (b < a) {
        out.messages.push_back({"取出金额过多", "金额错误"});
        refused = true;
    } else {
        n = b - a;
    }
    // An amount too large to hold (such as 1e999) would leave a balance that no later
    // calculation can use: it is refused like an amount that is not above 0.
    if (!(a > 0) || !std::isfinite(a) || !std::isfinite(n)) {
        out.messages.push_back({"金额错误", kError});
        refused = true;
    }
    if (refused) {
        (void)tx.rollback();
        out.result = SaveResult::Refused;
        return out;
    }
    if (movements.pending() != RowSet::Pending::New) return failed(hf::refused({}));
    for (auto st : {movements.set("zj_date", e.date), movements.set("zj_type", std::string(e.deposit ? "存" : "取")),
                    movements.set("zj_je", a), movements.set("zj_ye", n)})
        if (!st) return failed(st.error());
    if (auto st = movements.update(); !st) return failed(st.error());
    if (hadRow) {
        if (auto st = cash.edit(); !st) return failed(st.error());
    } else {
        cash.addNew();
    }
    (void)cash.set("jy_ye", n);
    (void)cash.set("jy_date", e.date);
    if (auto st = cash.update(); !st) return failed(st.error());
    if (auto st = tx.commit(); !st) return failed(st.error());
    out.result = SaveResult::Accepted;
    return out;
}

SaveOutcome postTrade(LedgerDb& db, const TradeEntry& entry) {
    auto trades = RowSet::open(db, "jygpb");
    if (!trades) return failed(trades.error());
    auto holdings = RowSet::open(db, "select * from gpclb");
    if (!holdings) return failed(holdings.error());
    auto cash = RowSet::open(db, "select * from jyzjb");
    if (!cash) return failed(cash.error());
    (*trades)->addNew();
    (void)(*trades)->set("jy_date", entry.date);
    return postTrade(db, **trades, **holdings, **cash, entry);
}

SaveOutcome saveCash(LedgerDb& db, const CashEntry& entry) {
    auto movements = RowSet::open(db, "select * from zjglb");
    if (!movements) return failed(movements.error());
    auto cash = RowSet::open(db, "select * from jyzjb");
    if (!cash) return failed(cash.error());
    (*movements)->addNew();
    return saveCash(db, **movements, **cash, entry);
}

Status deleteEmptyHoldings(LedgerDb& db, RowSet& holdings) {
    Transaction tx(db);
    if (!tx.status()) return tx.status();
    if (auto st = holdings.requery(); !st) return st;
    holdings.moveFirst();
    while (!holdings.eof()) {
        if (holdings.number("gp_zmsl") == 0) {
            if (auto st = holdings.deleteCurrent(); !st) return st;
        } else {
            holdings.moveNext();
        }
    }
    if (auto st = tx.commit(); !st) return st;
    holdings.moveFirst();
    return success();
}

Result<AnalysisResult> runAnalysis(LedgerDb& db, RowSet& holdings, const std::filesystem::path& appDir,
                                   const std::string& today) {
    auto fund = RowSet::open(db, "hfzjfx");
    if (!fund) return fund.error();
    auto cashSet = RowSet::open(db, "jyzjb");
    if (!cashSet) return cashSet.error();
    Transaction tx(db);
    if (!tx.status()) return tx.status().error();
    for (RowSet* rs : {&holdings, fund->get(), cashSet->get()})
        if (auto st = rs->requery(); !st) return st.error();

    AnalysisResult r;
    r.cash = cashBalance(**cashSet);
    const Store store(appDir);
    for (holdings.moveFirst(); !holdings.eof(); holdings.moveNext()) {
        const auto market = marketFromNumber(holdings.number("gp_sqh"));
        if (!market) continue;
        const auto path = store.dayFilePath(*market, holdings.text("gp_bh"));
        std::error_code ec;
        if (!path || !std::filesystem::is_regular_file(*path, ec)) continue;
        auto file = DayFile::open(*path, RecordFile::Access::ReadOnly);
        if (!file) continue;
        auto latest = file->latest();
        if (!latest) return latest.error();
        if (!latest->has_value()) continue;
        const double price = (*latest)->Close / 1000.0;
        const std::string dayText = std::to_string((*latest)->Date);

        const double shares = holdings.number("gp_zmsl");
        const double invested = holdings.number("gp_cbze");
        const double cost = holdings.number("gp_pjjg");
        r.investment += invested;
        r.marketValue += shares * price;
        if (auto st = holdings.edit(); !st) return st.error();
        const double value = shares * price;
        (void)holdings.set("gp_cpj", price);
        (void)holdings.set("gp_sjj", value);
        if (invested > 0) (void)holdings.set("gp_hljg", value / invested - 1);
        if (price > cost) {
            const double costShares = std::floor(invested / price);
            (void)holdings.set("gp_cbps", costShares);
            (void)holdings.set("gp_lcbs", shares - costShares);
        }
        if (cost > 0) {
            const double warning = holdings.number("gp_jxjg") / cost * price;
            const std::string date = trimmed(holdings.text("gp_date"));
            if (date.size() < 6) {
                (void)holdings.set("gp_date", dayText);
                (void)holdings.set("gp_gjj", fixed2(warning));
            } else if ((*latest)->Date > leadingNumber(date) && warning > holdings.number("gp_gjj")) {
                (void)holdings.set("gp_gjj", fixed2(warning));
                (void)holdings.set("gp_date", dayText);
            }
        }
        if (auto st = holdings.update(); !st) return st.error();
    }
    if (r.investment > 0) r.ratio = r.marketValue / r.investment;

    RowSet& f = **fund;
    bool write = true;
    if (f.count() == 0) {
        f.addNew();
    } else {
        f.moveLast();
        const double last = leadingNumber(f.text("zjdate"));
        const double now = leadingNumber(today);
        if (last < now)
            f.addNew();
        else if (last == now) {
            if (auto st = f.edit(); !st) return st.error();
        } else
            write = false;
    }
    if (write) {
        (void)f.set("zjdate", today);
        (void)f.set("gpj", r.marketValue);
        (void)f.set("zzj", r.cash + r.marketValue);
        (void)f.set("zj", r.cash);
        if (auto st = f.update(); !st) return st.error();
        r.fundRowWritten = true;
    }
    if (auto st = tx.commit(); !st) return st.error();
    holdings.moveFirst();
    return r;
}

Status storeStopLoss(RowSet& holdings, const std::string& text) {
    if (holdings.pending() != RowSet::Pending::Edit) return internalError("没有正在编辑的持股记录");
    if (auto st = holdings.set("gp_jxjg", leadingNumber(text)); !st) return st;
    return holdings.update();
}

std::string daysBefore(const std::string& yyyymmdd, int days) {
    using namespace std::chrono;
    if (yyyymmdd.size() != 8) return yyyymmdd;
    const int n = static_cast<int>(leadingNumber(yyyymmdd));
    const year_month_day ymd{year{n / 10000}, month{static_cast<unsigned>(n / 100 % 100)},
                             day{static_cast<unsigned>(n % 100)}};
    if (!ymd.ok()) return yyyymmdd;
    const year_month_day back{sys_days{ymd} - std::chrono::days{days}};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02u%02u", static_cast<int>(back.year()), static_cast<unsigned>(back.month()),
                  static_cast<unsigned>(back.day()));
    return buf;
}

Result<FundChartData> loadFundChart(LedgerDb& db, const std::string& today) {
    auto fund = RowSet::open(db, "hfzjfx");
    if (!fund) return fund.error();
    FundChartData d;
    d.endDate = today;
    d.startDate = daysBefore(today, 49);
    RowSet& f = **fund;
    if (f.count() > 0) {
        f.moveLast();
        d.endDate = f.text("zjdate");
        for (int k = 50; k > 1 && !f.bof(); --k, f.movePrevious()) {
            d.cash[k] = f.number("zj");
            d.total[k] = f.number("zzj");
            d.stock[k] = f.number("gpj");
        }
    }
    return d;
}

FundChartPoints fundChartPoints(const FundChartData& d) {
    double lo = d.cash[50];
    double hi = d.cash[50];
    for (const auto* s : {&d.cash, &d.total, &d.stock})
        for (int i = 1; i <= 50; ++i) {
            lo = std::min(lo, (*s)[i]);
            hi = std::max(hi, (*s)[i]);
        }
    double scale = (hi - lo) / 4400;
    if (!(scale > 0)) scale = 1;
    FundChartPoints p;
    for (int i = 1; i <= 50; ++i) {
        p.cash[i] = static_cast<int>(std::floor(4500 - d.cash[i] / scale));
        p.total[i] = static_cast<int>(std::floor(4500 - d.total[i] / scale));
        p.stock[i] = static_cast<int>(std::floor(4500 - d.stock[i] / scale));
    }
    return p;
}

}  // namespace hf::ledger
