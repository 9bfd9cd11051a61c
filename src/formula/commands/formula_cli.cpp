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
    if (source == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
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

int runAdd(Context& ctx) {
    auto args = parseArgs(ctx, {"text", "params"}, {"replace"});
    if (!args) return kUsage;
    const auto source = args->option("text");
    if (args->positional.size() != 1 || !source) return usageError(ctx, "formula add needs NAME --text FILE|-");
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
    if (args->positional.size() != 1) return usageError(ctx, "formula show needs a formula name");
    auto all = listAllFormulas(ctx.appDir);
    if (!all) return failure(ctx, all.error());
    const auto it = std::ranges::find(*all, args->positional[0], [](const ListedFormula& l) { return l.formula.name; });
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
    if (args->positional.size() != 1) return usageError(ctx, "formula delete needs a formula name");
    if (auto s = deleteFormulaText(ctx.appDir, args->positional[0]); !s) return failure(ctx, s.error());
    return kSuccess;
}

int runCopy(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (args->positional.size() != 2) return usageError(ctx, "formula copy needs NAME NEWNAME");
    if (auto s = copyFormulaText(ctx.appDir, args->positional[0], args->positional[1]); !s)
        return failure(ctx, s.error());
    return kSuccess;
}

int runList(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (!args->positional.empty()) return usageError(ctx, "formula list takes no arguments");
    auto all = listAllFormulas(ctx.appDir);
    if (!all) return failure(ctx, all.error());
    for (const ListedFormula& f : *all) ctx.out << f.formula.name << (f.builtin ? "\t内置" : "") << '\n';
    return kSuccess;
}

int runCheck(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return usageError(ctx, "formula check needs the formula text");
    const FormulaReferences references = bookReferences(ctx.appDir);
    auto checked = checkedFormula(args->positional[0], {}, &references);
    if (!checked) return failure(ctx, checked.error());
    ctx.out << "公式正确\n";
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
        {"formula add", "NAME --text FILE|- [--params \"N=9,1,100;M=3,1,30\"] [--replace]",
         "store an expression formula in the formula book (hfgs.txt); --params defines its parameters (name=default,"
         "least,most, separated by \";\"), which the text uses by name; --replace overwrites one of that name (text "
         "and parameters)",
         true, runAdd},
        {"formula show", "NAME",
         "print a formula of the book or a built-in one, then its parameters as comments \"{参数 N 9 1 100}\" (name, "
         "default, least, most)",
         false, runShow},
        {"formula delete", "NAME", "delete a stored expression formula", true, runDelete},
        {"formula copy", "NAME NEWNAME",
         "copy a formula (a built-in one or one of the book) into the book under a new name, to be changed there", true,
         runCopy},
        {"formula list", "", "list the formulas: the book's, then the built-in ones (marked 内置)", false, runList},
        {"formula check", "TEXT", "check a formula text: its error with line and column, or its lines", false,
         runCheck},
    };
    for (Command& c : backtestCommands()) commands.push_back(std::move(c));
    return commands;
}

}  // namespace hf::cli
