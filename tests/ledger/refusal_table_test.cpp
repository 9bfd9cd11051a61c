// The ledger's one table of refusals: each code resolves to its sentence and title, travels in a
// base Error of kind Refused, and no ledger source builds a sentence of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ledger/cash_entry.h"
#include "ledger/ledger_db.h"
#include "ledger/ledger_fixture.h"
#include "ledger/refusal.h"
#include "support/temp_dir.h"

namespace hf::ledger {
namespace {

TEST(RefusalTable, EachCodeResolvesToItsSentenceAndTitle) {
    struct Case {
        Refusal refusal;
        std::vector<std::string> args;
        std::string sentence;
        std::string title;
    };
    const std::vector<Case> cases = {
        {Refusal::NotEnoughCash, {}, "资金不足，无法买入", "资金不足"},
        {Refusal::RightsNotEnoughCash, {}, "资金不足，无法配股", "资金不足"},
        {Refusal::PriceDecimals, {}, "交易单价最多三位小数", "非法价格"},
        {Refusal::FutureDate, {}, "日期晚于今天，不能记入账本", "日期错误"},
        {Refusal::RefileFails,
         {"20240105", "持股不足，无法卖出"},
         "按日期顺序重算账本，20240105 这一天的记录不能入账（持股不足，无法卖出），这条较早日期的记录不能补记",
         "日期错误"},
        {Refusal::LedgerInUse,
         {"/d/hfjysjk.mdb"},
         "账本正被另一个程序使用（正在写入）：/d/hfjysjk.mdb，请等它写完或关闭它后再试。",
         "账务数据库"},
        {Refusal::DbCannotCreate,
         {"/d/hfjysjk.mdb", "磁盘空间不足"},
         "账务数据库 /d/hfjysjk.mdb 无法建立：磁盘空间不足",
         "账务数据库"},
        {Refusal::DbCommitAndRollbackFailed, {"甲", "乙"}, "甲；乙", "账务数据库"},
        // An argument is put in as it is: a placeholder inside a path is not filled in turn.
        {Refusal::DbFolderUnreachable,
         {"/d/%2/x", "权限不够"},
         "账务数据库 /d/%2/x 无法读取：数据目录不能访问（权限不够）。",
         "账务数据库"},
        // A missing argument leaves its placeholder visible rather than dropping text.
        {Refusal::DbReadOnly, {}, "账务数据库 %1 只读打开，不能修改", "账务数据库"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        const Error e = refusalError(c.refusal, c.args);
        // Another program holding the ledger is told as busy, every other entry as refused.
        EXPECT_EQ(e.kind, c.refusal == Refusal::LedgerInUse ? Error::Kind::Busy : Error::Kind::Refused);
        EXPECT_EQ(e.code, refusalCode(c.refusal));
        EXPECT_EQ(e.args, c.args);
        EXPECT_EQ(e.message(), c.sentence);
        EXPECT_EQ(refusalOf(e), c.refusal);
        EXPECT_EQ(refusalTitle(*refusalOf(e)), c.title);
    }
}

TEST(RefusalTable, OneEntryPerCodeAndOneWordingPerFact) {
    const auto& table = refusalTable();
    std::set<std::string> sentences;
    std::set<int> codes;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto r = static_cast<Refusal>(i);
        SCOPED_TRACE(table[i].message);
        EXPECT_EQ(table[i].refusal, r) << "table out of the enumeration's order at " << i;
        EXPECT_STRNE(table[i].message, "");
        EXPECT_STRNE(table[i].title, "");
        EXPECT_TRUE(sentences.insert(table[i].message).second) << "the same sentence twice";
        EXPECT_TRUE(codes.insert(refusalCode(r)).second);
        EXPECT_EQ(refusalOf(refusalError(r)), r);
    }
}

TEST(RefusalTable, OnlyTheLedgersCodesAreItsRefusals) {
    Error withForeignCode = refusalError(Refusal::BadDate);
    withForeignCode.code = kFirstRefusalCode + static_cast<int>(refusalTable().size());
    Error busyWithCode = refusalError(Refusal::BadDate);
    busyWithCode.kind = Error::Kind::Busy;
    for (const Error& e : {refused("别的规则"), ioError("/d/x", "无法写入", 28), withForeignCode, busyWithCode,
                           refusedWithCode(kFirstRefusalCode - 1, "x", {})}) {
        SCOPED_TRACE(e.message());
        EXPECT_EQ(refusalOf(e), std::nullopt);
    }
}

TEST(RefusalTable, RulesOfEntryAreRefusalsAndTheFileFailingIsAFailure) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "hfjysjk.mdb");
    const auto folder = LedgerDb::open(dir.path());
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(refusalOf(folder.error()), Refusal::DbIsFolder);
    EXPECT_TRUE(isFailure(folder));
    EXPECT_FALSE(isRefusal(folder));

    test::TempDir good;
    auto db = LedgerDb::open(good.path());
    ASSERT_TRUE(db.ok()) << db.error().message();
    const auto out = withdraw(**db, {"20240102", "10"});
    EXPECT_TRUE(isRefusal(out));
    EXPECT_FALSE(isFailure(out));
    EXPECT_EQ(refusalOf(out.error()), Refusal::WithdrawTooMuch);
    EXPECT_EQ(messageOf(out), "取出金额过多");
}

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pieces of a table sentence between its placeholders, long enough to be its own words.
std::vector<std::string> wordingsOf(const std::string& sentence) {
    std::vector<std::string> pieces;
    std::string piece;
    for (std::size_t i = 0; i < sentence.size(); ++i) {
        if (sentence[i] == '%' && i + 1 < sentence.size() && sentence[i + 1] >= '1' && sentence[i + 1] <= '9') {
            pieces.push_back(piece);
            piece.clear();
            ++i;
        } else {
            piece += sentence[i];
        }
    }
    pieces.push_back(piece);
    std::vector<std::string> longOnes;
    for (auto& p : pieces)
        if (p.size() >= 12) longOnes.push_back(p);
    return longOnes;
}

// Every refusal sentence is written once, in the table: no source builds one with the old
// sentence helper or spells a table sentence again, and the ledger's use cases make refusals
// only from codes.
TEST(RefusalTable, NoLedgerSourceBuildsASentenceOfItsOwn) {
    const char* root = hf::test::sourceTreeRoot();
    if (!root) GTEST_SKIP() << "HEFENG_SOURCE_DIR not set";
    const std::filesystem::path src = std::filesystem::path(root) / "src";
    const std::filesystem::path table = src / "ledger" / "refusal.cpp";
    std::vector<std::string> wordings;
    for (const auto& t : refusalTable())
        for (auto& w : wordingsOf(t.message)) wordings.push_back(w);
    std::size_t ledgerFiles = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
        if (!e.is_regular_file() || e.path() == table) continue;
        const std::string text = fileText(e.path());
        EXPECT_EQ(text.find("ledgerError("), std::string::npos) << e.path();
        for (const auto& w : wordings) EXPECT_EQ(text.find(w), std::string::npos) << e.path() << " spells: " << w;
        if (e.path().parent_path().filename() != "ledger") continue;
        ++ledgerFiles;
        EXPECT_EQ(text.find("refused("), std::string::npos) << e.path() << " makes a refusal from a sentence";
    }
    EXPECT_GT(ledgerFiles, 20u);
}

}  // namespace
}  // namespace hf::ledger
