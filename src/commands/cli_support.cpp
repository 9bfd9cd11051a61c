/*
 * Parses and checks one command's arguments and reports its errors. parseArgs splits the Context's
 * args into positionals and options; the parse helpers turn market tags, stock codes and counts
 * into values. Each error path writes one line to ctx.err and returns the exit status for the
 * caller to pass back. The helpers that return an optional print their own usage error before
 * returning nothing, so a caller only has to return kUsage.
 */
#include "commands/cli_support.h"

#include <algorithm>
#include <charconv>

#include "commands/command_help.h"
#include "store/security_code.h"

namespace hf::cli {

std::optional<std::string> ParsedArgs::option(const std::string& name) const {
    const auto it = options.find(name);
    // options keeps one value per name, so an option given twice yields its last value here.
    if (it == options.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> ParsedArgs::values(const std::string& name) const {
    std::vector<std::string> out;
    const auto [from, to] = givenValues.equal_range(name);
    for (auto it = from; it != to; ++it) out.push_back(it->second);
    return out;
}

std::optional<ParsedArgs> parseArgs(Context& ctx, const std::vector<std::string>& allowedOptions,
                                    const std::vector<std::string>& booleanFlags) {
    ParsedArgs parsed;
    const auto& args = ctx.args;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The help flag is recorded rather than refused, whatever position it takes.
        if (a == "--help" || a == "-h") {
            parsed.help = true;
        } else if (a.size() > 2 && a.starts_with("--")) {
            const std::string name = a.substr(2);
            if (std::find(booleanFlags.begin(), booleanFlags.end(), name) != booleanFlags.end()) {
                // A boolean flag is stored as "1" only in options, never in givenValues, so
                // values() returns nothing for it.
                parsed.options[name] = "1";
            } else if (std::find(allowedOptions.begin(), allowedOptions.end(), name) == allowedOptions.end()) {
                usageError(ctx, "没有 " + cellText(a) + " 这个选项");
                return std::nullopt;
            } else if (i + 1 >= args.size()) {
                usageError(ctx, "选项 " + cellText(a) + " 后面缺少取值");
                return std::nullopt;
            } else {
                // The next argument is always taken as the value even when it starts with "--":
                // "--last --raw" sets last to "--raw".
                parsed.options[name] = args[++i];
                parsed.givenValues.emplace(name, args[i]);
            }
        } else {
            parsed.positional.push_back(a);
        }
    }
    return parsed;
}

int usageError(Context& ctx, const std::string& message) {
    // With no command name the hint falls back to "hefeng-cli --help".
    ctx.err << "hefeng-cli: " << message << "（用法见“hefeng-cli " << (ctx.command.empty() ? "" : ctx.command + " ")
            << "--help”）\n";
    return kUsage;
}

int wrongArguments(Context& ctx) {
    ctx.err << "hefeng-cli: 参数不对，用法：" << commandSynopsis(ctx.command) << '\n';
    return kUsage;
}

int failure(Context& ctx, const std::string& message) {
    ctx.err << "hefeng-cli: " << message << '\n';
    return kFailure;
}

std::string cellText(std::string_view text) {
    std::string out(text);
    // Only bytes below 0x20 and DEL are replaced; the bytes of multi-byte UTF-8 characters are all
    // 0x80 or above and pass untouched.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

int failure(Context& ctx, const Error& error) { return failure(ctx, error.message()); }

std::optional<Market> parseMarket(Context& ctx, const std::string& tag) {
    const auto market = marketFromTag(tag);
    if (!market) usageError(ctx, "市场须是 sh、sz 或 bj，不是 '" + cellText(tag) + "'");
    return market;
}

std::optional<StockArg> parseStock(Context& ctx, const std::string& marketText, const std::string& codeText) {
    const auto market = parseMarket(ctx, marketText);
    if (!market) return std::nullopt;
    const auto code = parseCodeArgument(codeText);
    if (!code) {
        usageError(ctx, "股票代码须是六位数字（可带 sh、sz、bj 前缀或 .SH、.SZ、.BJ 后缀），不是 '" +
                            cellText(codeText) + "'");
        return std::nullopt;
    }
    // A code carrying a prefix or suffix must name the same market: "sh 000001.SZ" is refused,
    // while six bare digits are accepted for any market.
    if (code->tag != ExchangeTag::None && marketOfTag(code->tag) != market) {
        usageError(ctx, "股票代码 '" + cellText(codeText) + "' 不属于 " + marketTag(*market) + " 市场");
        return std::nullopt;
    }
    return StockArg{*market, code->digits};
}

std::optional<long long> parseCount(const std::string& text) {
    long long v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must parse: "", "12x" and overflowing numbers fail in from_chars or the end
    // check, and "-3", which from_chars accepts, is refused by v < 0.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < 0) return std::nullopt;
    return v;
}

}  // namespace hf::cli
