#include "formula/formula_library.h"

#include <algorithm>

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

Result<CompiledFormula> checkedFormula(std::string_view text) {
    auto compiled = compileFormula(text);
    if (auto* e = std::get_if<FormulaError>(&compiled)) return refused(e->text());
    return std::get<CompiledFormula>(std::move(compiled));
}

Status checkHasCondition(const CompiledFormula& formula) {
    if (formula.condition) return success();
    return refused("公式没有选股条件：它只有画图语句（STICKLINE、DRAWTEXT、DRAWICON），只能画在图上");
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

Status saveFormulaText(const std::filesystem::path& appDir, std::string_view name, std::string_view text,
                       bool replace) {
    if (!isFormulaName(name))
        return refused("公式名称“" + std::string(name) + "”不能用：名称不能为空、不能含“[”“]”或换行，最多64字节");
    const std::string kept = normalizedFormulaText(text);
    if (auto checked = checkedFormula(kept); !checked) return checked.error();
    const Store store(appDir);
    auto all = readFormulaTexts(store);
    if (!all) return all.error();
    const auto it = std::ranges::find(*all, name, &FormulaText::name);
    if (it != all->end() && !replace) return refused("公式“" + std::string(name) + "”已经存在");
    if (it != all->end())
        it->text = kept;
    else
        all->push_back({std::string(name), kept});
    return writeFormulaTexts(store, *all);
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
