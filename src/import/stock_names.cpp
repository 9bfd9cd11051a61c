/*
 * Gathers stock names from name-list files into a NameBook keyed by market and code, and turns a
 * UTF-8 name into the forms that are shown and stored. loadNameFile reads a file through the
 * shared text parser and accepts it only when the parser classifies it as a name list. The two
 * loaders differ in how a failure is handled: one stops the import, the other records the file as
 * a skipped source. storedNameOf builds on fullNameOf, then converts the result to GBK and cuts it
 * to the record's name width.
 */
#include "import/stock_names.h"

#include "base/gbk.h"
#include "import/text_sources.h"
#include "store/name_record.h"

namespace hf {
namespace fs = std::filesystem;

void NameBook::add(Market m, const std::string& code, const std::string& name) {
    // An empty name neither creates nor replaces an entry, so a file with a blank name keeps the
    // name an earlier file gave. A non-empty name overwrites, so for a repeated code the last file
    // read wins.
    if (!name.empty()) m_names[{m, code}] = name;
}

std::string NameBook::find(Market m, const std::string& code) const {
    const auto it = m_names.find({m, code});
    return it == m_names.end() ? std::string() : it->second;
}

Status loadNameFile(const fs::path& path, NameBook& book) {
    auto text = readForeignText(path, kMaxNameListBytes);
    if (!text) return text.error();
    auto parsed = parseTextSource(*text, path.stem().string());
    if (!parsed) return textFileError(path, parsed.error());
    if (parsed->kind != TextKind::NameList) return badFormat(path, "不是名称表（需要代码列和名称列）");
    for (const NamedCode& n : parsed->names) book.add(n.market, n.code, n.name);
    return success();
}

Status loadGivenNameFiles(const std::vector<fs::path>& paths, NameBook& book) {
    for (const fs::path& p : paths)
        if (auto s = loadNameFile(p, book); !s) return s;
    return success();
}

void loadFoundNameFiles(const std::vector<SourceFile>& files, NameBook& book, std::vector<SkippedSource>& skipped) {
    for (const SourceFile& f : files)
        if (f.kind == SourceKind::NameList)
            if (auto s = loadNameFile(f.path, book); !s) skipped.push_back(skippedFor(f.path, s.error()));
}

std::string knownIndexName(Market m, const std::string& code) {
    // Keys pair the market with the code, so "000001" gives 上证指数 only for Shanghai. The same
    // digits under Shenzhen give an empty text.
    static const std::map<std::pair<Market, std::string>, std::string> names = {
        {{Market::Shanghai, "000001"}, "上证指数"}, {{Market::Shanghai, "000016"}, "上证50"},
        {{Market::Shanghai, "000300"}, "沪深300"},  {{Market::Shanghai, "000688"}, "科创50"},
        {{Market::Shenzhen, "399001"}, "深证成指"}, {{Market::Shenzhen, "399006"}, "创业板指"},
        {{Market::Shenzhen, "399106"}, "深证综指"}, {{Market::Shenzhen, "399300"}, "沪深300"},
        {{Market::Beijing, "899050"}, "北证50"},
    };
    const auto it = names.find({m, code});
    return it == names.end() ? std::string() : it->second;
}

std::string fullNameOf(const std::string& utf8) {
    std::string name = utf8;
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    // At most one suffix is removed. Blanks are trimmed first, so a suffix followed by spaces
    // still matches: "某某-U  " becomes "某某".
    for (const char* suffix : {"-UW", "-U", "-W"}) {
        if (name.ends_with(suffix)) {
            name.resize(name.size() - std::string_view(suffix).size());
            break;
        }
    }
    return name;
}

std::string storedNameOf(const std::string& utf8) {
    return std::string(cutGbk(utf8ToGbk(fullNameOf(utf8)), NameRecord::kNameWidth));
}

}  // namespace hf
