/*
 * Turns the user's formulas into a block text file and back. formulaTextsFile writes a header,
 * then for each formula a "[name]" line, its parameter lines and its text lines, each text line
 * indented by two blanks. parseFormulaTexts walks the lines back into the same structures.
 * lineCounts tracks how many text lines each formula has, so parameter lines are taken only before
 * a formula's first text line. readFormulaTexts and writeFormulaTexts connect both to the store's
 * file.
 */
#include "store/formula_texts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "base/numbers.h"
#include "store/text_file.h"

namespace hf {
namespace {

// Every text line gets this indent, even an empty one, so blank text lines survive a reader that
// skips truly empty lines.
constexpr std::string_view kIndent = "  ";

// The lines of a text, each without its end ("\n", "\r\n"; any carriage returns before it).
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    if (text.empty()) return lines;
    // Lines split only at '\n'. A text ending in '\n' yields a last empty line: "a\n" gives "a"
    // and "", which the writer indents and the reader joins back to "a\n".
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

// The trailing blank belongs to the mark, so the four words follow it directly.
constexpr std::string_view kParameterMark = "参数 ";

// A finite number written out whole ("9", "-0.5", "1e3").
std::optional<double> plainNumber(std::string_view text) {
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// "N 9 1 100": a parameter's name, default, least and most, the default within the bounds.
Result<FormulaParameter> parameterOf(std::string_view rest) {
    std::vector<std::string_view> words;
    // Splitting at every single blank, with <= so the text after the last blank is a word too: "N
    // 9 1 100 " gives five words and a double blank an empty word, both refused.
    for (std::size_t at = 0; at <= rest.size();) {
        const auto end = std::min(rest.find(' ', at), rest.size());
        words.push_back(rest.substr(at, end - at));
        at = end + 1;
    }
    const Error wrong = hf::refused("参数行应为“参数 名称 缺省值 最小值 最大值”");
    if (words.size() != 4 || !isParameterName(words[0])) return wrong;
    FormulaParameter p{std::string(words[0])};
    double* values[] = {&p.value, &p.least, &p.most};
    for (std::size_t k = 0; k < 3; ++k) {
        const auto v = plainNumber(words[k + 1]);
        if (!v) return wrong;
        *values[k] = *v;
    }
    // Example: "N 9 1 100" sets value 9, least 1, most 100 and passes; "N 0 1 100" is refused
    // because 0 is below the least.
    if (!(p.least <= p.value && p.value <= p.most))
        return hf::refused("参数 " + p.name + " 的缺省值不在最小值和最大值之间");
    return p;
}

}  // namespace

// Upper-case ASCII letters, digits and "_", not starting with a digit, at most 16 bytes: the
// names such as N, M1, LONG users give parameters.
bool isParameterName(std::string_view name) {
    if (name.empty() || name.size() > 16 || (name[0] >= '0' && name[0] <= '9')) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

bool isFormulaName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == ' ' || name.back() == ' ') return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '[' || c == ']') return false;
    return true;
}

std::string formulaTextsFile(const std::vector<FormulaText>& formulas) {
    const bool withParameters =
        std::any_of(formulas.begin(), formulas.end(), [](const FormulaText& f) { return !f.parameters.empty(); });
    std::string file = std::string(withParameters ? kFormulaTextsHeaderWithParameters : kFormulaTextsHeader) + "\n";
    for (const FormulaText& f : formulas) {
        file += "\n[" + f.name + "]\n";
        for (const FormulaParameter& p : f.parameters)
            file += std::string(kParameterMark) + p.name + " " + shortestText(p.value) + " " + shortestText(p.least) +
                    " " + shortestText(p.most) + "\n";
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
        // Either header is skipped only as the first line; empty lines are skipped anywhere.
        if ((k == 0 && (line == kFormulaTextsHeader || line == kFormulaTextsHeaderWithParameters)) || line.empty())
            continue;
        // Tested before the indent: a parameter line belongs to the latest formula only while it
        // has no text line yet. Otherwise it matches nothing below and is refused.
        if (line.starts_with(kParameterMark) && !formulas.empty() && lineCounts.back() == 0) {
            auto p = parameterOf(line.substr(kParameterMark.size()));
            if (!p) return textFormatError(path, k + 1, p.error().detail);
            formulas.back().parameters.push_back(std::move(*p));
            continue;
        }
        if (line.starts_with(kIndent) && !formulas.empty()) {
            std::string& text = formulas.back().text;
            // The first text line gets no leading '\n'; the post-increment counts it.
            if (lineCounts.back()++ > 0) text += '\n';
            text += line.substr(kIndent.size());
            continue;
        }
        // An indented line before any "[name]" line also ends up refused here.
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
