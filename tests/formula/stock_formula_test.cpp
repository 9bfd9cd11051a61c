// Formulas over a store of real daily bars (tests/data/tdx-sample): the series a formula reads,
// the absent head of the stored fields, and screening by expression against plain loops over
// the stored days.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

#include "chart/chart_session.h"
#include "formula/formula_lines.h"
#include "formula/stock_series.h"
#include "formula_generator.h"
#include "formula_test_support.h"
#include "import/bar_import.h"
#include "query/formula_screening.h"
#include "store/events_file.h"
#include "store/record_file.h"
#include "store/startup.h"
#include "store/store.h"
#include "support/temp_dir.h"

namespace hf::test {
namespace {

namespace fs = std::filesystem;

const char* const kSampleStocks[] = {"sh600519", "sh600000", "sh601012", "sh688981", "sz000001", "sz300750"};

// A store holding a few real stocks of each market.
class RealStore : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        ASSERT_TRUE(prepareStore(app()).empty());
        std::vector<fs::path> paths;
        for (const char* stock : kSampleStocks) {
            const std::string market(stock, 2);
            paths.push_back(sharedDataDir() / "tdx-sample" / "vipdoc" / market / "lday" /
                            (std::string(stock) + ".day"));
        }
        BarImportOptions options;
        options.flush = false;
        const auto outcome = importBars(app(), paths, options);
        ASSERT_FALSE(outcome.error);
    }
    static void TearDownTestSuite() { delete s_dir; }
    static fs::path app() { return s_dir->path() / "app"; }

    static std::vector<StockDayRecord> stored(Market market, const std::string& code) {
        auto file = DayFile::open(app() / dayDirName(market) / (code + ".day"), RecordFile::Access::ReadOnly);
        EXPECT_TRUE(file);
        auto days = file->readRange(1, file->count());
        EXPECT_TRUE(days);
        return *days;
    }

    static FormulaLines lines(Market market, const std::string& code, const std::string& text) {
        auto result = formulaLinesOf(app(), market, code, compiled(text));
        EXPECT_TRUE(result) << (result ? "" : result.error().message());
        return *result;
    }

    static TempDir* s_dir;
};
TempDir* RealStore::s_dir = nullptr;

// indicators --formula prints the output lines only (a NODRAW line too): drawing statements have
// no value per day to print, and they change no line's values.
TEST_F(RealStore, FormulaLinesLeaveOutDrawingStatements) {
    const FormulaLines drawn = lines(Market::Shanghai, "600519",
                                     "M:MA(C,5),COLORRED; STICKLINE(C>O,C,O,8,0); DRAWTEXT(C>O,H,'阳'); X:C-O,NODRAW;"
                                     "DRAWICON(CROSS(C,M),L,1);");
    const FormulaLines bare = lines(Market::Shanghai, "600519", "M:MA(C,5); X:C-O;");
    EXPECT_EQ(drawn.labels, (std::vector<std::string>{"M", "X"}));
    ASSERT_EQ(drawn.values.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k)
        for (std::size_t i = 0; i < bare.values[k].size(); ++i)
            ASSERT_TRUE(sameValue(drawn.values[k][i], bare.values[k][i])) << k << ' ' << i;
}

TEST_F(RealStore, PricesVolumeAndAmountInTheUsersUnits) {
    const auto days = stored(Market::Shanghai, "600519");
    const FormulaLines l = lines(Market::Shanghai, "600519", "CL:C; OP:O; HI:H; LO:L; VO:V; AM:AMOUNT; DA:DATE;");
    ASSERT_EQ(l.dates.size(), days.size());
    EXPECT_EQ(l.labels, (std::vector<std::string>{"CL", "OP", "HI", "LO", "VO", "AM", "DA"}));
    for (std::size_t i : {std::size_t{0}, days.size() / 2, days.size() - 1}) {
        EXPECT_DOUBLE_EQ(l.values[0][i], days[i].Close / 1000.0);
        EXPECT_DOUBLE_EQ(l.values[1][i], days[i].Open / 1000.0);
        EXPECT_DOUBLE_EQ(l.values[2][i], days[i].High / 1000.0);
        EXPECT_DOUBLE_EQ(l.values[3][i], days[i].Low / 1000.0);
        EXPECT_DOUBLE_EQ(l.values[4][i], days[i].Volume);
        EXPECT_DOUBLE_EQ(l.values[5][i], days[i].Amount * 1000.0);
        EXPECT_EQ(l.values[6][i], days[i].Date);
    }
    // 600519 on 20230224 (the sample's last day, read from the raw file): close 1788.00 yuan,
    // 2,463,461 shares = 24,635 lots, amount 4,415,621,632 yuan kept in thousands.
    EXPECT_EQ(l.dates.back(), 20230224);
    EXPECT_DOUBLE_EQ(l.values[0].back(), 1788.0);
    EXPECT_DOUBLE_EQ(l.values[4].back(), 24635);
    EXPECT_DOUBLE_EQ(l.values[5].back(), 4415622000.0);
}

// The stored N-day fields exist from the N-th day, the volume ratio from the sixth, the change
// from the second; before that the 0 in the store is no value.
TEST_F(RealStore, StoredFieldsAreAbsentUntilTheyCanExist) {
    const FormulaLines l =
        lines(Market::Shanghai, "688981",
              "F10:焦点10; M10:MA(C,10); G20:高价20; H20:HHV(H,20); E30:ED30; LB:量比; R:涨跌率; P:参考价;");
    const auto firstDefined = [](const Series& s) {
        std::size_t i = 0;
        while (i < s.size() && std::isnan(s[i])) ++i;
        return i;
    };
    EXPECT_EQ(firstDefined(l.values[0]), 9u);
    EXPECT_EQ(firstDefined(l.values[2]), 19u);
    EXPECT_EQ(firstDefined(l.values[4]), 29u);
    EXPECT_EQ(firstDefined(l.values[5]), 5u);
    EXPECT_EQ(firstDefined(l.values[6]), 1u);
    EXPECT_EQ(firstDefined(l.values[7]), 1u);
    // The stored levels agree with the same windows computed by the language (Single rounding).
    for (std::size_t i = 19; i < l.dates.size(); ++i) {
        EXPECT_NEAR(l.values[0][i], l.values[1][i], 1e-5 * l.values[1][i]) << l.dates[i];
        EXPECT_NEAR(l.values[2][i], l.values[3][i], 1e-5 * l.values[3][i]) << l.dates[i];
    }
}

// The series read straight from the stored bytes are those of the decoded days, bit for bit
// (absent values included), for every field a formula can name.
TEST_F(RealStore, StoredBytesSeriesEqualsTheDecodedDays) {
    for (const char* stock : kSampleStocks) {
        const Market market = std::string(stock, 2) == "sh" ? Market::Shanghai : Market::Shenzhen;
        const std::string code = std::string(stock).substr(2);
        const std::vector<StockDayRecord> days = stored(market, code);
        const auto bytes = readBytes(app() / (market == Market::Shanghai ? "shdata" : "szdata") / (code + ".day"));
        const StoredDaysSeries raw(bytes);
        const StockSeries decoded(days);
        ASSERT_EQ(raw.days(), days.size());
        for (int f = 0; f < kInputFieldCount; ++f) {
            const Series a = raw.field(static_cast<InputField>(f));
            const Series b = decoded.field(static_cast<InputField>(f));
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 0; i < a.size(); ++i)
                ASSERT_EQ(std::bit_cast<std::uint64_t>(a[i]), std::bit_cast<std::uint64_t>(b[i]))
                    << stock << " field " << f << " day " << days[i].Date;
        }
    }
}

// The whole-market screening formula written as plain loops over the stored days.
std::vector<std::int32_t> plainGoldenCrossWithVolume(const std::vector<StockDayRecord>& d, std::size_t window) {
    auto ma = [&](std::size_t i, int n, bool volume) {
        double s = 0;
        for (std::size_t k = i + 1 - static_cast<std::size_t>(n); k <= i; ++k)
            s += volume ? d[k].Volume : d[k].Close / 1000.0;
        return s / n;
    };
    std::vector<std::int32_t> hits;
    for (std::size_t i = d.size() > window ? d.size() - window : 0; i < d.size(); ++i) {
        if (i < 20) continue;  // MA20 of the day before needs 20 days before it
        const bool cross = ma(i, 5, false) > ma(i, 20, false) && ma(i - 1, 5, false) <= ma(i - 1, 20, false);
        if (cross && d[i].Volume > 2 * ma(i, 5, true)) hits.push_back(d[i].Date);
    }
    return hits;
}

TEST_F(RealStore, ScreeningByExpressionFindsWhatPlainLoopsFind) {
    const CompiledFormula f = compiled("CROSS(MA(C,5),MA(C,20)) AND V>2*MA(V,5)");
    for (Market market : {Market::Shanghai, Market::Shenzhen}) {
        auto outcome = runExpressionScreening(app(), market, f, 1000);
        ASSERT_TRUE(outcome) << outcome.error().message();
        std::map<std::string, std::vector<std::int32_t>> got;
        for (const ScreenedStock& s : outcome->listed) got[s.entry.codeText()] = s.dates;
        for (const char* stock : kSampleStocks) {
            if ((std::string(stock, 2) == "sh") != (market == Market::Shanghai)) continue;
            const std::string code = std::string(stock).substr(2);
            const auto want = plainGoldenCrossWithVolume(stored(market, code), 1000);
            EXPECT_EQ(got[code], want) << code;
        }
        EXPECT_FALSE(outcome->listed.empty());
    }
}

// Drawing attributes and drawing statements change nothing a screen finds: the same hits and
// marks as the bare formula, on every stock of both markets.
TEST_F(RealStore, DrawingAttributesAndStatementsScreenLikeTheBareFormula) {
    const char* bare = "M:MA(C,10); XG:CROSS(C,M) AND V>MA(V,5);";
    const char* drawn =
        "M:MA(C,10),COLORRED,LINETHICK3,NODRAW; STICKLINE(C>O,C,O,8,0),COLORYELLOW;\n"
        "XG:CROSS(C,M) AND V>MA(V,5),COLORSTICK; DRAWTEXT(XG,L,'买'); DRAWICON(C<O,H,2);";
    for (Market market : {Market::Shanghai, Market::Shenzhen}) {
        std::vector<std::pair<std::string, std::vector<std::int32_t>>> hits[2];
        for (int k = 0; k < 2; ++k) {
            auto outcome = runExpressionScreening(app(), market, compiled(k == 0 ? bare : drawn), 2000);
            ASSERT_TRUE(outcome) << outcome.error().message();
            for (const ScreenedStock& s : outcome->listed) hits[k].emplace_back(s.entry.codeText(), s.dates);
        }
        EXPECT_FALSE(hits[0].empty());
        EXPECT_EQ(hits[0], hits[1]);
    }
    auto refused = runExpressionScreening(app(), Market::Shanghai, compiled("STICKLINE(C>O,C,O,8,0);"), 10);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message().find("公式没有选股条件"), std::string::npos);
}

// Hit days carry ScreenMark 1 and nothing else does; a second run clears the first one's marks.
TEST_F(RealStore, ScreeningByExpressionMarksTheHitDays) {
    for (const char* text : {"C>REF(C,1)*1.05", "C<REF(C,1)*0.95"}) {
        auto outcome = runExpressionScreening(app(), Market::Shenzhen, compiled(text), 120);
        ASSERT_TRUE(outcome);
        for (const char* code : {"000001", "300750"}) {
            const auto days = stored(Market::Shenzhen, code);
            std::vector<std::int32_t> want, marked;
            for (std::size_t i = days.size() - 120; i < days.size(); ++i) {
                const double ratio = days[i].Close / static_cast<double>(days[i - 1].Close);
                if (std::string(text).find('>') != std::string::npos ? ratio > 1.05 : ratio < 0.95)
                    want.push_back(days[i].Date);
            }
            for (const StockDayRecord& d : days)
                if (d.ScreenMark != 0) marked.push_back(d.Date);
            EXPECT_EQ(marked, want) << text << ' ' << code;
        }
    }
}

// A stock with only its first 13 days passes no condition on a 30-day field: the stored 0 is
// no level.
TEST_F(RealStore, AStockOfThirteenDaysPassesNoThirtyDayCondition) {
    TempDir dir;
    ASSERT_TRUE(prepareStore(dir / "app").empty());
    const auto days = stored(Market::Shanghai, "600519");
    std::vector<std::byte> raw;
    raw.resize(13 * StockDayRecord::kSize);
    for (std::size_t i = 0; i < 13; ++i)
        days[i].encode(
            std::span<std::byte, StockDayRecord::kSize>(raw.data() + i * StockDayRecord::kSize, StockDayRecord::kSize));
    ASSERT_TRUE(DayFile::createWith(dir / "app" / "shdata" / "600519.day", raw));
    NameRecord name;
    name.setCode("600519");
    name.setName("茅台");
    ASSERT_TRUE(NameTable::replaceWhole(dir / "app" / "shname.tbl", std::vector<NameRecord>{name}, false));
    for (const char* text : {"C>焦点30", "ED30<100", "C>低价30", "量比<100"}) {
        auto outcome = runExpressionScreening(dir / "app", Market::Shanghai, compiled(text), 13);
        ASSERT_TRUE(outcome);
        const auto expected = std::string(text) == "量比<100" ? 8u : 0u;  // 量比 exists from the sixth day
        const std::size_t hits = outcome->listed.empty() ? 0 : outcome->listed[0].dates.size();
        EXPECT_EQ(hits, expected) << text;
    }
}

// The hit days of a condition over a stock's whole file, adjusted in one piece: what reading
// only the tail must give. The sample's codes are all stocks: prices adjusted to the cent.
std::vector<std::int32_t> wholeFileHits(const CompiledFormula& f, const std::vector<StockDayRecord>& stored,
                                        std::span<const ExRightsEvent> events, std::size_t window, int places = 2) {
    const auto whole = formulaDays(stored, events, places);
    const StockSeries series(whole, stored);
    FormulaEvaluation eval(f, series);
    std::vector<std::int32_t> dates;
    for (std::size_t i : daysHolding(eval.condition(), whole.size() - std::min(window, whole.size())))
        dates.push_back(stored[i].Date);
    return dates;
}

// Random formulas (prices, stored levels, the reference price and change an ex-rights day
// changes) and windows; each stock with random ex-rights events near where its tail begins.
// The screen reads each stock's tail only, as far back as the condition reaches plus the
// adjustment's margin; its hit days must be those of the whole file.
TEST_F(RealStore, TailReadingEqualsTheWholeFileForRandomFormulasWindowsAndEvents) {
    FormulaGenerator generator(
        20261213, {"C", "O", "H", "L", "V", "AMOUNT", "参考价", "涨跌率", "焦点30", "高价10", "ED30", "量比"}, 30);
    std::mt19937 rng(11);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int compared = 0, withHits = 0;
    for (int round = 0; round < 40; ++round) {
        const std::string text = generator.expression(3, false);
        const CompiledFormula f = compiled(text);
        const auto window = static_cast<std::size_t>(pick(1, 300));
        for (const char* stock : kSampleStocks) {
            const Market market = std::string(stock, 2) == "sh" ? Market::Shanghai : Market::Shenzhen;
            const std::string code = std::string(stock).substr(2);
            const auto days = stored(market, code);
            const auto count = static_cast<std::int64_t>(days.size());
            // Events on days around the start of the tail (and one at a random day), or none.
            std::vector<ExRightsEvent> events;
            const auto reach = static_cast<std::int64_t>(f.statements[*f.condition].lookback.value_or(0));
            for (int e = pick(0, 3); e > 0; --e) {
                const std::int64_t back = e == 1 ? pick(1, static_cast<int>(count) - 1)
                                                 : static_cast<std::int64_t>(window) + reach + pick(-3, 35);
                const std::int64_t at = std::clamp<std::int64_t>(count - back, 1, count - 1);
                events.push_back({code, days[static_cast<std::size_t>(at)].Date, pick(0, 4) * 0.5, pick(0, 3) * 1.0,
                                  pick(0, 2) * 1.0, 0, 0});
            }
            const ExpressionScreen screen(f, window, market, {{code, events}});
            const auto wanted = static_cast<std::size_t>(screen.recordsToRead(count, code));
            const std::span<const StockDayRecord> tail(days.data() + days.size() - wanted, wanted);
            std::vector<std::int32_t> tailHits;
            for (std::size_t i : screen.hitDays(tail, count, code)) tailHits.push_back(tail[i].Date);
            const auto want = wholeFileHits(f, days, events, window);
            ASSERT_EQ(tailHits, want) << text << " window " << window << ' ' << stock << " events " << events.size();
            ++compared;
            withHits += want.empty() ? 0 : 1;
        }
    }
    EXPECT_GT(withHits, compared / 10);
}

// The run itself, with the events the store holds: each stock's listed days are those of its
// whole file.
TEST_F(RealStore, ScreeningRunEqualsTheWholeFileForRandomFormulas) {
    FormulaGenerator generator(20261214, {"C", "O", "H", "L", "V", "参考价", "涨跌率", "焦点30", "ED30"}, 30);
    generator.withoutLaterDays();
    std::mt19937 rng(12);
    for (int round = 0; round < 12; ++round) {
        const std::string text = generator.expression(3, false);
        const CompiledFormula f = compiled(text);
        const auto window = static_cast<std::size_t>(std::uniform_int_distribution<int>(1, 400)(rng));
        for (Market market : {Market::Shanghai, Market::Shenzhen}) {
            auto outcome = runExpressionScreening(app(), market, f, static_cast<long long>(window));
            ASSERT_TRUE(outcome) << outcome.error().message();
            std::map<std::string, std::vector<std::int32_t>> got;
            for (const ScreenedStock& s : outcome->listed) got[s.entry.codeText()] = s.dates;
            auto events = readEvents(Store(app()), market);
            ASSERT_TRUE(events);
            for (const char* stock : kSampleStocks) {
                if ((std::string(stock, 2) == "sh") != (market == Market::Shanghai)) continue;
                const std::string code = std::string(stock).substr(2);
                std::vector<ExRightsEvent> own;
                for (const ExRightsEvent& e : *events)
                    if (e.code == code) own.push_back(e);
                EXPECT_EQ(got[code], wholeFileHits(f, stored(market, code), own, window)) << text << ' ' << code;
            }
        }
    }
}

// With ex-rights events the days are forward-adjusted; reading only the tail the condition
// needs gives the values of the whole file.
TEST_F(RealStore, AdjustedTailEvaluationEqualsTheWholeFile) {
    const auto days = stored(Market::Shanghai, "601012");
    ASSERT_GT(days.size(), 400u);
    const std::int32_t exDay = days[days.size() - 60].Date;
    const ExRightsEvent event{"601012", exDay, 3.5, 2, 2, 0, 0};
    const auto own = std::vector<ExRightsEvent>{event};
    for (const char* text :
         {"C>焦点30*1.02 OR 涨跌率>3", "CROSS(MA(C,5),MA(C,20))", "参考价>REF(C,1)", "EMA(C,12)>MA(C,26)"}) {
        const CompiledFormula f = compiled(text);
        const ExpressionScreen screen(f, 100, Market::Shanghai, {{"601012", own}});
        const auto count = static_cast<std::int64_t>(days.size());
        const auto wanted = static_cast<std::size_t>(screen.recordsToRead(count, "601012"));
        const std::span<const StockDayRecord> tail(days.data() + days.size() - wanted, wanted);
        const auto tailHits = screen.hitDays(tail, count, "601012");

        const auto whole = formulaDays(days, own, 2);
        const StockSeries series(whole, days);
        FormulaEvaluation eval(f, series);
        std::vector<std::size_t> wholeHits;
        for (std::size_t i : daysHolding(eval.condition(), whole.size() - 100))
            wholeHits.push_back(i - (days.size() - wanted));
        EXPECT_EQ(tailHits, wholeHits) << text;
        EXPECT_FALSE(wholeHits.empty()) << text;
    }
}

// A formula reads the prices of the chart's adjusted view, rounded as the chart shows them: to
// the cent for a stock, to the thousandth for a fund (the same real days stored under a fund's
// code), so a line drawn from C lies on the adjusted closes.
TEST_F(RealStore, AdjustedFormulaPricesAreTheChartsAdjustedPrices) {
    TempDir dir;
    const fs::path app = dir / "app";
    ASSERT_TRUE(prepareStore(app).empty());
    const auto days = stored(Market::Shanghai, "601012");
    std::vector<std::byte> raw(days.size() * StockDayRecord::kSize);
    for (std::size_t i = 0; i < days.size(); ++i)
        days[i].encode(
            std::span<std::byte, StockDayRecord::kSize>(raw.data() + i * StockDayRecord::kSize, StockDayRecord::kSize));
    std::vector<NameRecord> names;
    std::vector<ExRightsEvent> events;
    for (const char* code : {"601012", "510300"}) {
        ASSERT_TRUE(DayFile::createWith(app / "shdata" / (std::string(code) + ".day"), raw));
        NameRecord n;
        n.setCode(code);
        n.setName(code);
        names.push_back(n);
        // Odd cash amounts and a bonus, so that many adjusted prices fall between cents.
        events.push_back({code, days[days.size() - 300].Date, 1.23, 0, 0, 0, 0});
        events.push_back({code, days[days.size() - 100].Date, 0.77, 3, 0, 0, 0});
    }
    ASSERT_TRUE(NameTable::replaceWhole(app / "shname.tbl", names, false));
    ASSERT_TRUE(writeEvents(Store(app), Market::Shanghai, events));

    for (const auto& [code, places] : {std::pair{"601012", 2}, std::pair{"510300", 3}}) {
        ChartSession chart(app);
        ASSERT_TRUE(chart.setAdjusted(true));
        auto shown = chart.showStock(Market::Shanghai, code);
        ASSERT_TRUE(shown && *shown) << code;
        const auto& adjusted = chart.history();
        auto formula = formulaLinesOf(app, Market::Shanghai, code, compiled("CL:C; OP:O; HI:H; LO:L;"));
        ASSERT_TRUE(formula) << code;
        ASSERT_EQ(formula->dates.size(), adjusted.size()) << code;
        bool thousandths = false;
        for (std::size_t i = 0; i < adjusted.size(); ++i) {
            const StockDayRecord& d = adjusted[i];
            const std::int32_t prices[] = {d.Close, d.Open, d.High, d.Low};
            for (std::size_t k = 0; k < 4; ++k)
                ASSERT_EQ(formula->values[k][i], prices[k] / 1000.0) << code << ' ' << d.Date << ' ' << k;
            if (places == 2) {
                EXPECT_EQ(d.Close % 10, 0) << code << ' ' << d.Date;
            }
            thousandths = thousandths || d.Close % 10 != 0;
        }
        EXPECT_EQ(thousandths, places == 3) << code;
        EXPECT_NE(adjusted.front().Close, days.front().Close) << code;  // the early days are adjusted
    }
}

}  // namespace
}  // namespace hf::test
