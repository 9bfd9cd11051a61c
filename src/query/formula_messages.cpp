/*
 * Turns each FormulaMessage into its sentence and box title from one table, and carries the query
 * side's refusals as Refused errors coded kFirstFormulaCode plus the table position. Several
 * refusals are packed into one error whose args list every code, argument count and arguments in
 * turn. eachRefusal unpacks that error by rebuilding each refusal from the table.
 */
#include "query/formula_messages.h"

#include <cstdlib>
#include <iterator>

namespace hf {
namespace {

struct MessageText {
    FormulaMessage kind;
    const char* text;
    const char* title;
};

using M = FormulaMessage;
// A row's position plus kFirstFormulaCode is its error code, so a row moves only together with its
// enumerator.
constexpr MessageText kMessages[] = {
    {M::ConfirmAdd, "你确认要增加此公式吗", "增加公司"},
    {M::ConfirmOverwrite, "你确认要更改此选股条件吗？", "条件更改"},
    {M::ConfirmDelete, "你确认要删除公式“%1”吗？删除后不能恢复", "删除公式"},
    {M::NoName, "请输入公式的名称", "公式无名称"},
    {M::DuplicateName, "公式中已有此名称公式,请输入新公式名称", "名称重复"},
    {M::BookFull, "公式库中已有255个公式，不能再增加，请用<编辑保存>改写已有的公式", "公式已满"},
    {M::NoneSelected, "没有选择公式，请用<新增公式>加入公式", "公式为空"},
    {M::NoneSelectedToDelete, "没有选择公式，请先在列表中选择要删除的公式", "公式为空"},
    {M::BookEmpty, "公式库中没有存公式，请用<新增公式>加入公式", "公式为空"},
    {M::NoSuchNumber, "公式库中没有第%1个公式", "公式为空"},
    {M::NoSuchName, "公式库中没有名为“%1”的公式", "公式为空"},
    {M::DamagedFile, "公式文件 %1 有误：%2", "公式文件有误"},
    {M::PartialTail, "文件长度不是743的整数倍，末尾不完整的记录未读入；", "公式文件有误"},
    {M::TooMany, "文件中有%1个公式，只读入前255个，不能再增加公式。", "公式文件有误"},
    {M::FileError, "%1", "公式文件有误"},
    {M::NotANumber, "请输入数字", "数字"},
    {M::DayCountBelowOne, "天数有误，天数至少为1，已改为1", "错误"},
    {M::DayCountFraction, "天数有误，不能为小数，已改为%1", "错误"},
    {M::DayCountAbove255, "天数有误，天数最多为255，已改为255", "错误"},
    {M::WindowBelowDayCount, "大于总查找天数,请更改查找天数", "天数过多"},
    {M::DayCountOutOfRange, "%1的天数必须在0到255之间", "天数有误"},
    {M::WindowOutOfRange, "查找天数必须在1到255之间，现为%1天", "天数有误"},
    {M::BadOperand, "%1中的“%2”不是可选的数值名称，请从列表中选择", "数值名称有误"},
    {M::NoHit, "没找到符合条件的股票", "无股票"},
    {M::RunFailed, "%1", "选股失败"},
};

// One pass over the pattern: each placeholder %N is replaced by its argument, and the text of an
// argument is copied as it is, never searched for placeholders.
template <typename Args>
std::string filled(std::string_view pattern, const Args& args) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // "%1" gives n = 0 and "%2" gives 1, while at the last character n is args.size(). For
        // example, "第%1个" with {"7"} gives "第7个". A '%' at the end, or one whose next character's
        // offset from '1' is not below args.size() (as with "%0", which wraps to a huge value), is
        // copied as text; only one digit is read.
        const std::size_t n = i + 1 < pattern.size() ? static_cast<std::size_t>(pattern[i + 1] - '1') : args.size();
        if (pattern[i] == '%' && n < args.size()) {
            out += *(args.begin() + static_cast<std::ptrdiff_t>(n));
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// The table lists every message in the order of the enumeration: a message's place is its code.
constexpr bool inEnumerationOrder() {
    for (std::size_t i = 0; i < std::size(kMessages); ++i)
        if (static_cast<std::size_t>(kMessages[i].kind) != i) return false;
    return true;
}
static_assert(inEnumerationOrder() && std::size(kMessages) == static_cast<std::size_t>(FormulaMessage::RunFailed) + 1);

const MessageText& entryOf(FormulaMessage kind) { return kMessages[static_cast<std::size_t>(kind)]; }

// NoName, at place 3, has code 2003; the 25 messages span codes 2000 to 2024.
int codeOf(FormulaMessage kind) { return kFirstFormulaCode + static_cast<int>(kind); }

}  // namespace

FormulaNotice formulaMessage(FormulaMessage kind, std::initializer_list<std::string_view> args) {
    const MessageText& m = entryOf(kind);
    return {filled(m.text, args), m.title};
}

Error formulaRefusal(FormulaMessage kind, std::vector<std::string> args) {
    std::string sentence = filled(entryOf(kind).text, args);
    // The arguments stay on the error next to the finished sentence, so eachRefusal and
    // suggestedNameOf can read them back.
    return refusedWithCode(codeOf(kind), std::move(sentence), std::move(args));
}

Error formulaRefusal(FormulaMessage kind, std::initializer_list<std::string_view> args) {
    return formulaRefusal(kind, std::vector<std::string>(args.begin(), args.end()));
}

Error noNameRefusal(std::string suggestedName) {
    // NoName's sentence has no placeholder, so it is used unfilled and the name travels only as
    // the error's argument.
    return refusedWithCode(codeOf(FormulaMessage::NoName), entryOf(FormulaMessage::NoName).text,
                           {std::move(suggestedName)});
}

std::optional<FormulaMessage> formulaMessageOf(const Error& e) {
    if (e.kind != Error::Kind::Refused || e.code == kSeveralFormulaRefusals) return std::nullopt;
    const int place = e.code - kFirstFormulaCode;
    if (place < 0 || static_cast<std::size_t>(place) >= std::size(kMessages)) return std::nullopt;
    return static_cast<FormulaMessage>(place);
}

std::string formulaTitle(const Error& e) {
    // A combined error takes the title of the first refusal it carries; eachRefusal never returns
    // an empty list, so front() always has an element.
    const auto kind = formulaMessageOf(eachRefusal(e).front());
    return kind ? entryOf(*kind).title : std::string();
}

std::string suggestedNameOf(const Error& e) {
    // Only a NoName error made directly qualifies; inside a combined error formulaMessageOf sees
    // code 2999 and gives nothing.
    return formulaMessageOf(e) == FormulaMessage::NoName && !e.args.empty() ? e.args.front() : std::string();
}

Status refusedAll(std::vector<Error> refusals) {
    if (refusals.empty()) return success();
    if (refusals.size() == 1) return refusals.front();
    std::vector<std::string> carried;
    // Refusals are flattened through eachRefusal, so a combined error among them adds its parts
    // instead of nesting. For example, 2016 with no arguments and 2022 with {"X", "Y"} give
    // {"2016", "0", "2022", "2", "X", "Y"}.
    for (const Error& refusal : refusals)
        for (const Error& r : eachRefusal(refusal)) {
            carried.push_back(std::to_string(r.code));
            carried.push_back(std::to_string(r.args.size()));
            carried.insert(carried.end(), r.args.begin(), r.args.end());
        }
    return refusedWithCode(kSeveralFormulaRefusals, refusals.front().message(), std::move(carried));
}

std::vector<Error> eachRefusal(const Error& e) {
    if (e.kind != Error::Kind::Refused || e.code != kSeveralFormulaRefusals) return {e};
    std::vector<Error> all;
    const std::vector<std::string>& carried = e.args;
    // Each step takes a code and a count. Parsing stops at a code outside the table or a count
    // beyond the strings left, keeping the refusals read so far, and each one is rebuilt by
    // formulaRefusal with its sentence taken fresh from the table.
    for (std::size_t i = 0; i + 2 <= carried.size();) {
        const int place = std::atoi(carried[i].c_str()) - kFirstFormulaCode;
        const auto count = static_cast<std::size_t>(std::atoll(carried[i + 1].c_str()));
        i += 2;
        if (place < 0 || static_cast<std::size_t>(place) >= std::size(kMessages) || count > carried.size() - i) break;
        const auto from = carried.begin() + static_cast<std::ptrdiff_t>(i);
        all.push_back(formulaRefusal(static_cast<FormulaMessage>(place),
                                     std::vector<std::string>(from, from + static_cast<std::ptrdiff_t>(count))));
        i += count;
    }
    if (all.empty()) all.push_back(e);
    return all;
}

}  // namespace hf
