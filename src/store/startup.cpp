/*
 * Creates and checks the store layout under AppDir, making each new directory or file durable by
 * flushing its parent directory. ensureAppDir builds AppDir and any missing ancestors from the top
 * down. prepareStore calls it first, then makes each market's day directory and an empty name
 * table, collecting one error per failure instead of stopping. requireExistingStore only inspects
 * and creates nothing. Paths come from Store, so entries that exist in another letter case are
 * reused.
 */
#include "store/startup.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "base/atomic_file.h"
#include "base/file_handle.h"
#include "base/io_trace.h"
#include "store/store.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

bool isDirectory(const fs::path& path) {
    struct stat st {};
    // stat follows links, so a link to a directory counts as a directory.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ensureDirectory(const fs::path& dir, std::vector<Error>& problems) {
    // Failures are collected, not returned, so the remaining markets are still prepared.
    if (auto s = makeDayDirectory(dir); !s) problems.push_back(s.error());
}

// Makes one directory and flushes its parent, so the new entry outlives a power cut.
// Returns false with errno set when mkdir failed.
bool makeDirectoryDurably(const fs::path& dir, Status& synced) {
    noteIo(IoStep::MakeDir, dir);
    // On failure errno still holds mkdir's error for the caller, since nothing runs after mkdir
    // before the return.
    if (::mkdir(dir.c_str(), 0755) != 0) return false;
    // The flush result goes back through synced, while true still reports that the directory was
    // made.
    synced = syncDirectory(dir.parent_path());
    return true;
}

void ensureEmptyFile(const fs::path& file, std::vector<Error>& problems) {
    noteIo(IoStep::Write, file);
    // CreateNew fails when anything is already there, so an existing name table is never
    // truncated.
    auto created = FileHandle::open(file, FileHandle::Mode::CreateNew);
    if (created) {
        if (auto s = syncDirectory(file.parent_path()); !s) problems.push_back(s.error());
        return;
    }
    // Anything already under the name (a link included) is kept; only a directory is a fault.
    struct stat st {};
    // If lstat also fails, nothing is under the name, so the open's own errno is reported.
    if (::lstat(file.c_str(), &st) != 0) {
        problems.push_back(ioError(file, "无法建立文件", created.error().sysErrno));
        return;
    }
    // isDirectory follows links, so a link to a directory is also a fault.
    if (isDirectory(file)) problems.push_back(ioError(file, "无法建立文件", EISDIR));
}

}  // namespace

Status makeDayDirectory(const fs::path& dir) {
    Status synced = success();
    if (makeDirectoryDurably(dir, synced)) return synced;
    // errno is still mkdir's. Only EEXIST can mean the directory is already there.
    if (errno != EEXIST) return ioError(dir, "无法建立目录");
    // EEXIST for something that is not a directory means a file stands in its place.
    if (!isDirectory(dir)) return ioError(dir, "无法建立目录", EEXIST);
    return success();
}

Status ensureAppDir(const fs::path& appDir) {
    struct stat st {};
    if (::stat(appDir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return success();
        return ioError(appDir, "无法建立数据目录", EEXIST);
    }
    if (errno != ENOENT) return ioError(appDir, "无法访问数据目录");
    // From the first missing ancestor down, each new directory flushed in its parent.
    std::vector<fs::path> missing;
    // Walks up until an ancestor exists. For /a/b/c with only /a present, missing holds /a/b/c and
    // then /a/b.
    for (fs::path p = appDir.lexically_normal(); !p.empty() && ::stat(p.c_str(), &st) != 0 && errno == ENOENT;
         p = p.parent_path()) {
        missing.push_back(p);
        // The root is its own parent, so this stops the walk there.
        if (p == p.parent_path()) break;
    }
    // Reversed so that each parent is made before its children.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        Status synced = success();
        // EEXIST is tolerated, such as when the directory appeared between the stat above and this
        // mkdir.
        if (!makeDirectoryDurably(*it, synced) && errno != EEXIST) return ioError(appDir, "无法建立数据目录");
        if (!synced) return synced;
    }
    if (::stat(appDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ioError(appDir, "无法建立数据目录", ENOTDIR);
    return success();
}

Status requireExistingStore(const fs::path& appDir) {
    struct stat st {};
    if (::stat(appDir.c_str(), &st) != 0) return ioError(appDir, "找不到数据目录");
    if (!S_ISDIR(st.st_mode)) return ioError(appDir, "找不到数据目录", ENOTDIR);
    const Store store(appDir);
    // A name table of any one market is enough. The first one found ends the search.
    for (Market m : kMarkets) {
        if (::stat(store.nameTablePath(m).c_str(), &st) == 0) return success();
        // An error other than absence, such as no permission, stops the check instead of trying
        // the next market.
        if (errno != ENOENT) return ioError(store.nameTablePath(m), "无法访问");
    }
    return refused("目录 " + appDir.string() + " 不是禾丰的数据目录（其中没有股票名称表），请检查所给的数据目录",
                   appDir);
}

std::vector<Error> prepareStore(const fs::path& appDir) {
    // Without AppDir nothing else can be made, so this is the only error returned.
    if (auto s = ensureAppDir(appDir); !s) return {s.error()};
    std::vector<Error> problems;
    const Store store(appDir);
    for (Market m : kMarkets) ensureDirectory(store.dayDirPath(m), problems);
    for (Market m : kMarkets) ensureEmptyFile(store.nameTablePath(m), problems);
    return problems;
}

}  // namespace hf
