#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/store_builder.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf::test {

// A small Shenzhen market for the command-line tests: 000001 and 000002 with five days each
// (latest ReversalCount 3 and 1, ChangeRate 0.05 and -0.02; 000002 has a signal on day 2) and
// 000004 without a day file.
class ShenzhenCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        StoreBuilder b(dir.path());
        auto a = plainDays(5), c = plainDays(5);
        a.back().ReversalCount = 3;
        a.back().ChangeRate = 0.05f;
        c.back().ReversalCount = 1;
        c.back().ChangeRate = -0.02f;
        a.back().RefPrice = c.back().RefPrice = 10;  // a change beside its reference price
        c[1].SignalCode = 2;
        b.name(Market::Shenzhen, "000001", "平安银行").days(Market::Shenzhen, "000001", a);
        b.name(Market::Shenzhen, "000002", "万科").days(Market::Shenzhen, "000002", c);
        b.name(Market::Shenzhen, "000004", "无数据");
    }
    CliRun cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--appdir", dir.path().string()});
        return runCli(args);
    }
    TempDir dir;
};

}  // namespace hf::test
