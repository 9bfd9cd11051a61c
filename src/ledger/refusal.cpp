#include "ledger/refusal.h"

#include "ledger/ledger_error.h"

namespace hf::ledger {

const std::vector<RefusalText>& refusalTable() {
    using R = Refusal;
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
    };
    return table;
}

std::string refusalMessage(Refusal r) { return refusalTable()[static_cast<size_t>(r)].message; }
std::string refusalMessage(Refusal r, const std::vector<std::string>& args) {
    std::string text = refusalMessage(r);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string mark = "%" + std::to_string(i + 1);
        if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), args[i]);
    }
    return text;
}

std::string refusalTitle(Refusal r) { return refusalTable()[static_cast<size_t>(r)].title; }

std::string failureSentence(const Error& e) {
    const std::string text = errorText(e);
    return text.empty() ? "账务数据库出错，本次未保存任何内容" : text;
}

}  // namespace hf::ledger
