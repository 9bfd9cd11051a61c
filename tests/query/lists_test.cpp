/*
 * Unit tests for the result list file and for the market and signal lists built from a store. A
 * randomized differential test holds orderLikeInsertion against a record-by-record insertion done
 * on the file itself, across ties, NaN, infinities and negative zero. A format test pins the
 * 23-byte record layout. Table-driven cases pin each ListOrder's direction, tie order and absent
 * keys, and the 101-record signal window. Stores are built in temporary directories with
 * StoreBuilder and read back through Store.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "chart/store_builder.h"
#include "query/market_lists.h"
#include "query/result_list.h"
#include "store/store.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

using test::plainDays;
using test::StoreBuilder;

// Builds a Shanghai record with code 600000+i and a space-padded name, so records differ by code
// and the compared files show any difference in order.
ResultRecord recordFor(int i, double key) {
    NameRecord n;
    for (auto& b : n.bytes) b = std::byte{' '};
    n.setCode(std::to_string(600000 + i));
    n.setName("股" + std::to_string(i));
    return ResultRecord::fromName(Market::Shanghai, n, key);
}

// The on-disk insertion from the end of the list, record by record, as the list was always
// built: read record j, compare in single precision, move it down or stop.
void literalInsert(ResultListFile& list, const ResultRecord& r, bool descending) {
    // n is taken before any put, so the loop walks only the records that were present when this
    // insertion began.
    const std::int64_t n = list.count();
    if (n == 0) {
        ASSERT_TRUE(list.put(1, r));
        return;
    }
    // Keys are compared as float, so doubles that round to the same float tie. A tie stops the
    // walk, which keeps equal keys in arrival order in both directions.
    const float key = static_cast<float>(r.sortKey);
    // Every comparison with NaN is false. A NaN arrival therefore never stops and ends at position
    // 1, and any arrival moves past a NaN record it meets. Negative and positive zero compare
    // equal, so they tie.
    for (std::int64_t j = n; j >= 1; --j) {
        const ResultRecord c = *list.get(j);
        const float ck = static_cast<float>(c.sortKey);
        const bool stop = descending ? key <= ck : key >= ck;
        if (stop) {
            ASSERT_TRUE(list.put(j + 1, r));
            return;
        }
        // Shifting record j down to j+1 before writing r at j keeps the list gapless after every
        // step. The first shift, to n+1, is the append that put allows.
        ASSERT_TRUE(list.put(j + 1, c));
        ASSERT_TRUE(list.put(j, r));
    }
}

TEST(ListOrder, MatchesTheOnDiskInsertionOnRandomKeysWithTiesNanAndNegativeZero) {
    test::TempDir dir;
    // A fixed seed makes every round repeatable, and the failure message names the round.
    std::mt19937 rng(20260101);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float pool[] = {0.0f, -0.0f, 1.5f, -1.5f, 0.05f, -0.02f, nan, nan, inf, -inf, 3.0f, 1e-30f};
    for (int round = 0; round < 400; ++round) {
        // Lists of 0 to 39 entries, so empty and single-entry lists are covered too.
        const int n = static_cast<int>(rng() % 40);
        const int nanShare = static_cast<int>(rng() % 4);  // rounds without NaN and rounds full of them
        std::vector<KeyedEntry> arrivals;
        for (int i = 0; i < n; ++i) {
            float k;
            // With nanShare s, an arrival is NaN with chance s/8. The rest draw half from the pool
            // of edge values and half from the halves between -1.5 and 1.5, which gives many ties.
            if (nanShare > 0 && static_cast<int>(rng() % 8) < nanShare)
                k = nan;
            else if (rng() % 2)
                k = pool[rng() % std::size(pool)];
            else
                k = static_cast<float>(static_cast<int>(rng() % 7) - 3) / 2.0f;
            // The record carries the key widened to double, while the entry keeps the float
            // itself.
            arrivals.push_back({recordFor(i, static_cast<double>(k)), k});
        }
        for (bool descending : {true, false}) {
            const auto literalPath = dir / "literal.tbl";
            {
                // The scope closes the literal list before its bytes are read. start begins with
                // an empty file, as the format test shows.
                auto list = ResultListFile::start(literalPath);
                ASSERT_TRUE(list);
                for (const auto& a : arrivals) literalInsert(*list, a.record, descending);
            }
            // The fast path sees the same arrivals in the same order and must reproduce the
            // literal result exactly.
            const auto fast =
                orderLikeInsertion(arrivals, descending ? SortDirection::Descending : SortDirection::Ascending);
            const auto fastPath = dir / "fast.tbl";
            // Both orders are compared as written files, so record contents and order must both
            // match.
            ASSERT_TRUE(writeResultList(fastPath, fast));
            ASSERT_EQ(test::readBytes(literalPath), test::readBytes(fastPath))
                << "round " << round << (descending ? " descending" : " ascending") << " n=" << n;
        }
    }
}

TEST(ResultListFormat, TwentyThreeBytesWithTheDoubleAtOffset15) {
    test::TempDir dir;
    NameRecord n;
    n.bytes.fill(std::byte{' '});
    n.setCode("600000");
    n.setName("浦发");
    const ResultRecord r = ResultRecord::fromName(Market::Shenzhen, n, 1.5);
    auto list = ResultListFile::start(dir / "hfcxtbl.tbl");
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->put(1, r));
    ASSERT_TRUE(list->put(2, ResultRecord::fromName(Market::Shanghai, n, -0.0)));
    EXPECT_FALSE(list->put(4, r));  // no gaps
    EXPECT_EQ(list->count(), 2);
    // Each record is a market byte, six code bytes, eight name bytes and then the 8-byte key at
    // offset 15, 23 bytes in all. The Shenzhen record writes market 2 and the Shanghai one market
    // 1.
    const auto expected = test::bytesOf({2,   '6', '0', '0', '0', '0', '0', 0xC6, 0xD6, 0xB7, 0xA2, ' ',
                                         ' ', ' ', ' ', 0,   0,   0,   0,   0,    0,    0xF8, 0x3F,  // 1.5
                                         1,   '6', '0', '0', '0', '0', '0', 0xC6, 0xD6, 0xB7, 0xA2, ' ',
                                         ' ', ' ', ' ', 0,   0,   0,   0,   0,    0,    0,    0x80});  // -0.0
    EXPECT_EQ(test::readBytes(dir / "hfcxtbl.tbl"), expected);
    auto back = list->get(2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->market, 1);
    EXPECT_EQ(back->codeText(), "600000");
    EXPECT_EQ(back->nameText(), "浦发");
    // signbit is needed to tell -0.0 apart, because it compares equal to 0.0.
    EXPECT_TRUE(std::signbit(back->sortKey));

    // A partial record at the end is not counted; starting again leaves an empty list.
    auto bytes = expected;
    // 22 extra bytes is one byte short of a record, so both count and readResultList ignore the
    // tail.
    bytes.resize(bytes.size() + 22, std::byte{0});
    test::writeBytes(dir / "hfcxtbl.tbl", bytes);
    EXPECT_EQ(ResultListFile::open(dir / "hfcxtbl.tbl")->count(), 2);
    EXPECT_EQ(readResultList(dir / "hfcxtbl.tbl")->size(), 2u);
    // start truncates the file itself, not only the count, as the size check below shows.
    EXPECT_EQ(ResultListFile::start(dir / "hfcxtbl.tbl")->count(), 0);
    EXPECT_EQ(std::filesystem::file_size(dir / "hfcxtbl.tbl"), 0u);
}

// One stock of a case. With hasFile false only its name entry is written; the three floats go on
// its latest day.
struct Stock {
    const char* code;
    bool hasFile;
    float changeRate;
    float reversal;
    float volumeRatio;
};

std::vector<std::string> codesOf(const std::vector<ResultRecord>& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r.codeText());
    return out;
}

// NaN stands for an absent change rate in the cases below.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

TEST(MarketList, OrdersTable) {
    struct Case {
        const char* what;
        ListOrder order;
        std::vector<Stock> stocks;
        std::vector<std::string> expected;
    };
    // ChangeRate and VolumeRatio sort descending and ReversalCount ascending. Ties keep name-table
    // order, NaN and a reversal count of 0 come last, and a stock without a day file is listed
    // only in name order.
    const std::vector<Case> cases = {
        {"name order lists stocks without data",
         ListOrder::NameTable,
         {{"A1", true, 0, 0, 0}, {"B1", false, 0, 0, 0}, {"C1", true, 0, 0, 0}},
         {"A1", "B1", "C1"}},
        {"change rate: ties keep name order",
         ListOrder::ChangeRate,
         {{"A1", true, 0.05f, 0, 0}, {"B1", true, -0.02f, 0, 0}, {"C1", true, 0.05f, 0, 0}},
         {"A1", "C1", "B1"}},
        {"reversal count ascending, ties keep name order",
         ListOrder::ReversalCount,
         {{"A1", true, 0, 3, 0}, {"B1", true, 0, 1, 0}, {"C1", true, 0, 3, 0}},
         {"B1", "A1", "C1"}},
        {"volume ratio descending, stock without file left out",
         ListOrder::VolumeRatio,
         {{"A1", true, 0, 0, 1}, {"B1", false, 0, 0, 9}, {"C1", true, 0, 0, 2}},
         {"C1", "A1"}},
        {"absent changes last, in name order",
         ListOrder::ChangeRate,
         {{"A1", true, kNan, 0, 0}, {"B1", true, -1, 0, 0}, {"C1", true, kNan, 0, 0}, {"D1", true, 2, 0, 0}},
         {"D1", "B1", "A1", "C1"}},
        {"a reversal count of 0 is absent and comes last, not first",
         ListOrder::ReversalCount,
         {{"A1", true, 0, 0, 0}, {"B1", true, 0, 2, 0}, {"C1", true, 0, 1, 0}},
         {"C1", "B1", "A1"}},
        {"every stock without data: empty",
         ListOrder::VolumeRatio,
         {{"A1", false, 0, 0, 1}, {"B1", false, 0, 0, 2}},
         {}},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        StoreBuilder b(dir.path());
        for (const Stock& s : c.stocks) {
            b.name(Market::Shenzhen, s.code, "名");
            if (!s.hasFile) continue;
            auto days = plainDays(3);
            for (auto& d : days) d.RefPrice = 10;  // a change exists beside its reference price
            days.back().ChangeRate = s.changeRate;
            days.back().ReversalCount = s.reversal;
            days.back().VolumeRatio = s.volumeRatio;
            days.front().ChangeRate = 99;  // only the latest day counts
            b.days(Market::Shenzhen, s.code, days);
        }
        const Store store(dir.path());
        auto list = buildMarketList(store, Market::Shenzhen, c.order);
        ASSERT_TRUE(list) << c.what;
        EXPECT_EQ(codesOf(*list), c.expected) << c.what;
        // Every record carries the market number, which is 2 for Shenzhen.
        for (const auto& r : *list) EXPECT_EQ(r.market, 2) << c.what;
    }
}

TEST(MarketList, EmptyDayFileKeepsTheStockOutAndNameOrderWritesZeroKeys) {
    test::TempDir dir;
    StoreBuilder b(dir.path());
    b.name(Market::Shanghai, "600000", "浦发银行").name(Market::Shanghai, "600001", "空");
    auto days = plainDays(2);
    days.back().RefPrice = 10;
    days.back().ChangeRate = 0.25f;
    // emptyDays writes a day file with no records, so the stock has a file but no latest day to
    // sort by.
    b.days(Market::Shanghai, "600000", days).emptyDays(Market::Shanghai, "600001");
    const Store store(dir.path());
    auto sorted = buildMarketList(store, Market::Shanghai, ListOrder::ChangeRate);
    ASSERT_TRUE(sorted);
    ASSERT_EQ(sorted->size(), 1u);
    // The key is the stored float widened to double.
    EXPECT_EQ(sorted->front().sortKey, static_cast<double>(0.25f));
    auto named = buildMarketList(store, Market::Shanghai, ListOrder::NameTable);
    ASSERT_TRUE(named);
    ASSERT_EQ(named->size(), 2u);
    // Name order keeps the stock with the empty file and writes 0.0 keys.
    EXPECT_EQ(named->at(0).sortKey, 0.0);
}

TEST(MarketList, CodeAndNameAreCopiedByteForByte) {
    test::TempDir dir;
    // A name record with odd padding and reserved bytes: the list copies bytes 1..14 exactly.
    const auto raw = test::bytesOf({7, '6', '0', '0', '0', '0', '0', 0xC6, 0xD6, 0xB7, 0xA2, ' ', ' ', ' ', ' ', 9});
    StoreBuilder b(dir.path());
    // The raw bytes are written directly as the Shanghai name table, one 16-byte record.
    test::writeBytes(dir / "shname.tbl", raw);
    const Store store(dir.path());
    auto list = buildMarketList(store, Market::Shanghai, ListOrder::NameTable);
    ASSERT_TRUE(list);
    ASSERT_TRUE(writeResultListOf(store, *list));
    const auto bytes = test::readBytes(dir / "hfcxtbl.tbl");
    ASSERT_EQ(bytes.size(), 23u);
    // The market byte comes from the list's market (Shanghai, 1), not from the name record's first
    // byte, 7.
    EXPECT_EQ(bytes[0], std::byte{1});
    // Bytes 1 to 14, the code and the name, match the name record exactly; its last byte, 9, is
    // not copied.
    EXPECT_TRUE(std::equal(raw.begin() + 1, raw.begin() + 15, bytes.begin() + 1));
    // Name order writes a key of 0.0, so the last eight bytes are all zero.
    for (int i = 15; i < 23; ++i) EXPECT_EQ(bytes[i], std::byte{0});
}

TEST(MarketList, MissingNameTableIsAnEmptyListAndStartDeletesTheOldList) {
    test::TempDir dir;
    // 46 bytes, two records of an old list, which the empty list must replace.
    test::writeBytes(dir / "hfcxtbl.tbl", std::vector<std::byte>(46, std::byte{1}));
    const Store store(dir.path());
    auto list = buildMarketList(store, Market::Shanghai, ListOrder::ChangeRate);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->empty());
    ASSERT_TRUE(writeResultListOf(store, *list));
    // Writing an empty list leaves a zero-length file, not the old contents.
    EXPECT_EQ(std::filesystem::file_size(dir / "hfcxtbl.tbl"), 0u);

    auto started = ResultListFile::start(dir / "hfcxtbl.tbl");
    ASSERT_TRUE(started);
    EXPECT_EQ(started->count(), 0);
}

// Returns a copy of the day with its two signal fields set. In the cases below a positive code or
// flag counts as a signal, and zero or negative values do not.
StockDayRecord withSignal(StockDayRecord d, float code, float flag) {
    d.SignalCode = code;
    d.SignalFlag = flag;
    return d;
}

TEST(SignalList, WindowAndSignalTable) {
    struct Case {
        const char* what;
        int n;
        int signalDay;  // 0: none
        float code;
        float flag;
        bool listed;
    };
    // Only the latest 101 records count. With 150 records the window starts at record 50 (150 −
    // 101 + 1), so a signal on record 49 falls out; with 101 records, record 1 is still inside,
    // and with 102 it is not.
    const Case cases[] = {
        {"150 records, signal on 50", 150, 50, 1, 0, true},
        {"150 records, signal on 49", 150, 49, 1, 0, false},
        {"80 records, signal on 1", 80, 1, 1, 0, true},
        {"100 records, signal on 1", 100, 1, 1, 0, true},
        {"101 records, signal on 1", 101, 1, 1, 0, true},
        {"102 records, signal on 1", 102, 1, 1, 0, false},
        {"SignalCode 2", 10, 5, 2, 0, true},
        {"SignalCode -1", 10, 5, -1, 0, false},
        {"SignalFlag only", 10, 5, 0, 0.5f, true},
        {"negative flag", 10, 5, 0, -1, false},
        {"no signal", 10, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        StoreBuilder b(dir.path());
        auto days = plainDays(c.n);
        // signalDay is 1-based, hence the -1 for the vector index.
        if (c.signalDay > 0)
            days[static_cast<size_t>(c.signalDay - 1)] = withSignal(days[c.signalDay - 1], c.code, c.flag);
        b.name(Market::Shanghai, "600000", "甲").days(Market::Shanghai, "600000", days);
        const Store store(dir.path());
        auto list = buildSignalList(store, Market::Shanghai);
        ASSERT_TRUE(list) << c.what;
        EXPECT_EQ(list->size(), c.listed ? 1u : 0u) << c.what;
    }
}

TEST(SignalList, NameOrderOncePerStockAndMissingFilesSkipped) {
    test::TempDir dir;
    StoreBuilder b(dir.path());
    auto late = plainDays(20);
    // 000001 signals only on its last day, inside the window.
    late[19] = withSignal(late[19], 1, 0);
    auto early = plainDays(20);
    // 000003 has two signal days, yet it is listed once.
    early[0] = withSignal(early[0], 2, 1);
    early[5] = withSignal(early[5], 1, 0);
    b.name(Market::Shenzhen, "000001", "甲")
        .name(Market::Shenzhen, "000002", "乙")
        .name(Market::Shenzhen, "000003", "丙")
        .name(Market::Shenzhen, "000004", "丁");
    b.days(Market::Shenzhen, "000001", late)
        .days(Market::Shenzhen, "000003", early)
        .emptyDays(Market::Shenzhen, "000004");
    const Store store(dir.path());
    int calls = 0;
    // The callback runs once per name-table entry, four times here, including the stock without a
    // day file and the one with an empty file.
    auto list = buildSignalList(store, Market::Shenzhen, [&] { ++calls; });
    ASSERT_TRUE(list);
    EXPECT_EQ(codesOf(*list), (std::vector<std::string>{"000001", "000003"}));
    EXPECT_EQ(calls, 4);
    // Signal lists carry a zero key.
    for (const auto& r : *list) EXPECT_EQ(r.sortKey, 0.0);
}

}  // namespace
}  // namespace hf
