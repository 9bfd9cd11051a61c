#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace hf {
namespace {

// A colour written out in the code instead of named in the palette: a QColor or Qt colour built
// from numbers, names or strings, a Qt colour constant, a Colour or bgrColor of a number, and the
// colours of a style sheet (#rrggbb, rgb(…), a colour name after a colon).
bool spellsAColour(const std::string& line) {
    // Most lines hold none of the words a colour is spelt with: they skip the patterns.
    static const char* const hints[] = {"Colo",      "Qt::",  "gb",  "#",    "olor",
                                        "ackground", "order", "Bgr", "etHs", "etNamed"};
    if (std::none_of(std::begin(hints), std::end(hints),
                     [&](const char* h) { return line.find(h) != std::string::npos; }))
        return false;
    static const std::regex patterns[] = {
        std::regex(R"(QColor\s*[({]\s*([0-9"'-]|Qt::|QString|QLatin1String))"),
        std::regex(R"(QColor::(fromRgb|fromRgba|fromHsv|fromHsl|fromCmyk|fromString)\b)"),
        std::regex(R"(\.\s*set(Rgb|RgbF|Rgba|Hsv|Hsl|NamedColor)\s*\()"),
        std::regex(
            R"(\bQt::(white|black|red|darkRed|green|darkGreen|blue|darkBlue|cyan|darkCyan|magenta|darkMagenta|yellow|darkYellow|gray|darkGray|lightGray|color0|color1|transparent)\b)"),
        std::regex(R"(\bQColorConstants::)"),
        std::regex(R"(\bq[Rr]gba?\s*\()"),
        std::regex(R"(\bColour\s*(\w+\s*)?=?\s*\{\s*[0-9])"),
        std::regex(R"((Colou?r|Bgr)\w*\s*=\s*[0-9])"),
        std::regex(R"(\b(bgrColor|formulaColour)\s*\(\s*[0-9])"),
        std::regex(R"((^|[^A-Za-z0-9_&])#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})\b)"),
        std::regex(R"(\brgba?\s*\(\s*[0-9])"),
        std::regex(
            R"((color|background|border)[a-z-]*\s*:[^;"]*\b(white|black|red|green|blue|cyan|magenta|yellow|gray|grey|silver|navy|maroon)\b)"),
    };
    for (const auto& p : patterns)
        if (std::regex_search(line, p)) return true;
    return false;
}

TEST(PaletteSources, TheCheckTellsColourLiteralsFromNamedColours) {
    struct Case {
        const char* line;
        bool literal;
    };
    const Case cases[] = {
        {"p.fillRect(r, QColor(0xB0, 0xB0, 0xB0));", true},
        {"setTextColour(box, ok ? QColor(0, 0, 0) : QColor(255, 0, 0));", true},
        {"const QColor c{\"#c0c0c0\"};", true},
        {"p.setPen(Qt::black);", true},
        {"image.fill(Qt::transparent);", true},
        {"p.setPen(QColorConstants::Svg::navy);", true},
        {"const QRgb ink = qRgb(32, 32, 128);", true},
        {"inline constexpr palette::Colour kAmber{0x0000C0FF};", true},
        {"inline constexpr std::uint32_t kEdgeColour = 0x00808080;", true},
        {"constexpr palette::Colour kEdge = palette::Colour{0x00808080};", true},
        {"p.setPen(bgrColor(0x00808080));", true},
        {"c.setRgb(1, 2, 3);", true},
        {"auto c = QColor::fromRgb(1, 2, 3);", true},
        {"w->setStyleSheet(\"QLabel { color: red; }\");", true},
        {"w->setStyleSheet(\"QFrame { border: 1px solid #808080; }\");", true},
        {"w->setStyleSheet(\"QFrame { background-color: rgb(224, 224, 224); }\");", true},
        // Named colours and things that only look alike.
        {"QPen rule{QColor(L::kGridColour)};", false},
        {"p.fillRect(r, bgrColor(palette::kLightGrey));", false},
        {"std::function<QColor(const ledger::Value&)> colour = {};", false},
        {"painter.setBrush(Qt::NoBrush);", false},
        {"// Prefix forms: sh600000, sh.600000, SH#600000", false},
        {"#define HEFENG_THING 1", false},
        {"QStringLiteral(\"QPushButton { background-color: %1; border: 2px outset %2; }\")", false},
        {"const QColor colour = own.value_or(QColor(kRed));", false},
        {"return formulaColour(style.colour);", false},
    };
    for (const Case& c : cases) EXPECT_EQ(spellsAColour(c.line), c.literal) << c.line;
}

// Every colour of the screens and pictures is named once, in the palette: a colour spelt out
// anywhere else in src/ fails here with its file and line.
TEST(PaletteSources, NoColourIsSpeltOutsideThePalette) {
    const char* root = hf::test::sourceTreeRoot();
    if (!root) GTEST_SKIP() << "HEFENG_SOURCE_DIR not set";
    const std::filesystem::path src = std::filesystem::path(root) / "src";
    std::error_code ec;
    if (!std::filesystem::is_directory(src, ec)) GTEST_SKIP() << "no source tree at " << src;
    std::size_t files = 0;
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
        const auto ext = e.path().extension();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        if (e.path().filename() == "palette.h") continue;
        ++files;
        std::ifstream in(e.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
            if (spellsAColour(line)) found.push_back(e.path().string() + ":" + std::to_string(number) + ": " + line);
    }
    EXPECT_GT(files, 100u);
    for (const auto& f : found) ADD_FAILURE() << "colour outside the palette: " << f;
}

}  // namespace
}  // namespace hf
