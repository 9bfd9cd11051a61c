/*
 * Runs the command-line tool against the fixture's small Shenzhen store and checks exit status,
 * the printed tab-separated tables and the files it writes. Covers chart images, find, the watch
 * list, CSV exports, indicators, and importing dividend events into the adjusted view. Status 1
 * marks a request the data cannot serve, such as a stock without days or an event file with a bad
 * line; status 2 marks arguments the command rejects.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "chart/cli_store_fixture.h"
#include "query/market_lists.h"
#include "store/store.h"

namespace hf {
namespace {

class ChartCli : public test::ShenzhenCliTest {};

TEST_F(ChartCli, ChartDrawsThePictureOfAWindow) {
    const auto png = dir / "chart.png";
    // "--end 3" ends the window on the third record, so the report shows records 1 to 3 and three
    // days.
    auto run = cli({"chart", "sz", "000002", "--png", png.string(), "--end", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "File\tFirst\tLast\tDays\n" + png.string() + "\t1\t3\t3\n");
    QImage image(QString::fromStdString(png.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 791);
    EXPECT_EQ(image.pixelColor(700, 2040 / 15 + 20), QColor(0, 0, 0x40));

    EXPECT_EQ(cli({"chart", "sz", "000004", "--png", png.string()}).status, 1);
    // An end past the stock's records is refused as a bad argument (status 2), not as missing
    // data.
    EXPECT_EQ(cli({"chart", "sz", "000002", "--png", png.string(), "--end", "6"}).status, 2);
    EXPECT_EQ(cli({"chart", "sz", "000002"}).status, 2);
}

// Reads the file in binary so the byte order mark and CRLF line ends survive for comparison; a
// file that cannot be opened gives an empty string.
std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ChartCli, FindWatchAndExport) {
    // Each command line and what it prints (after the header line where there is one).
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    // The cases run in order on one store: the second add of 000002 reports it already present,
    // and "show" lists both stocks in the order they were added.
    const Case cases[] = {
        {{"find", "payh"}, 0, "Market\tCode\tName\nsz\t000001\t平安银行\n"},
        {{"find", "00000"}, 0, "Market\tCode\tName\nsz\t000001\t平安银行\nsz\t000002\t万科\nsz\t000004\t无数据\n"},
        {{"find", "wk", "--limit", "1"}, 0, "Market\tCode\tName\nsz\t000002\t万科\n"},
        {{"find", "qqq"}, 0, "Market\tCode\tName\n"},
        {{"watch", "add", "sz", "000002"}, 0, "已加入自选股\tsz000002\n"},
        {{"watch", "add", "sz", "000002"}, 0, "已在自选股中\tsz000002\n"},
        {{"watch", "add", "sz", "000001"}, 0, "已加入自选股\tsz000001\n"},
        {{"watch", "remove", "sz", "000009"}, 0, "不在自选股中\tsz000009\n"},
        {{"watch", "add", "hk", "000002"}, 2, ""},
        {{"watch", "add", "sz", "../x"}, 2, ""},
        {{"watch", "show"}, 0, "Position\tMarket\tCode\tName\n1\tsz\t000002\t万科\n2\tsz\t000001\t平安银行\n"},
    };
    for (const Case& c : cases) {
        const auto run = cli(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.args[1] << run.err;
        // Output is compared only on success; a rejected command's output is not checked.
        if (c.status == 0) {
            EXPECT_EQ(run.out, c.out) << c.args[0] << " " << c.args[1];
        }
    }
    const auto csv = dir / "list.csv";
    ASSERT_EQ(cli({"list", "sz", "--order", "change", "--csv", csv.string()}).status, 0);
    // The export begins with the UTF-8 byte order mark, ends lines with CRLF and writes each code
    // as ="..." text.
    EXPECT_EQ(fileText(csv),
              "\xEF\xBB\xBF市场,代码,名称,涨跌率,日期,收盘,涨跌幅\r\n"
              "深,=\"000001\",平安银行,0.05,20000005,10.10,0.05%\r\n"
              "深,=\"000002\",万科,-0.02,20000005,10.10,-0.02%\r\n");
    ASSERT_EQ(cli({"watch", "show", "--csv", csv.string()}).status, 0);
    // substr(3) skips the three-byte byte order mark.
    EXPECT_TRUE(fileText(csv).substr(3).starts_with("市场,代码,名称,日期,收盘,涨跌幅\r\n深,=\"000002\",万科,"))
        << fileText(csv);
    ASSERT_EQ(cli({"signals", "sz", "--csv", csv.string()}).status, 0);
    EXPECT_NE(fileText(csv).find("万科"), std::string::npos);
}

TEST_F(ChartCli, IndicatorsAndTheAdjustedViewAfterImportingEvents) {
    // Five days closing at 10.06 .. 10.10; MA5 on the fifth: 10.08.
    auto run = cli({"indicators", "sz", "000001", "--last", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "Date\tMA5\tMA10\tMA20\tMA60\tDIF\tDEA\tMACD\tK\tD\tJ\tRSI6\tRSI12\tRSI24\tBOLL\tUB\tLB");
    // A value that does not exist yet reads "—", as on the screens.
    EXPECT_NE(run.out.find("\n20000004\t—\t"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n20000005\t10.080\t—\t—\t—\t"), std::string::npos) << run.out;
    EXPECT_EQ(cli({"indicators", "sz", "000004"}).status, 1);
    EXPECT_EQ(cli({"indicators", "sz", "000001", "--last", "0"}).status, 2);

    // 10送10 on the fourth day: the first three days halve in the adjusted view.
    const auto events = dir / "events.csv";
    // "000001.SZ" goes to Shenzhen and the bare 600000 to Shanghai, one event each, as the table
    // below shows.
    std::ofstream(events) << "code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,rights_price\n"
                             "000001.SZ,20000004,0,10,0,0,0\n600000,20000002,1,0,0,0,0\n";
    run = cli({"import-events", events.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Market\tEvents\tNew\tReplaced\tRederivedDays\nsh\t1\t1\t0\t0\nsz\t1\t1\t0\t2\n");
    // Importing the same file again replaces each event instead of adding it, and the Shenzhen
    // days are derived again.
    EXPECT_EQ(cli({"import-events", events.string()}).out,
              "Market\tEvents\tNew\tReplaced\tRederivedDays\nsh\t1\t0\t1\t0\nsz\t1\t0\t1\t2\n");
    // A seven-digit date fails the import with its line number in the error, and the stored event
    // file keeps the earlier event.
    std::ofstream(events) << "000001,2000004,0,10,0,0,0\n";
    run = cli({"import-events", events.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("第1行"), std::string::npos) << run.err;
    // The stored event file keeps the bare six-digit code, without the ".SZ" suffix of the input.
    EXPECT_EQ(
        fileText(dir / "szcqcx.csv"),
        "code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,rights_price\n000001,20000004,0,10,0,0,0\n");

    // Closes 10.06, 10.07, 10.08 become 5.03, 5.04 (5.035 rounded once to the cent it is shown
    // with), 5.04: MA5 = (5.03 + 5.04 + 5.04 + 10.09 + 10.10) / 5.
    run = cli({"indicators", "sz", "000001", "--last", "1", "--adjusted"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The five adjusted closes add up to 35.30, and divided by five they give 7.060.
    EXPECT_NE(run.out.find("\n20000005\t7.060\t"), std::string::npos) << run.out;
    const auto png = dir / "adjusted.png";
    run = cli({"chart", "sz", "000001", "--png", png.string(), "--adjusted", "--pane", "macd", "--lines", "ma"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(QImage(QString::fromStdString(png.string())).isNull());
    EXPECT_EQ(cli({"chart", "sz", "000001", "--png", png.string(), "--pane", "vol"}).status, 2);
}

}  // namespace
}  // namespace hf
