#include "store/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "base/atomic_file.h"
#include "store/store.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

void ensureDirectory(const fs::path& dir, std::vector<Error>& problems) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return;
    if (fs::exists(fs::symlink_status(dir, ec))) {
        problems.push_back(Error{"无法建立目录 " + dir.string() + "：已有同名文件"});
        return;
    }
    if (!fs::create_directory(dir, ec) && !fs::is_directory(dir))
        problems.push_back(Error{"无法建立目录 " + dir.string() + "：" + ec.message()});
}

void ensureEmptyFile(const fs::path& file, std::vector<Error>& problems) {
    std::error_code ec;
    const auto status = fs::status(file, ec);
    if (fs::exists(status)) {
        if (fs::is_directory(status)) problems.push_back(Error{"无法建立文件 " + file.string() + "：已有同名目录"});
        return;
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        problems.push_back(ioError(file, "无法建立文件"));
        return;
    }
    ::close(fd);
}

}  // namespace

std::vector<Error> prepareStore(const fs::path& appDir) {
    std::vector<Error> problems;
    std::error_code ec;
    if (!fs::is_directory(appDir, ec)) {
        fs::create_directories(appDir, ec);
        if (!fs::is_directory(appDir)) {
            problems.push_back(Error{"无法建立数据目录 " + appDir.string() + "：" + ec.message()});
            return problems;
        }
    }
    const Store store(appDir);
    for (Market m : kMarkets) {
        const fs::path dir = store.dayDirPath(m);
        ensureDirectory(dir, problems);
    }
    for (Market m : kMarkets) ensureEmptyFile(store.nameTablePath(m), problems);
    return problems;
}

}  // namespace hf
