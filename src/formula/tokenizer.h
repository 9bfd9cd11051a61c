#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formula/formula_error.h"

namespace hf {

enum class TokenKind {
    Number,
    Name,       // letters, digits, '_' and Chinese characters, not starting with a digit; upper-cased
    Operator,   // + - * / > < >= <= = <> && || ( ) , ; := :
    Reference,  // another formula's output line: KDJ.J or "KDJ.J"; text "KDJ.J", the formula's name as written
    String,     // 'text' of DRAWTEXT: the characters between the single quotes, as written
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // a name in upper case; an operator as written ("&&" stays "&&")
    double number = 0;
    int line = 1;
    int column = 1;
    std::size_t offset = 0;  // byte offset in the text
    std::size_t length = 0;  // bytes as written
};

// The tokens of a formula text, ending with one End token. Comments ({…} and // to the end of
// the line) and white space separate tokens and are dropped. Names are case-insensitive: ASCII
// letters are upper-cased. A character that belongs to no token is an error at its position.
std::variant<std::vector<Token>, FormulaError> tokenize(std::string_view text);

}  // namespace hf
