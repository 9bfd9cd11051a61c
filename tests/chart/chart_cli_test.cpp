#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "chart/store_builder.h"
#include "query/market_lists.h"
#include "store/store.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

using test::plainDays;

class ChartCli : public ::testing::Test {
protected:
    void SetUp() override {
        test::StoreBuilder b(dir.path());
        auto a = plainDays(5), c = plainDays(5);
        a.back().ReversalCount = 3;
        a.back().ChangeRate = 0.05f;
        c.back().ReversalCount = 1;
        c.back().ChangeRate = -0.02f;
        c[1].SignalCode = 2;
        b.name(Market::Shenzhen, "000001", "平安银行").days(Market::Shenzhen, "000001", a);
        b.name(Market::Shenzhen, "000002", "万科").days(Market::Shenzhen, "000002", c);
        b.name(Market::Shenzhen, "000004", "无数据");
    }
    test::CliRun cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--appdir", dir.path().string()});
        return test::runCli(args);
    }
    test::TempDir dir;
};

TEST_F(ChartCli, ChartDrawsThePictureOfAWindow) {
    const auto png = dir / "chart.png";
    auto run = cli({"chart", "sz", "000002", "--png", png.string(), "--end", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "File\tFirst\tLast\tDays\n" + png.string() + "\t1\t3\t3\n");
    QImage image(QString::fromStdString(png.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 791);
    EXPECT_EQ(image.pixelColor(700, 2040 / 15 + 20), QColor(0, 0, 0x40));

    EXPECT_EQ(cli({"chart", "sz", "000004", "--png", png.string()}).status, 1);
    EXPECT_EQ(cli({"chart", "sz", "000002", "--png", png.string(), "--end", "6"}).status, 2);
    EXPECT_EQ(cli({"chart", "sz", "000002"}).status, 2);
}

}  // namespace
}  // namespace hf
