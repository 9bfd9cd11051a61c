/*
 * Takes a non-blocking exclusive flock on the data directory's own descriptor. Contention gives a
 * busy error naming the directory; any other failure gives an I/O error.
 */
#include "store/writer_lock.h"

#include <sys/file.h>

#include <cerrno>

namespace hf {

Result<WriterLock> WriterLock::acquire(const std::filesystem::path& appDir) {
    auto dir = DirHandle::open(appDir);
    if (!dir) return ioError(appDir, "无法打开数据目录", dir.error().sysErrno);
    if (::flock(dir->fd(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return busy("另一个禾丰程序正在使用数据目录 " + appDir.string() + "，请先关闭它", appDir);
        return ioError(appDir, "无法锁定数据目录");
    }
    return WriterLock(std::move(*dir));
}

}  // namespace hf
