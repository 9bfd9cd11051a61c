#pragma once

// The refusals both front ends give for the same formula file: the screening screen shows each
// in a message box, hefeng-cli prints it on stderr. Each row is driven through the screen by
// the screen test and through the CLI by the CLI test; both must give the row's text.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "query/formula.h"
#include "query/formula_codec.h"
#include "query/screening_store_fixture.h"
#include "support/temp_dir.h"

namespace hf::test {

enum class ScreenStep {
    Open,               // opening the screen
    SelectFirstAndRun,  // selecting formula 1, then 开始选股
};

struct RefusalCase {
    const char* name;
    std::function<void(const std::filesystem::path& formulaFile)> setup;
    ScreenStep screenStep;
    std::vector<std::string> cliArgs;
    std::string message;  // "{file}" stands for the formula file's path
};

inline void storeOne(const std::filesystem::path& file, const std::function<void(Formula&)>& change) {
    Formula f = Formula::defaults();
    change(f);
    FormulaRecord r;
    fillRecord(r, f, "一号");
    ASSERT_TRUE(writeFormula(file, 1, r).ok());
}

inline const std::vector<RefusalCase>& refusalCases() {
    static const std::vector<RefusalCase> cases = {
        {"a partial record at the end",
         [](const std::filesystem::path& file) { writeBytes(file, std::vector<std::byte>(743 + 10, std::byte{0})); },
         ScreenStep::Open,
         {"formulas"},
         "公式文件 {file} 有误：文件长度不是743的整数倍，末尾不完整的记录未读入；"},
        {"more than 255 formulas",
         [](const std::filesystem::path& file) { writeBytes(file, std::vector<std::byte>(743 * 256, std::byte{0})); },
         ScreenStep::Open,
         {"formulas"},
         "公式文件 {file} 有误：文件中有256个公式，只读入前255个，不能再增加公式。"},
        {"an operand typed wrong",
         [](const std::filesystem::path& file) {
             storeOne(file, [](Formula& f) {
                 f[ConditionId::Focus2] = {.on = true, .compare = Compare::Greater, .left = "焦点5", .right = "焦点3"};
             });
         },
         ScreenStep::SelectFirstAndRun,
         {"screen", "sh", "--number", "1"},
         "焦点价位条件2中的“焦点5”不是可选的数值名称，请从列表中选择"},
        {"a day count above the window's byte",
         [](const std::filesystem::path& file) {
             storeOne(file, [](Formula& f) { f[GroupId::PriceRatio1].dayCount = 300; });
         },
         ScreenStep::SelectFirstAndRun,
         {"screen", "sh", "--number", "1"},
         "查找天数必须在1到255之间，现为300天"},
        {"a negative day count",
         [](const std::filesystem::path& file) { storeOne(file, [](Formula& f) { f[GroupId::Ed].dayCount = -5; }); },
         ScreenStep::SelectFirstAndRun,
         {"screen", "sh", "--number", "1"},
         "ED值条件的天数必须在0到255之间"},
    };
    return cases;
}

inline std::string expectedText(const RefusalCase& c, const std::filesystem::path& formulaFile) {
    std::string text = c.message;
    const auto at = text.find("{file}");
    if (at != std::string::npos) text.replace(at, 6, formulaFile.string());
    return text;
}

}  // namespace hf::test
