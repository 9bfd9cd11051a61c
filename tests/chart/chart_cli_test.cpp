#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "chart/cli_store_fixture.h"
#include "query/market_lists.h"
#include "store/store.h"

namespace hf {
namespace {

class ChartCli : public test::ShenzhenCliTest {};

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
