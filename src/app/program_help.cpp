/*
 * Keeps one table of hefeng's options that serves both the help text and the argument check.
 * printProgramHelp prints the fixed head, then each option's name and placeholder with its
 * description lines aligned at a shared column. argumentError walks the arguments against the same
 * table, so an option added there is both listed and checked for its value.
 */
#include "app/program_help.h"

#include <algorithm>
#include <string_view>

#include "shell/display_scale.h"

namespace hf {
namespace {

struct OptionHelp {
    std::string_view name;
    std::string_view value;        // placeholder of its value; empty for a flag
    std::string_view description;  // "\n"-separated lines
};

// Every option of hefeng, in the order --help lists them.
constexpr OptionHelp kOptions[] = {
    {"--appdir", "目录",
     "使用的数据目录，没有时建立。不给时依次取：环境变量 HEFENG_APPDIR；\n"
     "程序所在的目录（可写且有名称表时）；$XDG_DATA_HOME/hefeng（~/.local/share/hefeng）。\n"
     "“hefeng-cli where”显示所选的目录。"},
    {"--scale", "比例",
     "本次运行把每个画面放大到该比例（1、1.25、1.5 或 2），不记住；\n"
     "主菜单的“显示比例”把比例记在 $XDG_CONFIG_HOME/hefeng/display.conf 中。"},
    {"--screenshots", "目录",
     "依次打开每个画面，把每个画面的图片存入该目录（scripts/screenshots.sh）。\n"
     "环境变量 HEFENG_SCREENSHOT_TOUR 选路线：full（默认，走遍各画面）或\n"
     "first-start（没有行情数据的数据目录上的首次启动）；途中的选择目录对话框\n"
     "选 HEFENG_SCREENSHOT_FOLDER 所给的目录，没有时取消。"},
    {"--version", "", "显示版本"},
    {"--help", "", "显示本说明"},
};

constexpr std::string_view kHead =
    "用法：hefeng [--appdir 目录] [--scale 比例] [--screenshots 目录]\n"
    "  或：hefeng --version | --help\n"
    "禾丰股市分析：沪深股票的盘后技术分析，附投资账本。打开数据目录上的主菜单，\n"
    "直到在主菜单上退出。没有图形界面时可用命令行 hefeng-cli（见“hefeng-cli --help”）。\n"
    "\n"
    "选项：\n";

constexpr int kColumn = 22;  // where the descriptions start

std::string usageError(const std::string& sentence) { return sentence + "（用法见“hefeng --help”）"; }

// A typed value quoted in a sentence: control characters shown as spaces.
std::string shownValue(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

}  // namespace

void printProgramHelp(std::ostream& out) {
    out << kHead;
    for (const OptionHelp& o : kOptions) {
        std::string head = "  " + std::string(o.name) + (o.value.empty() ? "" : " " + std::string(o.value));
        // Placeholders are Chinese: two columns each, three bytes each.
        const int width = static_cast<int>(head.size()) - static_cast<int>(o.value.size()) / 3;
        std::string_view text = o.description;
        for (bool first = true; !text.empty(); first = false) {
            const size_t end = std::min(text.find('\n'), text.size());
            // The first line follows the head with at least two spaces, even when the head reaches
            // past kColumn; later lines are indented to the column.
            out << (first ? head + std::string(std::max(2, kColumn - width), ' ') : std::string(kColumn, ' '))
                << text.substr(0, end) << '\n';
            // The last line has no '\n', so end equals the size and clamping empties the view and
            // ends the loop.
            text.remove_prefix(std::min(end + 1, text.size()));
        }
    }
}

std::optional<std::string> argumentError(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        for (const OptionHelp& o : kOptions) {
            // Flags and non-matching arguments are skipped; "--appdir=目录" is not equal to the
            // name, so it is not checked here.
            if (o.value.empty() || std::string_view(argv[i]) != o.name) continue;
            if (i + 1 >= argc) return usageError("选项 " + std::string(o.name) + " 后面缺少取值");
            if (o.name == "--scale" && !parseDisplayScale(argv[i + 1]))
                return usageError("--scale 须是 1、1.25、1.5 或 2，不是 '" + shownValue(argv[i + 1]) + "'");
        }
    }
    return std::nullopt;
}

}  // namespace hf
