/*
 * Checks that the screenshot tours, scripts/screenshots.sh and the pictures in docs/screens agree.
 * Every documented picture must be made by a tour step or by the script, every made picture must
 * be kept, no picture may be made twice, and the script must run every named tour. The fixture
 * skips when there is no source tree; tour::named's lookup is tested on its own.
 */
#include "app/screenshot_tours.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

// The checkout's tree: the tests below compare its files with the tours.
fs::path sourceDir() { return fs::path(test::sourceTreeRoot()); }

class ScreenshotTours : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::sourceTreeRoot()) GTEST_SKIP() << "no source tree";
    }
};

std::string screenshotScript() {
    std::ifstream in(sourceDir() / "scripts/screenshots.sh");
    // A missing script reads as an empty string, which the first test's ASSERT on the script's
    // pictures catches.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How many steps of all tours write each picture.
std::map<std::string, int> tourPictures() {
    std::map<std::string, int> pictures;
    for (const tour::Named& t : tour::kTours)
        for (const TourStep& step : t.steps)
            if (step.takesPicture()) ++pictures[step.name];
    return pictures;
}

// The pictures the script draws itself, with the command line, as "$out/NAME.png".
std::set<std::string> scriptPictures() {
    const std::string script = screenshotScript();
    // Captures only names made of letters, digits, '_' and '-', between "$out/" and ".png".
    const std::regex written(R"(\$out/([A-Za-z0-9_-]+)\.png)");
    std::set<std::string> pictures;
    for (auto it = std::sregex_iterator(script.begin(), script.end(), written); it != std::sregex_iterator(); ++it)
        pictures.insert((*it)[1].str());
    return pictures;
}

std::set<std::string> documentedPictures() {
    std::set<std::string> pictures;
    for (const auto& entry : fs::directory_iterator(sourceDir() / "docs/screens"))
        if (entry.path().extension() == ".png") pictures.insert(entry.path().stem().string());
    return pictures;
}

TEST_F(ScreenshotTours, EveryPictureOfTheDocsIsMadeByTheRunAndEveryPictureMadeIsInTheDocs) {
    std::set<std::string> made = scriptPictures();
    ASSERT_FALSE(made.empty()) << "the script's own pictures are written as \"$out/NAME.png\"";
    // Made pictures are the union of the script's and the tours'.
    for (const auto& [name, steps] : tourPictures()) made.insert(name);
    const std::set<std::string> documented = documentedPictures();
    for (const std::string& name : documented)
        EXPECT_TRUE(made.count(name)) << "docs/screens/" << name
                                      << ".png is made by no step of a tour nor by the script";
    for (const std::string& name : made)
        EXPECT_TRUE(documented.count(name)) << name << ".png is made but not kept in docs/screens";
}

TEST_F(ScreenshotTours, NoTwoStepsWriteOnePicture) {
    for (const auto& [name, steps] : tourPictures()) EXPECT_EQ(steps, 1) << name;
    // A name drawn by both the script and a tour also counts as made twice.
    for (const std::string& name : scriptPictures()) EXPECT_EQ(tourPictures().count(name), 0u) << name;
}

// A tour the script does not run makes none of its pictures.
TEST_F(ScreenshotTours, TheScriptRunsEveryTour) {
    const std::string script = screenshotScript();
    for (const tour::Named& t : tour::kTours) {
        if (&t == &tour::kTours[0]) continue;  // the one run without a name
        // The trailing space keeps a tour whose name is a prefix of another from passing on the
        // longer name's line.
        EXPECT_NE(script.find("HEFENG_SCREENSHOT_TOUR=" + std::string(t.name) + " "), std::string::npos) << t.name;
    }
}

TEST(ScreenshotTourNames, ChooseTheirTour) {
    EXPECT_EQ(tour::named(""), &tour::kFull);
    EXPECT_EQ(tour::named("full"), &tour::kFull);
    EXPECT_EQ(tour::named("first-start"), &tour::kFirstStart);
    // Names match case-sensitively.
    EXPECT_EQ(tour::named("First-start"), nullptr);
    EXPECT_EQ(tour::named("nosuch"), nullptr);
}

}  // namespace
}  // namespace hf
