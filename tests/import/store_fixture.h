#pragma once

// Small stores and imports for the append tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "base/le.h"
#include "import/append.h"
#include "import/demo_import.h"
#include "import/import_record.h"
#include "store/leftovers.h"
#include "store/startup.h"
#include "support/temp_dir.h"

namespace hf::test {

// The append without the final flush to disk, which tests do not need and which waits for
// every other writer of the file system.
inline AppendOutcome append(const std::filesystem::path& app, const std::filesystem::path& import,
                            AppendOptions options = {}) {
    options.flush = false;
    // As every writing command does first.
    if (auto s = removeLeftovers(app); !s) return AppendOutcome{{}, s.error()};
    return appendImportFile(app, import, options);
}

// The counts of a summary, for comparing two of them at once.
inline std::array<std::int64_t, 9> summaryFields(const AppendSummary& s) {
    return {s.records,   s.stored,        s.duplicates,    s.rejected,    s.otherMarket,
            s.newStocks, s.renamedStocks, s.trailingBytes, s.filesWritten};
}

inline ImportRecord makeImport(std::string_view nameUtf8, std::string_view code, float market, std::int32_t date) {
    ImportRecord r;
    r.setNameBytes(utf8ToGbk(nameUtf8));
    r.setCodeBytes(code);
    r.setMarket(market);
    StockDayRecord d;
    d.Date = date;
    d.Open = date % 1000 * 10;
    d.Close = date % 1000 * 11;
    d.Volume = 1000;
    r.setDay(d);
    return r;
}

// A stored day: the given date, every other byte set to fill.
inline std::vector<std::byte> dayBytes(std::int32_t date, int fill) {
    std::vector<std::byte> b(192, std::byte(fill));
    le::putI32(b.data(), date);
    return b;
}

inline void writeDays(const std::filesystem::path& path, const std::vector<std::int32_t>& dates) {
    std::vector<std::byte> all;
    for (auto d : dates) {
        const auto b = dayBytes(d, 0x11);
        all.insert(all.end(), b.begin(), b.end());
    }
    writeBytes(path, all);
}

inline std::vector<std::int32_t> storedDates(const std::filesystem::path& path) {
    const auto bytes = readBytes(path);
    std::vector<std::int32_t> dates;
    for (std::size_t i = 0; i + 192 <= bytes.size(); i += 192) dates.push_back(le::getI32(bytes.data() + i));
    return dates;
}

inline void copyTree(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::copy(from, to,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

// Every file below dir by relative path.
inline std::set<std::string> treeFiles(const std::filesystem::path& dir) {
    std::set<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        files.insert(std::filesystem::relative(e.path(), dir).string() + (e.is_directory() ? "/" : ""));
    return files;
}

inline void expectSameTree(const std::filesystem::path& expected, const std::filesystem::path& actual,
                           std::uint32_t seed) {
    const auto files = treeFiles(expected);
    ASSERT_EQ(files, treeFiles(actual)) << "seed " << seed;
    for (const auto& f : files) {
        if (f.ends_with("/")) continue;
        EXPECT_TRUE(readBytes(expected / f) == readBytes(actual / f)) << "seed " << seed << ": " << f;
    }
}

// A random store under dir (name tables and day files keeping the store's invariants, some of
// them missing or empty) and a random import file for it; returns the import's path, which
// lies outside the store.
// With longHistory the day files hold 500 to 900 days and most imported days are later than
// the stored ones, the way a daily append meets a store of years.
inline std::filesystem::path randomStoreAndImport(std::mt19937& rng, const std::filesystem::path& dir,
                                                  bool longHistory = false) {
    namespace fs = std::filesystem;
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    fs::create_directories(dir / "app");
    const fs::path app = dir / "app";
    EXPECT_TRUE(prepareStore(app).empty());
    if (uniform(0, 9) == 0) fs::remove(app / "shname.tbl");
    if (uniform(0, 9) == 0) fs::remove_all(app / "szdata");

    const std::vector<std::string> names = {utf8ToGbk("浦发银行"),
                                            utf8ToGbk("万科A"),
                                            utf8ToGbk("深发展"),
                                            utf8ToGbk("上海机场"),
                                            "ST AB",
                                            utf8ToGbk("新名"),
                                            "X"};
    std::vector<std::string> codes[2];
    for (int m = 0; m < 2; ++m) {
        std::set<std::string> pool;
        const int count = uniform(1, 8);
        while (static_cast<int>(pool.size()) < count) {
            const int kind = uniform(0, 9);
            // Letter codes in both cases: "A5B" and "a5b" are two codes of the name table that
            // share one day file.
            pool.insert(kind == 0   ? std::to_string(uniform(1, 99))
                        : kind == 1 ? "A" + std::to_string(uniform(1, 9)) + "B"
                        : kind == 2 ? "a" + std::to_string(uniform(1, 9)) + "b"
                                    : std::to_string(uniform(600000, 600030)));
        }
        codes[m].assign(pool.begin(), pool.end());
        std::shuffle(codes[m].begin(), codes[m].end(), rng);
        const fs::path table = app / (m == 0 ? "shname.tbl" : "szname.tbl");
        if (fs::exists(table)) {
            std::vector<std::byte> raw;
            for (const auto& c : codes[m]) {
                if (uniform(0, 2) == 0) continue;  // not yet known
                std::array<std::byte, 16> r;
                r.fill(std::byte{' '});
                r[0] = std::byte(uniform(0, 255));
                r[15] = std::byte(uniform(0, 255));
                std::copy_n(reinterpret_cast<const std::byte*>(c.data()), c.size(), r.begin() + 1);
                const auto& n = names[static_cast<std::size_t>(uniform(0, static_cast<int>(names.size()) - 1))];
                std::copy_n(reinterpret_cast<const std::byte*>(n.data()), n.size(), r.begin() + 7);
                raw.insert(raw.end(), r.begin(), r.end());
            }
            writeBytes(table, raw);
        }
        const fs::path days = app / (m == 0 ? "shdata" : "szdata");
        if (!fs::exists(days)) continue;
        std::set<std::string> withFile;  // upper-cased: one day file per code in any letter case
        for (const auto& c : codes[m]) {
            const int kind = uniform(0, 5);
            if (kind == 0) continue;  // no day file
            std::string upper = c;
            for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (!withFile.insert(upper).second) continue;
            std::set<std::int32_t> dates;
            const int count = kind == 1 ? 0 : longHistory ? uniform(500, 900) : uniform(1, 30);
            while (static_cast<int>(dates.size()) < count)
                dates.insert(20240000 + uniform(1, longHistory ? 1000 : 120));
            std::vector<std::byte> raw;
            for (auto d : dates) {
                std::vector<std::byte> r(192);
                for (auto& b : r) b = std::byte(uniform(0, 255));
                le::putI32(r.data(), d);
                raw.insert(raw.end(), r.begin(), r.end());
            }
            // Now and then the partial record that an interrupted append leaves at the end.
            if (uniform(0, 5) == 0) raw.resize(raw.size() + static_cast<std::size_t>(uniform(1, 191)), std::byte{0x5C});
            writeBytes(days / (c + ".day"), raw);
        }
    }

    std::vector<std::byte> imp;
    const int n = uniform(1, 150);
    for (int i = 0; i < n; ++i) {
        std::array<std::byte, 212> r;
        for (auto& b : r) b = std::byte(uniform(0, 255));
        const int kind = uniform(0, 39);
        const float market = kind == 0 ? 3.0f : kind == 1 ? 0.0f : kind == 2 ? 1.5f : static_cast<float>(uniform(1, 2));
        const int m = market == 2.0f ? 1 : 0;
        std::string code = codes[m][static_cast<std::size_t>(uniform(0, static_cast<int>(codes[m].size()) - 1))];
        if (kind == 3) code = "../x";
        if (kind == 4) code = "1234567";
        if (kind == 5) code = " " + code;                               // surrounding blanks are trimmed
        if (kind == 6) code = std::to_string(uniform(600031, 600040));  // a stock never seen
        std::fill_n(r.begin(), 16, std::byte{' '});
        const auto& name = names[static_cast<std::size_t>(uniform(0, static_cast<int>(names.size()) - 1))];
        std::copy_n(reinterpret_cast<const std::byte*>(name.data()), name.size(), r.begin());
        std::copy_n(reinterpret_cast<const std::byte*>(code.data()), std::min<std::size_t>(8, code.size()),
                    r.begin() + 8);
        le::putF32(r.data() + 16, market);
        le::putI32(r.data() + 20, 20240000 + (!longHistory         ? uniform(1, 120)
                                              : uniform(0, 4) == 0 ? uniform(1, 1000)
                                                                   : uniform(990, 1100)));
        imp.insert(imp.end(), r.begin(), r.end());
    }
    if (uniform(0, 4) == 0) imp.resize(imp.size() + static_cast<std::size_t>(uniform(1, 211)), std::byte{7});
    const fs::path path = dir / "import.day";
    writeBytes(path, imp);
    return path;
}

}  // namespace hf::test
