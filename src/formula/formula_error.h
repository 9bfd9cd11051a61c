#pragma once

#include <string>

namespace hf {

// A formula the program cannot read or check: where in the text (line and column from 1,
// columns counted in characters; line 0 for a fault outside the text, such as a parameter's
// name) and what is wrong, as one Chinese phrase.
struct FormulaError {
    int line = 1;
    int column = 1;
    std::string message;

    // "第1行第17列：MA需要2个参数"; the phrase alone for a fault outside the text.
    std::string text() const;
};

}  // namespace hf
