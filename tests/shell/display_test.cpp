/*
 * Tests for the shell's display. Label fonts are judged by the dark pixels they leave on a
 * rendered image, and over-wide values must shrink to fit their cell. Other tests check the
 * default display scale for each screen size, the scale settings file and its path from the
 * environment, and the main menu's scale box. ScaleChoice points XDG_CONFIG_HOME at a temporary
 * folder before the screens are registered, so the menu writes its setting there. Its scripted
 * dialogs give the answers to confirm questions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QSignalSpy>
#include <fstream>

#include "shell/display_scale.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"
#include "shell/screen.h"
#include "shell/widgets.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

// Dark pixels of a label drawn black on white at the given scale: the ink of its strokes.
int inkOf(QLabel* label, double scale) {
    // The image is scale times the label's size, with a matching device pixel ratio, so the label
    // draws at its logical size in finer pixels: at scale 2 a 100×20 label fills a 200×40 image.
    QImage image(label->size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    label->render(&image);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

TEST(ScreenFonts, SongCaptionsHaveARealBoldAtScaleTwo) {
    QWidget parent;
    const QString caption = QStringLiteral("股票交易记录");
    QLabel* regular =
        makeLabel(&parent, QString(), caption, 0, 0, 3000, 615, screenFont(kSongTi, 15.75), palette::kBlack);
    QLabel* bold =
        makeLabel(&parent, QString(), caption, 0, 0, 3000, 615, screenFont(kSongTi, 15.75, true), palette::kBlack);
    // QFontInfo gives the font actually resolved, not the one requested, so a family missing on
    // the machine fails here.
    EXPECT_EQ(QFontInfo(bold->font()).family(), QStringLiteral("Noto Serif CJK SC"));
    EXPECT_TRUE(QFontInfo(bold->font()).bold());
    EXPECT_EQ(QFontInfo(screenFont(kKaiTi, 36, true)).family(), QStringLiteral("AR PL UKai CN"));

    const int thin = inkOf(regular, 2);
    const int heavy = inkOf(bold, 2);
    EXPECT_GT(thin, 500);
    // Bold needs over 30% more ink, using integer maths: with 600 regular pixels, bold must exceed
    // 780.
    EXPECT_GT(heavy, thin * 13 / 10) << "regular " << thin << ", bold " << heavy;
}

// A value wider than its cell (the chart panel's ED3 cell, 930 twips, 12 points) is drawn
// smaller so that it is whole; one far too wide ends in "…" instead of being cut unseen.
TEST(ScreenFonts, WideValueShrinksOrEndsInAnEllipsis) {
    QWidget parent;
    auto* cell = static_cast<FittingLabel*>(makeLabel(&parent, QString(), QStringLiteral("-12345.67"), 0, 0, 930, 300,
                                                      screenFont(kSongTi, 12), palette::kBlack));
    // This is a precondition: at 12 points the text must overflow the cell, or the fitting checks
    // below would prove nothing.
    ASSERT_GT(QFontMetricsF(cell->font()).horizontalAdvance(cell->text()), cell->width());
    const QFont fitted = cell->fittedFont();
    EXPECT_LT(fitted.pointSizeF(), 12);
    EXPECT_LE(QFontMetricsF(fitted).horizontalAdvance(cell->text()), cell->width());
    // Drawn whole: the ink ends where the fitted text ends, short of the cell's edge.
    QImage image(cell->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    cell->render(&image);
    int lastInk = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) lastInk = x;
    // The last dark column may differ from the fitted advance by at most 3 pixels.
    EXPECT_NEAR(lastInk, QFontMetricsF(fitted).horizontalAdvance(cell->text()), 3);

    cell->setText(QStringLiteral("-12345678901234.67"));
    // Far too wide text stops shrinking near 8 points (±0.8) and does not go smaller.
    EXPECT_NEAR(cell->fittedFont().pointSizeF(), 8, 0.8);

    cell->setText(QStringLiteral("12.34"));
    // A value that already fits keeps the label's own font unchanged.
    EXPECT_EQ(cell->fittedFont(), cell->font());
}

TEST(DisplayScale, DefaultLetsTheChartScreenFillTheScreenWithoutLeavingIt) {
    const struct {
        int width, height;
        double scale;
    } cases[] = {{1920, 1080, 1.5}, {1920, 1040, 1.5}, {1366, 768, 1.25}, {1280, 1024, 1.5},
                 {1024, 768, 1.0},  {800, 600, 1.0},   {2560, 1440, 2.0}, {3840, 2160, 2.0}};
    for (const auto& c : cases) {
        const double s = defaultDisplayScale(c.width, c.height);
        EXPECT_EQ(s, c.scale) << c.width << "x" << c.height;
        // The chart screen is 11865 × 8115 twips; converted to pixels and multiplied by the scale,
        // it must fit within the screen's width and height.
        EXPECT_LE(11865 / twips::kTwipsPerPixel * s, c.width);
        EXPECT_LE(8115 / twips::kTwipsPerPixel * s, c.height);
    }
    // On a 1920×1080 screen the chart screen covers at least half of each side.
    EXPECT_GE(11865 / twips::kTwipsPerPixel * defaultDisplayScale(1920, 1080), 960);
    EXPECT_GE(8115 / twips::kTwipsPerPixel * defaultDisplayScale(1920, 1080), 540);
}

TEST(DisplayScale, SettingsFileRoundTripAndRefusals) {
    test::TempDir dir;
    const auto file = dir / "sub" / "display.conf";
    // A missing file yields nullopt, not a default scale.
    EXPECT_EQ(readDisplayScale(file), std::nullopt);
    // Each allowed scale must read back as written; 2 is written last, so it stays in the file.
    for (double s : kDisplayScales) {
        ASSERT_TRUE(writeDisplayScale(file, s).ok());
        EXPECT_EQ(readDisplayScale(file), s);
    }
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file holds a comment line listing the allowed scales, then the key line.
    EXPECT_EQ(text, "# 禾丰 display scale: 1, 1.25, 1.5 or 2\nscale=2\n");

    // These cases are refused, each reading as nullopt: a scale outside the list, trailing text,
    // an empty value, a wrong key and a negative value.
    for (const char* bad : {"scale=3\n", "scale=1.5x\n", "scale=\n", "zoom=1.5\n", "scale=-1\n"}) {
        std::ofstream(file) << bad;
        EXPECT_EQ(readDisplayScale(file), std::nullopt) << bad;
    }
    // CRLF line endings and comment lines are both accepted.
    std::ofstream(file) << "# comment\r\nscale=1.25\r\n";
    EXPECT_EQ(readDisplayScale(file), 1.25);

    // A FIFO in its place is no setting, and is not waited on.
    std::filesystem::remove(file);
    // Opening a FIFO for reading blocks until a writer appears, so this checks that the reader
    // never opens it as a plain file.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(readDisplayScale(file), std::nullopt);
}

// Where the settings live, also when neither a config folder nor a home is set and the
// temporary folder named is no folder: the path is still given, never an exception.
TEST(DisplayScale, SettingsPathFromTheEnvironment) {
    const struct {
        const char* xdg;
        const char* home;
        const char* tmpdir;
        const char* path;
    } cases[] = {
        {"/cfg", "/home/u", "/tmp", "/cfg/hefeng/display.conf"},
        {"", "/home/u", "/tmp", "/home/u/.config/hefeng/display.conf"},
        {nullptr, nullptr, "/var/tmp", "/var/tmp/hefeng/display.conf"},
        {nullptr, nullptr, "/nonexistent/tmp", "/tmp/hefeng/display.conf"},
    };
    // These values are restored after the loop; isNull tells an unset variable from one set to
    // empty.
    const QByteArray saved[] = {qgetenv("XDG_CONFIG_HOME"), qgetenv("HOME"), qgetenv("TMPDIR")};
    const char* names[] = {"XDG_CONFIG_HOME", "HOME", "TMPDIR"};
    for (const auto& c : cases) {
        const char* values[] = {c.xdg, c.home, c.tmpdir};
        for (int i = 0; i < 3; ++i)
            if (values[i])
                qputenv(names[i], values[i]);
            else
                qunsetenv(names[i]);
        // An empty XDG_CONFIG_HOME falls back to HOME/.config. With neither variable set, TMPDIR
        // is used, or /tmp when TMPDIR is not a folder.
        EXPECT_EQ(displaySettingsPath(), std::filesystem::path(c.path)) << c.path;
    }
    for (int i = 0; i < 3; ++i)
        if (saved[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], saved[i]);
}

class ScaleChoice : public ::testing::Test {
protected:
    void SetUp() override {
        // This must come before registering screens, so the menu's setting file lands in the
        // temporary config folder.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string()));
        // Cleared so that a scale factor inherited from the environment plays no part.
        qunsetenv("QT_SCALE_FACTOR");
        registerShellScreens(navigator);
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    QComboBox* choice(Screen* menu) {
        auto* box = menu->findChild<QComboBox*>(QStringLiteral("ComboScale"));
        EXPECT_NE(box, nullptr);
        return box;
    }

    test::TempDir dir;
    test::TempDir config;
    test::ScriptedDialogs dialogs;
    // Declared after dir and dialogs, so it is built after them and destroyed before them.
    Navigator navigator{dir.path(), dialogs};
};

TEST_F(ScaleChoice, MainMenuRemembersTheScaleAndRestartsOnlyWhenAsked) {
    Screen* menu = navigator.open(ScreenId::MainMenu);
    QComboBox* box = choice(menu);
    // Four entries, one per allowed scale; it shows 100% because the fresh config folder holds no
    // setting.
    ASSERT_EQ(box->count(), 4);
    EXPECT_EQ(box->currentText(), QStringLiteral("100%"));

    dialogs.confirmAnswers = {false};
    // setCurrentIndex does not emit activated, which fires only on a user's choice, so the test
    // emits it by hand.
    box->setCurrentIndex(2);
    emit box->activated(2);
    // Index 2 is 150%; the scale is saved before the question, so refusing the restart still keeps
    // 1.5.
    EXPECT_EQ(readDisplayScale(config / "hefeng" / "display.conf"), 1.5);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, QStringLiteral("显示比例已设为150%，重新启动后生效。现在重新启动吗？"));
    EXPECT_FALSE(navigator.restartRequested());
    // Refusing leaves only the menu open and requests no restart.
    EXPECT_EQ(navigator.openScreens().size(), 1u);

    QSignalSpy finished(&navigator, &Navigator::finished);
    dialogs.confirmAnswers = {true};
    box->setCurrentIndex(3);
    emit box->activated(3);
    // Saying yes saves 2, requests a restart, emits finished once and closes every screen.
    EXPECT_EQ(readDisplayScale(config / "hefeng" / "display.conf"), 2.0);
    EXPECT_TRUE(navigator.restartRequested());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(navigator.openScreens().empty());
}

}  // namespace
}  // namespace hf
