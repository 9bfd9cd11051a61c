#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "store/store.h"

namespace hf {

// The user's expression formulas, "hfgs.txt" in AppDir (UTF-8), beside the fixed-condition
// formula file: one block per formula, its name on a line "[NAME]", then each line of its text
// with two blanks before it, and its parameters on lines "参数 NAME DEFAULT LEAST MOST"; blank
// lines between blocks. Layout in docs/formula-language.md.
inline constexpr const char* kFormulaTextsFileName = "hfgs.txt";
inline constexpr std::string_view kFormulaTextsHeader = "# 禾丰公式 1";
// The header of a file in which some formula has parameters ("参数 N 9 1 100" lines): a reader
// of the first layout refuses it rather than drop them.
inline constexpr std::string_view kFormulaTextsHeaderWithParameters = "# 禾丰公式 2";

// A named number of a formula that a run may set (N, M1): its default and the bounds it must
// keep. The text uses it by name like any number.
struct FormulaParameter {
    std::string name;  // a name of the formula language, upper-cased
    double value = 0, least = 0, most = 0;
    bool operator==(const FormulaParameter&) const = default;
};

struct FormulaText {
    std::string name;  // trimmed, no line break, no "]"
    std::string text;  // lines joined with "\n"
    std::vector<FormulaParameter> parameters = {};
    bool operator==(const FormulaText&) const = default;
};

// The formulas in file order; a missing file holds none. A line that fits no block is reported
// with its number.
Result<std::vector<FormulaText>> readFormulaTexts(const Store& store);
// Replaces the file atomically with the formulas.
Status writeFormulaTexts(const Store& store, const std::vector<FormulaText>& formulas);

// The file's text for the formulas, and back (path names the file in errors).
std::string formulaTextsFile(const std::vector<FormulaText>& formulas);
Result<std::vector<FormulaText>> parseFormulaTexts(std::string_view file, const std::filesystem::path& path);

// A name the file can hold: not empty, no control character, no "[" or "]", no blanks at its
// ends, at most 64 bytes.
bool isFormulaName(std::string_view name);
// A name a parameter can have: upper-case ASCII letters, digits and "_", not starting with a
// digit, at most 16 bytes.
bool isParameterName(std::string_view name);

}  // namespace hf
