#include "base/error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace hf {
namespace {

// Every kind of error becomes one Chinese sentence; the sentence never carries the system's
// English text, whatever errno the failure had.
TEST(Error, EveryKindReadsAsOneChineseSentence) {
    const struct {
        Error error;
        const char* text;
    } cases[] = {
        {ioError("/d/a.tbl", "无法写入", ENOSPC), "无法写入 /d/a.tbl：磁盘空间不足"},
        {ioError("/d/a.tbl", "无法打开", EACCES), "无法打开 /d/a.tbl：没有权限"},
        {ioError("/d/a.tbl", "无法打开", ELOOP), "无法打开 /d/a.tbl：符号链接循环"},
        {ioError("/d/a.tbl", "无法打开", ENAMETOOLONG), "无法打开 /d/a.tbl：名称太长"},
        {ioError("/d/a.tbl", "无法替换", EROFS), "无法替换 /d/a.tbl：磁盘只读"},
        {ioError("/d/a.tbl", "无法读取", ENOMEM), "无法读取 /d/a.tbl：内存不足"},
        {ioError("/d/a.tbl", "无法读取", 4095), "无法读取 /d/a.tbl：系统错误 4095"},
        {ioError("", "无法读取", EIO), "无法读取：磁盘读写出错"},
        {Error{Error::Kind::NotFound, "/d/x.day", 0, ""}, "无法访问 /d/x.day：文件或目录不存在"},
        {badFormat("/d/a.tbl", "记录超出文件末尾"), "文件 /d/a.tbl 有误：记录超出文件末尾"},
        {badFormat("", "日期无效"), "数据有误：日期无效"},
        {refused("查找天数必须在1到255之间，现为0天"), "查找天数必须在1到255之间，现为0天"},
        {busy("另一个禾丰程序正在使用数据目录 /d，请先关闭它", "/d"), "另一个禾丰程序正在使用数据目录 /d，请先关闭它"},
        {internalError("账务表 t 没有当前记录"), "程序内部错误：账务表 t 没有当前记录"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.message(), c.text);
}

TEST(Error, KindAndErrnoStayAskable) {
    errno = ENOENT;
    const Error missing = ioError("/d/x.day", "无法打开");
    EXPECT_EQ(missing.kind, Error::Kind::NotFound);
    EXPECT_EQ(missing.path, "/d/x.day");
    EXPECT_EQ(missing.sysErrno, ENOENT);
    errno = EACCES;
    const Error denied = ioError("/d/x.day", "无法打开");
    EXPECT_EQ(denied.kind, Error::Kind::Io);
    EXPECT_EQ(denied.sysErrno, EACCES);
}

// No errno from 1 to 133 falls through to anything but a Chinese reason or the numbered fallback.
TEST(Error, NoSystemReasonIsEnglish) {
    for (int e = 1; e < 134; ++e) {
        const std::string reason = systemReason(e);
        for (char ch : reason) EXPECT_FALSE((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) << e << reason;
    }
}

}  // namespace
}  // namespace hf
