#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>

#include "base/file_handle.h"
#include "query/result_list.h"
#include "store/app_files.h"
#include "store/events_file.h"
#include "store/leftovers.h"
#include "store/mark_index.h"
#include "store/read_ahead.h"
#include "store/record_file.h"
#include "store/settings_file.h"
#include "store/store.h"
#include "store/watch_list.h"
#include "store/window_summary.h"
#include "support/temp_dir.h"

namespace hf {
namespace {
namespace fs = std::filesystem;

// What an interrupted replacement of each store file leaves goes; anything else stays.
TEST(Leftovers, EveryKindOfAtomicSaveIsCleared) {
    test::TempDir dir;
    fs::create_directories(dir / "shdata");
    fs::create_directories(dir / "SZDATA");
    const struct {
        const char* name;
        bool removed;
    } cases[] = {
        {"shname.tbl.tmp123", true},      {"SZNAME.TBL.tmp9", true},        {"hfcxtbl.tbl.tmp5", true},
        {"hfxgtjb.tbl.tmp77", true},      {"hfxgbj_sh.idx.tmp1", true},     {"hfxgbj_sz.idx.tmp2", true},
        {"shdata/600000.day.tmp4", true}, {"SZDATA/000001.DAY.tmp8", true}, {"shname.tbl", false},
        {"hfcxtbl.tbl", false},           {"shdata/600000.day", false},     {"notes.txt.tmp1", false},
        {"shname.tbl.tmp", false},        {"shname.tbl.tmpx1", false},      {"shdata/60 00.day.tmp3", false},
        {"hfjysjk.mdb.tmp3", false},      {"hfxgzy_sh.idx.tmp6", true},     {"HFXGZY_SZ.IDX.tmp7", true},
        {"hfzxg.txt.tmp11", true},        {"hfsettings.ini.tmp12", true},   {"shcqcx.csv.tmp13", true},
        {"SZCQCX.CSV.tmp14", true},       {"hfimport.run.tmp4242", true},   {"hfjysjk.mdb-journal", false},
        {"shdata.tmp15", false},          {"hfzxg.txt.bak", false},
    };
    for (const auto& c : cases) test::writeBytes(dir / c.name, test::bytesOf({1}));
    ASSERT_TRUE(removeLeftovers(dir.path()).ok());
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
}

// Every file of the registry that is written beside and renamed has its temporaries swept, in
// any letter case; the ledger (written in place by SQLite) and the day directories have none.
TEST(Leftovers, FollowTheRegistry) {
    test::TempDir dir;
    std::vector<std::pair<fs::path, bool>> written;
    for (const AppFile& f : appFiles()) {
        std::string upper(f.name);
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const std::string& name : {std::string(f.name), upper}) {
            const fs::path p = dir / (name + ".tmp42");
            test::writeBytes(p, test::bytesOf({1}));
            written.emplace_back(p, !f.directory && f.writing != AppFile::Writing::Database);
        }
    }
    ASSERT_TRUE(removeLeftovers(dir.path()).ok());
    for (const auto& [path, removed] : written) EXPECT_EQ(fs::exists(path), !removed) << path;
}

// The registry names each file once, and the file table of the architecture page lists every
// one of them, so the page cannot drift from what the sweep and the backup follow.
TEST(AppFilesRegistry, IsWhatTheArchitecturePageLists) {
    std::set<std::string> names;
    for (const AppFile& f : appFiles()) EXPECT_TRUE(names.insert(std::string(f.name)).second) << f.name;
    EXPECT_EQ(findAppFile("HFCXTBL.TBL"), findAppFile("hfcxtbl.tbl"));
    EXPECT_EQ(findAppFile("notes.txt"), nullptr);
    EXPECT_EQ(findAppFile(kResultListFileName)->name, kResultListFileName);
    EXPECT_EQ(findAppFile(kWatchListFileName)->name, kWatchListFileName);
    EXPECT_EQ(findAppFile(kSettingsFileName)->name, kSettingsFileName);
    for (Market m : kMarkets) {
        EXPECT_NE(findAppFile(nameTableFileName(m)), nullptr);
        EXPECT_TRUE(findAppFile(dayDirName(m))->directory);
        EXPECT_NE(findAppFile(eventsFileName(m)), nullptr);
        EXPECT_NE(findAppFile(windowSummaryPath(fs::path(), m).filename().string()), nullptr);
        EXPECT_NE(findAppFile(markIndexPath(fs::path(), m).filename().string()), nullptr);
    }

    std::ifstream in(test::sharedDataDir().parent_path().parent_path() / "docs/architecture.md");
    ASSERT_TRUE(in.good());
    std::string line, table;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (line.starts_with("## ")) inTable = line == "## Files of AppDir and their owners";
        if (inTable) table += line + "\n";
    }
    for (const AppFile& f : appFiles())
        EXPECT_NE(table.find("`" + std::string(f.name)), std::string::npos) << f.name << " missing from the page";
}

// Reading ahead is a hint: it passes over what cannot be read and leaves every file as it was,
// times included, whether the data was cached or not.
TEST(ReadAhead, LeavesEveryFileAsItWas) {
    test::TempDir dir;
    test::writeBytes(dir / "a.day", std::vector<std::byte>(192 * 3, std::byte{7}));
    test::writeBytes(dir / "empty.day", {});
    fs::create_directories(dir / "folder.day");
    const std::vector<fs::path> files = {dir / "a.day", dir / "missing.day", dir / "empty.day", dir / "folder.day"};
    auto stampOf = [](const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0);
        auto s = FileStamp::of(st);
        return std::tuple(s.size, s.mtimeNs, s.ctimeNs, s.ino);
    };
    const auto before = stampOf(dir / "a.day");
    {
        auto file = FileHandle::open(dir / "a.day", FileHandle::Mode::Read);
        ASSERT_TRUE(file.ok());
        file->adviseWillNeed(0, 0);  // the whole file
        std::vector<std::byte> out(192);
        if (file->readCachedOnly(192, out)) {
            EXPECT_EQ(out, std::vector<std::byte>(192, std::byte{7}));
        }
    }
    for (std::int64_t tail : {0, 192, 1 << 20}) readAheadTails(files, tail);
    EXPECT_EQ(stampOf(dir / "a.day"), before);
    EXPECT_EQ(test::readBytes(dir / "a.day"), std::vector<std::byte>(192 * 3, std::byte{7}));
    EXPECT_FALSE(fs::exists(dir / "missing.day"));
}

// Writes never go through a symbolic link nor replace one: each refuses with a sentence naming
// the link, and the file it points to and the link stay as they were. Reads follow links.
TEST(SymlinkRule, EveryWriteRefusesALink) {
    test::TempDir dir;
    const fs::path shared = dir / "shared.bin";
    std::vector<std::byte> bytes(192 * 2, std::byte{7});
    test::writeBytes(shared, bytes);
    const fs::path link = dir / "600000.day";
    fs::create_symlink(shared, link);
    std::vector<std::byte> record(192, std::byte{1});
    ResultRecord r;
    const std::vector<NameRecord> names(1);

    const struct {
        const char* what;
        std::function<Status()> write;
    } cases[] = {
        {"open for writing",
         [&]() -> Status {
             auto f = DayFile::open(link, RecordFile::Access::ReadWrite);
             return f ? success() : Status(f.error());
         }},
        {"create", [&] { return DayFile::createWith(link, record); }},
        {"replace whole", [&] { return DayFile::replaceWhole(link, record, false); }},
        {"name table", [&] { return NameTable::replaceWhole(link, names, false); }},
        {"result list", [&] { return writeResultList(link, std::span(&r, 1)); }},
        {"mark index", [&] { return writeMarkIndex(link, {}); }},
    };
    for (const auto& c : cases) {
        const Status s = c.write();
        ASSERT_FALSE(s.ok()) << c.what;
        EXPECT_EQ(s.error().kind, Error::Kind::Refused) << c.what;
        EXPECT_EQ(s.error().message(),
                  link.string() + " 是符号链接：禾丰不通过链接写入，也不替换链接，以免改动链接所指的文件")
            << c.what;
        EXPECT_TRUE(fs::is_symlink(link)) << c.what;
        EXPECT_EQ(test::readBytes(shared), bytes) << c.what;
    }
    auto read = DayFile::open(link, RecordFile::Access::ReadOnly);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->count(), 2);
}

// A failed tail append leaves the file at its old length; a partial record at the end is
// overwritten by the next append.
TEST(DayFileAppend, AppendsAfterTheLastWholeRecord) {
    test::TempDir dir;
    const fs::path path = dir / "a.day";
    std::vector<std::byte> one(192, std::byte{1});
    ASSERT_TRUE(DayFile::createWith(path, one).ok());
    auto bytes = test::readBytes(path);
    bytes.resize(192 + 50, std::byte{9});
    test::writeBytes(path, bytes);
    auto f = DayFile::open(path, RecordFile::Access::ReadWrite);
    std::vector<std::byte> two(2 * 192, std::byte{2});
    ASSERT_TRUE(f->appendRecords(two).ok());
    EXPECT_EQ(f->count(), 3);
    auto all = test::readBytes(path);
    ASSERT_EQ(all.size(), 3u * 192);
    EXPECT_EQ(all[191], std::byte{1});
    EXPECT_EQ(all[192], std::byte{2});
    EXPECT_EQ(all.back(), std::byte{2});
    const Status exists = DayFile::createWith(path, one);
    ASSERT_FALSE(exists.ok());
    EXPECT_EQ(exists.error().sysErrno, EEXIST);
}

}  // namespace
}  // namespace hf
