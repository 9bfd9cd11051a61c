/*
 * Holds the help text for every command in one fixed table and builds the usage lines and help
 * screens from it. findCommandHelp is the single lookup the other three functions go through. A
 * name missing from the table still gets a usage line, but no description. printIndented breaks
 * the multi-line summary and details fields into indented output lines. The program help prints a
 * fixed head, then one entry for each name the caller passes, in the caller's order rather than
 * the table's, then a fixed tail.
 */
#include "commands/command_help.h"

#include <algorithm>
#include <iterator>

namespace hf::cli {
namespace {

// Every command of hefeng-cli, in the order --help lists them.
constexpr CommandHelp kCommands[] = {
    {"init", "", "建立数据目录和空的名称表（已有的不动）", ""},
    {"where", "", "显示正在使用的数据目录（--appdir、HEFENG_APPDIR、程序所在目录或用户目录）", ""},
    {"names", "sh|sz|bj", "显示一个市场的名称表", ""},
    {"days", "sh|sz|bj 代码 [--last N] [--raw | --period day|week|month]", "显示一只股票的日线记录",
     "--last N 只显示最新的 N 条；没有的派生值显示为“—”，存到上限的值前面加“≥”；\n"
     "--raw 按存储原样显示数字；\n"
     "--period 改为显示日线、周线（周一到周日）或月线：Date 为该周期最后一个交易日，Open、High、Low、Close\n"
     "按存储值，Volume 和 Amount 整数累计（--last N 则为最新的 N 根）"},
    {"demo-import", "输出文件 [--stocks N] [--days D] [--start YYYYMMDD] [--seed S]",
     "生成一个示例行情的导入文件（种子相同，字节相同）", ""},
    {"check", "文件", "检查一个导入文件并显示其前三条记录", ""},
    {"append", "文件", "把一个导入文件追加进数据库并显示汇总", ""},
    {"import", "路径... [--names 文件]", "从文件或文件夹导入日线（客户端日线文件、文本导出、CSV），并计算派生字段", ""},
    {"convert", "路径... --out 文件.day [--names 文件]", "把文件或文件夹中的日线写成 212 字节记录的导入文件", ""},
    {"trim", "sh|sz|bj 代码|--all --after YYYYMMDD",
     "删去一只股票日线文件中 YYYYMMDD 以后的日子（--all：该市场的每个日线文件）", ""},
    {"list", "sh|sz|bj [--order name|change|reversal|volume] [--csv 文件]",
     "生成全市场结果列表（hfcxtbl.tbl）并显示（--csv 同时导出为 CSV）", ""},
    {"signals", "sh|sz|bj [--csv 文件]", "生成最近 101 天内有信号的股票列表并显示（--csv 同时导出为 CSV）", ""},
    {"formulas", "", "列出已存的选股公式及其打开的条件", ""},
    {"formulas delete", "K", "删除第 K 个已存公式，其后的公式依次前移（整个文件替换）", ""},
    {"screen", "sh|sz|bj --formula 名称 [--param N=9]...|--number K|--expr 公式 [--window N] [--csv 文件]",
     "用已存公式或 --expr 写的公式在一个市场选股：标出命中的日子，写结果列表，显示入选股票",
     "--expr 在最新的 N 天内选股（不给 --window 则为 1 天）；\n"
     "已存公式不给 --window 时按公式保存的窗口（在最近 N 天）搜索，与选股画面相同；\n"
     "名称不在固定条件公式中时取公式库（hfgs.txt）中的公式，按 --expr 的方式选股，\n"
     "--param 为本次运行设定它的一个参数（可重复）"},
    {"signal-formula", "[[--book] 名称|--none]",
     "选定标记 SignalFlag 的公式（信号公式），并在每只股票的全部历史上重新计算标记",
     "名称先在固定条件公式中查找，再在公式库中查找（--book：只在公式库中）；\n"
     "--none 取消信号公式；不带参数则显示当前的选择"},
    {"chart",
     "sh|sz|bj 代码 --png 文件 [--end N] [--screening] [--adjusted] [--pane none|macd|kdj|rsi|--pane-formula 名称] "
     "[--lines focus|ma|boll|--lines-formula 名称] [--period day|week|month]",
     "把一只股票的K线画面画进 PNG 文件",
     "画面截止于第 N 条记录（默认最新）；--screening 显示选股标记，--adjusted 显示前复权价格；\n"
     "--pane-formula 在副图画公式库中一个公式的输出线，--lines-formula 画在K线上，并显示其最新一天的数值；\n"
     "--period week 或 month 画周线或月线，--end 随之按根计数"},
    {"indicators", "sh|sz|bj 代码 [--last N] [--adjusted] [--formula 名称 [--param N=9]...] [--period day|week|month]",
     "逐日显示一只股票的技术指标",
     "MA 5/10/20/60、MACD(12,26,9)、KDJ(9,3,3)、RSI 6/12/24 和 BOLL(20,2)，每天一行\n"
     "（--last N：最新的 N 天；--adjusted：按前复权价格）；\n"
     "--formula 改为显示一个已存表达式公式的输出线（按前复权价格），\n"
     "--param 为本次运行设定它的一个参数（可重复；仅限日线）；\n"
     "--period week 或 month 按周线或月线计算，每根一行，日期为其最后一个交易日"},
    {"import-events", "文件", "把除权除息日并入 shcqcx.csv / szcqcx.csv / bjcqcx.csv，并重新推算受影响的已存日线",
     "文件是 CSV：code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,rights_price\n"
     "（代码为六位数字，可单独写或写作 sh600000、sh.600000、SH#600000 或 600000.SH；北京市场的股票不处理），\n"
     "或分红送配表：送股,转增,派息,除权除息日（每 10 股）；ts_code,stk_div,cash_div,ex_date\n"
     "或 code,dividOperateDate,dividCashPsBeforeTax,dividStocksPs（每股）"},
    {"find", "文字 [--limit N]", "查找两个市场中代码以该文字开头或名称拼音首字母为该文字的股票，最相符的在前", ""},
    {"watch add", "sh|sz|bj 代码", "把一只股票加入自选股（hfzxg.txt）", ""},
    {"watch remove", "sh|sz|bj 代码", "把一只股票从自选股中删除", ""},
    {"watch show", "[--csv 文件]", "显示自选股（--csv 同时导出为 CSV）", ""},
    {"formula add", "名称 --text 文件|- [--params \"N=9,1,100;M=3,1,30\"] [--replace]",
     "把一个表达式公式存入公式库（hfgs.txt）",
     "--params 定义其参数（名称=默认值,最小值,最大值，用“;”分隔），公式文字按名称使用它们；\n"
     "--replace 覆盖同名的公式（文字和参数）"},
    {"formula show", "名称",
     "显示公式库中或内置的一个公式，再以注释“{参数 N 9 1 100}”（名称、默认值、最小值、最大值）显示其参数", ""},
    {"formula delete", "名称", "删除公式库中的一个表达式公式", ""},
    {"formula copy", "名称 新名称", "把一个公式（内置的或公式库中的）以新名称复制到公式库，以便在那里修改", ""},
    {"formula list", "", "列出公式：先列公式库中的，再列内置的（标有“内置”）", ""},
    {"formula check", "公式文字", "检查一段公式文字：显示其错误及所在行列，或其各行", ""},
    {"backtest",
     "sh|sz|bj|all --formula 名称 [--param N=9]...|--expr 公式 --from YYYYMMDD --to YYYYMMDD [--hold 1,5,10,20] "
     "[--csv 文件] [--png 文件]",
     "回测一个公式：信号的收益与同日全市场的比较",
     "从 --from 到 --to 的每个交易日找出公式条件成立的股票，对每个持有期 N 计算从次日开盘\n"
     "到其后第 N 个交易日收盘的收益（复权价格）：信号和同日全市场每只股票的平均值、中位数和上涨比例；\n"
     "买入日开盘即涨停或文件结束过早的信号不计入，另行计数。\n"
     "--csv 每个信号写一行；\n"
     "--param 为本次运行设定已存公式的一个参数（可重复；其他参数取默认值）；\n"
     "--png 画出第一个持有期逐日平均收益的累计曲线（信号为红色，市场为蓝色）"},
    {"ledger deposit", "金额 [--date YYYYMMDD]", "把现金存入投资账户", ""},
    {"ledger withdraw", "金额 [--date YYYYMMDD]", "从投资账户取出现金", ""},
    {"ledger buy", "代码 数量 价格 [费用|auto] [--date YYYYMMDD] [--market sh|sz|bj]",
     "记一笔买入；不给费用（或给 auto）时按费用计算器收取", ""},
    {"ledger sell", "代码 数量 价格 [费用|auto] [--date YYYYMMDD] [--market sh|sz|bj]",
     "记一笔卖出；不给费用（或给 auto）时按费用计算器收取", ""},
    {"ledger fee", "代码 buy|sell 数量 价格 [--date YYYYMMDD] [--market sh|sz|bj]",
     "显示费用计算器收取的费用（股票、基金和债券按代码区分）", ""},
    {"ledger settings", "[--commission-rate 百分比] [--commission-min 元]",
     "显示或修改账户的佣金（费率按百分比，每笔最低额按元）", ""},
    {"ledger bonus", "代码 每10股送转股数 [--date YYYYMMDD] [--market sh|sz|bj]", "记录每 10 股的送股或转增（送转）",
     ""},
    {"ledger dividend", "代码 每10股派现金额 [--date YYYYMMDD] [--market sh|sz|bj]", "记录每 10 股的现金分红", ""},
    {"ledger rights", "代码 每10股配股数 配股价 [--date YYYYMMDD] [--market sh|sz|bj]",
     "记录每 10 股按配股价配售的配股", ""},
    {"ledger reverse", "交易号 [--date YYYYMMDD]",
     "记一笔与某笔交易正好相反的交易（冲正），交易号为“ledger show trades”显示的序号", ""},
    {"ledger analyze", "", "按最新收盘价估算持仓市值并记录今天的资金", ""},
    {"ledger show", "trades|cash|holdings|history|balance|profit|returns", "显示账本的一张表或一份报告", ""},
    {"ledger export", "trades|cash|holdings|history --csv 文件", "把账本的一张表写成 CSV（UTF-8 带 BOM，中文列名）",
     ""},
    {"ledger chart", "--png 文件", "把资金走势图画进 PNG 文件", ""},
    {"backup", "文件.zip", "把整个数据目录写进一个 zip 压缩包（账本为一致的副本）", ""},
    {"restore", "文件.zip [--yes]", "用备份压缩包替换数据目录（先检查；已有数据时须加 --yes 才替换）", ""},
};

// Printed first by printProgramHelp. It ends with the heading line, so the command entries follow
// it directly with no blank line.
constexpr std::string_view kProgramHead =
    "用法：hefeng-cli [--appdir 目录] 命令 [参数]\n"
    "  或：hefeng-cli --version | --help\n"
    "禾丰股市分析的命令行：数据目录、日线导入、市场列表、选股、图表、公式和投资账本。\n"
    "\n"
    "选项：\n"
    "  --appdir 目录  使用的数据目录。不给时依次取：环境变量 HEFENG_APPDIR；程序所在的目录\n"
    "                 （可写且有名称表时）；$XDG_DATA_HOME/hefeng（~/.local/share/hefeng）。\n"
    "                 “hefeng-cli where”显示正在使用的目录。\n"
    "  --version      显示版本\n"
    "  --help         显示本说明；每个命令也接受 --help，显示它自己的说明\n"
    "\n"
    "命令：\n";

// Printed after the last command entry. Its leading "\n" leaves one blank line between the command
// list and the exit-status notes.
constexpr std::string_view kProgramTail =
    "\n"
    "退出状态：0 成功；1 失败（原因写在标准错误上）；2 命令或参数有误。\n"
    "结果是制表符分隔的文本，首行是英文列名，供脚本使用（各命令的列名见 README）。\n";

// Prints each '\n'-separated line of text with indent in front and a newline after it. Empty text
// prints nothing. A trailing '\n' adds no extra empty line. An inner empty line ("a\n\nb") prints
// as the indent alone. Example "a\nb": end=1, prints "a", drops 2 chars, leaving "b". Then find
// gives npos, clamped to 1, so it prints "b" and drops 1 char, leaving the text empty.
void printIndented(std::ostream& out, std::string_view text, std::string_view indent) {
    while (!text.empty()) {
        // find returns npos when no newline is left; clamping to size takes the last line whole.
        const size_t end = std::min(text.find('\n'), text.size());
        out << indent << text.substr(0, end) << '\n';
        // end + 1 also drops the newline itself. On the last line end equals size, so end + 1
        // would run past the text, and the clamp keeps remove_prefix within it.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

}  // namespace

// Linear scan with exact comparison of the whole name, so two-word names such as "ledger deposit"
// must match in full. The first matching row wins. Returns a pointer into the static table, or
// nullptr when no row matches.
const CommandHelp* findCommandHelp(std::string_view name) {
    const auto* it =
        std::find_if(std::begin(kCommands), std::end(kCommands), [&](const CommandHelp& c) { return c.name == name; });
    return it == std::end(kCommands) ? nullptr : it;
}

// Always returns a line, even for unknown names. The usage is appended after one space only when
// it is non-empty, so "init" yields the prefix plus "init" with no trailing space.
std::string commandSynopsis(std::string_view name) {
    std::string line = "hefeng-cli [--appdir 目录] " + std::string(name);
    if (const CommandHelp* help = findCommandHelp(name); help && !help->usage.empty())
        line += ' ' + std::string(help->usage);
    return line;
}

// The usage line is printed before the lookup, so an unknown name still prints it. Summary and
// details are indented two spaces, and empty details print nothing.
void printCommandHelp(std::ostream& out, std::string_view name) {
    out << "用法：" << commandSynopsis(name) << '\n';
    const CommandHelp* help = findCommandHelp(name);
    if (!help) return;
    printIndented(out, help->summary, "  ");
    printIndented(out, help->details, "  ");
}

// Only each command's usage and summary appear here; details are printed only by printCommandHelp.
// The summary is indented six spaces so it sits under its command line. A name missing from the
// table prints as a bare line.
void printProgramHelp(std::ostream& out, const std::vector<std::string>& names) {
    out << kProgramHead;
    for (const std::string& name : names) {
        const CommandHelp* help = findCommandHelp(name);
        out << "  " << name;
        if (help && !help->usage.empty()) out << ' ' << help->usage;
        out << '\n';
        if (help) printIndented(out, help->summary, "      ");
    }
    out << kProgramTail;
}

}  // namespace hf::cli
