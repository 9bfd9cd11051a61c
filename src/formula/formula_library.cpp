/*
 * Implements the formula book's use cases over the stored formula texts and the built-in set.
 * Lookups try the book first, then builtinFormula, so a book formula hides a built-in one of the
 * same name. Every write reads the whole book through a Store, changes the list in memory and
 * writes it back with writeFormulaTexts. Texts are compiled with references from bookReferences,
 * so a reference to another formula resolves against the book as it is at the time of the call.
 */
#include "formula/formula_library.h"

#include <algorithm>
#include <memory>

#include "formula/builtin_formulas.h"
#include "formula/parameters.h"
#include "formula/parser.h"

namespace hf {
namespace {

std::string missing(std::string_view name) { return "没有名为“" + std::string(name) + "”的公式"; }

Error nameRefused(std::string_view name) {
    return refused("公式名称“" + std::string(name) + "”不能用：名称不能为空、不能含“[”“]”或换行，最多64字节");
}

// A built-in formula is read-only: its name is kept for it unless the book already holds one.
Error builtinReadOnly(std::string_view name) {
    return refused("“" + std::string(name) + "”是内置公式，只能查看；另存为新名称（formula copy " + std::string(name) +
                   " 新名称）即得到可以修改的副本");
}

}  // namespace

std::string normalizedFormulaText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Drops every carriage return just before a newline, so "a\r\r\n" becomes "a\n"; a
        // carriage return elsewhere is kept.
        if (c == '\n')
            while (!out.empty() && out.back() == '\r') out.pop_back();
        out += c;
    }
    // Trailing newlines, spaces, tabs and carriage returns all go: "X:C;\r\n\n  " becomes "X:C;".
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '\t' || out.back() == '\r'))
        out.pop_back();
    return out;
}

FormulaReferences bookReferences(const std::filesystem::path& appDir, std::string name) {
    auto book = listFormulaTexts(appDir);
    // A book that cannot be read gives an empty list, so references still resolve to built-in
    // formulas instead of failing. The shared pointer keeps the list alive inside the finder after
    // this function returns.
    auto texts = std::make_shared<const std::vector<FormulaText>>(book ? std::move(*book) : std::vector<FormulaText>{});
    FormulaFinder find = [texts](std::string_view wanted) -> std::optional<FormulaText> {
        // Same precedence as findFormulaText: the book's formula, then the built-in one.
        const auto it = std::ranges::find(*texts, wanted, &FormulaText::name);
        if (it != texts->end()) return *it;
        if (const BuiltinFormula* b = builtinFormula(wanted)) return b->formula;
        return std::nullopt;
    };
    return {std::move(find), std::move(name)};
}

Result<CompiledFormula> checkedFormula(std::string_view text, std::span<const FormulaParameter> parameters,
                                       const FormulaReferences* references) {
    auto compiled = compileFormula(text, parameters, references);
    // The error's position and phrase become the refusal's sentence through FormulaError::text.
    if (auto* e = std::get_if<FormulaError>(&compiled)) return refused(e->text());
    return std::get<CompiledFormula>(std::move(compiled));
}

Status checkHasCondition(const CompiledFormula& formula) {
    if (formula.condition) return success();
    return refused("公式没有选股条件：它只有画图语句（STICKLINE、DRAWTEXT、DRAWICON），只能画在图上");
}

Result<CompiledFormula> compiledWithValues(const FormulaText& formula, std::span<const std::string> assignments,
                                           const FormulaReferences* references) {
    auto parameters = parametersWithValues(formula.parameters, assignments);
    // A refused assignment is reported before the text is compiled.
    if (!parameters) return parameters.error();
    return checkedFormula(formula.text, *parameters, references);
}

Result<CompiledFormula> compiledBookFormula(const std::filesystem::path& appDir, std::string_view name,
                                            std::span<const std::string> assignments) {
    auto stored = findFormulaText(appDir, name);
    if (!stored) return stored.error();
    // The found formula's name is passed to bookReferences as the formula being compiled.
    const FormulaReferences references = bookReferences(appDir, stored->name);
    return compiledWithValues(*stored, assignments, &references);
}

Result<std::vector<FormulaText>> listFormulaTexts(const std::filesystem::path& appDir) {
    return readFormulaTexts(Store(appDir));
}

Result<std::vector<ListedFormula>> listAllFormulas(const std::filesystem::path& appDir) {
    auto book = listFormulaTexts(appDir);
    if (!book) return book.error();
    std::vector<ListedFormula> all;
    for (FormulaText& t : *book) all.push_back({std::move(t), false});
    for (const BuiltinFormula& b : builtinFormulas())
        if (std::ranges::none_of(all, [&](const ListedFormula& l) { return l.formula.name == b.formula.name; }))
            all.push_back({b.formula, true});
    return all;
}

Result<FormulaText> findFormulaText(const std::filesystem::path& appDir, std::string_view name) {
    auto all = listFormulaTexts(appDir);
    if (!all) return all.error();
    const auto it = std::ranges::find(*all, name, &FormulaText::name);
    if (it != all->end()) return *it;
    if (const BuiltinFormula* b = builtinFormula(name)) return b->formula;
    return refused(missing(name));
}

Status copyFormulaText(const std::filesystem::path& appDir, std::string_view from, std::string_view to) {
    // The new name is checked before anything is read.
    if (!isFormulaName(to)) return nameRefused(to);
    auto original = findFormulaText(appDir, from);
    if (!original) return original.error();
    const Store store(appDir);
    // The book is read again because the list written back must hold book formulas only; the
    // source found above may be a built-in one.
    auto all = readFormulaTexts(store);
    if (!all) return all.error();
    // A name taken by either a built-in or a book formula is refused.
    if (builtinFormula(to) || std::ranges::find(*all, to, &FormulaText::name) != all->end())
        return refused("公式“" + std::string(to) + "”已经存在");
    original->name = std::string(to);
    all->push_back(std::move(*original));
    return writeFormulaTexts(store, *all);
}

Status saveFormulaText(const std::filesystem::path& appDir, const FormulaText& formula, bool replace) {
    const std::string& name = formula.name;
    if (!isFormulaName(name)) return nameRefused(name);
    if (auto s = checkParameterDefinitions(formula.parameters); !s) return s;
    // The normalized text is both the one compiled below and the one stored.
    const FormulaText kept{name, normalizedFormulaText(formula.text), formula.parameters};
    const FormulaReferences references = bookReferences(appDir, name);
    // The text must compile before the store is touched, so a failing text leaves the book
    // unchanged.
    if (auto checked = checkedFormula(kept.text, kept.parameters, &references); !checked) return checked.error();
    const Store store(appDir);
    auto all = readFormulaTexts(store);
    if (!all) return all.error();
    const auto it = std::ranges::find(*all, name, &FormulaText::name);
    // A built-in formula's name is refused only when the book has no formula of that name; an
    // existing book formula with that name may be replaced.
    if (it == all->end() && builtinFormula(name)) return builtinReadOnly(name);
    if (it != all->end() && !replace) return refused("公式“" + name + "”已经存在");
    if (it != all->end())
        *it = kept;
    else
        all->push_back(kept);
    return writeFormulaTexts(store, *all);
}

Status saveFormulaText(const std::filesystem::path& appDir, std::string_view name, std::string_view text,
                       bool replace) {
    FormulaText formula{std::string(name), std::string(text)};
    // Parameters are copied only when replacing and the book can be read here; otherwise the
    // formula is saved with none.
    if (auto book = listFormulaTexts(appDir); book && replace)
        if (const auto it = std::ranges::find(*book, name, &FormulaText::name); it != book->end())
            formula.parameters = it->parameters;
    return saveFormulaText(appDir, formula, replace);
}

Status deleteFormulaText(const std::filesystem::path& appDir, std::string_view name) {
    const Store store(appDir);
    auto all = readFormulaTexts(store);
    if (!all) return all.error();
    const auto it = std::ranges::find(*all, name, &FormulaText::name);
    // Once a book formula with a built-in's name is deleted, the built-in one is listed again by
    // listAllFormulas.
    if (it == all->end() && builtinFormula(name)) return refused("内置公式“" + std::string(name) + "”不能删除");
    if (it == all->end()) return refused(missing(name));
    all->erase(it);
    return writeFormulaTexts(store, *all);
}

}  // namespace hf
