#pragma once

// A plain evaluator of a checked formula, written from the rules of the language: one value of
// one node on one day at a time, recursively. The reference of the differential test and the
// baseline of the formula benchmark.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "formula/column_eval.h"
#include "formula/functions.h"

namespace hf::test {

inline bool holdsPlain(double v) { return !std::isnan(v) && v != 0; }
inline double finite(double v) { return std::isfinite(v) ? v : kNoValue; }

class PlainEvaluator {
public:
    PlainEvaluator(const CompiledFormula& f, const SeriesSource& s) : m_f(f), m_s(s) {}

    double value(const Node& n, long i) {
        if (i < 0) return kNoValue;
        switch (n.kind) {
            case Node::Kind::Number:
                return finite(n.number);
            case Node::Kind::Field: {
                auto it = m_fields.find(n.field);
                if (it == m_fields.end()) it = m_fields.emplace(n.field, m_s.field(n.field)).first;
                return it->second[static_cast<std::size_t>(i)];
            }
            case Node::Kind::Statement: {
                // Remembered per statement and day, so a name used often is not worked out again.
                const auto key = std::make_pair(n.statement, i);
                if (const auto it = m_known.find(key); it != m_known.end()) return it->second;
                return m_known[key] = value(m_f.statements[n.statement].value, i);
            }
            case Node::Kind::Negate:
                return -value(n.operands[0], i);
            case Node::Kind::Not: {
                const double v = value(n.operands[0], i);
                return std::isnan(v) ? kNoValue : (v == 0 ? 1 : 0);
            }
            case Node::Kind::Binary:
                return binary(n, i);
            case Node::Kind::Call:
                return call(n, i);
        }
        return kNoValue;
    }

private:
    double binary(const Node& n, long i) {
        const double a = value(n.operands[0], i), b = value(n.operands[1], i);
        if (std::isnan(a) || std::isnan(b)) return kNoValue;
        switch (n.op) {
            case BinaryOp::Add:
                return finite(a + b);
            case BinaryOp::Subtract:
                return finite(a - b);
            case BinaryOp::Multiply:
                return finite(a * b);
            case BinaryOp::Divide:
                return b == 0 ? kNoValue : finite(a / b);
            case BinaryOp::Greater:
                return a > b;
            case BinaryOp::Less:
                return a < b;
            case BinaryOp::GreaterEqual:
                return a >= b;
            case BinaryOp::LessEqual:
                return a <= b;
            case BinaryOp::Equal:
                return a == b;
            case BinaryOp::NotEqual:
                return a != b;
            case BinaryOp::And:
                return holdsPlain(a) && holdsPlain(b);
            case BinaryOp::Or:
                return holdsPlain(a) || holdsPlain(b);
        }
        return kNoValue;
    }

    // The n values of x ending on day i, oldest first; nothing unless all are defined.
    std::optional<std::vector<double>> lastValues(const Node& x, long i, int n) {
        if (i + 1 < n) return std::nullopt;
        std::vector<double> out;
        for (long k = i - n + 1; k <= i; ++k) {
            const double v = value(x, k);
            if (std::isnan(v)) return std::nullopt;
            out.push_back(v);
        }
        return out;
    }

    // The defined values of x from the first day to day i; nothing when day i is undefined.
    std::optional<std::vector<double>> definedSoFar(const Node& x, long i) {
        if (std::isnan(value(x, i))) return std::nullopt;
        std::vector<double> out;
        for (long k = 0; k <= i; ++k)
            if (const double v = value(x, k); !std::isnan(v)) out.push_back(v);
        return out;
    }

    double smooth(const Node& x, long i, double w, double d) {
        const auto xs = definedSoFar(x, i);
        if (!xs) return kNoValue;
        double y = (*xs)[0];
        for (std::size_t k = 1; k < xs->size(); ++k) y = (w * (*xs)[k] + (d - w) * y) / d;
        return finite(y);
    }

    // The values a window function looks at: the last n, or with n = 0 every defined one so far.
    std::optional<std::vector<double>> windowOf(const Node& x, long i, int n) {
        return n == 0 ? definedSoFar(x, i) : lastValues(x, i, n);
    }

    double call(const Node& c, long i) {
        const std::string_view name = functionTable()[static_cast<std::size_t>(c.function)].name;
        const auto& a = c.operands;
        const int n = c.counts.size() > 1 ? c.counts[1] : 0;
        auto arg = [&](std::size_t k) { return value(a[k], i); };
        if (name == "MA" || name == "SUM" || name == "STD" || name == "HHV" || name == "LLV" || name == "COUNT" ||
            name == "EVERY" || name == "EXIST") {
            const auto w = windowOf(a[0], i, n);
            if (!w) return kNoValue;
            double sum = 0;
            for (double v : *w) sum += v;
            if (name == "MA") return finite(sum / n);
            if (name == "SUM") return finite(sum);
            if (name == "STD") {
                double squares = 0;
                for (double v : *w) squares += (v - sum / n) * (v - sum / n);
                return n > 1 ? finite(std::sqrt(squares / (n - 1))) : kNoValue;
            }
            if (name == "HHV") return *std::max_element(w->begin(), w->end());
            if (name == "LLV") return *std::min_element(w->begin(), w->end());
            const auto held = std::count_if(w->begin(), w->end(), holdsPlain);
            if (name == "COUNT") return static_cast<double>(held);
            if (name == "EVERY") return held == static_cast<long>(w->size());
            return held > 0;
        }
        if (name == "EMA") return smooth(a[0], i, 2, n + 1);
        if (name == "SMA") return smooth(a[0], i, c.counts[2], n);
        if (name == "REF") return value(a[0], i - n);
        if (name == "CROSS") {
            const double p = arg(0), q = arg(1), p1 = value(a[0], i - 1), q1 = value(a[1], i - 1);
            if (std::isnan(p) || std::isnan(q) || std::isnan(p1) || std::isnan(q1)) return kNoValue;
            return p > q && p1 <= q1;
        }
        if (name == "BARSLAST") {
            if (std::isnan(arg(0))) return kNoValue;
            for (long k = i; k >= 0; --k)
                if (holdsPlain(value(a[0], k))) return static_cast<double>(i - k);
            return kNoValue;
        }
        if (name == "IF") {
            const double x = arg(0);
            return std::isnan(x) ? kNoValue : holdsPlain(x) ? arg(1) : arg(2);
        }
        const double x = arg(0);
        if (std::isnan(x)) return kNoValue;
        if (name == "ABS") return std::fabs(x);
        if (name == "SQRT") return finite(std::sqrt(x));
        if (name == "LN") return x > 0 ? finite(std::log(x)) : kNoValue;
        const double y = arg(1);
        if (std::isnan(y)) return kNoValue;
        if (name == "POW") return finite(std::pow(x, y));
        if (name == "MAX") return x > y ? x : y;
        if (name == "MIN") return x < y ? x : y;
        const double z = arg(2);
        if (std::isnan(z)) return kNoValue;
        if (name == "BETWEEN") return (y <= x && x <= z) || (z <= x && x <= y);
        std::abort();  // a function without a plain rule here
    }

    const CompiledFormula& m_f;
    const SeriesSource& m_s;
    std::map<std::pair<std::size_t, long>, double> m_known;
    std::map<InputField, Series> m_fields;
};

}  // namespace hf::test
