/*
 * Deletes files whose names atomicSaveTarget maps to a target. In the app directory the target
 * must be a non-directory app file for which leavesTemporaries holds; in each market's day
 * directory it must look like a day file.
 */
#include "store/leftovers.h"

#include <string>
#include <system_error>
#include <vector>

#include "base/atomic_file.h"
#include "base/file_handle.h"
#include "store/app_files.h"
#include "store/store.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

bool isAppFile(std::string_view target) {
    const AppFile* file = findAppFile(target);
    return file && !file->directory && file->leavesTemporaries();
}

bool isDayFile(std::string_view target) {
    if (target.size() <= 4) return false;
    // The suffix is compared case-insensitively, so "X.day" counts like "X.DAY", and the non-empty
    // stem must pass isFileSafeCode.
    std::string suffix(target.substr(target.size() - 4));
    for (char& c : suffix)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return suffix == ".DAY" && isFileSafeCode(target.substr(0, target.size() - 4));
}

Status removeIn(const fs::path& dir, bool (*ours)(std::string_view)) {
    std::error_code ec;
    std::vector<fs::path> doomed;
    // Names are gathered first and removed only after the listing ends.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto target = atomicSaveTarget(name);
        if (target && ours(*target)) doomed.push_back(it->path());
    }
    // A directory that cannot be listed holds nothing this command could have left.
    for (const auto& p : doomed)
        if (auto s = removeFile(p); !s) return s;
    // The first failed removal stops the rest; the directory is synced only when something was
    // removed.
    return doomed.empty() ? success() : syncDirectory(dir);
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
