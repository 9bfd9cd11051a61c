/*
 * Generates a reproducible sample market. A seeded generator first picks each instrument's start
 * price, volatility and base volume. Then each trading day draws one market move shared by all
 * instruments, plus a random-walk bar for each instrument. makeRecord turns a bar and the
 * instrument's History into a record with windowed highs, lows and focus prices, reversal counts
 * and signals, and updates History for the next day. generateDays passes each day's records to a
 * callback, which either collects them or streams them to an atomic writer. All draws come from
 * one generator in a fixed order, so the same options give the same records.
 */
#include "import/demo_import.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <numbers>
#include <span>

#include "base/atomic_file.h"
#include "base/gbk.h"

namespace hf {
namespace {

// A small fixed generator (splitmix64) so the same seed gives the same file everywhere.
class Random {
public:
    // The added constant keeps a seed of 0 from starting the state at zero.
    explicit Random(std::uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL) {}

    std::uint64_t next() {
        // The state advances by a fixed odd step on each call; the two multiply-xor rounds
        // scramble that counter into the output.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in (0, 1).
    double uniform() { return (static_cast<double>(next() >> 11) + 0.5) / 9007199254740992.0; }
    // Box–Muller transform: uniform never returns 0, so log(u) is finite.
    double normal() {
        const double u = uniform(), v = uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
    }

private:
    std::uint64_t m_state;
};

constexpr const char* kPrefixes[] = {
    "浦发", "华夏", "长江", "中信", "东方", "南方", "金山", "海通", "招商", "宝钢", "华能", "国电",
    "中远", "大唐", "万科", "格力", "美的", "平安", "兴业", "民生", "光大", "江南", "西部", "北方",
    "天津", "重庆", "上海", "深圳", "广州", "杭州", "青岛", "厦门", "福建", "湖南", "四川", "山东",
    "河北", "云南", "新疆", "黄河", "泰山", "华东", "华北", "宏达", "恒瑞", "鸿运", "金地", "中联",
};
constexpr const char* kSuffixes[] = {
    "银行", "证券", "电子", "科技", "医药", "能源", "地产", "股份", "化工", "钢铁",
    "汽车", "电力", "机械", "航运", "港口", "水泥", "纺织", "食品", "传媒", "软件",
    "通信", "建设", "物流", "环保", "矿业", "有色", "农业", "高速", "机场", "百货",
};

// An instrument's code is base + 1 + an offset below kPerBase, so codes stay in their block:
// 600001 to 600999 for base 600000, and 000001 to 000999 for base 0.
constexpr int kShanghaiBases[] = {600000, 601000, 603000, 605000, 688000};
constexpr int kShenzhenBases[] = {0, 2000, 300000, 1000, 301000};
constexpr int kPerBase = 999;

struct Bar {
    double open, high, low, close;
    std::int32_t volume;
};

struct Instrument {
    std::string name;  // GBK
    std::string code;
    int market;
    bool index;
    double price;
    double sigma;
    double baseVolume;
};

double round2(double v) { return std::round(v * 100.0) / 100.0; }
std::int32_t thousandths(double yuan) { return static_cast<std::int32_t>(std::lround(yuan * 1000.0)); }

// Left-pads with zeros to six digits: 2001 gives "002001", and longer numbers are kept whole.
std::string sixDigits(int n) {
    std::string s = std::to_string(n);
    return std::string(6 - std::min<std::size_t>(6, s.size()), '0') + s;
}

std::vector<Instrument> instruments(const DemoImportOptions& o, Random& rng) {
    std::vector<Instrument> list;
    list.push_back({utf8ToGbk("上证指数"), "999999", 1, true, 3200.0, 0.011, 3.0e7});
    list.push_back({utf8ToGbk("深证成指"), "399001", 2, true, 11000.0, 0.014, 4.0e7});
    constexpr int kPrefixCount = static_cast<int>(std::size(kPrefixes));
    constexpr int kSuffixCount = static_cast<int>(std::size(kSuffixes));
    for (int j = 0; j < o.stocks; ++j) {
        // Even j are Shanghai and odd j Shenzhen. Within a market, jm cycles through the five
        // bases, and each full cycle moves 7 codes further. E.g. j = 10 gives market 1, jm 5, base
        // 600000 and code 600008.
        const int market = j % 2 == 0 ? 1 : 2;
        const int jm = j / 2;
        const int base = (market == 1 ? kShanghaiBases : kShenzhenBases)[jm % 5];
        const int code = base + 1 + (jm / 5 * 7) % kPerBase;
        // The j / count term shifts the cycle each time j passes the list length; j = 0 pairs the
        // first prefix with the first suffix.
        const std::string name = std::string(kPrefixes[(j * 7 + j / kPrefixCount) % kPrefixCount]) +
                                 kSuffixes[(j * 11 + j / kSuffixCount) % kSuffixCount];
        Instrument s{utf8ToGbk(name), sixDigits(code), market, false, 0, 0, 0};
        s.price = round2(std::exp(std::log(3.0) + rng.uniform() * std::log(20.0)));  // 3 to 60 yuan
        // Daily volatility between 1.2% and 3%.
        s.sigma = 0.012 + rng.uniform() * 0.018;
        // Log-uniform between 5 000 and 500 000 hands.
        s.baseVolume = std::exp(std::log(5000.0) + rng.uniform() * std::log(100.0));  // hands
        list.push_back(std::move(s));
    }
    return list;
}

// Per-instrument history kept while the days are generated.
struct History {
    std::deque<Bar> bars;  // the last 30 days, newest at the back
    int prevDirection = 0;
    std::deque<int> reversals;  // 1 where the direction turned, over the last 20 days
    double prevClose = 0;
    double prevFocus10 = 0;
    double prevFocus30 = 0;
};

// Averages (high + low + 2·close) / 4 over the newest n bars, or over all of them when there are
// fewer. E.g. one bar with high 11, low 9 and close 10 gives 10.00. makeRecord pushes the day
// before calling this, so bars is never empty.
double focusOf(const std::deque<Bar>& bars, int n) {
    const int take = std::min<int>(n, static_cast<int>(bars.size()));
    double sum = 0;
    for (int k = 0; k < take; ++k) {
        const Bar& b = bars[bars.size() - 1 - static_cast<std::size_t>(k)];
        sum += (b.high + b.low + 2 * b.close) / 4;
    }
    return round2(sum / take);
}

double highOf(const std::deque<Bar>& bars, int n) {
    double h = 0;
    for (int k = 0; k < std::min<int>(n, static_cast<int>(bars.size())); ++k)
        h = std::max(h, bars[bars.size() - 1 - static_cast<std::size_t>(k)].high);
    return h;
}

double lowOf(const std::deque<Bar>& bars, int n) {
    // Starts far above any price, so the first bar's low replaces it.
    double l = 1e300;
    for (int k = 0; k < std::min<int>(n, static_cast<int>(bars.size())); ++k)
        l = std::min(l, bars[bars.size() - 1 - static_cast<std::size_t>(k)].low);
    return l;
}

ImportRecord makeRecord(const Instrument& s, std::int32_t date, Random& rng, double marketMove, History& h) {
    // The first day moves from the instrument's start price.
    const double prev = h.prevClose > 0 ? h.prevClose : s.price;
    // Every close stays within this fraction of the previous close: 8% for indexes and 9.9% for
    // stocks.
    const double limit = s.index ? 0.08 : 0.099;
    // Stocks follow 60% of the shared market move plus their own noise; indexes take the full move
    // plus noise.
    double r = (s.index ? 0.0 : 0.6 * marketMove) + s.sigma * rng.normal() + (s.index ? marketMove : 0.0);
    r = std::clamp(r, -limit, limit);
    Bar b{};
    b.close = std::max(0.01, round2(prev * (1 + r)));
    b.open = std::max(0.01, round2(prev * (1 + std::clamp(s.sigma / 3 * rng.normal(), -limit, limit))));
    // High and low reach beyond open and close by a random half-sigma amount, capped at the limit
    // band around the previous close.
    b.high =
        round2(std::min(prev * (1 + limit), std::max(b.open, b.close) * (1 + std::abs(rng.normal()) * s.sigma / 2)));
    b.low =
        round2(std::max(prev * (1 - limit), std::min(b.open, b.close) * (1 - std::abs(rng.normal()) * s.sigma / 2)));
    // Rounding or the band cap can leave high below open or close, or low above them; these lines
    // restore high ≥ both and low ≤ both.
    b.high = std::max({b.high, b.open, b.close});
    b.low = std::max(0.01, std::min({b.low, b.open, b.close}));
    // Volume is lognormal around the base and grows with the size of the move: a 5% move
    // multiplies it by 1.4. The 2e9 cap keeps it within int32.
    const double volume = s.baseVolume * std::exp(0.35 * rng.normal()) * (1 + 8 * std::abs(r));
    b.volume = static_cast<std::int32_t>(std::lround(std::min(volume, 2.0e9)));

    // Averages the previous five days' volume, taken before today's bar is pushed. On the first
    // day the average is today's own volume, so the ratio is 1.
    double avgVolume = 0;
    for (std::size_t k = 0; k < std::min<std::size_t>(5, h.bars.size()); ++k)
        avgVolume += h.bars[h.bars.size() - 1 - k].volume;
    avgVolume = h.bars.empty() ? b.volume : avgVolume / static_cast<double>(std::min<std::size_t>(5, h.bars.size()));

    h.bars.push_back(b);
    // Only 30 bars are kept, the longest window used.
    if (h.bars.size() > 30) h.bars.pop_front();

    StockDayRecord d;
    d.Date = date;
    d.Open = thousandths(b.open);
    d.High = thousandths(b.high);
    d.Low = thousandths(b.low);
    d.Close = thousandths(b.close);
    d.Volume = b.volume;
    // Volume in hands, Amount in thousands of yuan: Amount / Volume × 10 is the average price.
    const double averagePrice = s.index ? 14.0 : (b.open + b.high + b.low + 2 * b.close) / 5;
    // E.g. 10 000 hands at an average of 12 yuan gives Amount 12 000. Indexes use a fixed average
    // price of 14.
    d.Amount = static_cast<std::int32_t>(std::lround(std::min(b.volume * averagePrice / 10, 2.0e9)));
    d.RefPrice = static_cast<float>(prev);
    // A percentage with two decimals: a previous close of 10.00 and a close of 10.35 give 3.5.
    d.ChangeRate = static_cast<float>(round2((b.close - prev) / prev * 100));
    d.VolumeRatio = static_cast<float>(round2(avgVolume > 0 ? b.volume / avgVolume : 1));

    const int spans[] = {3, 6, 10, 20, 30};
    float* highs[] = {&d.HighPrice3, &d.HighPrice6, &d.HighPrice10, &d.HighPrice20, &d.HighPrice30};
    float* focus[] = {&d.FocusPrice3, &d.FocusPrice6, &d.FocusPrice10, &d.FocusPrice20, &d.FocusPrice30};
    float* lows[] = {&d.LowPrice3, &d.LowPrice6, &d.LowPrice10, &d.LowPrice20, &d.LowPrice30};
    // Ed is the close's percent distance from that window's focus price. Early on, windows longer
    // than the history use all bars kept.
    float* eds[] = {&d.Ed3, &d.Ed6, &d.Ed10, &d.Ed20, &d.Ed30};
    for (int k = 0; k < 5; ++k) {
        const double f = focusOf(h.bars, spans[k]);
        *highs[k] = static_cast<float>(highOf(h.bars, spans[k]));
        *focus[k] = static_cast<float>(f);
        *lows[k] = static_cast<float>(lowOf(h.bars, spans[k]));
        *eds[k] = static_cast<float>(round2((b.close - f) / f * 100));
    }

    const int direction = b.close > prev ? 1 : b.close < prev ? -1 : 0;
    // A reversal is a nonzero direction opposite to the last nonzero one; flat days neither count
    // nor reset it. E.g. up, flat, down counts one.
    h.reversals.push_back(direction != 0 && h.prevDirection != 0 && direction != h.prevDirection ? 1 : 0);
    if (h.reversals.size() > 20) h.reversals.pop_front();
    if (direction != 0) h.prevDirection = direction;
    int reversals = 0;
    for (int v : h.reversals) reversals += v;
    d.ReversalCount = static_cast<float>(reversals);

    const double f10 = d.FocusPrice10, f30 = d.FocusPrice30;
    // Signal 1 needs the close to cross above the 10-day focus, from at or below yesterday's
    // focus, with a volume ratio above 1.3. Signal 2 needs the close to cross below the 30-day
    // focus with a fall of more than 2%. Neither fires before the 11th day.
    if (h.bars.size() > 10 && prev <= h.prevFocus10 && b.close > f10 && d.VolumeRatio > 1.3f)
        d.SignalCode = 1;
    else if (h.bars.size() > 10 && prev >= h.prevFocus30 && b.close < f30 && d.ChangeRate < -2.0f)
        d.SignalCode = 2;
    if (d.SignalCode > 0 && d.VolumeRatio > 1.8f) d.SignalFlag = 1;
    // highOf includes today, so the test holds only when today's high is the 30-day high. Mark 10
    // is the matching low on a fall of more than 3%.
    if (h.bars.size() >= 30 && b.high >= highOf(h.bars, 30) && d.ChangeRate > 3.0f)
        d.MarkCode = 1;
    else if (h.bars.size() >= 30 && b.low <= lowOf(h.bars, 30) && d.ChangeRate < -3.0f)
        d.MarkCode = 10;

    // Stored after the signals, so the next day compares against today's values.
    h.prevClose = b.close;
    h.prevFocus10 = f10;
    h.prevFocus30 = f30;

    ImportRecord rec;
    rec.setNameBytes(s.name);
    rec.setCodeBytes(s.code);
    rec.setMarket(static_cast<float>(s.market));
    rec.setDay(d);
    return rec;
}

}  // namespace

bool isValidDate(std::int32_t v) {
    using namespace std::chrono;
    // False for zero or negative values and for impossible days such as 20230230.
    const year_month_day ymd{year{v / 10000}, month{static_cast<unsigned>(v / 100 % 100)},
                             day{static_cast<unsigned>(v % 100)}};
    return v > 0 && ymd.ok();
}

std::vector<std::int32_t> tradingDays(std::int32_t start, int count) {
    using namespace std::chrono;
    std::vector<std::int32_t> result;
    // start must be a valid date. Only Saturdays and Sundays are skipped.
    sys_days d{year_month_day{year{start / 10000}, month{static_cast<unsigned>(start / 100 % 100)},
                              day{static_cast<unsigned>(start % 100)}}};
    while (static_cast<int>(result.size()) < count) {
        const weekday wd{d};
        if (wd != Saturday && wd != Sunday) {
            const year_month_day ymd{d};
            result.push_back(static_cast<int>(ymd.year()) * 10000 +
                             static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
                             static_cast<int>(static_cast<unsigned>(ymd.day())));
        }
        d += std::chrono::days{1};
    }
    return result;
}

namespace {

// Generates the file day by day, handing each day's records to take.
template <typename Take>
Status generateDays(const DemoImportOptions& o, Take take) {
    Random rng(o.seed);
    std::vector<Instrument> list = instruments(o, rng);
    std::vector<History> history(list.size());
    std::vector<ImportRecord> day;
    for (std::int32_t date : tradingDays(o.start, o.days)) {
        // Drawn before the day's instruments, so the sequence of draws depends only on the
        // options.
        const double marketMove = 0.009 * rng.normal();
        day.clear();
        for (std::size_t k = 0; k < list.size(); ++k)
            day.push_back(makeRecord(list[k], date, rng, marketMove, history[k]));
        // A failing callback stops generation, and its status is returned.
        if (auto s = take(std::span<const ImportRecord>(day)); !s) return s;
    }
    return success();
}

}  // namespace

std::int64_t demoImportRecords(const DemoImportOptions& o) {
    // Two index records plus one per stock, for each day; negative days count as zero. The
    // defaults give 62 × 250 = 15 500.
    return static_cast<std::int64_t>(o.stocks + 2) * std::max(0, o.days);
}

std::vector<ImportRecord> makeDemoImport(const DemoImportOptions& o) {
    std::vector<ImportRecord> records;
    records.reserve(static_cast<std::size_t>(demoImportRecords(o)));
    (void)generateDays(o, [&](std::span<const ImportRecord> day) {
        records.insert(records.end(), day.begin(), day.end());
        return success();
    });
    return records;
}

Status writeDemoImport(const std::filesystem::path& path, const DemoImportOptions& o) {
    const std::uint64_t bytes = static_cast<std::uint64_t>(demoImportRecords(o)) * ImportRecord::kSize;
    struct statvfs fs {};
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // When statvfs fails, the space check is skipped and writing goes ahead.
    if (::statvfs(dir.c_str(), &fs) == 0) {
        // Blocks available to an unprivileged user times the fragment size. The message gives
        // sizes in whole MB (>> 20).
        const std::uint64_t available = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
        if (bytes > available)
            return refused("生成的文件需要 " + std::to_string(bytes >> 20) + " MB，" + dir.string() +
                               " 所在的磁盘只有 " + std::to_string(available >> 20) + " MB 可用",
                           path);
    }
    AtomicFileWriter writer(path);
    if (auto s = writer.open(); !s) return s;
    std::vector<std::byte> raw;
    auto s = generateDays(o, [&](std::span<const ImportRecord> day) {
        // raw is reused across days, with each day's records packed back to back at kSize bytes
        // each.
        raw.resize(day.size() * ImportRecord::kSize);
        for (std::size_t i = 0; i < day.size(); ++i)
            std::copy(day[i].bytes.begin(), day[i].bytes.end(),
                      raw.begin() + static_cast<std::ptrdiff_t>(i * ImportRecord::kSize));
        return writer.write(raw);
    });
    if (!s) return s;
    // Committed only after every day was written.
    return writer.commit();
}

Status writeImportFile(const std::filesystem::path& path, const std::vector<ImportRecord>& records) {
    // Builds the whole file in memory, unlike writeDemoImport.
    std::vector<std::byte> raw(records.size() * ImportRecord::kSize);
    for (std::size_t i = 0; i < records.size(); ++i)
        std::copy(records[i].bytes.begin(), records[i].bytes.end(),
                  raw.begin() + static_cast<std::ptrdiff_t>(i * ImportRecord::kSize));
    return writeFileAtomically(path, raw);
}

}  // namespace hf
