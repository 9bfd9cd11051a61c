// The formula commands and screen --expr / indicators --formula of hefeng-cli.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "commands/cli_support.h"
#include "import/bar_import.h"
#include "store/record_file.h"
#include "store/startup.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf::test {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh store in its own temporary directory, holding the bars of two sample
// stocks, sz000001 and sz300750.
class FormulaCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(prepareStore(app()).empty());
        BarImportOptions options;
        options.flush = false;
        const fs::path lday = sharedDataDir() / "tdx-sample" / "vipdoc" / "sz" / "lday";
        // importBars reports failure through its error field, which must be empty for the store to
        // be usable.
        ASSERT_FALSE(importBars(app(), {lday / "sz000001.day", lday / "sz300750.day"}, options).error);
    }
    fs::path app() const { return m_dir / "app"; }
    // Prepends --appdir so every run works on this test's store and nothing else.
    CliRun cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--appdir", app().string()});
        return runCli(args);
    }

    TempDir m_dir;
};

// Reads a file's bytes. A missing file gives an empty string because the stream fails at once.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Errors go to stderr with status 1 and the "hefeng-cli: " prefix. In "CROSS(MA(C,5),  MA(C))" the
// two spaces put the second MA at column 17. A good formula lists its output lines and then the
// condition, here the last output XG.
TEST_F(FormulaCli, CheckShowsTheErrorWithItsPosition) {
    const CliRun bad = cli({"formula", "check", "CROSS(MA(C,5),  MA(C))"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "hefeng-cli: 第1行第17列：MA需要2个参数\n");
    const CliRun good = cli({"formula", "check", "M5:MA(C,5); XG:CROSS(C,M5);"});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out, "公式正确\n输出线\tM5\n输出线\tXG\n选股条件\tXG\n");
    // Drawing statements are listed, and are never the condition.
    const CliRun drawing = cli({"formula", "check", "STICKLINE(C>O,C,O,8,0),COLORRED; DRAWTEXT(C>O,H,'阳');"});
    EXPECT_EQ(drawing.status, 0) << drawing.err;
    // Drawings are printed as their own text, and a formula of drawings only reports its condition
    // as 无.
    EXPECT_EQ(drawing.out, "公式正确\n画图\tSTICKLINE(C>O,C,O,8,0)\n画图\tDRAWTEXT(C>O,H,'阳')\n选股条件\t无\n");
    const CliRun both = cli({"formula", "check", "A:C; DRAWICON(C>O,L,1);"});
    EXPECT_EQ(both.out, "公式正确\n输出线\tA\n画图\tDRAWICON(C>O,L,1)\n选股条件\tA\n");
    // Screening refuses a formula without a condition, saying why.
    const CliRun screen = cli({"screen", "sz", "--expr", "STICKLINE(C>O,C,O,8,0);"});
    EXPECT_EQ(screen.status, 1);
    EXPECT_NE(screen.err.find("公式没有选股条件"), std::string::npos) << screen.err;
}

TEST_F(FormulaCli, AddFromFileShowDelete) {
    const fs::path text = m_dir / "f.txt";
    std::ofstream(text) << "{金叉} DIF:EMA(C,12)-EMA(C,26);\nDEA:EMA(DIF,9);\n";
    EXPECT_EQ(cli({"formula", "add", "我的MACD", "--text", text.string()}).status, 0);
    const CliRun again = cli({"formula", "add", "我的MACD", "--text", text.string()});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "hefeng-cli: 公式“我的MACD”已经存在\n");
    const CliRun shown = cli({"formula", "show", "我的MACD"});
    // show prints the text as added, including the {金叉} comment.
    EXPECT_EQ(shown.out, "{金叉} DIF:EMA(C,12)-EMA(C,26);\nDEA:EMA(DIF,9);\n");
    // The book's formulas, then the built-in ones, marked.
    const std::string listed = cli({"formula", "list"}).out;
    // Book formulas come first without a mark, then the built-in ones with "\t内置". The listing has
    // 22 lines in all.
    EXPECT_TRUE(listed.starts_with("我的MACD\nMA\t内置\nMACD\t内置\nKDJ\t内置\n")) << listed;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 22);

    const CliRun lines = cli({"indicators", "sz", "000001", "--formula", "我的MACD", "--last", "2"});
    EXPECT_EQ(lines.status, 0) << lines.err;
    EXPECT_EQ(lines.out.substr(0, lines.out.find('\n')), "Date\tDIF\tDEA");
    // --last 2 prints a header row naming the output lines plus two dated rows, so three newlines.
    EXPECT_EQ(std::count(lines.out.begin(), lines.out.end(), '\n'), 3);
    EXPECT_NE(lines.out.find("\n20230224\t"), std::string::npos);

    EXPECT_EQ(cli({"formula", "delete", "我的MACD"}).status, 0);
    const CliRun missing = cli({"formula", "show", "我的MACD"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "hefeng-cli: 没有名为“我的MACD”的公式\n");
}

TEST_F(FormulaCli, ScreenByExpressionListsAndMarks) {
    const CliRun run = cli({"screen", "sz", "--expr", "C>REF(C,1)*1.05", "--window", "250"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Hits go to stdout as a table, while the count and window summary go to stderr.
    EXPECT_TRUE(run.out.starts_with("Code\tName\tHitDates\n"));
    EXPECT_NE(run.out.find("300750\t"), std::string::npos);
    EXPECT_NE(run.err.find("只，窗口250天"), std::string::npos);
    // The result list holds the listed stocks, for the chart.
    EXPECT_GT(fs::file_size(app() / "hfcxtbl.tbl"), 0u);

    const CliRun bad = cli({"screen", "sz", "--expr", "C>MAA(C,5)"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "hefeng-cli: 第1行第3列：未知的名称“MAA”\n");
    // Giving both --expr and --formula is a usage error, status 2, not a refusal.
    EXPECT_EQ(cli({"screen", "sz", "--expr", "C>1", "--formula", "x"}).status, 2);
}

// The built-in formulas: shown with their parameters, used by name, never changed or deleted,
// copied into the book to be changed there.
TEST_F(FormulaCli, BuiltinFormulasAreReadOnlyAndCopiedIntoTheBook) {
    const CliRun shown = cli({"formula", "show", "KDJ"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // A built-in formula's show starts with a read-only note, and its parameters follow the text
    // as {参数 ...} comment lines.
    EXPECT_TRUE(shown.out.starts_with("{内置公式，只读：formula copy KDJ 新名称 得到可以修改的副本}\n")) << shown.out;
    EXPECT_NE(shown.out.find("\nJ:3*K-2*D;\n{参数 N 9 1 100}\n{参数 M1 3 1 100}\n{参数 M2 3 1 100}\n"),
              std::string::npos)
        << shown.out;

    const fs::path text = m_dir / "k.txt";
    std::ofstream(text) << "K:C;\n";
    struct Refusal {
        std::vector<std::string> args;
        std::string err;
    };
    for (const Refusal& r : std::vector<Refusal>{
             {{"formula", "delete", "KDJ"}, "hefeng-cli: 内置公式“KDJ”不能删除\n"},
             {{"formula", "add", "KDJ", "--text", text.string(), "--replace"},
              "hefeng-cli: “KDJ”是内置公式，只能查看；另存为新名称（formula copy KDJ 新名称）即得到可以修改的副本\n"},
             {{"formula", "copy", "KDJ", "MACD"}, "hefeng-cli: 公式“MACD”已经存在\n"},
             {{"formula", "copy", "无此公式", "新"}, "hefeng-cli: 没有名为“无此公式”的公式\n"},
         }) {
        const CliRun run = cli(r.args);
        EXPECT_EQ(run.status, 1) << r.args[1];
        EXPECT_EQ(run.err, r.err);
    }

    ASSERT_EQ(cli({"formula", "copy", "KDJ", "我的KDJ"}).status, 0);
    EXPECT_EQ(cli({"formula", "copy", "KDJ", "我的KDJ"}).err, "hefeng-cli: 公式“我的KDJ”已经存在\n");
    // The copy shows the built-in text and parameter lines without the read-only note line.
    EXPECT_EQ(cli({"formula", "show", "我的KDJ"}).out, shown.out.substr(shown.out.find('\n') + 1));
    // The copy is an ordinary book formula, so replacing and deleting it succeed.
    ASSERT_EQ(cli({"formula", "add", "我的KDJ", "--text", text.string(), "--replace"}).status, 0);
    EXPECT_EQ(cli({"formula", "delete", "我的KDJ"}).status, 0);

    // A built-in formula is drawn by name with its default parameters.
    const CliRun builtin = cli({"indicators", "sz", "000001", "--formula", "DMI", "--last", "2"});
    EXPECT_EQ(builtin.status, 0) << builtin.err;
    EXPECT_EQ(builtin.out.substr(0, builtin.out.find('\n')), "Date\tPDI\tMDI\tADX\tADXR");
}

// Another formula's line by name, in screening and the backtest; a book formula that would
// reach itself through another is not saved.
TEST_F(FormulaCli, ReferencesToOtherFormulas) {
    // Another formula's line is named as "formula.line" in quotes, as here, or unquoted as in 乙.Y
    // in the backtest below.
    const CliRun run = cli({"screen", "sz", "--expr", "\"KDJ.J\"<0 AND CROSS(\"KDJ.K\",\"KDJ.D\")", "--window", "250"});
    EXPECT_EQ(run.status, 0) << run.err;
    const fs::path a = m_dir / "a.txt", b = m_dir / "b.txt", cyclic = m_dir / "c.txt";
    std::ofstream(a) << "X:C*2;\n";
    std::ofstream(b) << "Y:\"甲.X\"-C;\n";
    std::ofstream(cyclic) << "X:\"乙.Y\";\n";
    ASSERT_EQ(cli({"formula", "add", "甲", "--text", a.string()}).status, 0);
    ASSERT_EQ(cli({"formula", "add", "乙", "--text", b.string()}).status, 0);
    const CliRun lines = cli({"indicators", "sz", "000001", "--formula", "乙", "--last", "1"});
    ASSERT_EQ(lines.status, 0) << lines.err;
    const CliRun backtest = cli({"backtest", "sz", "--expr", "乙.Y>10", "--from", "20230101", "--to", "20231231"});
    EXPECT_EQ(backtest.status, 0) << backtest.err;
    // Replacing 甲 with a reference to 乙.Y closes the loop 甲→乙→甲, so the save is refused at column
    // 3, where the reference starts, and the old 甲 stays.
    const CliRun refused = cli({"formula", "add", "甲", "--text", cyclic.string(), "--replace"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "hefeng-cli: 第1行第3列：公式互相引用：甲→乙→甲\n");
    const CliRun unknown = cli({"screen", "sz", "--expr", "C>\"丙.X\""});
    EXPECT_EQ(unknown.err, "hefeng-cli: 第1行第3列：没有名为“丙”的公式\n");
}

// A formula that reads later days is refused before anything is read or marked; the same
// formula draws on a chart (indicators prints its lines).
TEST_F(FormulaCli, ScreenRefusesAFormulaThatReadsLaterDays) {
    // Records whether the result list exists, so the refusal can be shown to leave it as it was.
    const auto listBefore = fs::exists(app() / "hfcxtbl.tbl");
    const CliRun run = cli({"screen", "sz", "--expr", "REFX(C,5)>C*1.1", "--window", "250"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "hefeng-cli: 公式用到了未来数据的函数REFX，选股、信号和回测不能用（会让结果失真）\n");
    EXPECT_EQ(fs::exists(app() / "hfcxtbl.tbl"), listBefore);
    const fs::path text = m_dir / "zig.txt";
    std::ofstream(text) << "Z:ZIG(3,10);\nF:REFX(C,1);\n";
    // The same future-reading functions, ZIG and REFX, are accepted in a book formula and printed
    // by indicators.
    ASSERT_EQ(cli({"formula", "add", "之字", "--text", text.string()}).status, 0);
    const CliRun lines = cli({"indicators", "sz", "000001", "--formula", "之字", "--last", "3"});
    EXPECT_EQ(lines.status, 0) << lines.err;
}

TEST_F(FormulaCli, BacktestPrintsItsTableAndWritesOneCsvRowPerSignal) {
    const fs::path csv = m_dir / "signals.csv";
    // Two hold periods, 1 and 5, give one table row each under the header, so three newlines. The
    // CSV gets one return column per hold period.
    const CliRun run = cli({"backtest", "all", "--expr", "C>REF(C,1)*1.05", "--from", "20220101", "--to", "20231231",
                            "--hold", "1,5", "--csv", csv.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("持有天数\t信号数\t信号平均%\t信号中位%\t信号胜率%\t市场样本数\t市场平均%"));
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3);
    EXPECT_NE(run.out.find("\n5\t"), std::string::npos);
    std::ifstream in(csv, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The CSV begins with a UTF-8 byte-order mark and ends its rows with CRLF.
    EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF日期,市场,代码,名称,持有1日收益%,持有5日收益%\r\n"));
    // As many rows as signals (the count the table's first row starts with).
    const std::string first = run.out.substr(run.out.find('\n') + 1);
    // Takes the second tab-separated field of the first data row, the signal count. It relies on
    // the hold field being one character, e.g. "1\t123\t..." gives find('\t')=1 and
    // find('\t',2)=5, so substr(2,3) is "123".
    const std::string signals = first.substr(first.find('\t') + 1, first.find('\t', 2) - first.find('\t') - 1);
    // The CSV's newlines less the header row must equal that count.
    EXPECT_EQ(std::to_string(std::count(text.begin(), text.end(), '\n') - 1), signals);
    // Codes are written as ="300750", so the leading zeros of codes like 000001 are kept as text.
    EXPECT_NE(text.find(",深,=\"300750\","), std::string::npos);

    // The curves picture: a PNG the size of the screen's surface (11520 × 3840 twips).
    const fs::path png = m_dir / "curves.png";
    ASSERT_EQ(cli({"backtest", "sz", "--expr", "C>O", "--from", "20230101", "--to", "20231231", "--png", png.string()})
                  .status,
              0);
    std::ifstream picture(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(picture)), {});
    // Bytes 1 to 3 hold "PNG" in the PNG signature. The IHDR chunk stores width and height as
    // big-endian 32-bit words at offsets 16 and 20.
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    const auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    // At 15 twips per pixel, 11520 × 3840 twips is 768 × 256 pixels.
    EXPECT_EQ(be32(16), 768u);
    EXPECT_EQ(be32(20), 256u);
}

// Refusals of the formula, the hold days or the dates are status 1 with one sentence on stderr. An
// unknown market, a missing --expr or --formula, or a missing date range is a usage error, status
// 2, whose text is not checked.
TEST_F(FormulaCli, BacktestRefusalsAreOneSentence) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::vector<std::string> range = {"--from", "20230101", "--to", "20231231"};
    auto with = [&](std::vector<std::string> a) {
        a.insert(a.end(), range.begin(), range.end());
        return a;
    };
    const Case cases[] = {
        {with({"backtest", "sz", "--formula", "无此公式"}), 1, "hefeng-cli: 没有名为“无此公式”的公式\n"},
        {with({"backtest", "sz", "--expr", "CROSS(C,MA(C))"}), 1, "hefeng-cli: 第1行第9列：MA需要2个参数\n"},
        {with({"backtest", "sz", "--expr", "C>1", "--hold", "5,0"}), 1, "hefeng-cli: 持有天数应在1到250之间，现为0\n"},
        {{"backtest", "sz", "--expr", "C>1", "--from", "2023-01-01", "--to", "20231231"},
         1,
         "hefeng-cli: 日期“2023-01-01”不是有效的日期，应为YYYYMMDD\n"},
        {{"backtest", "sz", "--expr", "C>1", "--from", "20231231", "--to", "20230101"},
         1,
         "hefeng-cli: 结束日期20230101早于开始日期20231231\n"},
        {with({"backtest", "sz", "--expr", "CROSS(C,ZIG(3,5))"}), 1,
         "hefeng-cli: 公式用到了未来数据的函数ZIG，选股、信号和回测不能用（会让结果失真）\n"},
        {with({"backtest", "hk", "--expr", "C>1"}), 2, ""},
        {with({"backtest", "sz"}), 2, ""},
        {{"backtest", "sz", "--expr", "C>1"}, 2, ""},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[2] << ' ' << run.err;
        if (!c.err.empty()) {
            EXPECT_EQ(run.err, c.err);
        }
    }
}

// The closes of a sample day file read plainly: 32-byte records, the close the fifth
// little-endian 32-bit word, in fen.
std::vector<std::pair<std::int32_t, double>> sampleCloses(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const auto word = [&](std::size_t at) {
        std::uint32_t v = 0;
        // Little-endian: k runs from 3 down to 0, so the byte at at+3 ends up most significant.
        for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
        return v;
    };
    std::vector<std::pair<std::int32_t, double>> closes;
    // The date is the first word and the close the word at offset 16, divided by 100 to give yuan.
    // A trailing partial record is ignored.
    for (std::size_t at = 0; at + 32 <= bytes.size(); at += 32)
        closes.emplace_back(static_cast<std::int32_t>(word(at)), word(at + 16) / 100.0);
    return closes;
}

// "Date\tM\n" then "date\tvalue" rows, read back as numbers.
std::vector<std::pair<std::int32_t, double>> printedLine(const std::string& out) {
    std::vector<std::pair<std::int32_t, double>> rows;
    // Skips the header line, then reads date and value pairs until extraction fails.
    std::istringstream in(out.substr(out.find('\n') + 1));
    std::int32_t date = 0;
    double value = 0;
    while (in >> date >> value) rows.emplace_back(date, value);
    return rows;
}

TEST_F(FormulaCli, AParameterSetPerRunChangesTheLinesAsAPlainMeanDoes) {
    const fs::path text = m_dir / "ma.txt";
    std::ofstream(text) << "M:MA(C,N);\n";
    // Spaces around the definition are allowed and the lowercase name is stored as N, as show then
    // prints.
    const CliRun added = cli({"formula", "add", "均线", "--text", text.string(), "--params", " n = 5 , 1 , 250 "});
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(cli({"formula", "show", "均线"}).out, "M:MA(C,N);\n{参数 N 5 1 250}\n");

    const auto closes = sampleCloses(sharedDataDir() / "tdx-sample" / "vipdoc" / "sz" / "lday" / "sz000001.day");
    ASSERT_GT(closes.size(), 40u);
    // No --param uses the default 5. When --param is repeated the later one wins, names are
    // matched without case, and N=10 then n=7 gives 7.
    for (const auto& [assignments, n] : std::vector<std::pair<std::vector<std::string>, std::size_t>>{
             {{}, 5}, {{"--param", "N=10"}, 10}, {{"--param", "N=10", "--param", "n=7"}, 7}}) {
        std::vector<std::string> args = {"indicators", "sz", "000001", "--formula", "均线", "--last", "30"};
        args.insert(args.end(), assignments.begin(), assignments.end());
        const CliRun run = cli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const auto rows = printedLine(run.out);
        ASSERT_EQ(rows.size(), 30u);
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const std::size_t day = closes.size() - 30 + k;
            double sum = 0;
            // Plain mean of the n closes ending at day, e.g. for n=5 the closes of days day-4 to
            // day.
            for (std::size_t j = day + 1 - n; j <= day; ++j) sum += closes[j].second;
            EXPECT_EQ(rows[k].first, closes[day].first);
            // The tolerance of half a thousandth allows for rounding in the printed value.
            EXPECT_NEAR(rows[k].second, sum / static_cast<double>(n), 0.0005 + 1e-9) << "N=" << n << " day " << day;
        }
    }
}

TEST_F(FormulaCli, ABookFormulaScreensAndBacktestsAsItsTextWithTheValuesWrittenIn) {
    const fs::path text = m_dir / "up.txt";
    std::ofstream(text) << "C>REF(C,1)*(1+P/100)";
    ASSERT_EQ(cli({"formula", "add", "大涨", "--text", text.string(), "--params", "P=9,0,20"}).status, 0);
    // Runs a command by formula name and by literal text, and requires the same stdout and stderr.
    const auto same = [&](std::vector<std::string> byName, std::vector<std::string> byText) {
        const CliRun a = cli(byName);
        const CliRun b = cli(byText);
        ASSERT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(a.out, b.out);
        EXPECT_EQ(a.err, b.err);
    };
    same({"screen", "sz", "--formula", "大涨", "--param", "P=5", "--window", "250"},
         {"screen", "sz", "--expr", "C>REF(C,1)*(1+5/100)", "--window", "250"});
    same({"screen", "sz", "--formula", "大涨", "--window", "250"},
         {"screen", "sz", "--expr", "C>REF(C,1)*(1+9/100)", "--window", "250"});
    // Passing P=5 changes the hits compared with the default 9, so the parameter really takes
    // effect.
    EXPECT_NE(cli({"screen", "sz", "--formula", "大涨", "--param", "P=5", "--window", "250"}).out,
              cli({"screen", "sz", "--formula", "大涨", "--window", "250"}).out);
    same({"backtest", "sz", "--formula", "大涨", "--param", "P=3", "--from", "20220101", "--to", "20231231"},
         {"backtest", "sz", "--expr", "C>REF(C,1)*(1+3/100)", "--from", "20220101", "--to", "20231231"});
    // The signal formula flags the days of the defaults, as the same text with the value written in.
    const fs::path literal = m_dir / "up9.txt";
    std::ofstream(literal) << "C>REF(C,1)*(1+9/100)";
    ASSERT_EQ(cli({"formula", "add", "大涨9", "--text", literal.string()}).status, 0);
    const CliRun byParameter = cli({"signal-formula", "--book", "大涨"});
    const CliRun byText = cli({"signal-formula", "--book", "大涨9"});
    ASSERT_EQ(byParameter.status, 0) << byParameter.err;
    const auto signalDays = [](const std::string& out) { return out.substr(out.find("SignalDays")); };
    // signal-formula flags the same days for the parameter's default as for the text with 9
    // written in, and at least one day is flagged.
    EXPECT_EQ(signalDays(byParameter.out), signalDays(byText.out));
    EXPECT_NE(signalDays(byParameter.out), "SignalDays\t0\n");
}

TEST_F(FormulaCli, ParameterRefusalsAreOneSentenceAndWriteNothing) {
    const fs::path text = m_dir / "ma.txt";
    std::ofstream(text) << "M:MA(C,N);";
    ASSERT_EQ(cli({"formula", "add", "均线", "--text", text.string(), "--params", "N=5,1,250"}).status, 0);
    ASSERT_EQ(cli({"screen", "sz", "--expr", "C>O"}).status, 0);
    // Captures the book and the result list before the refusals, to prove afterwards that none of
    // them wrote anything.
    const std::string book = fileText(app() / "hfgs.txt");
    const std::string list = fileText(app() / "hfcxtbl.tbl");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<std::string> indicators = {"indicators", "sz", "000001", "--formula", "均线"};
    const std::vector<std::string> screen = {"screen", "sz", "--formula", "均线"};
    const std::vector<std::string> backtest = {"backtest", "sz",       "--formula", "均线",
                                               "--from",   "20230101", "--to",      "20231231"};
    auto with = [](std::vector<std::string> a, std::vector<std::string> more) {
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    // The value range comes from the definition, 1 to 250. N=2.5 passes that check, but compiling
    // MA(C,N) refuses it at column 8, where N stands. A --param on an --expr formula is refused
    // with kExpressionHasNoParameters.
    const std::vector<Case> cases = {
        {with(indicators, {"--param", "N=0"}), "参数N必须在1至250之间"},
        {with(screen, {"--param", "N=251"}), "参数N必须在1至250之间"},
        {with(backtest, {"--param", "M=3"}), "公式没有参数“M”"},
        {with(indicators, {"--param", "N=五"}), "参数N的值“五”不是数"},
        {with(screen, {"--param", "N="}), "参数N的值“”不是数"},
        {with(backtest, {"--param", "N"}), "公式没有参数“N”"},
        {with(indicators, {"--param", "N=2.5"}), "第1行第8列：N必须是正整数"},
        {{"screen", "sz", "--expr", "C>1", "--param", "N=3"}, cli::kExpressionHasNoParameters},
        {{"backtest", "sz", "--expr", "C>1", "--param", "N=3", "--from", "20230101", "--to", "20231231"},
         cli::kExpressionHasNoParameters},
        {{"formula", "add", "新", "--text", text.string(), "--params", "C=5,1,10"},
         "参数“C”已有含义，不能作为参数名称"},
        {{"formula", "add", "新", "--text", text.string(), "--params", "MA=5,1,10"},
         "参数“MA”已有含义，不能作为参数名称"},
        {{"formula", "add", "新", "--text", text.string(), "--params", "N=5,1"},
         "参数定义“N=5,1”应写成“名称=缺省值,最小值,最大值”"},
        {{"formula", "add", "新", "--text", text.string(), "--params", "N=50,1,10"},
         "参数N的缺省值必须在最小值1与最大值10之间"},
        {{"formula", "add", "新", "--text", text.string(), "--params", "N=5,1,10;n=6,1,10"}, "参数N定义了两次"},
        {{"formula", "add", "新", "--text", text.string()}, "第1行第8列：未知的名称“N”"},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.status, 1) << c.args[0] << ' ' << c.args.back();
        EXPECT_EQ(run.err, "hefeng-cli: " + c.says + "\n") << c.args[0] << ' ' << c.args.back();
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(fileText(app() / "hfgs.txt"), book);
    EXPECT_EQ(fileText(app() / "hfcxtbl.tbl"), list);
    // --param beside the standard indicators is a usage error.
    EXPECT_EQ(cli(with(indicators, {"--param", "N=3"})).status, 0);
    EXPECT_EQ(cli({"indicators", "sz", "000001", "--param", "N=3"}).status, 2);
    EXPECT_EQ(cli(with(indicators, {"--param", "N=3", "--period", "week"})).status, 2);
}

}  // namespace
}  // namespace hf::test
