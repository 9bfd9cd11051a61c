#include "formula/formula_library.h"

#include <algorithm>

#include "formula/parameters.h"
#include "formula/parser.h"

namespace hf {
namespace {

std::string missing(std::string_view name) { return "没有名为“" + std::string(name) + "”的公式"; }

}  // namespace

std::string normalizedFormulaText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            while (!out.empty() && out.back() == '\r') out.pop_back();
        out += c;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '\t' || out.back() == '\r'))
        out.pop_back();
    return out;
}

Result<CompiledFormula> checkedFormula(std::string_view text, std::span<const FormulaParameter> parameters) {
    auto compiled = compileFormula(text, parameters);
    if (auto* e = std::get_if<FormulaError>(&compiled)) return refused(e->text());
    return std::get<CompiledFormula>(std::move(compiled));
}

Result<CompiledFormula> compiledWithValues(const FormulaText& formula, std::span<const std::string> assignments) {
    auto parameters = parametersWithValues(formula.parameters, assignments);
    if (!parameters) return parameters.error();
    return checkedFormula(formula.text, *parameters);
}

Result<CompiledFormula> compiledBookFormula(const std::filesystem::path& appDir, std::string_view name,
                                            std::span<const std::string> assignments) {
    auto stored = findFormulaText(appDir, name);
    if (!stored) return stored.error();
    return compiledWithValues(*stored, assignments);
}

Result<std::vector<FormulaText>> listFormulaTexts(const std::filesystem::path& appDir) {
    return readFormulaTexts(Store(appDir));
}

Result<FormulaText> findFormulaText(const std::filesystem::path& appDir, std::string_view name) {
    auto all = listFormulaTexts(appDir);
    if (!all) return all.error();
    const auto it = std::ranges::find(*all, name, &FormulaText::name);
    if (it == all->end()) return refused(missing(name));
    return *it;
}

Status saveFormulaText(const std::filesystem::path& appDir, const FormulaText& formula, bool replace) {
    const std::string& name = formula.name;
    if (!isFormulaName(name))
        return refused("公式名称“" + name + "”不能用：名称不能为空、不能含“[”“]”或换行，最多64字节");
    if (auto s = checkParameterDefinitions(formula.parameters); !s) return s;
    const FormulaText kept{name, normalizedFormulaText(formula.text), formula.parameters};
    if (auto checked = checkedFormula(kept.text, kept.parameters); !checked) return checked.error();
    const Store store(appDir);
    auto all = readFormulaTexts(store);
    if (!all) return all.error();
    const auto it = std::ranges::find(*all, name, &FormulaText::name);
    if (it != all->end() && !replace) return refused("公式“" + name + "”已经存在");
    if (it != all->end())
        *it = kept;
    else
        all->push_back(kept);
    return writeFormulaTexts(store, *all);
}

Status saveFormulaText(const std::filesystem::path& appDir, std::string_view name, std::string_view text,
                       bool replace) {
    return saveFormulaText(appDir, FormulaText{std::string(name), std::string(text)}, replace);
}

Status deleteFormulaText(const std::filesystem::path& appDir, std::string_view name) {
    const Store store(appDir);
    auto all = readFormulaTexts(store);
    if (!all) return all.error();
    const auto it = std::ranges::find(*all, name, &FormulaText::name);
    if (it == all->end()) return refused(missing(name));
    all->erase(it);
    return writeFormulaTexts(store, *all);
}

}  // namespace hf
