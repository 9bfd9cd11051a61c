#include "store/formula_texts.h"

#include "store/text_file.h"

namespace hf {
namespace {

constexpr std::string_view kIndent = "  ";

// The lines of a text, each without its end ("\n", "\r\n"; any carriage returns before it).
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    if (text.empty()) return lines;
    for (std::size_t start = 0;;) {
        const auto end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

}  // namespace

bool isFormulaName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == ' ' || name.back() == ' ') return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '[' || c == ']') return false;
    return true;
}

std::string formulaTextsFile(const std::vector<FormulaText>& formulas) {
    std::string file = std::string(kFormulaTextsHeader) + "\n";
    for (const FormulaText& f : formulas) {
        file += "\n[" + f.name + "]\n";
        for (std::string_view line : linesOf(f.text)) file += std::string(kIndent) + std::string(line) + "\n";
    }
    return file;
}

Result<std::vector<FormulaText>> parseFormulaTexts(std::string_view file, const std::filesystem::path& path) {
    std::vector<FormulaText> formulas;
    std::vector<std::size_t> lineCounts;  // text lines of each formula so far
    const auto lines = linesOf(file);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string_view line = lines[k];
        if ((k == 0 && line == kFormulaTextsHeader) || line.empty()) continue;
        if (line.starts_with(kIndent) && !formulas.empty()) {
            std::string& text = formulas.back().text;
            if (lineCounts.back()++ > 0) text += '\n';
            text += line.substr(kIndent.size());
            continue;
        }
        if (line.starts_with("[") && line.ends_with("]") && isFormulaName(line.substr(1, line.size() - 2))) {
            formulas.push_back({std::string(line.substr(1, line.size() - 2)), {}});
            lineCounts.push_back(0);
            continue;
        }
        return textFormatError(path, k + 1, "不是公式名称，也不是公式的一行");
    }
    return formulas;
}

Result<std::vector<FormulaText>> readFormulaTexts(const Store& store) {
    const auto path = store.appFilePath(kFormulaTextsFileName);
    auto text = readSmallTextFile(path);
    if (!text) return text.error();
    if (!*text) return std::vector<FormulaText>{};
    return parseFormulaTexts(**text, path);
}

Status writeFormulaTexts(const Store& store, const std::vector<FormulaText>& formulas) {
    return replaceTextFile(store.appFilePath(kFormulaTextsFileName), formulaTextsFile(formulas));
}

}  // namespace hf
