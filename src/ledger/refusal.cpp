/*
 * Maps each refusal to its message and title, and turns it into an error and back. refusalTable is
 * indexed by the refusal's value. refusalError fills the message's placeholders and stores a code
 * offset from kFirstRefusalCode. refusalOf reverses that offset, checking the range and the
 * error's kind; only LedgerInUse gets the Busy kind, every other refusal is Refused.
 */
#include "ledger/refusal.h"

#include "ledger/ledger_error.h"

namespace hf::ledger {

const std::vector<RefusalText>& refusalTable() {
    using R = Refusal;
    // Built once on the first call; lookups index it by the Refusal's value, so each entry must
    // sit at its enum's position, and isStoreFailure relies on the enum order from DbAccessFormat
    // on.
    static const std::vector<RefusalText> table = {
        {R::BadDate, "日期格式为：年月日的数字，如：20020208，请用数字表示", "日期错误"},
        {R::CodeMissing, "请输入证券代码", "代码有误"},
        {R::CodeNotWhole, "证券代码须为六位数字，可带市场前缀或后缀，如 600030、sh600030、000725.SZ", "代码有误"},
        {R::CodeNotFound, "输入的股票代码可能有误,没有找到相应的股票", "代码有误"},
        {R::CodeInBothMarkets, "该代码沪深两市都有，请选择市场", "代码有误"},
        {R::MarketMismatch, "该股票不在所选的市场", "代码有误"},
        {R::QuantityNotNumber, "请用数字表示交易数量", "非法数量"},
        {R::PriceNotNumber, "请用数字表示交易单价", "非法价格"},
        {R::FeesNotNumber, "请用数字表示交易费用", "非法费用"},
        {R::QuantityNotWhole, "数量须为整股", "非法数量"},
        {R::QuantityNotPositive, "数量须大于零", "非法数量"},
        {R::BuyNotWholeLot, "买入数量须为100股的整数倍", "非法数量"},
        {R::SellOddLot, "卖出数量须为100股的整数倍，零股须一次卖出", "非法数量"},
        {R::PriceNotPositive, "交易单价须大于零", "非法价格"},
        {R::PriceDecimals, "交易单价最多三位小数", "非法价格"},
        {R::FeesInvalid, "交易费用须为不小于零、最多两位小数的金额", "非法费用"},
        {R::AmountOutOfRange, "金额过大，超出账户可记的范围（一万亿元）", "金额错误"},
        {R::NoCashAccount, "请先存入资金", "资金不足"},
        {R::NotEnoughCash, "资金不足，无法买入", "资金不足"},
        {R::RightsNotEnoughCash, "资金不足，无法配股", "资金不足"},
        {R::NotEnoughShares, "持股不足，无法卖出", "持股不足"},
        {R::NotHeld, "没有该股票的持股", "持股不足"},
        {R::RatioInvalid, "每10股的数额须为大于零的数字", "非法数量"},
        {R::NoSharesFromRatio, "按现有持股计算，送配股数为零", "非法数量"},
        {R::AmountInvalid, "金额错误", "错误"},
        {R::AmountDecimals, "金额最多两位小数", "金额错误"},
        {R::WithdrawTooMuch, "取出金额过多", "金额错误"},
        {R::TradeNotFound, "没有这一笔交易", "冲正"},
        {R::AlreadyReversed, "这笔交易已经冲正", "冲正"},
        {R::ReversalOfReversal, "冲正记录不能再冲正", "冲正"},
        {R::ReverseNotEnoughShares, "持股不足，无法冲正", "冲正"},
        {R::ReverseNotEnoughCash, "资金不足，无法冲正", "冲正"},
        {R::CommissionRateInvalid, "佣金费率须为0到3之间的百分数，最多四位小数", "费用设置"},
        {R::CommissionMinInvalid, "最低佣金须为0到100元之间的金额，最多两位小数", "费用设置"},
        {R::StopLossNotNumber, "请用数字表示止损价", "保存设置"},
        {R::FutureDate, "日期晚于今天，不能记入账本", "日期错误"},
        {R::CannotRefile, "账本中有不是由交易和存取记录得来的持股或资金，不能补记早于已有记录的日期", "日期错误"},
        {R::RefileFails, "按日期顺序重算账本，%1 这一天的记录不能入账（%2），这条较早日期的记录不能补记", "日期错误"},
        {R::BeijingBuyBelowLot, "京市股票买入数量须不少于100股", "非法数量"},
        {R::BeijingSellOddLot, "京市股票卖出数量须不少于100股，不足100股须一次卖出", "非法数量"},
        {R::DbAccessFormat,
         "账务数据库 %1 是 Access (Jet) "
         "格式的数据库，本系统不能读取。文件未作任何改动；请将其中的数据转入新的账务数据库，"
         "或将该文件移走后由系统新建。",
         "账务数据库"},
        {R::DbNotOurs, "账务数据库 %1 不是本系统的数据库文件，文件未作任何改动。", "账务数据库"},
        {R::DbUnreadable, "账务数据库 %1 无法读取。", "账务数据库"},
        {R::LedgerInUse, "账本正被另一个程序使用（正在写入）：%1，请等它写完或关闭它后再试。", "账务数据库"},
        {R::DbInterruptedWrite,
         "账务数据库 %1 "
         "上次写入时被中断，需要先撤回那次未完成的写入，但现在不能写入数据目录：请在数据目录可写时再运行一次"
         "本命令（任何账务命令都会先撤回它，已保存的账目不受影响）。",
         "账务数据库"},
        {R::DbFolderUnreachable, "账务数据库 %1 无法读取：数据目录不能访问（%2）。", "账务数据库"},
        {R::DbIsFolder, "账务数据库 %1 是一个目录，不是数据库文件", "账务数据库"},
        {R::DbCannotCreate, "账务数据库 %1 无法建立：%2", "账务数据库"},
        {R::DbCannotOpen, "账务数据库 %1 无法打开：%2", "账务数据库"},
        {R::DbStatementFailed, "%1：%2", "账务数据库"},
        {R::BackupCannotCreate, "账本副本 %1 无法建立：%2", "账务数据库"},
        {R::BackupFailed, "无法复制账本 %1：%2", "账务数据库"},
        {R::DbTablesUnreadable, "账务数据库 %1 无法读取：%2", "账务数据库"},
        {R::DbOtherSqlite, "账务数据库 %1 是其他程序的 SQLite 数据库，不是本系统的账务数据库，文件未作任何改动。",
         "账务数据库"},
        {R::LedgerDamaged,
         "账本 %1 已损坏，为免损失更多数据，本次未作任何改动；请在“备份恢复”中用最近的备份恢复数据"
         "（命令行：hefeng-cli restore 备份文件.zip）。",
         "账务数据库"},
        {R::DbNewerVersion, "账务数据库 %1 由较新版本的程序建立，本程序只能读取，不能修改它。", "账务数据库"},
        {R::DbCannotCreateTables, "账务数据库 %1 无法建立数据表：%2", "账务数据库"},
        {R::DbReadOnly, "账务数据库 %1 只读打开，不能修改", "账务数据库"},
        {R::DbTransactionOpen, "账务数据库 %1 已有未完成的事务", "账务数据库"},
        {R::DbNoTransaction, "账务数据库 %1 没有进行中的事务", "账务数据库"},
        {R::DbCommitAndRollbackFailed, "%1；%2", "账务数据库"},
    };
    return table;
}

// Indexes by the enum value; the entry's own Refusal field is not consulted.
std::string refusalMessage(Refusal r) { return refusalTable()[static_cast<size_t>(r)].message; }

// One pass over the message: each placeholder %N is replaced by its argument, and the text of an
// argument is copied as it is, never searched for placeholders.
std::string refusalMessage(Refusal r, const std::vector<std::string>& args) {
    const std::string text = refusalMessage(r);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A mark is % followed by one digit 1 to 9, so %10 reads as %1 followed by a literal 0.
        const bool mark = text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9';
        // A non-mark gets args.size(), which fails the check below, so the character is copied.
        const size_t n = mark ? static_cast<size_t>(text[i + 1] - '1') : args.size();
        // Example: %1 with args {"x"} gives x; %2 with one argument has no match, so % and 2 are
        // copied as they stand.
        if (n < args.size()) {
            out += args[n];
            // Skips the digit just consumed.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string refusalTitle(Refusal r) { return refusalTable()[static_cast<size_t>(r)].title; }

// Example: the fifth refusal in enum order gets kFirstRefusalCode + 4; refusalOf subtracts the
// base to get it back.
int refusalCode(Refusal r) { return kFirstRefusalCode + static_cast<int>(r); }

namespace {

// Another program holding the ledger is no rule broken: trying again later may succeed.
Error::Kind kindOf(Refusal r) { return r == Refusal::LedgerInUse ? Error::Kind::Busy : Error::Kind::Refused; }

}  // namespace

Error refusalError(Refusal r, std::vector<std::string> args) {
    // The message uses args before they are moved into refusedWithCode; swapping these lines would
    // format from moved-from strings.
    std::string sentence = refusalMessage(r, args);
    Error e = refusedWithCode(refusalCode(r), std::move(sentence), std::move(args));
    // refusalOf later checks the kind set here.
    e.kind = kindOf(r);
    return e;
}

std::optional<Refusal> refusalOf(const Error& e) {
    const int place = e.code - kFirstRefusalCode;
    // Codes outside the table's range belong to no refusal.
    if (place < 0 || static_cast<size_t>(place) >= refusalTable().size()) return std::nullopt;
    const auto r = static_cast<Refusal>(place);
    // A code in range whose kind differs from its refusal's is not taken for that refusal:
    // LedgerInUse's code with kind Refused gives nothing.
    if (e.kind != kindOf(r)) return std::nullopt;
    return r;
}

// Every refusal from DbAccessFormat onward in enum order counts as a store failure.
bool isStoreFailure(Refusal r) { return r >= Refusal::DbAccessFormat; }

std::string failureSentence(const Error& e) {
    const std::string text = errorText(e);
    // Empty error text falls back to a fixed sentence.
    return text.empty() ? "账务数据库出错，本次未保存任何内容" : text;
}

}  // namespace hf::ledger
