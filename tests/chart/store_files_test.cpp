// The small files of AppDir kept by the chart side: watch list, ex-rights events, settings, and
// the CSV export of a result list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "chart/store_builder.h"
#include "import/import_events.h"
#include "query/list_export.h"
#include "query/market_lists.h"
#include "store/events_file.h"
#include "store/settings_file.h"
#include "store/watch_list.h"
#include "support/temp_dir.h"
#include "watch/watch_lists.h"

namespace hf {
namespace {

using test::plainDays;
using test::StoreBuilder;

// Reads the whole file as bytes; a missing file gives an empty string, because the failed stream
// yields an empty range.
std::string textOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A changed inode number shows that a path now names a different file. A failed stat is recorded
// as a test failure, and the zeroed struct then gives 0.
ino_t inodeOf(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st.st_ino;
}

TEST(WatchList, AddRemovePersistAndReplaceWhole) {
    test::TempDir dir;
    StoreBuilder b(dir.path());
    b.name(Market::Shanghai, "600519", "贵州茅台").name(Market::Shenzhen, "000001", "平安银行");
    const Store store(dir.path());
    EXPECT_TRUE(readWatchList(store)->empty());  // no file yet

    EXPECT_TRUE(*addToWatchList(store, {Market::Shenzhen, "000001"}));
    EXPECT_TRUE(*addToWatchList(store, {Market::Shanghai, "600519"}));
    EXPECT_FALSE(*addToWatchList(store, {Market::Shanghai, "600519"}));  // once only
    // A code found in no name table is still accepted; later it lists with an empty name.
    EXPECT_TRUE(*addToWatchList(store, {Market::Shanghai, "600999"}));   // not in a name table
    // Entries keep their insertion order, one per line, as market prefix plus code.
    EXPECT_EQ(textOf(dir / "hfzxg.txt"), "sz000001\nsh600519\nsh600999\n");

    // Every change replaces the file by rename: an old copy still open is never altered.
    const ino_t before = inodeOf(dir / "hfzxg.txt");
    // Removal also goes through a fresh file, so the path's inode changes; a second removal of the
    // same entry reports false.
    EXPECT_TRUE(*removeFromWatchList(store, {Market::Shenzhen, "000001"}));
    EXPECT_NE(inodeOf(dir / "hfzxg.txt"), before);
    EXPECT_FALSE(*removeFromWatchList(store, {Market::Shenzhen, "000001"}));

    const Store reopened(dir.path());
    const auto entries = readWatchList(reopened);
    ASSERT_TRUE(entries);
    EXPECT_EQ(*entries, (std::vector<WatchEntry>{{Market::Shanghai, "600519"}, {Market::Shanghai, "600999"}}));
    // The result list follows the file's order and takes names from the name tables, leaving the
    // name empty where none is found.
    const auto list = buildWatchResultList(reopened);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].nameText(), "贵州茅台");
    EXPECT_EQ((*list)[1].codeText(), "600999");
    EXPECT_EQ((*list)[1].nameText(), "");
    // The replace must leave no temporary file behind in the app directory.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(WatchList, LinesTable) {
    struct Case {
        const char* line;
        bool ok;
    };
    // A line needs a sh, sz or bj prefix followed by six characters, with blanks around it
    // trimmed. A non-digit code passes, while a path, seven characters, a bare code and an unknown
    // prefix are refused.
    const Case cases[] = {{"sh600519", true},   {" sz000001 ", true}, {"bj430047", true},
                          {"sh", false},        {"sh60051x", true},   {"sh../../x", false},
                          {"sh6005190", false}, {"600519", false},    {"hk000700", false}};
    for (const Case& c : cases) EXPECT_EQ(parseWatchEntry(c.line).has_value(), c.ok) << c.line;
    test::TempDir dir;
    test::writeBytes(dir / "hfzxg.txt", {std::byte{'s'}, std::byte{'h'}, std::byte{'1'}, std::byte{'\n'},
                                         std::byte{'?'}, std::byte{'\n'}});
    // A damaged file fails the whole read instead of skipping lines, and the message names the
    // line as 第N行.
    const auto damaged = readWatchList(Store(dir.path()));
    ASSERT_FALSE(damaged);
    EXPECT_NE(damaged.error().message().find("第2行"), std::string::npos) << damaged.error().message();
}

// The events import finds a code's market by the one market rule: a Beijing code is filed under
// Beijing (not Shanghai), prefixed forms are accepted, a bare code of no known range refused.
TEST(EventsImport, CodesGoWhereTheMarketRuleSays) {
    test::TempDir dir;
    const Store store(dir.path());
    const auto csv = dir / "events.csv";
    std::ofstream(csv) << "code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,rights_price\n"
                          "sh.600000,20200723,1,0,0,0,0\nSH#600519,20200724,2,0,0,0,0\n920001,20200725,3,0,0,0,0\n"
                          "sz100001,20200726,4,0,0,0,0\n399001,20200727,5,0,0,0,0\n";
    const auto imported = importEvents(store, csv);
    ASSERT_TRUE(imported) << imported.error().message();
    EXPECT_EQ(imported->otherMarket, 0);
    // Each market's file gets the header and the bare six-digit code, with the prefix in any of
    // its accepted forms stripped.
    EXPECT_EQ(textOf(dir / "shcqcx.csv"),
              "code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,rights_price\n"
              "600000,20200723,1,0,0,0,0\n600519,20200724,2,0,0,0,0\n");
    EXPECT_EQ(textOf(dir / "szcqcx.csv"),
              "code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,rights_price\n"
              "100001,20200726,4,0,0,0,0\n399001,20200727,5,0,0,0,0\n");
    EXPECT_EQ(textOf(dir / "bjcqcx.csv"),
              "code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,rights_price\n"
              "920001,20200725,3,0,0,0,0\n");

    std::ofstream(csv) << "600000,20200801,1,0,0,0,0\n100001,20200802,1,0,0,0,0\n";
    const auto refused = importEvents(store, csv);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message().find("第2行的代码 100001 分不出沪深京，请写成 sh100001、sz100001 或 bj100001"),
              std::string::npos)
        << refused.error().message();
}

TEST(EventsFile, RoundTripSortedAndLinesTable) {
    test::TempDir dir;
    const Store store(dir.path());
    EXPECT_TRUE(readEvents(store, Market::Shanghai)->empty());
    // Fields are code, date, then cash, bonus, transfer and rights per ten shares, and the rights
    // price.
    const std::vector<ExRightsEvent> events = {{"600519", 20220630, 216.94, 0, 0, 0, 0},
                                               {"600000", 20200723, 1.5, 0, 3, 0, 0},
                                               {"600000", 20190725, 3.5, 1, 0, 3, 5.5}};
    ASSERT_TRUE(writeEvents(store, Market::Shanghai, events));
    // Rows are written sorted by code, then date, whatever the input order, and numbers print
    // without trailing zeros.
    EXPECT_EQ(textOf(dir / "shcqcx.csv"),
              "code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,rights_price\n"
              "600000,20190725,3.5,1,0,3,5.5\n600000,20200723,1.5,0,3,0,0\n600519,20220630,216.94,0,0,0,0\n");
    const auto back = readEvents(store, Market::Shanghai);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), 3u);
    // So the 600519 event, given first, reads back last.
    EXPECT_EQ((*back)[2], events[0]);
    EXPECT_TRUE(readEvents(store, Market::Shenzhen)->empty());

    struct Case {
        const char* line;
        bool ok;
    };
    // Empty numeric fields are accepted. A seven-digit date, a negative value, nan, an overflowing
    // 1e999, a missing field, a path-like code and text are each refused.
    const Case cases[] = {
        {"600000,20200723,1.5,0,3,0,0", true},  {"600000,20200723,1.5,,,,", true},
        {"600000,2020072,1.5,0,3,0,0", false},  {"600000,20200723,-1,0,3,0,0", false},
        {"600000,20200723,nan,0,3,0,0", false}, {"600000,20200723,1e999,0,0,0,0", false},
        {"600000,20200723,1,0,3,0", false},     {"../a,20200723,1,0,0,0,0", false},
        {"600000,20200723,abc,0,0,0,0", false},
    };
    for (const Case& c : cases) EXPECT_EQ(parseEventLine(c.line).has_value(), c.ok) << c.line;

    // An event the reader would refuse is never written: the file stays as it was, readable.
    const std::string before = textOf(dir / "shcqcx.csv");
    const std::vector<ExRightsEvent> beyond = {{"600000", 20230103, 0, 0, 1015.16, 0, 0}};
    // writeEvents checks every event before touching the file. Here the message names the code and
    // date of the refused event, and the file keeps its earlier text byte for byte.
    const Status refused = writeEvents(store, Market::Shanghai, beyond);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message().find("600000 20230103"), std::string::npos) << refused.error().message();
    EXPECT_EQ(textOf(dir / "shcqcx.csv"), before);
}

TEST(SettingsFile, RememberedBetweenRuns) {
    test::TempDir dir;
    const Store store(dir.path());
    // A missing settings file reads as no settings, and get on an absent key gives an empty
    // optional.
    EXPECT_FALSE(readSettings(store)->get("chart.lower_pane"));
    ASSERT_TRUE(rememberSetting(store, "chart.lower_pane", "macd"));
    ASSERT_TRUE(rememberSetting(store, "chart.adjusted", "1"));
    ASSERT_TRUE(rememberSetting(store, "chart.lower_pane", "kdj"));
    // The file is rewritten sorted by key, one key=value per line, so a later value replaces the
    // earlier one in place.
    EXPECT_EQ(textOf(dir / "hfsettings.ini"), "chart.adjusted=1\nchart.lower_pane=kdj\n");
    EXPECT_EQ(readSettings(Store(dir.path()))->get("chart.lower_pane", ""), "kdj");
}

// A line whose key is only blanks is no setting: read as one, it would be written back as a
// line that reads as none.
TEST(SettingsFile, BlankKeyIsNoSetting) {
    test::TempDir dir;
    // The bytes are " =x" and "a=1", so only the key a survives.
    test::writeBytes(dir / "hfsettings.ini", test::bytesOf({' ', '=', 'x', '\n', 'a', '=', '1', '\n'}));
    const auto settings = readSettings(Store(dir.path()));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->values().size(), 1u);
    EXPECT_EQ(settings->get("a", ""), "1");
}

TEST(ListExport, CsvWithBomAndChineseTitlesReadsBack) {
    test::TempDir dir;
    StoreBuilder b(dir.path());
    auto days = plainDays(3);
    days.back().RefPrice = 10.28f;
    days.back().ChangeRate = -1.98f;
    b.name(Market::Shanghai, "600519", "贵州茅台").days(Market::Shanghai, "600519", days);
    b.name(Market::Shanghai, "600002", "无数据");
    const Store store(dir.path());
    auto list = buildMarketList(store, Market::Shanghai, ListOrder::NameTable);
    ASSERT_TRUE(list);
    (*list)[0].sortKey = 1.5;
    ASSERT_TRUE(exportListCsv(store, *list, dir / "out.csv", "涨跌率"));
    const std::string text = textOf(dir / "out.csv");
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    // Each row shows the code's last day: plainDay(3) closes at 10080 thousandths, printed 10.08,
    // with its change rate as a percent. A code with no day file gets empty date, close and change
    // columns. The code is written as the formula ="600519", which spreadsheets show as text.
    EXPECT_EQ(text.substr(3),
              "市场,代码,名称,涨跌率,日期,收盘,涨跌幅\r\n"
              "沪,=\"600519\",贵州茅台,1.5,20000003,10.08,-1.98%\r\n"
              "沪,=\"600002\",无数据,0,,,\r\n");
    // Without a title there is no extra column, and an empty list gives the BOM and header alone.
    ASSERT_TRUE(exportListCsv(store, {}, dir / "empty.csv"));
    EXPECT_EQ(textOf(dir / "empty.csv"), "\xEF\xBB\xBF市场,代码,名称,日期,收盘,涨跌幅\r\n");
}

// A fund's close keeps its third decimal (创业板ETF 2.357, not 2.36); a close stored at the
// limit of its field reads "≥".
TEST(ListExport, FundsWithThreeDecimalsAndValuesAtTheLimit) {
    test::TempDir dir;
    StoreBuilder b(dir.path());
    auto fund = plainDays(2);
    fund.back().Close = 2357;
    fund.back().ChangeRate = -1.17f;
    auto stock = plainDays(2);
    stock.back().Close = 2357;
    auto huge = plainDays(2);
    // Close at kLongLimit prints as ≥ with two decimals, for example 2147483647 thousandths giving
    // ≥2147483.65. The same 2357 prints 2.357 for the 159915 fund but 2.36 for the stock.
    huge.back().Close = kLongLimit;
    b.name(Market::Shenzhen, "159915", "创业板ETF").days(Market::Shenzhen, "159915", fund);
    b.name(Market::Shenzhen, "000001", "平安银行").days(Market::Shenzhen, "000001", stock);
    b.name(Market::Shenzhen, "000002", "万科Ａ").days(Market::Shenzhen, "000002", huge);
    const Store store(dir.path());
    auto list = buildMarketList(store, Market::Shenzhen, ListOrder::NameTable);
    ASSERT_TRUE(list);
    ASSERT_TRUE(exportListCsv(store, *list, dir / "out.csv"));
    EXPECT_EQ(textOf(dir / "out.csv").substr(3),
              "市场,代码,名称,日期,收盘,涨跌幅\r\n"
              "深,=\"159915\",创业板ET,20000002,2.357,\r\n"
              "深,=\"000001\",平安银行,20000002,2.36,\r\n"
              "深,=\"000002\",万科Ａ,20000002,≥2147483.65,\r\n");  // changes absent: no reference price
}

TEST(ListExport, NamesThatLookLikeFormulasAreWrittenAsText) {
    test::TempDir dir;
    StoreBuilder b(dir.path());
    b.name(Market::Shanghai, "600001", "=1+2*3").name(Market::Shanghai, "600002", "@SUM(1,2");
    b.name(Market::Shanghai, "600003", "+cmd|x").name(Market::Shanghai, "600004", "-x");
    const Store store(dir.path());
    auto list = buildMarketList(store, Market::Shanghai, ListOrder::NameTable);
    ASSERT_TRUE(list);
    // A name starting with =, @, + or - is given a leading apostrophe, and one that contains a
    // comma is then wrapped in quotes around that apostrophe form.
    EXPECT_EQ(listCsvText(store, *list),
              "\xEF\xBB\xBF市场,代码,名称,日期,收盘,涨跌幅\r\n"
              "沪,=\"600001\",'=1+2*3,,,\r\n"
              "沪,=\"600002\",\"'@SUM(1,2\",,,\r\n"
              "沪,=\"600003\",'+cmd|x,,,\r\n"
              "沪,=\"600004\",'-x,,,\r\n");
}

}  // namespace
}  // namespace hf
