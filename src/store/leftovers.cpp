#include "store/leftovers.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "base/atomic_file.h"
#include "store/file_handle.h"
#include "store/store.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

std::string upperAscii(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

bool isAppFile(std::string_view target) {
    static constexpr std::string_view kFiles[] = {"SHNAME.TBL",    "SZNAME.TBL",    "HFCXTBL.TBL",
                                                  "HFXGTJB.TBL",   "HFXGBJ_SH.IDX", "HFXGBJ_SZ.IDX",
                                                  "HFXGZY_SH.IDX", "HFXGZY_SZ.IDX", "HFIMPORT.RUN"};
    const std::string upper = upperAscii(target);
    return std::ranges::find(kFiles, std::string_view(upper)) != std::end(kFiles);
}

bool isDayFile(std::string_view target) {
    const std::string upper = upperAscii(target);
    return upper.size() > 4 && upper.ends_with(".DAY") &&
           isFileSafeCode(std::string_view(upper).substr(0, upper.size() - 4));
}

Status removeIn(const fs::path& dir, bool (*ours)(std::string_view)) {
    std::error_code ec;
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto target = atomicSaveTarget(name);
        if (target && ours(*target)) doomed.push_back(it->path());
    }
    // A directory that cannot be listed holds nothing this command could have left.
    for (const auto& p : doomed)
        if (auto s = removeFile(p); !s) return s;
    return success();
}

}  // namespace

Status removeLeftovers(const fs::path& appDir) {
    if (auto s = removeIn(appDir, isAppFile); !s) return s;
    const Store store(appDir);
    for (Market m : kMarkets)
        if (auto s = removeIn(store.dayDirPath(m), isDayFile); !s) return s;
    return success();
}

}  // namespace hf
