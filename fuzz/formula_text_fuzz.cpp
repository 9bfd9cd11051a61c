// The formula language and the formula book on any text. The input is tried as a formula:
// compiling never fails in any other way than with an error whose place lies inside the text,
// and a formula that compiles evaluates to the same series twice over days made from the
// input. The same input is tried as a formula book file: what reads writes back as a file
// that reads the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "formula/column_eval.h"
#include "formula/drawing_values.h"
#include "formula/parser.h"
#include "fuzz/fuzz_support.h"
#include "store/formula_texts.h"

namespace {

using namespace hf;

// Days made from the input's bytes, some of them undefined.
class BytesSeries final : public SeriesSource {
public:
    explicit BytesSeries(std::string_view bytes) : m_bytes(bytes) {}
    std::size_t days() const override { return 40; }
    Series field(InputField f) const override {
        Series s(days());
        for (std::size_t i = 0; i < s.size(); ++i) {
            const std::size_t k = (i * 7 + static_cast<std::size_t>(f) * 13) % (m_bytes.size() + 1);
            const int b = k < m_bytes.size() ? static_cast<unsigned char>(m_bytes[k]) : 0;
            s[i] = b % 17 == 0 ? kNoValue : (b % 50) - 10 + static_cast<double>(i) / 8;
        }
        return s;
    }

private:
    std::string_view m_bytes;
};

// Whether a place (line and column from 1) lies in the text or just after its end: a column
// counts at least one byte, whatever the bytes decode to.
bool insideText(std::string_view text, int line, int column) {
    int lineNumber = 1;
    std::size_t lineBytes = 0;
    for (char c : text) {
        if (c != '\n') {
            ++lineBytes;
            continue;
        }
        if (lineNumber == line) return column >= 1 && static_cast<std::size_t>(column) <= lineBytes + 1;
        ++lineNumber;
        lineBytes = 0;
    }
    return lineNumber == line && column >= 1 && static_cast<std::size_t>(column) <= lineBytes + 1;
}

bool sameSeries(const Series& a, const Series& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::isnan(a[i]) != std::isnan(b[i]) || (!std::isnan(a[i]) && a[i] != b[i])) return false;
    return true;
}

void tryFormula(std::string_view text) {
    auto compiled = compileFormula(text);
    if (const auto* e = std::get_if<FormulaError>(&compiled)) {
        fuzz::check(!e->message.empty(), "an error without a message");
        fuzz::check(insideText(text, e->line, e->column), "an error placed outside the text");
        return;
    }
    const CompiledFormula& f = std::get<CompiledFormula>(compiled);
    const BytesSeries source(text);
    FormulaEvaluation first(f, source), second(f, source);
    for (std::size_t k = 0; k < f.statements.size(); ++k)
        fuzz::check(sameSeries(first.statement(k), second.statement(k)), "a formula evaluated twice differs");
    // Drawing statements: one column set each, as long as the days, the same when evaluated again.
    const std::vector<DrawingValues> drawn = drawingValues(f, first), again = drawingValues(f, second);
    fuzz::check(drawn.size() == f.drawings().size(), "a drawing statement without its columns");
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        fuzz::check(drawn[k].at.size() == source.days(), "a drawing's places not one per day");
        fuzz::check(sameSeries(drawn[k].at, again[k].at) && sameSeries(drawn[k].to, again[k].to) &&
                        sameSeries(drawn[k].size, again[k].size),
                    "a drawing evaluated twice differs");
    }
}

void tryBook(std::string_view text) {
    auto book = parseFormulaTexts(text, "hfgs.txt");
    if (!book) return;
    auto again = parseFormulaTexts(formulaTextsFile(*book), "hfgs.txt");
    fuzz::check(again && *again == *book, "a formula book does not read back as written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tryFormula(text);
    tryBook(text);
    return 0;
}
