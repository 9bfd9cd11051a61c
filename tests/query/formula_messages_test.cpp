#include "query/formula_messages.h"

#include <gtest/gtest.h>

#include "ledger/refusal.h"

namespace hf {
namespace {

// Each message travels as a refusal with its own code: the sentence filled in, the title found
// again from the code, and no code shared with the ledger's table.
TEST(FormulaMessages, RefusalsCarryTheirCodeSentenceAndTitle) {
    struct Case {
        FormulaMessage kind;
        std::vector<std::string> args;
        std::string sentence;
        std::string title;
    };
    const std::vector<Case> cases = {
        {FormulaMessage::DuplicateName, {}, "公式中已有此名称公式,请输入新公式名称", "名称重复"},
        {FormulaMessage::NoSuchName, {"甲"}, "公式库中没有名为“甲”的公式", "公式为空"},
        {FormulaMessage::BadOperand,
         {"收盘价比较", "XYZ"},
         "收盘价比较中的“XYZ”不是可选的数值名称，请从列表中选择",
         "数值名称有误"},
        {FormulaMessage::RunFailed, {"无法读取 /d/x：权限不够"}, "无法读取 /d/x：权限不够", "选股失败"},
        // An argument is put in as it is, never searched for placeholders in turn.
        {FormulaMessage::DamagedFile, {"/d/%2", "尾部不完整"}, "公式文件 /d/%2 有误：尾部不完整", "公式文件有误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        const Error e = c.args.size() == 2   ? formulaRefusal(c.kind, {c.args[0], c.args[1]})
                        : c.args.size() == 1 ? formulaRefusal(c.kind, {c.args[0]})
                                             : formulaRefusal(c.kind);
        EXPECT_EQ(e.kind, Error::Kind::Refused);
        EXPECT_EQ(e.code, kFirstFormulaCode + static_cast<int>(c.kind));
        EXPECT_EQ(e.args, c.args);
        EXPECT_EQ(e.message(), c.sentence);
        EXPECT_EQ(formulaTitle(e), c.title);
        EXPECT_EQ(formulaMessageOf(e), c.kind);
        EXPECT_FALSE(ledger::refusalOf(e));
    }
    const Error ledgerRefusal = ledger::refusalError(ledger::Refusal::NotEnoughCash);
    EXPECT_FALSE(formulaMessageOf(ledgerRefusal));
    EXPECT_EQ(formulaTitle(ledgerRefusal), "");
    EXPECT_FALSE(formulaMessageOf(ioError("/d/x", "无法读取", 13)));
}

// Several refusals made at once are one error; they are told in the order they were made, each
// with its own title, and a NoName among them keeps its sentence and carries the suggested name.
TEST(FormulaMessages, SeveralRefusalsAreToldInOrder) {
    EXPECT_TRUE(refusedAll({}).ok());
    const Status refused = refusedAll({formulaRefusal(FormulaMessage::NoneSelected), noNameRefusal("公式7"),
                                       formulaRefusal(FormulaMessage::BookEmpty)});
    ASSERT_FALSE(refused.ok());
    const std::vector<Error> each = eachRefusal(refused.error());
    ASSERT_EQ(each.size(), 3u);
    EXPECT_EQ(each[0].message(), "没有选择公式，请用<新增公式>加入公式");
    EXPECT_EQ(each[1].message(), "请输入公式的名称");
    EXPECT_EQ(formulaTitle(each[1]), "公式无名称");
    EXPECT_EQ(suggestedNameOf(each[1]), "公式7");
    EXPECT_EQ(suggestedNameOf(each[0]), "");
    EXPECT_EQ(formulaMessageOf(each[2]), FormulaMessage::BookEmpty);
    for (const Error& e : each) EXPECT_EQ(eachRefusal(e).size(), 1u);
    // A caller that shows one sentence shows the first, under its title.
    EXPECT_EQ(refused.error().message(), each[0].message());
    EXPECT_EQ(formulaTitle(refused.error()), "公式为空");
    // Refusals carrying several are flattened in order; one refusal stays itself.
    const Status nested = refusedAll({refused.error(), formulaRefusal(FormulaMessage::BadOperand, {"甲", "乙"})});
    ASSERT_FALSE(nested.ok());
    const std::vector<Error> flat = eachRefusal(nested.error());
    ASSERT_EQ(flat.size(), 4u);
    EXPECT_EQ(flat[3].message(), "甲中的“乙”不是可选的数值名称，请从列表中选择");
    const Status one = refusedAll({formulaRefusal(FormulaMessage::NoHit)});
    ASSERT_FALSE(one.ok());
    EXPECT_EQ(formulaMessageOf(one.error()), FormulaMessage::NoHit);
}

}  // namespace
}  // namespace hf
