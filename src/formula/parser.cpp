/*
 * Compiles formula text into a CompiledFormula. Tokens from tokenize pass through a
 * recursive-descent Parser that builds one Statement per ";"-separated line. Each Statement holds
 * a Node tree, its source text, its line style and how many earlier days it needs. A reference
 * such as "KDJ.J" compiles the named formula recursively through compileWith and appends its
 * statements, renumbered, to the current list; a ReferenceChain carries the formulas already being
 * compiled so that a loop of references is found. Parse errors are thrown as ParseFailure and
 * become a returned FormulaError in compileWith. The statement used as the condition is the output
 * named XG, or else the last statement that is not a drawing.
 */
#include "formula/parser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "formula/builtin_formulas.h"
#include "formula/functions.h"
#include "formula/tokenizer.h"

namespace hf {
namespace {

// fail throws this to unwind out of any depth of recursion. Its only catch is in compileWith,
// which turns it into the returned error.
struct ParseFailure {
    FormulaError error;
};

// A chain of references that comes back to a formula on it: "A→B→A". Thrown from the formula
// that closes the chain up to the text the user wrote, which reports it where it names the
// first formula.
struct ReferenceCycle {
    std::string path;
};

// Where a formula's compilation stands among references: the formulas being compiled around it,
// outermost first.
struct ReferenceChain {
    // When no finder is set, references can reach only the built-in formulas (see findReferenced).
    FormulaFinder find;
    std::vector<std::string> names;
    // This decides whether a ReferenceCycle caught while joining is passed outward or reported as
    // a failure at the reference token.
    bool nested = false;  // compiling a referenced formula, not the text the user wrote
};

std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// isWord looks at Name tokens, so the keywords AND, OR and NOT arrive as names and are told apart
// by their text.
bool isWord(const Token& t, std::string_view word) { return t.kind == TokenKind::Name && t.text == word; }
bool isOp(const Token& t, std::string_view op) { return t.kind == TokenKind::Operator && t.text == op; }
bool isKeyword(std::string_view upper) { return upper == "AND" || upper == "OR" || upper == "NOT"; }

// The drawing functions: a statement of their own, never a value inside an expression.
struct DrawingSpec {
    std::string_view name;
    Drawing::Kind kind;
    std::size_t params;  // all of them, DRAWTEXT's text included
};
// The params count includes every operand position, DRAWTEXT's quoted text among them.
constexpr DrawingSpec kDrawings[] = {
    {"STICKLINE", Drawing::Kind::StickLine, 5},
    {"DRAWTEXT", Drawing::Kind::Text, 3},
    {"DRAWICON", Drawing::Kind::Icon, 3},
};
const DrawingSpec* drawingNamed(std::string_view upper) {
    for (const DrawingSpec& d : kDrawings)
        if (d.name == upper) return &d;
    return nullptr;
}

std::optional<double> constantOf(const Node& n, const std::vector<Statement>& statements);

// Arithmetic of two fixed values (M/2.5+1); nothing for a comparison or a division by zero.
std::optional<double> fixedArithmetic(BinaryOp op, double a, double b) {
    switch (op) {
        case BinaryOp::Add:
            return a + b;
        case BinaryOp::Subtract:
            return a - b;
        case BinaryOp::Multiply:
            return a * b;
        case BinaryOp::Divide:
            return b == 0 ? std::nullopt : std::optional<double>(a / b);
        default:
            return std::nullopt;
    }
}

// The value of an expression fixed before any day is seen: a number, a name bound to one, their
// arithmetic and its whole part (INTPART(M/2.5+1), as the standard indicators shift by).
std::optional<double> constantOf(const Node& n, const std::vector<Statement>& statements) {
    // A parameter is already a Number node here, because name() inlines its current value. That is
    // why a parameter can stand where a count is needed.
    switch (n.kind) {
        case Node::Kind::Binary: {
            const auto a = constantOf(n.operands[0], statements), b = constantOf(n.operands[1], statements);
            return a && b ? fixedArithmetic(n.op, *a, *b) : std::nullopt;
        }
        case Node::Kind::Call: {
            if (functionTable()[static_cast<std::size_t>(n.function)].name != "INTPART") return std::nullopt;
            const auto v = constantOf(n.operands[0], statements);
            return v ? std::optional<double>(std::trunc(*v)) : std::nullopt;
        }
        case Node::Kind::Number:
            return n.number;
        case Node::Kind::Statement:
            return constantOf(statements[n.statement].value, statements);
        case Node::Kind::Negate: {
            const auto v = constantOf(n.operands[0], statements);
            return v ? std::optional<double>(-*v) : std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// nothing means the value depends on every earlier day. Adding to nothing stays nothing.
std::optional<std::size_t> plus(std::optional<std::size_t> a, std::size_t b) {
    return a ? std::optional<std::size_t>(*a + b) : std::nullopt;
}
// If either side depends on every earlier day, so does the maximum.
std::optional<std::size_t> larger(std::optional<std::size_t> a, std::optional<std::size_t> b) {
    return a && b ? std::optional<std::size_t>(std::max(*a, *b)) : std::nullopt;
}

class Parser {
public:
    // The parameters are kept as a span and the text as a view, so both must outlive the parser.
    Parser(std::string_view text, std::vector<Token> tokens, std::span<const FormulaParameter> parameters,
           ReferenceChain chain)
        : m_text(text), m_tokens(std::move(tokens)), m_parameters(parameters), m_chain(std::move(chain)) {}

    CompiledFormula formula() {
        CompiledFormula f;
        for (const FormulaParameter& p : m_parameters)
            if (isKeyword(p.name) || inputFieldNamed(p.name) || functionIndex(p.name) >= 0 || drawingNamed(p.name))
                throw ParseFailure{{0, 0, "参数“" + p.name + "”已有含义，不能作为参数名称"}};
        if (peek().kind == TokenKind::End) fail(peek(), "公式是空的");
        std::optional<std::size_t> xg, last;
        while (peek().kind != TokenKind::End) {
            if (skipSetting()) continue;
            f.statements.push_back(statement(f.statements));
            const Statement& s = f.statements.back();
            // named() refuses a name defined twice, so at most one statement is called XG.
            if (s.kind == Statement::Kind::Output && s.name == "XG") xg = f.statements.size() - 1;
            // Drawings are never chosen as the condition. Statements joined from referenced
            // formulas are appended inside statement(), before the line that references them, so
            // last and xg only ever point at lines the user wrote.
            if (s.kind != Statement::Kind::Drawing) last = f.statements.size() - 1;
            // Any run of ";" separates statements. Any other token after a complete statement is
            // an error.
            if (isOp(peek(), ";")) {
                while (isOp(peek(), ";")) next();
            } else if (peek().kind != TokenKind::End) {
                fail(peek(), "此处缺少“;”");
            }
        }
        // A text made only of setting statements and ";" leaves no statements and is refused here.
        if (f.statements.empty()) fail(peek(), "公式是空的");
        f.condition = xg ? xg : last;
        return f;
    }

    // A statement that sets up a client's window and draws nothing (BACKGROUNDSTYLE(1);): read
    // and left out, with the ";" after it.
    bool skipSetting() {
        static constexpr std::string_view kSettings[] = {"BACKGROUNDSTYLE"};
        const Token& name = peek();
        // A setting is recognised only as its exact name directly followed by "(". Without the "("
        // it would be parsed as an ordinary name.
        if (name.kind != TokenKind::Name || !isOp(peek(1), "(") ||
            std::find(std::begin(kSettings), std::end(kSettings), name.text) == std::end(kSettings))
            return false;
        next();
        next();
        // The loop counts parentheses, so nested "(" inside the arguments is skipped too. Reaching
        // End before they balance is an error.
        for (int open = 1; open > 0;) {
            const Token& t = next();
            if (t.kind == TokenKind::End) fail(t, "此处缺少“)”");
            open += isOp(t, "(") ? 1 : isOp(t, ")") ? -1 : 0;
        }
        if (isOp(peek(), ";")) {
            while (isOp(peek(), ";")) next();
        } else if (peek().kind != TokenKind::End) {
            fail(peek(), "此处缺少“;”");
        }
        return true;
    }

    // The attributes after an output line: ",COLORRED,LINETHICK2".
    void lineAttributes(LineStyle& style) {
        // Each attribute must follow a "," and be a Name token that applyAttribute knows; anything
        // else stops parsing with an error.
        while (isOp(peek(), ",")) {
            next();
            const Token& t = peek();
            if (t.kind != TokenKind::Name || !applyAttribute(t.text, style))
                fail(t, "不认识的画线属性“" + t.text + "”");
            next();
        }
    }

    // Names are tried as named colours, then shapes, then NODRAW, then LINETHICKn, then
    // COLORBBGGRR. The first match sets one field of the style, and an unknown name returns false.
    static bool applyAttribute(std::string_view name, LineStyle& style) {
        static constexpr std::pair<std::string_view, std::uint32_t> kColours[] = {
            {"COLORRED", 0xFF0000},     {"COLORGREEN", 0x00FF00}, {"COLORBLUE", 0x0000FF},
            {"COLORWHITE", 0xFFFFFF},   {"COLORBLACK", 0x000000}, {"COLORYELLOW", 0xFFFF00},
            {"COLORMAGENTA", 0xFF00FF}, {"COLORCYAN", 0x00FFFF},  {"COLORGRAY", 0x808080},
        };
        static constexpr std::pair<std::string_view, LineStyle::Shape> kShapes[] = {
            {"COLORSTICK", LineStyle::Shape::ColorStick}, {"STICK", LineStyle::Shape::Stick},
            {"VOLSTICK", LineStyle::Shape::VolumeStick},  {"POINTDOT", LineStyle::Shape::PointDot},
            {"DOTLINE", LineStyle::Shape::DotLine},       {"CIRCLEDOT", LineStyle::Shape::CircleDot},
        };
        for (const auto& [n, rgb] : kColours)
            if (name == n) {
                style.colour = rgb;
                return true;
            }
        for (const auto& [n, shape] : kShapes)
            if (name == n) {
                style.shape = shape;
                return true;
            }
        if (name == "NODRAW") {
            style.hidden = true;
            return true;
        }
        // Only one digit from 1 to 9 is accepted, so LINETHICK0 and LINETHICK10 are refused.
        if (name.size() == 10 && name.starts_with("LINETHICK") && name[9] >= '1' && name[9] <= '9') {
            style.thickness = name[9] - '0';
            return true;
        }
        // COLORBBGGRR: blue, green and red in hexadecimal, in that order.
        if (name.size() == 11 && name.starts_with("COLOR") && std::all_of(name.begin() + 5, name.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c));
            })) {
            const auto bgr = static_cast<std::uint32_t>(std::stoul(std::string(name.substr(5)), nullptr, 16));
            // This reorders the bytes to red, green, blue. For example, COLOR0000FF gives bgr
            // 0x0000FF; its low byte FF moves to bits 16–23, giving 0xFF0000, the same as
            // COLORRED.
            style.colour = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
            return true;
        }
        return false;
    }

private:
    // The error is placed at the token's line and column.
    [[noreturn]] void fail(const Token& at, std::string message) {
        throw ParseFailure{{at.line, at.column, std::move(message)}};
    }
    // Reads past the end return the last token, so the loops that stop at End rely on the token
    // list ending with an End token.
    const Token& peek(std::size_t ahead = 0) const { return m_tokens[std::min(m_at + ahead, m_tokens.size() - 1)]; }
    // m_at keeps advancing even once the index is clamped, so m_tokens[m_at - 1] is the last token
    // consumed only while m_at stays within the list.
    const Token& next() { return m_tokens[std::min(m_at++, m_tokens.size() - 1)]; }
    void expect(std::string_view op, const char* message) {
        if (!isOp(peek(), op)) fail(peek(), message);
        next();
    }

    Statement statement(std::vector<Statement>& earlier) {
        // This is set again for every statement so that named() and lookbackOf see the statements
        // already compiled, including joined ones.
        m_statements = &earlier;
        Statement s;
        const Token& first = peek();
        // Drawings are checked first, so STICKLINE(…) becomes a drawing statement and is never
        // parsed as a call.
        if (first.kind == TokenKind::Name && isOp(peek(1), "(")) {
            if (const DrawingSpec* d = drawingNamed(first.text)) return drawingStatement(*d);
        }
        if (first.kind == TokenKind::Name && (isOp(peek(1), ":=") || isOp(peek(1), ":"))) {
            // A statement name may not shadow a keyword, field, function, drawing or parameter.
            // This is what lets name() try them in a fixed order without ambiguity.
            if (isKeyword(first.text) || inputFieldNamed(first.text) || functionIndex(first.text) >= 0 ||
                drawingNamed(first.text) || parameter(first.text))
                fail(first, "“" + first.text + "”已有含义，不能作为名称");
            if (named(first.text)) fail(first, "名称“" + first.text + "”已经定义过");
            s.name = first.text;
            // ":=" makes an intermediate value and ":" makes an output line; a statement with
            // neither keeps the kind it was given by default.
            s.kind = isOp(peek(1), ":=") ? Statement::Kind::Intermediate : Statement::Kind::Output;
            next();
            next();
        }
        const std::size_t from = peek().offset;
        s.value = expression();
        const Token& last = m_tokens[m_at - 1];
        // The text runs from the expression's first token to the end of its last one. It is taken
        // before lineAttributes, so attributes are left out, and so are the name and ":=".
        s.text = std::string(m_text.substr(from, last.offset + last.length - from));
        // This is computed before the statement is appended. It can only use the lookbacks of
        // earlier statements.
        s.lookback = lookbackOf(s.value);
        lineAttributes(s.style);
        return s;
    }

    // STICKLINE(COND,P1,P2,WIDTH,EMPTY), DRAWTEXT(COND,PRICE,'TEXT'), DRAWICON(COND,PRICE,TYPE),
    // with attributes after it like an output line.
    Statement drawingStatement(const DrawingSpec& spec) {
        Statement s;
        s.kind = Statement::Kind::Drawing;
        s.drawing.kind = spec.kind;
        const Token& name = next();
        // Unlike an output line, a drawing's text includes its name and both parentheses.
        const std::size_t from = name.offset;
        next();  // (
        for (std::size_t k = 0; k < spec.params; ++k) {
            if (k > 0) {
                // A ")" that comes too early is reported as the wrong number of parameters, at the
                // drawing's name.
                if (isOp(peek(), ")"))
                    fail(name, std::string(spec.name) + "需要" + std::to_string(spec.params) + "个参数");
                expect(",", "缺少“,”");
            }
            if (spec.kind == Drawing::Kind::Text && k == 2) {
                if (peek().kind != TokenKind::String) fail(peek(), "DRAWTEXT的第3个参数是单引号中的文字");
                s.drawing.text = next().text;
            } else {
                s.drawing.operands.push_back(expression());
            }
        }
        // A "," after the last parameter means there are too many parameters.
        if (isOp(peek(), ",")) fail(name, std::string(spec.name) + "需要" + std::to_string(spec.params) + "个参数");
        expect(")", "缺少“)”");
        const Token& last = m_tokens[m_at - 1];
        s.text = std::string(m_text.substr(from, last.offset + last.length - from));
        // A drawing gets lookback 0 whatever its operands read.
        s.lookback = 0;
        lineAttributes(s.style);
        return s;
    }

    const FormulaParameter* parameter(std::string_view name) const {
        for (const FormulaParameter& p : m_parameters)
            if (p.name == name) return &p;
        return nullptr;
    }

    // This is a linear scan over every statement so far, which finds joined lines under their
    // "FORMULA.LINE" names.
    std::optional<std::size_t> named(std::string_view name) const {
        for (std::size_t k = 0; k < m_statements->size(); ++k)
            if ((*m_statements)[k].name == name) return k;
        return std::nullopt;
    }

    Node at(const Token& t, Node::Kind kind) const {
        Node n;
        n.kind = kind;
        n.line = t.line;
        n.column = t.column;
        return n;
    }

    Node binary(const Token& t, BinaryOp op, Node left, Node right) const {
        Node n = at(t, Node::Kind::Binary);
        n.op = op;
        n.operands.push_back(std::move(left));
        n.operands.push_back(std::move(right));
        return n;
    }

    // Nesting deeper than this is refused rather than allowed to exhaust the stack.
    static constexpr int kMaxDepth = 200;
    // Depth increments a counter on entry and decrements it on exit. It is taken in expression,
    // negation and unary, so deep parentheses, long NOT chains and long runs of signs all count
    // toward kMaxDepth.
    struct Depth {
        explicit Depth(Parser& p) : parser(p) {
            if (++parser.m_depth > kMaxDepth) parser.fail(parser.peek(), "公式嵌套太深");
        }
        ~Depth() { --parser.m_depth; }
        Parser& parser;
    };

    // Precedence from loosest to tightest is OR, AND, NOT, comparison, + and −, * and /, unary
    // sign, then primary. Every binary level is left-associative, so A-B-C is (A-B)-C.
    Node expression() {
        const Depth depth(*this);
        Node left = conjunction();
        while (isWord(peek(), "OR") || isOp(peek(), "||")) {
            const Token& t = next();
            left = binary(t, BinaryOp::Or, std::move(left), conjunction());
        }
        return left;
    }

    Node conjunction() {
        Node left = negation();
        while (isWord(peek(), "AND") || isOp(peek(), "&&")) {
            const Token& t = next();
            left = binary(t, BinaryOp::And, std::move(left), negation());
        }
        return left;
    }

    Node negation() {
        if (!isWord(peek(), "NOT")) return comparison();
        const Depth depth(*this);
        Node n = at(next(), Node::Kind::Not);
        n.operands.push_back(negation());
        return n;
    }

    Node comparison() {
        static const std::map<std::string, BinaryOp, std::less<>> ops = {
            {"=", BinaryOp::Equal}, {"<>", BinaryOp::NotEqual},     {">", BinaryOp::Greater},
            {"<", BinaryOp::Less},  {">=", BinaryOp::GreaterEqual}, {"<=", BinaryOp::LessEqual}};
        Node left = sum();
        // Comparisons chain left to right, so A<B<C compares (A<B) with C. Operator text must
        // match a key exactly.
        for (auto it = ops.end(); peek().kind == TokenKind::Operator && (it = ops.find(peek().text)) != ops.end();) {
            const Token& t = next();
            left = binary(t, it->second, std::move(left), sum());
        }
        return left;
    }

    Node sum() {
        Node left = product();
        while (isOp(peek(), "+") || isOp(peek(), "-")) {
            const Token& t = next();
            left = binary(t, t.text == "+" ? BinaryOp::Add : BinaryOp::Subtract, std::move(left), product());
        }
        return left;
    }

    Node product() {
        Node left = unary();
        while (isOp(peek(), "*") || isOp(peek(), "/")) {
            const Token& t = next();
            left = binary(t, t.text == "*" ? BinaryOp::Multiply : BinaryOp::Divide, std::move(left), unary());
        }
        return left;
    }

    Node unary() {
        // A unary "+" is dropped and adds no node.
        if (isOp(peek(), "+")) {
            const Depth depth(*this);
            next();
            return unary();
        }
        if (!isOp(peek(), "-")) return primary();
        const Depth depth(*this);
        Node n = at(next(), Node::Kind::Negate);
        n.operands.push_back(unary());
        return n;
    }

    Node primary() {
        const Token& t = peek();
        if (t.kind == TokenKind::Number) {
            Node n = at(next(), Node::Kind::Number);
            n.number = t.number;
            return n;
        }
        if (isOp(t, "(")) {
            next();
            Node inner = expression();
            expect(")", "缺少“)”");
            return inner;
        }
        // A keyword such as AND in value position falls through to the final error.
        if (t.kind == TokenKind::Name && !isKeyword(t.text)) return name();
        if (t.kind == TokenKind::Reference) return reference(next());
        if (t.kind == TokenKind::End) fail(t, "公式不完整，此处需要一个数值");
        if (t.kind == TokenKind::String) fail(t, "单引号中的文字只能用作DRAWTEXT的第3个参数");
        fail(t, "“" + t.text + "”的前面需要一个数值");
    }

    // Resolution order: a drawing name is an error, a following "(" makes a call, then an input
    // field, then an earlier statement, then a parameter. A parameter is inlined as a Number with
    // its current value.
    Node name() {
        const Token& t = next();
        if (drawingNamed(t.text)) fail(t, t.text + "是画图语句，只能单独成句，不能用在算式中");
        if (isOp(peek(), "(")) return call(t);
        if (const auto field = inputFieldNamed(t.text)) {
            Node n = at(t, Node::Kind::Field);
            n.field = *field;
            return n;
        }
        if (const auto k = named(t.text)) {
            Node n = at(t, Node::Kind::Statement);
            n.statement = *k;
            return n;
        }
        if (const FormulaParameter* p = parameter(t.text)) {
            Node n = at(t, Node::Kind::Number);
            n.number = p->value;
            return n;
        }
        // A function name written without "(" is reported with how many parameters it needs.
        if (functionIndex(t.text) >= 0)
            fail(t, t.text + "需要" + std::to_string(spec(t.text).params.size()) + "个参数");
        fail(t, "未知的名称“" + t.text + "”");
    }

    // "KDJ.J": the statement of that output line, the formula's statements joined to this
    // formula's the first time one of its lines is named.
    Node reference(const Token& t) {
        // The text is split at the last '.': "KDJ.J" names formula "KDJ" and line "J", and the
        // line is upper-cased.
        const auto point = t.text.rfind('.');
        const std::string line = upperAscii(t.text.substr(point + 1));
        const auto found = findReferenced(t.text.substr(0, point));
        if (!found) fail(t, "没有名为“" + t.text.substr(0, point) + "”的公式");
        const std::string key = found->name + "." + line;
        // The referenced formula is joined only if the line is not known yet. After joining, the
        // line is looked up again, and a line that formula lacks is reported.
        if (!named(key)) joinStatementsOf(t, *found);
        const auto k = named(key);
        if (!k) fail(t, "公式“" + found->name + "”没有输出线“" + line + "”");
        Node n = at(t, Node::Kind::Statement);
        n.statement = *k;
        return n;
    }

    std::optional<FormulaText> findReferenced(const std::string& name) const {
        auto find = [&](const std::string& n) -> std::optional<FormulaText> {
            // A finder given by the caller replaces the built-in formulas entirely. The name is
            // tried as written first, then upper-cased.
            if (m_chain.find) return m_chain.find(n);
            if (const BuiltinFormula* b = builtinFormula(n)) return b->formula;
            return std::nullopt;
        };
        auto found = find(name);
        return found ? found : find(upperAscii(name));
    }

    void joinStatementsOf(const Token& t, const FormulaText& formula) {
        // A formula already joined is not joined again. A reference to a line that formula lacks
        // ends up here and then fails at the second lookup in reference().
        if (std::ranges::find(m_joined, formula.name) != m_joined.end()) return;
        const auto seen = std::ranges::find(m_chain.names, formula.name);
        // For example, with chain ["A", "B"], joining "A" throws the path "A→B→A". The path starts
        // at the first occurrence of the name.
        if (seen != m_chain.names.end()) {
            std::string path;
            for (auto it = seen; it != m_chain.names.end(); ++it) path += *it + "→";
            throw ReferenceCycle{path + formula.name};
        }
        // The inner chain copies the finder and the names and adds this formula, so its own
        // references can detect a loop back to any open formula.
        ReferenceChain inner{m_chain.find, m_chain.names, true};
        inner.names.push_back(formula.name);
        CompiledFormula joined;
        try {
            auto compiled = compileWith(formula.text, formula.parameters, std::move(inner));
            // An error inside the referenced formula is reported at the reference token, prefixed
            // with that formula's name.
            if (auto* e = std::get_if<FormulaError>(&compiled)) fail(t, "公式“" + formula.name + "”：" + e->text());
            joined = std::get<CompiledFormula>(std::move(compiled));
        } catch (const ReferenceCycle& cycle) {
            // A nested compilation passes the cycle outward. Only a parser compiling the user's
            // text reports it, at the reference token in that text.
            if (m_chain.nested) throw;
            fail(t, "公式互相引用：" + cycle.path);
        }
        m_joined.push_back(formula.name);
        // Statement numbers inside the joined formula count from 0 in its own list. For example,
        // appended at offset 4, its statements 0–2 become 4–6 and a node that named its statement
        // 1 now names 5.
        const std::size_t offset = m_statements->size();
        for (std::size_t k = 0; k < joined.statements.size(); ++k) {
            Statement s = std::move(joined.statements[k]);
            shiftStatements(s.value, offset);
            // Only its named output lines can be named from here; the other statements get names
            // no reference can spell.
            const bool line = s.kind == Statement::Kind::Output && !s.name.empty();
            s.name = formula.name + (line ? "." + s.name : ":" + std::to_string(k));
            // Marking them intermediate keeps joined lines out of outputs(). Their lookbacks come
            // from the inner compilation and still hold, since renumbering does not change them.
            s.kind = Statement::Kind::Intermediate;
            m_statements->push_back(std::move(s));
        }
    }

    // This renumbers every Statement node in the tree, however deep.
    static void shiftStatements(Node& n, std::size_t offset) {
        if (n.kind == Node::Kind::Statement) n.statement += offset;
        for (Node& o : n.operands) shiftStatements(o, offset);
    }

    // The name must be a known function; the only caller checks functionIndex first.
    static const FunctionSpec& spec(std::string_view name) {
        return functionTable()[static_cast<std::size_t>(functionIndex(name))];
    }

    Node call(const Token& t) {
        const int index = functionIndex(t.text);
        if (index < 0) fail(t, "未知的名称“" + t.text + "”");
        const FunctionSpec& f = functionTable()[static_cast<std::size_t>(index)];
        next();  // (
        Node n = at(t, Node::Kind::Call);
        n.function = index;
        // An empty argument list gives zero operands. The count is then compared with the
        // function's parameters and any mismatch is reported at the function's name.
        if (!isOp(peek(), ")")) {
            n.operands.push_back(expression());
            while (isOp(peek(), ",")) {
                next();
                n.operands.push_back(expression());
            }
        }
        if (!isOp(peek(), ")")) fail(peek(), "缺少“)”");
        if (n.operands.size() != f.params.size())
            fail(t, std::string(f.name) + "需要" + std::to_string(f.params.size()) + "个参数");
        next();  // )
        checkCounts(f, n);
        // Only these five take a price chooser as their first argument.
        if (f.name == "ZIG" || f.name == "PEAK" || f.name == "PEAKBARS" || f.name == "TROUGH" || f.name == "TROUGHBARS")
            choosePrice(n.operands[0]);
        return n;
    }

    void checkCounts(const FunctionSpec& f, Node& n) {
        // There is one count per parameter, and series parameters stay 0.
        n.counts.assign(f.params.size(), 0);
        for (std::size_t k = 0; k < f.params.size(); ++k) {
            const FunctionParam& p = f.params[k];
            if (p.kind == ParamKind::Series) continue;
            const Node& arg = n.operands[k];
            // A count argument must be a fixed whole number in range. For example, MA(C,N) with N
            // bound to 5 records 5, while MA(C,C) is refused.
            const auto v = constantOf(arg, *m_statements);
            const bool zeroAllowed = p.kind == ParamKind::CountOrZero;
            const bool whole = v && *v == std::floor(*v) && *v >= (zeroAllowed ? 0 : 1) && *v <= kMaxCount;
            // The error is placed at the argument's own line and column through a made-up token.
            const Token where{TokenKind::End, {}, 0, arg.line, arg.column, 0};
            if (!whole) fail(where, std::string(p.name) + (zeroAllowed ? "必须是0或正整数" : "必须是正整数"));
            n.counts[k] = static_cast<int>(*v);
        }
        // SMA's M (third argument) may not exceed its N (second).
        if (f.name == "SMA" && n.counts[2] > n.counts[1]) {
            const Node& m = n.operands[2];
            fail({TokenKind::End, {}, 0, m.line, m.column, 0}, "M不能大于N");
        }
        // LAST(X,A,B) looks from A days ago to B days ago (A = 0: from the first day).
        if (f.name == "LAST" && n.counts[1] != 0 && n.counts[1] < n.counts[2]) {
            const Node& b = n.operands[2];
            fail({TokenKind::End, {}, 0, b.line, b.column, 0}, "A不能小于B");
        }
    }

    // ZIG(K,N) and its turns (PEAK(K,N,M) …): K = 0, 1, 2, 3 chooses the open, high, low or close; any other expression
    // is the series itself (ZIG(C,5)).
    void choosePrice(Node& k) const {
        static constexpr InputField kPrices[] = {InputField::Open, InputField::High, InputField::Low,
                                                 InputField::Close};
        const auto v = constantOf(k, *m_statements);
        // Only a fixed whole 0–3 is converted. A fixed 4 or 2.5 stays as a constant series, and
        // any non-fixed expression is the series itself.
        if (!v || *v != std::floor(*v) || *v < 0 || *v > 3) return;
        const Node chosen = [&] {
            Node n = k;
            n.kind = Node::Kind::Field;
            n.operands.clear();
            n.field = kPrices[static_cast<std::size_t>(*v)];
            return n;
        }();
        // The node becomes a Field but keeps its line and column. For example, ZIG(3,5) reads the
        // close, like ZIG(CLOSE,5).
        k = chosen;
    }

    // Days before a day that the node's value depends on; nothing for every earlier day.
    std::optional<std::size_t> lookbackOf(const Node& n) const {
        switch (n.kind) {
            case Node::Kind::Number:
            case Node::Kind::Field:
                return 0;
            case Node::Kind::Statement:
                return (*m_statements)[n.statement].lookback;
            default:
                break;
        }
        std::optional<std::size_t> own = 0;
        for (const Node& o : n.operands)
            if (o.kind != Node::Kind::Number) own = larger(own, lookbackOf(o));
        if (n.kind != Node::Kind::Call) return own;
        const FunctionSpec& f = functionTable()[static_cast<std::size_t>(n.function)];
        // The count is always the second parameter's count; it is 0 when that parameter is a
        // series.
        const int count = n.counts.size() > 1 ? n.counts[1] : 0;
        switch (f.memory) {
            case Memory::None:
                return own;
            case Memory::Window:
                // For example, MA(C,5) needs 4 earlier days. A window count of 0 depends on every
                // earlier day.
                return count == 0 ? std::nullopt : plus(own, static_cast<std::size_t>(count) - 1);
            case Memory::Shift:
                // A shift by N needs N more days than its operands.
                return plus(own, static_cast<std::size_t>(count));
            case Memory::OneDay:
                return plus(own, 1);
            case Memory::Whole:
            case Memory::Future:
                return std::nullopt;
        }
        return std::nullopt;
    }

    // Counts beyond this are refused: no stock has that many days.
    static constexpr double kMaxCount = 100000;

    std::string_view m_text;
    std::vector<Token> m_tokens;
    std::size_t m_at = 0;
    int m_depth = 0;
    // This points at the statement list formula() is filling; statement() sets it.
    std::vector<Statement>* m_statements = nullptr;
    std::span<const FormulaParameter> m_parameters;
    ReferenceChain m_chain;
    std::vector<std::string> m_joined;  // formulas whose statements were joined to this one's

public:
    // compileWith is static and public so that joinStatementsOf can compile a referenced formula
    // with its own parser and chain.
    static std::variant<CompiledFormula, FormulaError> compileWith(std::string_view text,
                                                                   std::span<const FormulaParameter> parameters,
                                                                   ReferenceChain chain);
};

std::variant<CompiledFormula, FormulaError> Parser::compileWith(std::string_view text,
                                                                std::span<const FormulaParameter> parameters,
                                                                ReferenceChain chain) {
    auto tokens = tokenize(text);
    // A tokenizer error is returned as it is, before any parsing.
    if (auto* e = std::get_if<FormulaError>(&tokens)) return *e;
    Parser parser(text, std::move(std::get<std::vector<Token>>(tokens)), parameters, std::move(chain));
    try {
        return parser.formula();
    } catch (const ParseFailure& f) {
        return f.error;
    }
}

}  // namespace

// Output and Expression statements are listed. Intermediate statements (including every joined
// line) and drawings are left out.
std::vector<std::size_t> CompiledFormula::outputs() const {
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < statements.size(); ++k)
        if (statements[k].kind == Statement::Kind::Output || statements[k].kind == Statement::Kind::Expression)
            out.push_back(k);
    return out;
}

std::vector<std::size_t> CompiledFormula::drawings() const {
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < statements.size(); ++k)
        if (statements[k].kind == Statement::Kind::Drawing) out.push_back(k);
    return out;
}

std::string CompiledFormula::outputLabel(std::size_t statement) const {
    const Statement& s = statements[statement];
    // An unnamed line is labelled by its source text.
    return s.name.empty() ? s.text : s.name;
}

std::variant<CompiledFormula, FormulaError> compileFormula(std::string_view text,
                                                           std::span<const FormulaParameter> parameters,
                                                           const FormulaReferences* references) {
    // With no references, the chain is empty and only built-in formulas can be referenced.
    ReferenceChain chain;
    if (references) {
        chain.find = references->find;
        // Putting the formula's own name on the chain makes a reference back to it a cycle.
        if (!references->name.empty()) chain.names.push_back(references->name);
    }
    return Parser::compileWith(text, parameters, std::move(chain));
}

}  // namespace hf
