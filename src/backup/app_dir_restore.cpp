#include "backup/app_dir_restore.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <set>
#include <string_view>
#include <system_error>

#include "backup/app_dir_backup.h"
#include "backup/zip_handle.h"
#include "base/atomic_file.h"
#include "base/file_handle.h"
#include "base/io_trace.h"
#include "ledger/ledger_db.h"
#include "store/app_files.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

Error refused(const fs::path& archive, const std::string& why) {
    return hf::refused("备份文件 " + archive.string() + " 不能恢复：" + why);
}

// A plain relative name: no root, no empty, "." or ".." part, no backslash.
bool isPlainRelativeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

bool isLink(zip_t* zip, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0) return false;
    return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

// Reads an entry to its end, so libzip compares its checksum; sink receives the bytes.
template <typename Sink>
bool readEntry(zip_t* zip, zip_uint64_t index, std::uint64_t size, Sink&& sink) {
    ZipFileHandle file(zip_fopen_index(zip, index, 0));
    if (!file) return false;
    std::array<char, 1 << 16> buffer;
    std::uint64_t total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
        if (n < 0) return false;
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        if (!sink(buffer.data(), static_cast<size_t>(n))) return false;
    }
    return total == size;
}

std::uint64_t unpackedSize(const std::vector<ArchiveEntry>& entries) {
    std::uint64_t total = 0;
    for (const ArchiveEntry& e : entries) total += e.size;
    return total;
}

// Opened through the store's descriptor wrapper, so a FIFO or device is refused at once rather
// than waited on or read without end.
Result<ZipHandle> openArchive(const fs::path& archive) {
    auto file = FileHandle::open(archive, FileHandle::Mode::Read);
    if (!file) {
        if (file.error().kind == Error::Kind::BadFormat) return file.error();
        return ioError(archive, "无法打开备份文件", file.error().sysErrno);
    }
    auto st = file->status();
    if (!st) return st.error();
    if (!S_ISREG(st->st_mode)) return notRegularFile(archive, st->st_mode);
    auto fd = file->duplicateDescriptor();
    if (!fd) return fd.error();
    int zipError = 0;
    ZipHandle zip(zip_fdopen(*fd, ZIP_CHECKCONS, &zipError));
    if (!zip) {
        ::close(*fd);  // libzip takes the descriptor over only when it opens the archive
        return refused(archive, "不是完好的 zip 档案");
    }
    return zip;
}

Result<std::vector<ArchiveEntry>> checkEntries(zip_t* zip, const fs::path& archive) {
    std::vector<ArchiveEntry> entries;
    std::set<std::string> names;
    bool ours = false;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            return refused(archive, "目录损坏");
        std::string name = stat.name;
        const bool directory = name.ends_with('/');
        if (directory) name.pop_back();
        if (!isPlainRelativeName(name)) return refused(archive, "含不安全的路径“" + shownText(stat.name, 200) + "”");
        if (!isDataEntry(name.substr(0, name.find('/'))))
            return refused(archive, "含不属于禾丰数据的“" + shownText(name, 200) + "”");
        if (isLink(zip, index)) return refused(archive, "含链接“" + shownText(name, 200) + "”");
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return refused(archive, "“" + shownText(name, 200) + "”已加密");
        if (!names.insert(name).second) return refused(archive, "“" + shownText(name, 200) + "”出现两次");
        const std::uint64_t size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        if (!directory && !readEntry(zip, index, size, [](const char*, size_t) { return true; }))
            return refused(archive, "“" + shownText(name, 200) + "”已损坏");
        if (!directory && (name == "shname.tbl" || name == "szname.tbl" || name == ledger::kLedgerFileName))
            ours = true;
        entries.push_back({name, directory, index, size});
    }
    if (!ours) return refused(archive, "其中没有禾丰的数据（名称表或账本）");
    if (entries.size() > kMaxRestoreEntries || unpackedSize(entries) > kMaxRestoreBytes)
        return refused(archive, "解开后有 " + std::to_string(entries.size()) + " 项、" +
                                    std::to_string(unpackedSize(entries)) +
                                    " 字节，超出恢复的上限（20 万项、64 GiB），不是禾丰的数据目录");
    return entries;
}

Status unpackFile(zip_t* zip, const ArchiveEntry& entry, const fs::path& target) {
    noteIo(IoStep::Write, target);
    auto file = FileHandle::open(target, FileHandle::Mode::CreateNew);
    if (!file) return file.error();
    std::int64_t written = 0;
    Status wrote = success();
    const bool ok = readEntry(zip, entry.index, entry.size, [&](const char* data, size_t n) {
        wrote = file->writeAt(written, std::as_bytes(std::span(data, n)));
        written += static_cast<std::int64_t>(n);
        return wrote.ok();
    });
    if (!wrote) return wrote;
    if (!ok) return hf::refused("无法从备份文件读出 " + entry.name);
    return file->sync();
}

// Unpacks every entry under fresh (which this process created and nobody else writes).
Status unpack(zip_t* zip, const std::vector<ArchiveEntry>& entries, const fs::path& fresh) {
    std::set<fs::path> directories{fresh};
    for (const ArchiveEntry& entry : entries) {
        const fs::path target = fresh / entry.name;
        const fs::path dir = entry.directory ? target : target.parent_path();
        std::error_code ec;
        noteIo(IoStep::MakeDir, dir);
        fs::create_directories(dir, ec);
        if (!fs::is_directory(dir, ec)) {
            errno = ec ? ec.value() : ENOTDIR;
            return ioError(dir, "无法建立目录");
        }
        for (fs::path d = dir; d != fresh && directories.insert(d).second;) d = d.parent_path();
        if (!entry.directory)
            if (Status s = unpackFile(zip, entry, target); !s) return s;
    }
    for (const fs::path& dir : directories)
        if (Status s = syncDirectory(dir); !s) return s;
    return success();
}

// The restored ledger must be this program's and intact: another program's SQLite file of the
// same name would leave every ledger command refusing after the swap.
Status checkRestoredLedger(const fs::path& fresh, const fs::path& archive) {
    const fs::path ledgerFile = fresh / ledger::kLedgerFileName;
    std::error_code missing;
    if (!fs::exists(ledgerFile, missing)) return success();
    if (!ledger::LedgerDb::fileIsIntact(ledgerFile)) return refused(archive, "其中的账本数据库已损坏");
    if (!ledger::LedgerDb::openReadOnly(fresh)) return refused(archive, "其中的账本不是禾丰的账务数据库");
    return success();
}

bool g_exchangeAvailable = true;

// The name the old content takes on a file system without the one-step exchange, between the
// two renames that swap the directories (see settleInterruptedRestore).
constexpr std::string_view kAsideSuffix = "-old";

// Exchanges the two directories in one step where the file system can; else two renames,
// undone when the second fails. Between the two the data directory's name is free: a stop there
// leaves the old content at fresh + "-old", which settleInterruptedRestore puts back.
Status swapDirectories(const fs::path& fresh, const fs::path& appDir) {
    noteIo(IoStep::Rename, fresh, appDir);
    if (g_exchangeAvailable && ::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, appDir.c_str(), RENAME_EXCHANGE) == 0)
        return success();
    if (g_exchangeAvailable && errno != EINVAL && errno != ENOSYS) return ioError(appDir, "无法换入恢复的数据目录");
    const fs::path aside = fresh.string() + std::string(kAsideSuffix);
    if (::rename(appDir.c_str(), aside.c_str()) != 0) return ioError(appDir, "无法换入恢复的数据目录");
    static_cast<void>(syncDirectory(appDir.parent_path()));
    noteIo(IoStep::Rename, fresh, appDir);
    if (::rename(fresh.c_str(), appDir.c_str()) != 0) {
        const int saved = errno;
        ::rename(aside.c_str(), appDir.c_str());
        errno = saved;
        return ioError(appDir, "无法换入恢复的数据目录");
    }
    if (::rename(aside.c_str(), fresh.c_str()) != 0) {
        std::error_code ec;
        fs::remove_all(aside, ec);
    }
    return success();
}

// A temporary of a file of ours, or a side file of the ledger: dropped with the old data. The
// old ledger's journal beside the restored ledger would be rolled back into it.
bool isLeftoverOfOurs(const std::string& name) {
    const auto target = atomicSaveTarget(name);
    if (target && findAppFile(*target)) return true;
    const std::string ledger = ledger::kLedgerFileName;
    return name.starts_with(ledger) && name != ledger;
}

// Moves what is not data (the program of a portable copy, the user's own files) from one
// directory into another, leaving out our own leftovers and the restore's mark; a name already
// taken in the target stays where it is. Returns false when something stayed.
bool moveNonData(const fs::path& from, const fs::path& to) {
    bool all = true;
    std::error_code ec;
    std::vector<fs::path> names;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        if (!isDataEntry(name) && !isLeftoverOfOurs(name) && name != kRestoreMarkName) names.push_back(name);
    }
    for (const fs::path& name : names) {
        struct stat taken {};
        noteIo(IoStep::Rename, from / name, to / name);
        if (::lstat((to / name).c_str(), &taken) == 0 || ::rename((from / name).c_str(), (to / name).c_str()) != 0)
            all = false;
    }
    return all && !ec;
}

Status removeTree(const fs::path& dir) {
    noteIo(IoStep::Remove, dir);
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (ec) {
        errno = ec.value();
        return ioError(dir, "无法删除");
    }
    return syncDirectory(dir.parent_path());
}

// Refuses a data directory that is a mount point (the root of a file system): it cannot be
// renamed, so the restored directory could not be swapped in.
Status refuseMountPoint(const fs::path& appDir) {
    struct stat self {
    }, parent{};
    if (::stat(appDir.c_str(), &self) != 0 || ::stat(appDir.parent_path().c_str(), &parent) != 0)
        return ioError(appDir, "无法打开数据目录");
    if (self.st_dev == parent.st_dev && self.st_ino != parent.st_ino) return success();
    return hf::refused("数据目录 " + appDir.string() +
                       " 是一个挂载点，恢复无法把它整个换掉，什么也没有改动：请在挂载点下建一个目录作为数据目录（--"
                       "appdir），再恢复到那里");
}

// Refuses an unpack the disk cannot hold, with room left for the swap and what follows.
Status refuseWithoutRoom(const fs::path& appDir, std::uint64_t bytes) {
    struct statvfs fsInfo {};
    if (::statvfs(appDir.parent_path().c_str(), &fsInfo) != 0) return success();  // unknown: the write will tell
    const std::uint64_t free = static_cast<std::uint64_t>(fsInfo.f_bavail) * fsInfo.f_frsize;
    if (bytes + kRestoreRoomToSpare <= free) return success();
    return hf::refused("磁盘空间不足：恢复要写 " + std::to_string(bytes) + " 字节，" + appDir.parent_path().string() +
                       " 只剩 " + std::to_string(free) + " 字节，什么也没有改动");
}

// The leftovers of restores beside the data directory: ".<name>.restore…" directories.
std::vector<fs::path> restoreLeftovers(const fs::path& appDir) {
    std::vector<fs::path> found;
    const std::string prefix = "." + appDir.filename().string() + ".restore";
    std::error_code ec;
    for (fs::directory_iterator it(appDir.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& e = *it;
        std::error_code dirEc;
        if (e.path().filename().string().starts_with(prefix) && e.is_directory(dirEc) && !e.is_symlink(dirEc))
            found.push_back(e.path());
    }
    return found;
}

}  // namespace

Result<std::vector<ArchiveEntry>> checkBackupArchive(const fs::path& archive) {
    auto zip = openArchive(archive);
    if (!zip) return zip.error();
    return checkEntries(zip->get(), archive);
}

Result<RestoreResult> restoreAppDir(const fs::path& appDirGiven, const fs::path& archive) {
    std::error_code ec;
    // The real directory: a link to it stays a link to the restored data.
    const fs::path appDir = fs::canonical(appDirGiven, ec);
    if (ec) {
        errno = ec.value();
        return ioError(appDirGiven, "无法打开数据目录");
    }
    auto zip = openArchive(archive);
    if (!zip) return zip.error();
    auto entries = checkEntries(zip->get(), archive);
    if (!entries) return entries.error();

    if (Status s = refuseMountPoint(appDir); !s) return s.error();
    if (Status s = refuseWithoutRoom(appDir, unpackedSize(*entries)); !s) return s.error();
    if (auto settled = settleInterruptedRestore(appDir); !settled) return settled.error();

    std::string pattern = (appDir.parent_path() / ("." + appDir.filename().string() + ".restoreXXXXXX")).string();
    noteIo(IoStep::MakeDir, pattern);
    if (!::mkdtemp(pattern.data())) return ioError(appDir.parent_path(), "无法在数据目录旁建立恢复目录");
    const fs::path fresh = pattern;
    // Until the swap a failure undoes everything: what is not data goes back, the rest goes.
    struct Undo {
        const fs::path& fresh;
        const fs::path& appDir;
        bool armed = true;
        ~Undo() {
            if (!armed) return;
            if (moveNonData(fresh, appDir)) static_cast<void>(removeTree(fresh));
        }
    } undo{fresh, appDir};
    // The mark tells the next command what a kill left here: content not yet swapped in.
    if (Status s = writeFileAtomically(fresh / kRestoreMarkName, {}); !s) return s.error();
    if (Status s = unpack(zip->get(), *entries, fresh); !s) return s.error();
    if (Status s = checkRestoredLedger(fresh, archive); !s) return s.error();
    struct stat old {};
    if (::stat(appDir.c_str(), &old) == 0) ::chmod(fresh.c_str(), old.st_mode & 07777);

    auto lock = WriterLock::acquire(fresh);
    if (!lock) return lock.error();
    // What is not data moves before the swap, so the swap carries it: no moment leaves the
    // user's files only in the hidden directory.
    if (!moveNonData(appDir, fresh)) return ioError(appDir, "无法把数据目录里的其他文件移入恢复的目录", EBUSY);
    if (Status s = syncDirectory(fresh); !s) return s.error();
    if (Status s = syncDirectory(appDir); !s) return s.error();
    if (Status s = swapDirectories(fresh, appDir); !s) return s.error();
    undo.armed = false;
    static_cast<void>(syncDirectory(appDir.parent_path()));
    // The old content now stands at the fresh name: the mark goes first, so that a kill from
    // here on leaves what the next command finishes.
    static_cast<void>(removeFile(appDir / kRestoreMarkName));
    static_cast<void>(syncDirectory(appDir));
    size_t files = 0;
    for (const ArchiveEntry& e : *entries) files += e.directory ? 0 : 1;
    RestoreResult result{std::move(*lock), files, {}};
    if (!removeTree(fresh)) result.keptOldContent = fresh;
    return result;
}

namespace {

bool holdsDataEntry(const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& e = *it;
        if (isDataEntry(e.path().filename().string())) return true;
    }
    return false;
}

// The data directory's real path, also when it is missing: a link to it is followed as far as
// it leads.
fs::path dataDirectoryOf(const fs::path& given) {
    std::error_code ec;
    fs::path path = fs::absolute(given, ec).lexically_normal();
    if (!path.has_filename()) path = path.parent_path();
    for (int links = 0; links < 40 && fs::is_symlink(path, ec); ++links) {
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) break;
        path = (target.is_absolute() ? target : path.parent_path() / target).lexically_normal();
    }
    return fs::weakly_canonical(path, ec);
}

// A restore on a file system without the one-step exchange, stopped after the old content moved
// aside and before the restored content took the data directory's name: the data directory is
// missing, or made again since and empty. The old content goes back (the restored one, still
// marked, is then undone as any not swapped in).
Status putAsideContentBack(const std::vector<fs::path>& leftovers, const fs::path& appDir) {
    for (const fs::path& aside : leftovers) {
        std::error_code ec;
        if (!aside.filename().string().ends_with(kAsideSuffix) || fs::exists(aside / kRestoreMarkName, ec) ||
            !holdsDataEntry(aside))
            continue;
        if (!fs::exists(appDir, ec)) {
            noteIo(IoStep::Rename, aside, appDir);
            if (::rename(aside.c_str(), appDir.c_str()) != 0) return ioError(appDir, "无法把恢复前的数据移回数据目录");
            return syncDirectory(appDir.parent_path());
        }
        for (fs::directory_iterator it(aside, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::directory_entry& e = *it;
            const fs::path to = appDir / e.path().filename();
            struct stat taken {};
            if (::lstat(to.c_str(), &taken) == 0) continue;
            noteIo(IoStep::Rename, e.path(), to);
            if (::rename(e.path().c_str(), to.c_str()) != 0) return ioError(to, "无法把恢复前的数据移回数据目录");
        }
        return syncDirectory(appDir);
    }
    return success();
}

}  // namespace

Result<std::optional<std::string>> settleInterruptedRestore(const fs::path& appDirGiven) {
    std::error_code ec;
    const fs::path appDir = dataDirectoryOf(appDirGiven);
    auto leftovers = restoreLeftovers(appDir);
    const bool putBack = !leftovers.empty() && !appDirHoldsData(appDir);
    if (putBack) {
        if (auto s = putAsideContentBack(leftovers, appDir); !s) return s.error();
        leftovers = restoreLeftovers(appDir);
    }
    if (!fs::is_directory(appDir, ec)) return std::optional<std::string>();
    const bool markInside = fs::exists(appDir / kRestoreMarkName, ec);
    if (leftovers.empty() && !markInside && !putBack) return std::optional<std::string>();
    // The data directory holds the restored data when it holds the mark, or when a directory
    // beside it without the mark holds data: the old content after the swap.
    bool restored = markInside;
    std::vector<fs::path> kept;
    for (const fs::path& dir : leftovers) {
        const bool notSwapped = fs::exists(dir / kRestoreMarkName, ec);
        const bool oldData = !notSwapped && holdsDataEntry(dir);
        restored = restored || oldData;
        // Old data beside a data directory that holds none is never thrown away.
        const bool removable = !oldData || appDirHoldsData(appDir) || !appDirHoldsData(dir);
        if (moveNonData(dir, appDir) && removable) {
            if (Status s = removeTree(dir); !s) return s.error();
        } else {
            kept.push_back(dir);
        }
    }
    if (markInside)
        if (Status s = removeFile(appDir / kRestoreMarkName); !s) return s.error();
    std::string text = restored ? "上次恢复数据被中断，已把它做完：数据目录是恢复后的数据"
                                : "上次恢复数据被中断，已把它撤销：数据目录是恢复前的数据";
    for (const fs::path& dir : kept) text += "；" + dir.string() + " 里有无法移回的文件，已保留";
    return std::optional<std::string>(text + "。");
}

void setDirectoryExchangeForTesting(bool available) { g_exchangeAvailable = available; }

}  // namespace hf
