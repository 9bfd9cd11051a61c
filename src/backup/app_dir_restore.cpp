#include "backup/app_dir_restore.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <set>
#include <system_error>

#include "backup/app_dir_backup.h"
#include "backup/sqlite_snapshot.h"
#include "backup/zip_handle.h"
#include "base/atomic_file.h"
#include "ledger/ledger_db.h"
#include "store/app_files.h"
#include "store/file_handle.h"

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
    return entries;
}

Status syncPath(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return ioError(path, "无法打开");
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0) return ioError(path, "无法写盘");
    return success();
}

Status unpackFile(zip_t* zip, const ArchiveEntry& entry, const fs::path& target) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return ioError(target, "无法建立");
    bool writeFailed = false;
    const bool ok = readEntry(zip, entry.index, entry.size, [&](const char* data, size_t n) {
        while (n > 0) {
            const ssize_t w = ::write(fd, data, n);
            if (w < 0) {
                if (errno == EINTR) continue;
                writeFailed = true;
                return false;
            }
            data += w;
            n -= static_cast<size_t>(w);
        }
        return true;
    });
    const int saved = errno;
    const bool synced = ok && ::fsync(fd) == 0;
    ::close(fd);
    errno = saved;
    if (writeFailed || (ok && !synced)) return ioError(target, "无法写入");
    if (!ok) return hf::refused("无法从备份文件读出 " + entry.name);
    return success();
}

// Unpacks every entry under fresh (which this process created and nobody else writes).
Status unpack(zip_t* zip, const std::vector<ArchiveEntry>& entries, const fs::path& fresh) {
    std::set<fs::path> directories{fresh};
    for (const ArchiveEntry& entry : entries) {
        const fs::path target = fresh / entry.name;
        const fs::path dir = entry.directory ? target : target.parent_path();
        std::error_code ec;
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
        if (Status s = syncPath(dir, O_RDONLY | O_DIRECTORY); !s) return s;
    return success();
}

// Exchanges the two directories in one step where the file system can; else two renames,
// undone when the second fails.
Status swapDirectories(const fs::path& fresh, const fs::path& appDir) {
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, appDir.c_str(), RENAME_EXCHANGE) == 0) return success();
    if (errno != EINVAL && errno != ENOSYS) return ioError(appDir, "无法换入恢复的数据目录");
    const fs::path aside = fresh.string() + "-old";
    if (::rename(appDir.c_str(), aside.c_str()) != 0) return ioError(appDir, "无法换入恢复的数据目录");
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

// Moves what is not data (the program of a portable copy, the user's own files) from the old
// content into the restored directory. Returns false when something could not be moved; the
// old content must then be kept.
bool carryOverNonData(const fs::path& oldContent, const fs::path& appDir) {
    bool all = true;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(oldContent, ec)) {
        const fs::path name = entry.path().filename();
        if (isDataEntry(name.string()) || isLeftoverOfOurs(name.string())) continue;
        if (::rename(entry.path().c_str(), (appDir / name).c_str()) != 0) all = false;
    }
    return all && !ec;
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

    std::string pattern = (appDir.parent_path() / ("." + appDir.filename().string() + ".restoreXXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return ioError(appDir.parent_path(), "无法在数据目录旁建立恢复目录");
    const fs::path fresh = pattern;
    struct RemoveFresh {
        const fs::path& dir;
        ~RemoveFresh() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } cleanup{fresh};

    if (Status s = unpack(zip->get(), *entries, fresh); !s) return s.error();
    const fs::path ledgerFile = fresh / ledger::kLedgerFileName;
    std::error_code missing;
    if (fs::exists(ledgerFile, missing) && !databaseIsIntact(ledgerFile))
        return refused(archive, "其中的账本数据库已损坏");
    struct stat old {};
    if (::stat(appDir.c_str(), &old) == 0) ::chmod(fresh.c_str(), old.st_mode & 07777);

    auto lock = WriterLock::acquire(fresh);
    if (!lock) return lock.error();
    if (Status s = swapDirectories(fresh, appDir); !s) return s.error();
    // The swap itself; the data is flushed already, and a lost rename leaves the old data.
    static_cast<void>(syncPath(appDir.parent_path(), O_RDONLY | O_DIRECTORY));
    size_t files = 0;
    for (const ArchiveEntry& e : *entries) files += e.directory ? 0 : 1;
    RestoreResult result{std::move(*lock), files, {}};
    // The swap moved the old content to the fresh name; cleanup removes it once what is not
    // data has moved on, else it stays for the user to take from.
    if (!carryOverNonData(fresh, appDir)) {
        const fs::path kept = fresh.string() + "-kept";
        if (::rename(fresh.c_str(), kept.c_str()) == 0) result.keptOldContent = kept;
    }
    static_cast<void>(syncPath(appDir, O_RDONLY | O_DIRECTORY));
    return result;
}

}  // namespace hf
