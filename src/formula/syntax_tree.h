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

struct Statement {
    enum class Kind { Intermediate, Output, Expression };
    Kind kind = Kind::Expression;
    std::string name;  // upper-cased; empty for an expression
    std::string text;  // the expression as written
    Node value;
    // Days before a day that its value depends on; nothing when it depends on every earlier day.
    std::optional<std::size_t> lookback;
    LineStyle style;
};

// A checked formula. The condition of a screen is the output named XG, else the last statement.
struct CompiledFormula {
    std::vector<Statement> statements;
    std::size_t condition = 0;

    // The output lines (drawn on a chart, printed by indicators), in order: ":" statements and
    // bare expressions.
    std::vector<std::size_t> outputs() const;
    // What a statement's line is called: its name, or for a bare expression its text.
    std::string outputLabel(std::size_t statement) const;
};

}  // namespace hf
