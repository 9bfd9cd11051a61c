#include "store/startup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "store/store.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

bool isDirectory(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ensureDirectory(const fs::path& dir, std::vector<Error>& problems) {
    if (auto s = makeDayDirectory(dir); !s) problems.push_back(s.error());
}

void ensureEmptyFile(const fs::path& file, std::vector<Error>& problems) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno != EEXIST) {
        problems.push_back(ioError(file, "无法建立文件"));
        return;
    }
    if (isDirectory(file)) problems.push_back(ioError(file, "无法建立文件", EISDIR));
}

}  // namespace

Status makeDayDirectory(const fs::path& dir) {
    if (::mkdir(dir.c_str(), 0755) == 0) return success();
    if (errno != EEXIST) return ioError(dir, "无法建立目录");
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
    std::error_code ec;
    fs::create_directories(appDir, ec);
    if (ec) return ioError(appDir, "无法建立数据目录", ec.value());
    return success();
}

Status requireExistingStore(const fs::path& appDir) {
    struct stat st {};
    if (::stat(appDir.c_str(), &st) != 0) return ioError(appDir, "找不到数据目录");
    if (!S_ISDIR(st.st_mode)) return ioError(appDir, "找不到数据目录", ENOTDIR);
    const Store store(appDir);
    for (Market m : kMarkets) {
        if (::stat(store.nameTablePath(m).c_str(), &st) == 0) return success();
        if (errno != ENOENT) return ioError(store.nameTablePath(m), "无法访问");
    }
    return refused("目录 " + appDir.string() + " 不是禾丰的数据目录（其中没有股票名称表），请检查所给的数据目录",
                   appDir);
}

std::vector<Error> prepareStore(const fs::path& appDir) {
    if (auto s = ensureAppDir(appDir); !s) return {s.error()};
    std::vector<Error> problems;
    const Store store(appDir);
    for (Market m : kMarkets) ensureDirectory(store.dayDirPath(m), problems);
    for (Market m : kMarkets) ensureEmptyFile(store.nameTablePath(m), problems);
    return problems;
}

}  // namespace hf
