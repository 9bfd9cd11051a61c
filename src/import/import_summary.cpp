#include "import/import_summary.h"

#include <string_view>

namespace hf {
namespace {

// " 读入5条": a count with its word before and its unit after, led by one blank.
void addCount(std::string& text, std::string_view word, std::int64_t n, std::string_view unit) {
    if (!text.empty()) text += ' ';
    text.append(word).append(std::to_string(n)).append(unit);
}

void addIfAny(std::string& text, std::string_view word, std::int64_t n, std::string_view unit) {
    if (n > 0) addCount(text, word, n, unit);
}

// Nothing was stored or changed and nothing was left out that the user would want to know of.
bool upToDate(const ImportCounts& c) {
    return c.stored == 0 && c.newStocks == 0 && c.renamedStocks == 0 && c.rejected == 0 && c.futureDays == 0 &&
           c.trailingBytes == 0;
}

std::string upToDateText(const ImportCounts& c) {
    std::string text = "已是最新：没有新的日线";
    if (c.records > 0 && c.duplicates == c.records) text += "，读入的" + std::to_string(c.records) + "条都已存放";
    addIfAny(text, "他市", c.otherMarket, "条");
    return text;
}

// The counts both kinds of import have; rejectedWord says what a rejected day is for this kind.
std::string countsText(const ImportCounts& c, std::string_view rejectedWord) {
    std::string text;
    addCount(text, "读入", c.records, "条");
    addCount(text, "存入", c.stored, "条");
    addCount(text, "重复", c.duplicates, "条");
    addCount(text, rejectedWord, c.rejected, "条");
    addCount(text, "他市", c.otherMarket, "条");
    addCount(text, "新股", c.newStocks, "只");
    addCount(text, "更名", c.renamedStocks, "只");
    return text;
}

void addLeftOut(std::string& text, const ImportCounts& c) {
    addIfAny(text, "日期晚于今天", c.futureDays, "条");
    addIfAny(text, "末尾不完整", c.trailingBytes, "字节已忽略");
}

}  // namespace

void ImportCounts::add(const ImportCounts& other) {
    records += other.records;
    stored += other.stored;
    duplicates += other.duplicates;
    rejected += other.rejected;
    otherMarket += other.otherMarket;
    futureDays += other.futureDays;
    newStocks += other.newStocks;
    renamedStocks += other.renamedStocks;
    trailingBytes += other.trailingBytes;
}

std::string summaryText(const AppendSummary& s) {
    if (upToDate(s)) return upToDateText(s);
    std::string text = countsText(s, "代码无效");
    addLeftOut(text, s);
    return text;
}

std::string summaryText(const BarImportSummary& s) {
    if (upToDate(s)) {
        std::string text = upToDateText(s);
        addIfAny(text, "跳过文件", s.skippedFiles - s.otherMarketFiles, "个");
        addIfAny(text, "他市日线文件", s.otherMarketFiles, "个未存入");
        return text;
    }
    std::string text = countsText(s, "超限");
    addCount(text, "计算", s.derived, "条");
    addCount(text, "跳过文件", s.skippedFiles, "个");
    addIfAny(text, "无名称", s.noName, "只");
    addIfAny(text, "除权除息", s.impliedEvents, "次");
    addLeftOut(text, s);
    addIfAny(text, "按上限存入", s.atLimit, "条");
    addIfAny(text, "他市日线文件", s.otherMarketFiles, "个未存入");
    return text;
}

}  // namespace hf
