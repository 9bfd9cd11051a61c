// A backup archive, any bytes, checked and restored over a data directory. What must hold:
// - checked twice, the archive gives the same entries (or the same refusal);
// - a restore that is refused leaves every file of the data directory as it was and nothing
//   beside it;
// - a restore that succeeds brings every file the check listed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "backup/app_dir_restore.h"
#include "fuzz/demo_store.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace hf;
namespace fs = std::filesystem;

bool sameEntries(const Result<std::vector<ArchiveEntry>>& a, const Result<std::vector<ArchiveEntry>>& b) {
    if (a.ok() != b.ok()) return false;
    if (!a) return a.error().message() == b.error().message();
    if (a->size() != b->size()) return false;
    for (std::size_t i = 0; i < a->size(); ++i)
        if ((*a)[i].name != (*b)[i].name || (*a)[i].directory != (*b)[i].directory || (*a)[i].size != (*b)[i].size)
            return false;
    return true;
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path work = fuzz::freshDir("restore");
    const fs::path archive = work / "backup.zip";
    fuzz::writeFile(archive, std::span(data, size));
    const auto checked = checkBackupArchive(archive);
    fuzz::check(sameEntries(checked, checkBackupArchive(archive)), "the same archive checked twice differs");

    const fs::path app = work / "app";
    fuzz::copyTree(fuzz::demoStore(2, 5), app);
    const auto before = fuzz::tree(app);
    const auto beside = namesIn(work);
    auto restored = restoreAppDir(app, archive);
    if (!restored) {
        fuzz::check(fuzz::tree(app) == before, "a refused restore changed the data directory");
        fuzz::check(namesIn(work) == beside, "a refused restore left something beside the data directory");
        return 0;
    }
    fuzz::check(checked.ok(), "an archive the check refused was restored");
    for (const ArchiveEntry& e : *checked) {
        std::error_code ec;
        const bool there = e.directory ? fs::is_directory(app / e.name, ec) : fs::file_size(app / e.name, ec) == e.size;
        fuzz::check(there && !ec, "a restored entry is missing: " + e.name);
    }
    return 0;
}
