#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formula/input_fields.h"

namespace hf {

enum class BinaryOp {
    Add,
    Subtract,
    Multiply,
    Divide,
    Greater,
    Less,
    GreaterEqual,
    LessEqual,
    Equal,
    NotEqual,
    And,
    Or
};

// One node of a checked formula: every name is resolved, every call has its parameters.
struct Node {
    enum class Kind { Number, Field, Statement, Negate, Not, Binary, Call };
    Kind kind = Kind::Number;
    double number = 0;          // Number
    InputField field{};         // Field
    std::size_t statement = 0;  // Statement: the earlier statement whose value it names
    BinaryOp op{};              // Binary
    int function = 0;           // Call: index in the function table
    std::vector<Node> operands;
    std::vector<int> counts;  // Call: the whole-number parameters by position (0 for series ones)
    int line = 1;
    int column = 1;
};

// A statement: "X:=expr;" (an intermediate), "NAME:expr;" (an output line) or "expr;".
// How an output line is drawn: the attributes written after it (`LON:SUM(X,0),COLORSTICK;`).
// Screening, signals and the backtest ignore them.
struct LineStyle {
    enum class Shape { Line, ColorStick, Stick, VolumeStick, PointDot, DotLine, CircleDot };
    Shape shape = Shape::Line;
    std::optional<std::uint32_t> colour;  // 0xRRGGBB; nothing: the chart's own choice
    int thickness = 1;                    // LINETHICK1 … LINETHICK9
    bool hidden = false;                  // NODRAW: computed, printed, not drawn
    bool operator==(const LineStyle&) const = default;
};

// A drawing statement: STICKLINE(COND,P1,P2,WIDTH,EMPTY), DRAWTEXT(COND,PRICE,'TEXT') or
// DRAWICON(COND,PRICE,TYPE). It draws on the days COND holds and has no value of its own: it is
// neither an output line nor a screen's condition.
struct Drawing {
    enum class Kind { StickLine, Text, Icon };
    Kind kind = Kind::StickLine;
    std::vector<Node> operands;  // every parameter but DRAWTEXT's text, in order
    std::string text;            // DRAWTEXT's text, as written between the quotes
};

struct Statement {
    enum class Kind { Intermediate, Output, Expression, Drawing };
    Kind kind = Kind::Expression;
    std::string name;  // upper-cased; empty for an expression
    std::string text;  // the expression as written
    Node value;
    // Days before a day that its value depends on; nothing when it depends on every earlier day.
    std::optional<std::size_t> lookback;
    LineStyle style;  // of an output line or a drawing (only its colour counts there)
    Drawing drawing;  // Kind::Drawing
};

// A checked formula. The condition of a screen is the output named XG, else the last statement
// that is not a drawing; a formula of drawing statements only has none.
struct CompiledFormula {
    std::vector<Statement> statements;
    std::optional<std::size_t> condition;

    // The output lines (drawn on a chart, printed by indicators), in order: ":" statements and
    // bare expressions.
    std::vector<std::size_t> outputs() const;
    // Days before a day that the condition depends on (nothing: every earlier day); 0 without one.
    std::optional<std::size_t> conditionLookback() const {
        return condition ? statements[*condition].lookback : std::optional<std::size_t>(0);
    }
    // The drawing statements, in order.
    std::vector<std::size_t> drawings() const;
    // What a statement's line is called: its name, or for a bare expression its text.
    std::string outputLabel(std::size_t statement) const;
};

}  // namespace hf
