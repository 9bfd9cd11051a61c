// Real daily bars of 40 Shanghai and Shenzhen stocks turned into import files and appended.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "base/gbk.h"
#include "base/le.h"
#include "import/append.h"
#include "import/demo_import.h"
#include "import/import_check.h"
#include "import/store_fixture.h"
#include "store/record_file.h"
#include "store/startup.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

// Fields as loadSample reads each 32-byte day record: date, open, high, low and close at offsets 0
// to 16, amount as a float at 20, and volume at 24.
struct Bar {
    std::int32_t date, open, high, low, close, volume;
    float amount;
};

struct Stock {
    std::string code;  // six digits
    // 1.0 for files under sh and 2.0 for files under sz, the float the import record carries.
    float market;
    std::string name;  // UTF-8
    std::vector<Bar> bars;
};

// Names come from names.csv lines of the form stem,name, keyed by a file stem such as sh600000; a
// stock missing from the file gets an empty name through the map's operator[].
std::vector<Stock> loadSample() {
    const fs::path dir = test::sharedDataDir() / "tdx-sample";
    std::map<std::string, std::string> names;
    std::ifstream csv(dir / "names.csv");
    for (std::string line; std::getline(csv, line);) {
        const auto comma = line.find(',');
        // Lines without a comma are skipped.
        if (comma != std::string::npos) names[line.substr(0, comma)] = line.substr(comma + 1);
    }
    std::vector<Stock> stocks;
    for (const char* market : {"sh", "sz"}) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir / "vipdoc" / market / "lday")) files.push_back(e.path());
        // Sorting fixes the stock order, and so the order of every record built from it,
        // regardless of directory iteration order.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            const std::string stem = f.stem().string();  // sh600000
            Stock s{stem.substr(2), std::string(market) == "sh" ? 1.0f : 2.0f, names[stem], {}};
            const auto raw = test::readBytes(f);
            // A trailing piece shorter than 32 bytes is ignored.
            for (std::size_t i = 0; i + 32 <= raw.size(); i += 32) {
                const std::byte* p = raw.data() + i;
                s.bars.push_back({le::getI32(p), le::getI32(p + 4), le::getI32(p + 8), le::getI32(p + 12),
                                  le::getI32(p + 16), le::getI32(p + 24), le::getF32(p + 20)});
            }
            stocks.push_back(std::move(s));
        }
    }
    return stocks;
}

// Prices from hundredths to thousandths of a yuan, volume in hands, amount in thousands.
ImportRecord importOf(const Stock& s, const Bar& b) {
    ImportRecord r;
    r.setNameBytes(utf8ToGbk(s.name));
    r.setCodeBytes(s.code);
    r.setMarket(s.market);
    StockDayRecord d;
    d.Date = b.date;
    // For example, a price of 1023 becomes 10230, and a volume of 12345 becomes 123 with the
    // remainder dropped.
    d.Open = b.open * 10;
    d.High = b.high * 10;
    d.Low = b.low * 10;
    d.Close = b.close * 10;
    d.Volume = b.volume / 100;
    d.Amount = static_cast<std::int32_t>(b.amount / 1000);
    // RefPrice is the open in yuan as a float, so 1023 becomes 10.23.
    d.RefPrice = static_cast<float>(b.open) / 100;
    r.setDay(d);
    return r;
}

TEST(RealData, ShuffledHistoryInTwoFilesStoresEveryBarInOrder) {
    const auto stocks = loadSample();
    ASSERT_EQ(stocks.size(), 40u);
    // The later half of every history first, then the earlier half, each file shuffled: the
    // second append puts days before every stored day.
    std::vector<ImportRecord> late, early;
    std::size_t total = 0;
    for (const auto& s : stocks) {
        for (std::size_t i = 0; i < s.bars.size(); ++i)
            (i >= s.bars.size() / 2 ? late : early).push_back(importOf(s, s.bars[i]));
        total += s.bars.size();
    }
    EXPECT_EQ(total, 38654u);
    // A fixed seed makes both shuffles reproducible; the second continues the same generator, so
    // it depends on the first.
    std::mt19937 rng(3);
    std::shuffle(late.begin(), late.end(), rng);
    std::shuffle(early.begin(), early.end(), rng);
    test::TempDir dir;
    // An empty result from prepareStore means the store was set up without complaint.
    ASSERT_TRUE(prepareStore(dir / "app").empty());
    ASSERT_TRUE(writeImportFile(dir / "late.day", late).ok());
    ASSERT_TRUE(writeImportFile(dir / "early.day", early).ok());
    // No name of these 40 stocks holds "上" or "深": the screen's check refuses such a file,
    // however long; the append itself does not depend on the check.
    EXPECT_FALSE(checkImportFile(dir / "late.day")->passed);

    // The late half goes first, so all 40 stocks are new, and every day of the early half must
    // then land before the stored ones.
    auto first = test::append(dir / "app", dir / "late.day");
    ASSERT_FALSE(first.error);
    EXPECT_EQ(first.summary.newStocks, 40);
    auto second = test::append(dir / "app", dir / "early.day");
    ASSERT_FALSE(second.error);
    // Together the two appends store every bar exactly once.
    EXPECT_EQ(first.summary.stored + second.summary.stored, static_cast<std::int64_t>(total));

    for (const auto& s : stocks) {
        const fs::path path = dir / "app" / (s.market == 1 ? "shdata" : "szdata") / (s.code + ".day");
        // Each day file must hold the stock's bars in their original date order with prices scaled
        // by ten, despite the shuffled input.
        auto file = DayFile::open(path, RecordFile::Access::ReadOnly);
        ASSERT_TRUE(file.ok()) << s.code;
        auto days = file->readRange(1, file->count());
        ASSERT_EQ(days->size(), s.bars.size()) << s.code;
        for (std::size_t i = 0; i < s.bars.size(); ++i) {
            ASSERT_EQ((*days)[i].Date, s.bars[i].date) << s.code;
            ASSERT_EQ((*days)[i].Close, s.bars[i].close * 10) << s.code;
            ASSERT_EQ((*days)[i].High, s.bars[i].high * 10) << s.code;
        }
    }
    const auto sh = *readNameTable(dir / "app" / "shname.tbl");
    const auto sz = *readNameTable(dir / "app" / "szname.tbl");
    // Each stock gets exactly one entry across the two name tables, and every Shanghai name is
    // non-empty.
    EXPECT_EQ(sh.size() + sz.size(), 40u);
    for (const auto& n : sh) EXPECT_FALSE(n.name().empty()) << n.code();
}

}  // namespace
}  // namespace hf
