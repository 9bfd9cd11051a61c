#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "import/source_scan.h"
#include "store/market.h"

namespace hf {

// Names given with the data: name lists and the titles of client exports (UTF-8).
class NameBook final {
public:
    void add(Market m, const std::string& code, const std::string& name);
    // The name given for a stock, or an empty text.
    std::string find(Market m, const std::string& code) const;
    const std::map<std::pair<Market, std::string>, std::string>& entries() const { return m_names; }

private:
    std::map<std::pair<Market, std::string>, std::string> m_names;
};

// Adds the names of a name list; a file that cannot be read or is not one is an error naming it.
Status loadNameFile(const std::filesystem::path& path, NameBook& book);
// The name lists the user named (--names) must all be read: the first that cannot is the error,
// before any day is stored under a wrong name. Those found among the sources are skipped with
// their reason instead.
Status loadGivenNameFiles(const std::vector<std::filesystem::path>& paths, NameBook& book);
void loadFoundNameFiles(const std::vector<SourceFile>& files, NameBook& book, std::vector<SkippedSource>& skipped);

// The name of a main index (上证指数, 深证成指, …), or an empty text.
std::string knownIndexName(Market m, const std::string& code);

// The name stored for a stock: board suffixes "-U", "-W", "-UW" removed, GBK, at most 8 bytes
// cut on a character boundary.
std::string storedNameOf(const std::string& utf8);

// The whole name a user reads (UTF-8): trailing blanks and the board suffixes removed.
std::string fullNameOf(const std::string& utf8);

}  // namespace hf
