// Commands of the formula book: formula add|show|delete|list|check.
#include <algorithm>
#include <iostream>
#include <iterator>

#include "commands/cli_support.h"
#include "formula/formula_library.h"
#include "formula/parameters.h"
#include "store/text_file.h"

namespace hf::cli {
namespace {

// The text of --text: a file, or standard input for "-".
std::optional<std::string> formulaInput(Context& ctx, const std::string& source) {
    // "-" reads standard input to end of file with no size limit. A file is read with a limit of
    // 1u << 20, which is 1,048,576 bytes.
    if (source == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
    // The result has two layers: an error for a failed read, and an empty inner optional when the
    // file does not exist. Each is reported separately below.
    auto text = readSmallTextFile(source, 1u << 20);
    if (!text) {
        failure(ctx, text.error());
        return std::nullopt;
    }
    if (!*text) {
        failure(ctx, missingFileError(source));
        return std::nullopt;
    }
    return std::move(**text);
}

// Needs exactly one positional name plus --text. A missing --params is parsed as an empty
// definition string. Parameters are parsed before the text is read, so a bad --params fails before
// standard input is consumed.
int runAdd(Context& ctx) {
    auto args = parseArgs(ctx, {"text", "params"}, {"replace"});
    if (!args) return kUsage;
    const auto source = args->option("text");
    if (args->positional.size() != 1 || !source) return wrongArguments(ctx);
    auto parameters = parseParameterDefinitions(args->option("params").value_or(""));
    if (!parameters) return failure(ctx, parameters.error());
    const auto text = formulaInput(ctx, *source);
    if (!text) return kFailure;
    const FormulaText formula{args->positional[0], *text, std::move(*parameters)};
    if (auto s = saveFormulaText(ctx.appDir, formula, args->options.contains("replace")); !s)
        return failure(ctx, s.error());
    return kSuccess;
}

int runShow(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return wrongArguments(ctx);
    auto all = listAllFormulas(ctx.appDir);
    if (!all) return failure(ctx, all.error());
    const auto it = std::ranges::find(*all, args->positional[0], [](const ListedFormula& l) { return l.formula.name; });
    // A name in neither the book nor the built-ins is reported with the error that findFormulaText
    // gives for it.
    if (it == all->end()) return failure(ctx, findFormulaText(ctx.appDir, args->positional[0]).error());
    // A comment, so that the text shown stays a formula that reads back.
    if (it->builtin) ctx.out << "{内置公式，只读：formula copy " << it->formula.name << " 新名称 得到可以修改的副本}\n";
    ctx.out << it->formula.text << '\n';
    for (const ParameterCells& p : parameterCells(it->formula.parameters))
        ctx.out << "{参数 " << p[0] << ' ' << p[1] << ' ' << p[2] << ' ' << p[3] << "}\n";
    return kSuccess;
}

int runDelete(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return wrongArguments(ctx);
    if (auto s = deleteFormulaText(ctx.appDir, args->positional[0]); !s) return failure(ctx, s.error());
    return kSuccess;
}

int runCopy(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (args->positional.size() != 2) return wrongArguments(ctx);
    if (auto s = copyFormulaText(ctx.appDir, args->positional[0], args->positional[1]); !s)
        return failure(ctx, s.error());
    return kSuccess;
}

// One line per formula, in the order listFormulas returns them. Built-ins get a tab followed by
// the built-in marker.
int runList(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (!args->positional.empty()) return wrongArguments(ctx);
    auto all = listAllFormulas(ctx.appDir);
    if (!all) return failure(ctx, all.error());
    for (const ListedFormula& f : *all) ctx.out << f.formula.name << (f.builtin ? "\t内置" : "") << '\n';
    return kSuccess;
}

int runCheck(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return wrongArguments(ctx);
    // The check is made against references taken from the book, so the text is checked with the
    // book's formulas available to it.
    const FormulaReferences references = bookReferences(ctx.appDir);
    auto checked = checkedFormula(args->positional[0], {}, &references);
    if (!checked) return failure(ctx, checked.error());
    ctx.out << "公式正确\n";
    // Output lines come first, then drawings, then the condition, or "无" when the formula has
    // none.
    for (std::size_t k : checked->outputs()) ctx.out << "输出线\t" << checked->outputLabel(k) << '\n';
    for (std::size_t k : checked->drawings()) ctx.out << "画图\t" << checked->statements[k].text << '\n';
    if (checked->condition)
        ctx.out << "选股条件\t" << checked->outputLabel(*checked->condition) << '\n';
    else
        ctx.out << "选股条件\t无\n";
    return kSuccess;
}

}  // namespace

std::vector<Command> backtestCommands();

std::vector<Command> formulaCommands() {
    std::vector<Command> commands = {
        {"formula add", true, runAdd},   {"formula show", false, runShow}, {"formula delete", true, runDelete},
        {"formula copy", true, runCopy}, {"formula list", false, runList}, {"formula check", false, runCheck},
    };
    // The backtest commands are appended after the six formula commands, keeping their own order.
    for (Command& c : backtestCommands()) commands.push_back(std::move(c));
    return commands;
}

}  // namespace hf::cli
