/*
 * Pins the exact Chinese summary line that summaryText builds from append and bar-import counts.
 * It also pins the sentence and title that importMessage and importMessageTitle give for each
 * failure kind. appendOf fills the shared counts from nine numbers in a fixed order, so each case
 * reads as one row. The cases show which counts always appear, which appear only when nonzero, and
 * when the line shrinks to the 已是最新 form. ImportCounts::add is checked to sum every field.
 */
#include "import/import_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/import_messages.h"

namespace hf {
namespace {

// Indexes c without checking its size, so every caller passes nine values in the order listed in
// the Case below.
AppendSummary appendOf(std::vector<std::int64_t> c) {
    AppendSummary s;
    s.records = c[0];
    s.stored = c[1];
    s.duplicates = c[2];
    s.rejected = c[3];
    s.otherMarket = c[4];
    s.futureDays = c[5];
    s.newStocks = c[6];
    s.renamedStocks = c[7];
    s.trailingBytes = c[8];
    return s;
}

// The line after an append: every count once, the left-out ones only when there are any.
TEST(ImportSummary, AppendLines) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> counts;  // records stored duplicates rejected otherMarket future new renamed trailing
        const char* line;
    };
    // When nothing is stored the line still keeps its full form if a rename or a future day was
    // seen, as the last two cases show; otherwise it shrinks to 已是最新, with 他市 or the all-stored
    // clause added only when they apply.
    const Case cases[] = {
        {"first append",
         {240, 240, 0, 0, 0, 0, 8, 0, 0},
         "读入240条 存入240条 重复0条 代码无效0条 他市0条 新股8只 更名0只"},
        {"some of each",
         {20, 9, 5, 2, 1, 3, 1, 2, 17},
         "读入20条 存入9条 重复5条 代码无效2条 他市1条 新股1只 更名2只 日期晚于今天3条 末尾不完整17字节已忽略"},
        {"the same file again", {240, 0, 240, 0, 0, 0, 0, 0, 0}, "已是最新：没有新的日线，读入的240条都已存放"},
        {"only another market", {4, 0, 0, 0, 4, 0, 0, 0, 0}, "已是最新：没有新的日线 他市4条"},
        {"an empty file", {0, 0, 0, 0, 0, 0, 0, 0, 0}, "已是最新：没有新的日线"},
        {"only renames", {3, 0, 3, 0, 0, 0, 0, 1, 0}, "读入3条 存入0条 重复3条 代码无效0条 他市0条 新股0只 更名1只"},
        {"only future days",
         {2, 0, 0, 0, 0, 2, 0, 0, 0},
         "读入2条 存入0条 重复0条 代码无效0条 他市0条 新股0只 更名0只 日期晚于今天2条"},
    };
    for (const Case& c : cases) EXPECT_EQ(summaryText(appendOf(c.counts)), c.line) << c.what;
}

TEST(ImportSummary, BarImportLines) {
    BarImportSummary first;
    // Assigning through the ImportCounts base sets the shared counts and leaves the bar-only
    // fields to be set after it.
    static_cast<ImportCounts&>(first) = appendOf({38654, 38654, 0, 0, 0, 0, 40, 0, 0});
    first.derived = 38654;
    first.skippedFiles = 1;
    // The bar import labels the rejected count 超限 where append says 代码无效, and it always adds 计算
    // and 跳过文件.
    EXPECT_EQ(summaryText(first),
              "读入38654条 存入38654条 重复0条 超限0条 他市0条 新股40只 更名0只 计算38654条 跳过文件1个");

    BarImportSummary everything;
    static_cast<ImportCounts&>(everything) = appendOf({10, 6, 1, 1, 0, 2, 1, 1, 5});
    everything.derived = 6;
    everything.skippedFiles = 3;
    everything.noName = 1;
    everything.impliedEvents = 2;
    everything.atLimit = 1;
    everything.otherMarketFiles = 2;
    EXPECT_EQ(summaryText(everything),
              "读入10条 存入6条 重复1条 超限1条 他市0条 新股1只 更名1只 计算6条 跳过文件3个 无名称1只 除权除息2次 "
              "日期晚于今天2条 末尾不完整5字节已忽略 按上限存入1条 他市日线文件2个未存入");

    BarImportSummary nothingNew;
    nothingNew.skippedFiles = 3;
    nothingNew.otherMarketFiles = 1;
    // In the shrunk form, skippedFiles 3 with one other-market file prints 跳过文件2个, while the full
    // line above prints skippedFiles as set.
    EXPECT_EQ(summaryText(nothingNew), "已是最新：没有新的日线 跳过文件2个 他市日线文件1个未存入");
}

// The bar import adds the counts of the import files among its sources to its own.
TEST(ImportSummary, CountsAddUp) {
    ImportCounts sum = appendOf({1, 2, 3, 4, 5, 6, 7, 8, 9});
    sum.add(appendOf({10, 20, 30, 40, 50, 60, 70, 80, 90}));
    const ImportCounts expected = appendOf({11, 22, 33, 44, 55, 66, 77, 88, 99});
    // Wrapping both sums in AppendSummary compares the text of every field at once; two of the
    // summed fields are then also checked directly.
    EXPECT_EQ(summaryText(AppendSummary{sum}), summaryText(AppendSummary{expected}));
    EXPECT_EQ(sum.trailingBytes, 99);
    EXPECT_EQ(sum.futureDays, 66);
}

TEST(ImportMessages, OneSentenceAndTitlePerFailure) {
    struct Case {
        ImportMessage message;
        const char* detail;
        const char* text;
        const char* title;
    };
    // For a faulty file or missing bars the detail follows on a new line. For the interrupted
    // cases it follows a colon, and a second line says the stored data is intact.
    const Case cases[] = {
        {ImportMessage::ImportFileFaulty, "", "数据文件可能有误，请检查", "文件有误"},
        {ImportMessage::ImportFileFaulty, "文件只有 20 条完整记录，至少需要 21 条。",
         "数据文件可能有误，请检查\n文件只有 20 条完整记录，至少需要 21 条。", "文件有误"},
        {ImportMessage::AppendInterrupted, "无法写入 a.day：磁盘空间不足",
         "数据追加中断：无法写入 a.day：磁盘空间不足\n已存放的数据完好无损，排除故障后重新追加即可补全。", "追加数据"},
        {ImportMessage::ImportInterrupted, "无法写入 a.day：磁盘空间不足",
         "导入中断：无法写入 a.day：磁盘空间不足\n已存放的数据完好无损，排除故障后重新导入即可补全。", "导入日线"},
        {ImportMessage::NoDailyBars, "", "所选位置没有可导入的日线数据", "文件有误"},
        {ImportMessage::NoDailyBars, "以下文件未导入：\nx.txt：无法识别的文件格式",
         "所选位置没有可导入的日线数据\n以下文件未导入：\nx.txt：无法识别的文件格式", "文件有误"},
        {ImportMessage::EverySourceRefused, "", "没有存入任何日线：所有来源都被拒绝（原因见上）", "导入日线"},
        {ImportMessage::NotANameList, "", "所选文件不是名称表（每行一个代码和名称）", "文件有误"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(importMessage(c.message, c.detail), c.text) << c.text;
        EXPECT_EQ(importMessageTitle(c.message), c.title) << c.text;
    }
}

}  // namespace
}  // namespace hf
