/*
 * Copies the data entries of the data directory into a zip archive so the archive appears whole or
 * not at all. The directory is walked first, keeping only top-level data names and their subtrees,
 * then the archive is built in a scratch file beside the target, closed, synced and renamed over
 * it. The ledger goes in as a read-only snapshot held in a second scratch file. Every scratch file
 * is removed by its destructor on any early return, and the ledger copy must outlive zip_close
 * because libzip reads its sources only then.
 */
#include "backup/app_dir_backup.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "backup/zip_handle.h"
#include "base/atomic_file.h"
#include "base/file_handle.h"
#include "base/io_trace.h"
#include "ledger/ledger_db.h"
#include "store/app_files.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

// A file created under a unique name beside another, removed again unless released.
class ScratchFile final {
public:
    // The scratch file is created in the target's own directory, so the final rename never crosses
    // file systems; its name starts with "." + the target's file name + "." + tag.
    static Result<ScratchFile> beside(const fs::path& target, const std::string& tag) {
        auto file = FileHandle::createUnique(target.parent_path(), "." + target.filename().string() + "." + tag);
        if (!file) return file.error();
        return ScratchFile(file->path());
    }
    // The moved-from object is left with an empty path, so its destructor removes nothing; an
    // empty path also marks a released file.
    ScratchFile(ScratchFile&& other) noexcept : m_path(std::move(other.m_path)) { other.m_path.clear(); }
    ScratchFile& operator=(ScratchFile&&) = delete;
    ~ScratchFile() {
        if (!m_path.empty()) static_cast<void>(removeFile(m_path));
    }
    const fs::path& path() const { return m_path; }
    void release() { m_path.clear(); }

private:
    explicit ScratchFile(fs::path path) : m_path(std::move(path)) {}
    fs::path m_path;
};

// Both paths are resolved as far as they exist, then compared component by component, and a path
// equal to dir counts as inside. For dir /a/data, /a/data/x.zip is inside, but /a/database.zip is
// not, since "database.zip" differs from "data".
bool isInside(const fs::path& path, const fs::path& dir) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(path, ec);
    const fs::path d = fs::weakly_canonical(dir, ec);
    auto [dirEnd, pathAt] = std::mismatch(d.begin(), d.end(), p.begin(), p.end());
    return dirEnd == d.end();
}

struct Entry {
    std::string name;  // relative, '/'-separated
    fs::path path;
    bool directory;
};

// A top-level name that is not a data entry is skipped together with its whole subtree. An entry
// removed during the walk is dropped, and any other error ends the walk as an I/O error. Sorting
// by name puts each directory before its contents, because "a" sorts before "a/b".
Result<std::vector<Entry>> listAppDir(const fs::path& appDir) {
    std::vector<Entry> entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(appDir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(appDir);
        if (it.depth() == 0 && !isDataEntry(relative.string())) {
            it.disable_recursion_pending();
            continue;
        }
        if (isTransientFile(relative)) continue;  // may vanish at any moment: never looked at
        // symlink_status looks at the link itself and never follows it.
        const auto status = it->symlink_status(ec);
        if (ec == std::errc::no_such_file_or_directory) {  // removed meanwhile: not part of the copy
            ec.clear();
            continue;
        }
        if (ec) break;
        // Links are not followed: they may point anywhere, and a restore never creates one.
        if (fs::is_symlink(status)) continue;
        if (fs::is_directory(status)) {
            entries.push_back({relative.generic_string(), it->path(), true});
        } else if (fs::is_regular_file(status)) {
            entries.push_back({relative.generic_string(), it->path(), false});
        }
    }
    if (ec) {
        errno = ec.value();
        return ioError(appDir, "无法读取数据目录");
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

Status addFile(zip_t* archive, const Entry& entry, const fs::path& source) {
    // Offset 0 and length -1 take the whole file, but libzip reads it only when the archive
    // closes.
    zip_source_t* data = zip_source_file(archive, source.c_str(), 0, -1);
    if (!data) return ioError(source, "无法读取");
    if (zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8) < 0) {
        // zip_file_add took no ownership on failure, so the source is freed here.
        zip_source_free(data);
        return hf::refused("无法把 " + source.string() + " 加入备份");
    }
    return success();
}

// The content is synced before the rename, so the target name never points at unflushed data. The
// directory sync comes after the rename has already succeeded, so its result is ignored.
Status flushAndRename(const fs::path& written, const fs::path& target) {
    auto file = FileHandle::open(written, FileHandle::Mode::Read);
    if (!file) return file.error();
    if (auto s = file->sync(); !s) return s;
    noteIo(IoStep::Rename, written, target);
    if (::rename(written.c_str(), target.c_str()) != 0) return ioError(target, "无法写入");
    static_cast<void>(syncDirectory(target.parent_path()));
    return success();
}

}  // namespace

// Only the last ".tmp" counts and it must be followed by one or more digits. "day.tmp123" is
// transient, while "day.tmp" and "day.tmp12a" are not.
bool isTransientFile(const fs::path& relative) {
    const std::string name = relative.filename().string();
    const std::string ledger = ledger::kLedgerFileName;
    if (name == ledger + "-journal" || name == ledger + "-wal" || name == ledger + "-shm") return true;
    const auto at = name.rfind(".tmp");
    if (at == std::string::npos || at + 4 == name.size()) return false;
    return std::all_of(name.begin() + static_cast<long>(at) + 4, name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

bool isDataEntry(const std::string& topLevelName) {
    const AppFile* file = findAppFile(topLevelName);
    return file && file->data;
}

// Returns true at the first non-empty regular file under a data entry. Empty files, directories
// and a walk error all leave the result false.
bool appDirHoldsData(const fs::path& appDir) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(appDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it.depth() == 0 && !isDataEntry(it->path().filename().string())) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec) && it->file_size(ec) > 0) return true;
    }
    return false;
}

namespace {

// The data directory to back up must be a directory: a missing one, a file in its place and one
// that cannot be reached are three different sentences.
Status checkAppDirToBackUp(const fs::path& appDir) {
    std::error_code ec;
    // fs::status follows a link, so a link to a directory passes; a missing path is told apart
    // from other errors.
    const fs::file_status state = fs::status(appDir, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return ioError(appDir, "无法备份数据目录", ec.value());
    if (!fs::exists(state)) return hf::refused("无法备份：数据目录 " + appDir.string() + " 不存在", appDir);
    if (!fs::is_directory(state)) return hf::refused("无法备份：" + appDir.string() + " 是文件，不是数据目录", appDir);
    return success();
}

}  // namespace

Result<BackupSummary> backupAppDir(const fs::path& appDir, const fs::path& archive) {
    if (Status s = checkAppDirToBackUp(appDir); !s) return s.error();
    std::error_code ec;
    // Made absolute so the inside check compares full paths.
    const fs::path target = fs::absolute(archive, ec);
    if (isInside(target, appDir))
        return hf::refused("备份文件 " + target.string() + " 不能放在数据目录里：恢复时数据目录会被整个替换");
    auto entries = listAppDir(appDir);
    if (!entries) return entries.error();
    if (entries->empty()) return hf::refused("数据目录 " + appDir.string() + " 是空的，没有可备份的内容");

    if (Status s = checkReplaceable(target); !s) return s.error();
    auto written = ScratchFile::beside(target, "tmp");
    if (!written) return written.error();
    int zipError = 0;
    // ZIP_TRUNCATE is needed because createUnique has already made the scratch file.
    ZipHandle zip(zip_open(written->path().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zipError));
    if (!zip) return hf::refused("无法建立备份文件 " + target.string());

    BackupSummary summary;
    // Declared outside the loop so the snapshot file lives until zip_close. Only the top-level
    // ledger name can match.
    std::optional<ScratchFile> ledgerCopy;  // libzip reads its sources when the archive closes
    for (const Entry& entry : *entries) {
        if (entry.directory) {
            if (zip_dir_add(zip.get(), entry.name.c_str(), ZIP_FL_ENC_UTF_8) < 0)
                return hf::refused("无法把目录 " + entry.path.string() + " 加入备份");
            continue;
        }
        fs::path source = entry.path;
        if (entry.name == ledger::kLedgerFileName) {
            auto copy = ScratchFile::beside(target, "ledger");
            if (!copy) return copy.error();
            auto ledgerDb = ledger::LedgerDb::openReadOnly(appDir);
            if (!ledgerDb) return ledgerDb.error();
            if (Status s = (*ledgerDb)->snapshotTo(copy->path()); !s) return s.error();
            ledgerCopy.emplace(std::move(*copy));
            source = ledgerCopy->path();
        }
        if (Status s = addFile(zip.get(), entry, source); !s) return s.error();
        summary.files += 1;
        // Counts uncompressed bytes of what was added, which for the ledger is the snapshot's
        // size.
        summary.bytes += fs::file_size(source, ec);
    }
    // zip_close writes the entire archive now. On failure the handle is kept so its error can
    // still be read.
    if (zip_close(zip.get()) != 0) {
        errno = zip_error_code_system(zip_get_error(zip.get()));
        return ioError(target, "无法写入备份文件");
    }
    // Once closed, the handle must not be closed or discarded again by ZipHandle.
    zip.release();
    if (Status s = flushAndRename(written->path(), target); !s) return s.error();
    // After the rename the scratch name is gone, so releasing stops the destructor from removing
    // anything; the ledger copy is still removed on return.
    written->release();
    return summary;
}

}  // namespace hf
