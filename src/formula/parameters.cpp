/*
 * Reads, checks and writes formula parameters in three forms: the command line's
 * "name=default,least,most;…" text, a table of four-cell rows, and "name=value" assignments that
 * set one run's values. Both parsing paths read each definition through parameterOf and then check
 * the collected list with checkParameterDefinitions (names, duplicates, finiteness, least ≤
 * default ≤ most). parameterDefinitionsText and parameterCells write parameters back with
 * shortestText. Every failure returns a refused Result holding one sentence for the first problem
 * found, and nothing after it is examined.
 */
#include "formula/parameters.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "base/numbers.h"
#include "base/trim.h"

namespace hf {
namespace {

// Only ASCII a–z are changed, so the bytes of a non-Latin name pass through untouched.
std::string upperCased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A finite number written out whole ("9", "-0.5", "1e3"), nothing else.
std::optional<double> plainNumber(std::string_view text) {
    double v = 0;
    // from_chars takes no leading blanks or '+', so callers trim first. It also parses "inf" and
    // "nan", and the isfinite test below rejects those.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // A partial read such as "9x" leaves ptr short of the end and is refused, as is an
    // out-of-range value, which sets ec.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Empty pieces are kept: "a;;b" gives "a", "", "b", and an empty text gives one empty part.
// Callers skip or refuse these pieces.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const auto end = text.find(separator, at);
        parts.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) return parts;
        at = end + 1;
    }
}

// The name and the three numbers of one definition; `what` names it in the sentence.
Result<FormulaParameter> parameterOf(std::string_view name, std::span<const std::string_view> numbers,
                                     const std::string& what) {
    // The name is trimmed and then upper-cased, and an empty name is refused before any number is
    // read. The caller must pass at least three number texts; both callers pass exactly three.
    FormulaParameter p{upperCased(trimBlanks(name))};
    if (p.name.empty()) return hf::refused(what + "缺少参数名称");
    static constexpr const char* kWhich[] = {"缺省值", "最小值", "最大值"};
    double* values[] = {&p.value, &p.least, &p.most};
    for (std::size_t k = 0; k < 3; ++k) {
        // The index into kWhich names which cell failed (default, least or most) in the sentence.
        const std::string_view text = trimBlanks(numbers[k]);
        const auto v = plainNumber(text);
        if (!v) return hf::refused(what + "参数" + p.name + "的" + kWhich[k] + "“" + std::string(text) + "”不是数");
        *values[k] = *v;
    }
    return p;
}

}  // namespace

// Assignments are applied in order, so a second assignment to the same name overwrites the first.
Result<std::vector<FormulaParameter>> parametersWithValues(std::vector<FormulaParameter> parameters,
                                                           std::span<const std::string> assignments) {
    for (const std::string& assignment : assignments) {
        const auto equals = assignment.find('=');
        // The name is not trimmed, so "N =9" looks for a parameter named "N " and is refused as
        // unknown.
        const std::string name = upperCased(assignment.substr(0, equals));
        const auto p = std::find_if(parameters.begin(), parameters.end(),
                                    [&](const FormulaParameter& q) { return q.name == name; });
        // A text with no '=' takes the whole text as the name and gets the same "no such
        // parameter" sentence as an unknown name.
        if (equals == std::string::npos || p == parameters.end()) return hf::refused("公式没有参数“" + name + "”");
        const std::string_view text = std::string_view(assignment).substr(equals + 1);
        const auto value = plainNumber(text);
        if (!value) return hf::refused("参数" + name + "的值“" + std::string(text) + "”不是数");
        // The bounds are inclusive. For example, with least 1 and most 100, both 1 and 100 are
        // accepted and 0 is refused.
        if (*value < p->least || *value > p->most)
            return hf::refused("参数" + name + "必须在" + shortestText(p->least) + "至" + shortestText(p->most) +
                               "之间");
        p->value = *value;
    }
    return parameters;
}

// A blank text defines no parameters and is not an error.
Result<std::vector<FormulaParameter>> parseParameterDefinitions(std::string_view text) {
    std::vector<FormulaParameter> parameters;
    if (trimBlanks(text).empty()) return parameters;
    for (std::string_view definition : split(text, ';')) {
        // Blank pieces are skipped, so ";;" in the middle is accepted as well as a trailing ";".
        if (trimBlanks(definition).empty()) continue;  // a ";" at the end
        const auto equals = definition.find('=');
        // For example, "N=9,1,100" gives the name "N" and the numbers "9", "1", "100". "N=9,1"
        // splits into two numbers and gets the format sentence.
        const auto numbers =
            split(equals == std::string_view::npos ? std::string_view() : definition.substr(equals + 1), ',');
        if (equals == std::string_view::npos || numbers.size() != 3)
            return hf::refused("参数定义“" + std::string(trimBlanks(definition)) +
                               "”应写成“名称=缺省值,最小值,最大值”");
        auto p = parameterOf(definition.substr(0, equals), numbers, "");
        if (!p) return p.error();
        parameters.push_back(std::move(*p));
    }
    // This check runs once, after every definition is read, so a name defined twice anywhere in
    // the text is caught.
    if (auto s = checkParameterDefinitions(parameters); !s) return s.error();
    return parameters;
}

std::string parameterDefinitionsText(std::span<const FormulaParameter> parameters) {
    std::string text;
    for (const FormulaParameter& p : parameters)
        text += (text.empty() ? "" : ";") + p.name + "=" + shortestText(p.value) + "," + shortestText(p.least) + "," +
                shortestText(p.most);
    return text;
}

// Parameters are checked in order and the first failure is returned. Each name is compared only
// with earlier ones, so the sentence is about its second occurrence.
Status checkParameterDefinitions(std::span<const FormulaParameter> parameters) {
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        const FormulaParameter& p = parameters[k];
        if (!isParameterName(p.name))
            return hf::refused("参数名称“" + p.name + "”不能用：只能用英文字母、数字和“_”，不以数字开头，最多16个字符");
        for (std::size_t j = 0; j < k; ++j)
            if (parameters[j].name == p.name) return hf::refused("参数" + p.name + "定义了两次");
        if (!std::isfinite(p.value) || !std::isfinite(p.least) || !std::isfinite(p.most))
            return hf::refused("参数" + p.name + "的数值必须是有限的数");
        // The comparison is written negated so that any value failing either bound is refused. For
        // example, least 1, default 0, most 100 fails here.
        if (!(p.least <= p.value && p.value <= p.most))
            return hf::refused("参数" + p.name + "的缺省值必须在最小值" + shortestText(p.least) + "与最大值" +
                               shortestText(p.most) + "之间");
    }
    return success();
}

// Rows are numbered from 1 in the sentence. A fully blank row is skipped but still counts toward
// the numbering of later rows.
Result<std::vector<FormulaParameter>> parametersFromCells(std::span<const ParameterCells> rows) {
    std::vector<FormulaParameter> parameters;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const ParameterCells& row = rows[k];
        if (std::all_of(row.begin(), row.end(), [](const std::string& c) { return trimBlanks(c).empty(); })) continue;
        const std::string what = "参数表第" + std::to_string(k + 1) + "行：";
        const std::string_view numbers[] = {row[1], row[2], row[3]};
        auto p = parameterOf(row[0], numbers, what);
        if (!p) return p.error();
        parameters.push_back(std::move(*p));
        // The whole list so far is rechecked after each row, so a duplicate name or a bad range is
        // reported against the row that introduced it, with the row prefix added.
        if (auto s = checkParameterDefinitions(parameters); !s) return hf::refused(what + s.error().message());
    }
    return parameters;
}

std::vector<ParameterCells> parameterCells(std::span<const FormulaParameter> parameters) {
    std::vector<ParameterCells> rows;
    for (const FormulaParameter& p : parameters)
        rows.push_back({p.name, shortestText(p.value), shortestText(p.least), shortestText(p.most)});
    return rows;
}

}  // namespace hf
