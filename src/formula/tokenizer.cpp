/*
 * Splits formula text into tokens and ends the list with an End token. Token kinds are numbers,
 * names upper-cased letter by letter, NAME.LINE references (bare or in double quotes),
 * single-quoted texts and operators. A Scanner walks the UTF-8 text one decoded character at a
 * time and keeps the line and column for each token and error. Each reader starts at the scanner's
 * current character and leaves it just past what it read. tokenize tries the readers in a fixed
 * order after skipping blanks and comments, and returns only an error at the first problem.
 */
#include "formula/tokenizer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace hf {
namespace {

// One UTF-8 character: its code point and length in bytes; length 0 for a byte that starts none.
struct Character {
    // For a byte that starts no valid character, code holds that byte itself, so shown can print
    // it in hex.
    char32_t code = 0;
    std::size_t length = 0;
};

Character decodeAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    // Lead bytes C2–DF start two bytes, E0–EF three and F0–F4 four, while 80–C1 start nothing. F5
    // and above get 3 from this chain but are turned down on the next line.
    std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (lead >= 0xF5 || length == 0 || at + length > text.size()) return {lead, 0};
    // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. Example: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return {lead, 0};
        code = (code << 6) | (next & 0x3F);
    }
    const std::array<char32_t, 5> least = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms, values past 0x10FFFF and UTF-16 surrogates are all rejected as invalid.
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {lead, 0};
    return {code, length};
}

bool isAsciiLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }
// Chinese characters (the CJK ideograph blocks) may stand in names: 焦点10, 量比.
bool isIdeograph(char32_t c) {
    // The ranges are CJK Extension A, the main Unified Ideographs block and the Compatibility
    // Ideographs. Ideographic punctuation and full-width letters or digits fall outside them.
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}
bool startsName(char32_t c) { return isAsciiLetter(c) || c == '_' || isIdeograph(c); }
// Digits may continue a name but not start one, so 5MA reads as the number 5 followed by the name
// MA.
bool continuesName(char32_t c) { return startsName(c) || isDigit(c); }

// Reads the text character by character, keeping line and column.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_at >= m_text.size(); }
    Character peek() const { return atEnd() ? Character{} : decodeAt(m_text, m_at); }
    char peekByte(std::size_t ahead = 0) const { return m_at + ahead < m_text.size() ? m_text[m_at + ahead] : '\0'; }
    // Column counts characters, not bytes. A length-0 Character would leave m_at where it is, so
    // callers stepping over an invalid byte pass Character{0, 1}.
    void advance(Character c) {
        m_at += c.length;
        if (c.code == '\n') {
            ++m_line;
            m_column = 1;
        } else {
            ++m_column;
        }
    }
    std::size_t offset() const { return m_at; }
    int line() const { return m_line; }
    int column() const { return m_column; }
    std::string_view slice(std::size_t from) const { return m_text.substr(from, m_at - from); }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
    int m_line = 1;
    int m_column = 1;
};

FormulaError errorAt(const Scanner& s, std::string message) { return {s.line(), s.column(), std::move(message)}; }

// Skips blanks and comments; an error when a {…} comment has no end.
std::optional<FormulaError> skipSpaceAndComments(Scanner& s) {
    while (!s.atEnd()) {
        const Character c = s.peek();
        if (c.code == ' ' || c.code == '\t' || c.code == '\r' || c.code == '\n' || c.code == 0x3000) {
            s.advance(c);
        } else if (c.code == '{') {
            // The error is made before advancing so it points at the opening brace. Comments do
            // not nest: the first '}' ends one.
            const FormulaError open = errorAt(s, "注释没有结束，缺少“}”");
            s.advance(c);
            // Matching '}' by byte works because bytes below 0x80 never occur inside a multi-byte
            // UTF-8 character.
            while (!s.atEnd() && s.peekByte() != '}') {
                const Character inside = s.peek();
                s.advance(inside.length ? inside : Character{0, 1});
            }
            if (s.atEnd()) return open;
            s.advance(s.peek());
        } else if (c.code == '/' && s.peekByte(1) == '/') {
            while (!s.atEnd() && s.peekByte() != '\n') {
                const Character inside = s.peek();
                s.advance(inside.length ? inside : Character{0, 1});
            }
        } else {
            break;
        }
    }
    return std::nullopt;
}

// The operators, longest first so that ">=" is not read as ">" and "=".
constexpr std::array<std::string_view, 18> kOperators = {":=", ">=", "<=", "<>", "&&", "||", "+", "-", "*",
                                                         "/",  ">",  "<",  "=",  "(",  ")",  ",", ";", ":"};

// Called on a digit, or on a point followed by a digit, so .5, 12.5 and 12. all read. A second
// point ends the number: 1.2.3 gives 1.2 and then .3.
Token readNumber(Scanner& s) {
    const std::size_t from = s.offset();
    Token t{TokenKind::Number, {}, 0, s.line(), s.column(), from};
    while (isDigit(static_cast<unsigned char>(s.peekByte()))) s.advance(s.peek());
    if (s.peekByte() == '.') {
        s.advance(s.peek());
        while (isDigit(static_cast<unsigned char>(s.peekByte()))) s.advance(s.peek());
    }
    t.text = std::string(s.slice(from));
    t.length = t.text.size();
    // Digits with at most one point always read; a number too large reads as infinity, which
    // the evaluation treats as undefined.
    if (std::from_chars(t.text.data(), t.text.data() + t.text.size(), t.number).ec != std::errc{}) t.number = HUGE_VAL;
    return t;
}

Token readName(Scanner& s) {
    Token t{TokenKind::Name, {}, 0, s.line(), s.column(), s.offset()};
    for (Character c = s.peek(); c.length && continuesName(c.code); c = s.peek()) {
        const std::size_t from = s.offset();
        s.advance(c);
        std::string part(s.slice(from));
        // Only single-byte lower-case letters are upper-cased, so ma5 becomes MA5. Chinese
        // characters pass unchanged, and the text keeps the source's byte length.
        if (part.size() == 1 && part[0] >= 'a' && part[0] <= 'z') part[0] = static_cast<char>(part[0] - 'a' + 'A');
        t.text += part;
    }
    t.length = t.text.size();
    return t;
}

// A text in single quotes on one line ('金叉'); an error at the opening quote when the line
// ends first. Any UTF-8 character may stand inside, full-width ones too.
std::variant<Token, FormulaError> readString(Scanner& s) {
    // Both the token position and the unterminated-text error are taken at the opening quote,
    // before it is consumed.
    const FormulaError open = errorAt(s, "文字没有结束，缺少“'”");
    Token t{TokenKind::String, {}, 0, s.line(), s.column(), s.offset()};
    s.advance(s.peek());
    const std::size_t from = s.offset();
    while (!s.atEnd() && s.peekByte() != '\'' && s.peekByte() != '\n') {
        const Character inside = s.peek();
        if (!inside.length) return errorAt(s, "文字中有不是UTF-8的字节");
        s.advance(inside);
    }
    // Both a newline and the end of the text land here, since peekByte gives '\0' at the end.
    if (s.peekByte() != '\'') return open;
    t.text = std::string(s.slice(from));
    s.advance(s.peek());
    t.length = s.offset() - t.offset;
    return t;
}

// NAME.LINE written without quotes: the name as written (its letter case kept), a point and the
// line's name.
bool followsWithLine(const Scanner& s) {
    if (s.peekByte() != '.') return false;
    // A copy of the scanner looks past the point without moving the real one, so X.5 stays the
    // name X followed by the number .5.
    Scanner after = s;
    after.advance(after.peek());
    const Character c = after.peek();
    return c.length && startsName(c.code);
}

Token readBareReference(Scanner& s, Token name) {
    s.advance(s.peek());             // .
    static_cast<void>(readName(s));  // the line's name, taken as written below
    name.kind = TokenKind::Reference;
    // The text is sliced again from the source so its letter case is as written: kdj.j stays
    // kdj.j. Only one point is taken, so in A.B.C the second point is then rejected as an unknown
    // symbol.
    name.text = std::string(s.slice(name.offset));
    name.length = name.text.size();
    return name;
}

// "NAME.LINE": everything up to the closing quote on the same line.
std::variant<Token, FormulaError> readQuotedReference(Scanner& s) {
    // Both errors point at the opening quote. Unlike in a single-quoted text, invalid bytes here
    // are stepped over one at a time instead of being reported.
    const FormulaError unclosed = errorAt(s, "引号没有结束，缺少“\"”");
    const FormulaError malformed = errorAt(s, "引用应写成“公式名.输出线”，如\"KDJ.J\"");
    Token t{TokenKind::Reference, {}, 0, s.line(), s.column(), s.offset()};
    s.advance(s.peek());
    const std::size_t from = s.offset();
    while (!s.atEnd() && s.peekByte() != '"' && s.peekByte() != '\n') {
        const Character inside = s.peek();
        s.advance(inside.length ? inside : Character{0, 1});
    }
    if (s.atEnd() || s.peekByte() != '"') return unclosed;
    t.text = std::string(s.slice(from));
    s.advance(s.peek());
    t.length = s.offset() - t.offset;
    const auto point = t.text.rfind('.');
    // The last point splits formula name from line, and both sides must be non-empty. "KDJ." and
    // ".J" are rejected, while "A.B.C" passes with the line C.
    if (point == std::string::npos || point == 0 || point + 1 == t.text.size()) return malformed;
    return t;
}

std::string shown(std::string_view text, std::size_t at, Character c) {
    // For an invalid byte, code is that byte, at most 0xFF, so two hex digits show it, e.g. \x80.
    return c.length ? std::string(text.substr(at, c.length))
                    : "\\x" + std::string(1, "0123456789ABCDEF"[c.code >> 4]) +
                          std::string(1, "0123456789ABCDEF"[c.code & 15]);
}

}  // namespace

std::variant<std::vector<Token>, FormulaError> tokenize(std::string_view text) {
    Scanner s(text);
    std::vector<Token> tokens;
    while (true) {
        if (auto e = skipSpaceAndComments(s)) return *e;
        if (s.atEnd()) break;
        const Character c = s.peek();
        // The c.length checks keep an invalid byte out of the number and name readers. Its code is
        // at least 0x80, so it matches no quote or operator either and ends in the unknown-symbol
        // error.
        if (c.length && (isDigit(c.code) || (c.code == '.' && isDigit(static_cast<unsigned char>(s.peekByte(1)))))) {
            tokens.push_back(readNumber(s));
            continue;
        }
        if (c.length && startsName(c.code)) {
            Token name = readName(s);
            tokens.push_back(followsWithLine(s) ? readBareReference(s, std::move(name)) : std::move(name));
            continue;
        }
        if (c.code == '"') {
            auto quoted = readQuotedReference(s);
            if (auto* e = std::get_if<FormulaError>(&quoted)) return *e;
            tokens.push_back(std::get<Token>(std::move(quoted)));
            continue;
        }
        if (c.code == '\'') {
            auto string = readString(s);
            if (auto* e = std::get_if<FormulaError>(&string)) return *e;
            tokens.push_back(std::get<Token>(std::move(string)));
            continue;
        }
        const std::string_view rest = text.substr(s.offset());
        const auto op =
            std::find_if(kOperators.begin(), kOperators.end(), [&](std::string_view o) { return rest.starts_with(o); });
        if (op == kOperators.end()) return errorAt(s, "不认识的符号“" + shown(text, s.offset(), c) + "”");
        Token t{TokenKind::Operator, std::string(*op), 0, s.line(), s.column(), s.offset(), op->size()};
        // Every operator is ASCII, so one advance per byte moves past it and adds its length to
        // the column.
        for (std::size_t k = 0; k < op->size(); ++k) s.advance(s.peek());
        tokens.push_back(std::move(t));
    }
    tokens.push_back({TokenKind::End, {}, 0, s.line(), s.column(), s.offset()});
    return tokens;
}

}  // namespace hf
