#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/market.h"

namespace hf {

// The files of the system under AppDir. Every path resolves to an existing entry whose name
// matches without regard to letter case (data copied from older installations keeps names
// such as "SHDATA" or "600000.DAY"), else to the system's own lower-case name.
class Store final {
public:
    explicit Store(std::filesystem::path appDir);

    const std::filesystem::path& appDir() const { return m_appDir; }

    std::filesystem::path nameTablePath(Market market) const;
    std::filesystem::path dayDirPath(Market market) const;
    // The day file of a stock, or nothing when the trimmed code cannot name a file (empty, or
    // anything but ASCII letters and digits).
    std::optional<std::filesystem::path> dayFilePath(Market market, std::string_view code) const;
    // True when the market's name table is a regular file (the one test of "has a name table").
    bool hasNameTable(Market market) const;
    // True when the day directory held a file of the code's day file name when first looked at.
    bool listsDayFile(Market market, std::string_view code) const;
    // The codes of the market's day files, as their names spell them, in name order.
    std::vector<std::string> dayFileCodes(Market market) const;
    // A file directly in AppDir: "hfcxtbl.tbl", "hfxgtjb.tbl", "hfjysjk.mdb".
    std::filesystem::path appFilePath(std::string_view name) const;

    // Lists the directories again (after files were created or renamed behind our back).
    void refresh();

private:
    using Listing = std::map<std::string, std::string>;  // upper-case name -> name on disk

    std::filesystem::path resolve(const std::filesystem::path& dir, const Listing& listing,
                                  std::string_view name) const;
    const Listing& dayListing(Market market) const;

    std::filesystem::path m_appDir;
    Listing m_appListing;
    mutable std::map<Market, Listing> m_dayListings;
};

// True when a code can name a day file: one or more ASCII letters and digits, nothing else.
bool isFileSafeCode(std::string_view code);

// The name of the store files of a market in the system's own spelling.
const char* nameTableFileName(Market market);
const char* dayDirName(Market market);

// AppDir from the text given: surrounding blanks removed.
std::filesystem::path trimmedAppDir(std::string_view text);

}  // namespace hf
