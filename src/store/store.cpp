/*
 * Resolves the store's files under AppDir without regard to letter case. Store lists AppDir at
 * construction into m_appListing, which maps upper-cased names to names on disk, and resolve looks
 * a wanted name up there, falling back to the name as given. Day directories are listed on first
 * use and cached in m_dayListings. refresh relists AppDir and drops those caches, so entries
 * created later are seen only after refresh.
 */
#include "store/store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "base/gbk.h"
#include "base/trim.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

std::string upper(std::string_view s) {
    std::string u(s);
    std::transform(u.begin(), u.end(), u.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return u;
}

// Entries of dir keyed by upper-cased name. An exact lower-case spelling wins over other
// spellings of the same name, so the system's own files are preferred when both exist.
std::map<std::string, std::string> listDirectory(const fs::path& dir) {
    std::map<std::string, std::string> listing;
    std::error_code ec;
    // With the error_code form, a missing or unreadable directory gives an empty or partial
    // listing instead of throwing. Iteration stops at the first error.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        auto [pos, inserted] = listing.emplace(upper(name), name);
        if (!inserted) {
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // With both "SHDATA" and "shdata" present, "shdata" is kept whichever is listed first.
            if (name == lower) pos->second = name;
        }
    }
    return listing;
}

}  // namespace

const char* nameTableFileName(Market market) {
    constexpr const char* kNames[kMarketCount] = {"shname.tbl", "szname.tbl", "bjname.tbl"};
    // The order of these names must follow marketIndex, since both arrays are indexed by it.
    return kNames[marketIndex(market)];
}

const char* dayDirName(Market market) {
    constexpr const char* kDirs[kMarketCount] = {"shdata", "szdata", "bjdata"};
    return kDirs[marketIndex(market)];
}

fs::path trimmedAppDir(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // " /data/hf\t" gives "/data/hf". A text of only blanks and tabs gives an empty path.
    return fs::path(std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1)));
}

bool isFileSafeCode(std::string_view code) {
    // Letters and digits only, so a code can hold no '/' or '.' to reach outside the day
    // directory.
    return !code.empty() && std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

Store::Store(fs::path appDir) : m_appDir(std::move(appDir)) { refresh(); }

void Store::refresh() {
    m_appListing = listDirectory(m_appDir);
    // Day listings are rebuilt lazily by dayListing when next needed.
    m_dayListings.clear();
}

fs::path Store::resolve(const fs::path& dir, const Listing& listing, std::string_view name) const {
    const auto it = listing.find(upper(name));
    // When no entry matches, the name is used as given, so the system's own spelling names a file
    // yet to be made.
    return dir / (it != listing.end() ? it->second : std::string(name));
}

fs::path Store::nameTablePath(Market market) const {
    return resolve(m_appDir, m_appListing, nameTableFileName(market));
}

fs::path Store::dayDirPath(Market market) const { return resolve(m_appDir, m_appListing, dayDirName(market)); }

fs::path Store::appFilePath(std::string_view name) const { return resolve(m_appDir, m_appListing, name); }

const Store::Listing& Store::dayListing(Market market) const {
    auto it = m_dayListings.find(market);
    // Fills the mutable cache from a const method. Each market's directory is listed at most once
    // until refresh.
    if (it == m_dayListings.end()) it = m_dayListings.emplace(market, listDirectory(dayDirPath(market))).first;
    return it->second;
}

bool Store::hasNameTable(Market market) const {
    struct stat st {};
    // stat follows links, so a link to a regular file counts as a name table.
    return ::stat(nameTablePath(market).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Store::listsDayFile(Market market, std::string_view code) const {
    // Listing keys are upper-case, so " 600000" becomes "600000.DAY" and also matches "600000.day"
    // on disk.
    return dayListing(market).contains(upper(trimBlanks(code)) + ".DAY");
}

std::vector<std::string> Store::dayFileCodes(Market market) const {
    std::vector<std::string> codes;
    for (const auto& [upperName, name] : dayListing(market)) {
        // Keys are upper-cased, so ".day" and ".DAY" files both qualify. Map order sorts the codes
        // by upper-cased name.
        if (!upperName.ends_with(".DAY")) continue;
        // The code keeps the spelling on disk, without the four characters of the extension.
        std::string code = name.substr(0, name.size() - 4);
        if (isFileSafeCode(code)) codes.push_back(std::move(code));
    }
    return codes;
}

std::optional<fs::path> Store::dayFilePath(Market market, std::string_view code) const {
    const std::string_view trimmed = trimBlanks(code);
    // The code is trimmed before the check, so surrounding blanks do not make it unusable.
    if (!isFileSafeCode(trimmed)) return std::nullopt;
    return resolve(dayDirPath(market), dayListing(market), std::string(trimmed) + ".day");
}

}  // namespace hf
