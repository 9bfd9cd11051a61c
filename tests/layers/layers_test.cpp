/*
 * Tests the folder-layering check script by writing small source trees into temporary folders,
 * running the script on them through a shell pipe and reading its exit status and combined output.
 * Each broken tree is written over a copy of the sound tree, so only its few added or replaced
 * files differ. The sound tree must pass with a summary line, each broken tree must fail with
 * status 1 and a message naming the break, and the program's own src folder must pass. All three
 * tests skip when sourceDir returns null.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A status of -1 remains when the pipe cannot be opened or the script did not exit normally, so
// tests expecting 0 or 1 fail rather than pass by accident.
struct CheckRun {
    int status = -1;
    std::string output;
};

// Runs the folder check on root, the way CI does, and keeps what it printed.
CheckRun runCheck(const fs::path& sourceDir, const fs::path& root) {
    // Both paths are wrapped in single quotes so that blanks in them reach the script as one
    // argument. The trailing 2>&1 sends the script's error stream into the pipe, so its failure
    // messages land in output too.
    const std::string command =
        "'" + (sourceDir / "scripts" / "check-layers.sh").string() + "' '" + root.string() + "' 2>&1";
    CheckRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    // The buffer holds no terminating zero, so exactly n bytes are appended each round; the loop
    // ends when fread returns 0 at end of stream.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    const int wait = ::pclose(pipe);
    // pclose returns a wait status rather than an exit code; a script ended by a signal yields -1
    // here.
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return run;
}

// The checkout the check runs in, or nothing outside one (or where python3, which runs the
// check, is missing).
const char* sourceDir() {
    // command -v exits nonzero when python3 is not on the path, and std::system passes that on as
    // a nonzero result.
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) return nullptr;
    return hf::test::sourceTreeRoot();
}

using Files = std::vector<std::pair<std::string, std::string>>;

// std::ofstream truncates an existing file, so a second call replaces the files it names. The
// broken trees rely on this to overwrite parts of the sound tree.
void writeTree(const fs::path& root, const Files& files) {
    for (const auto& [name, text] : files) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name) << text;
    }
}

// A small program: core (lib/), a picture layer above it (lib/render/), an executable (app/).
const Files kSoundTree = {
    {"CMakeLists.txt",
     "add_library(core STATIC)\nadd_library(render STATIC)\ntarget_link_libraries(render PUBLIC core)\n"
     "add_executable(prog app/main.cpp)\ntarget_link_libraries(prog PRIVATE render)\nadd_subdirectory(lib)\n"},
    {"lib/CMakeLists.txt", "target_sources(core PRIVATE rule.cpp)\nadd_subdirectory(render)\n"},
    {"lib/rule.h", "#pragma once\n#include <vector>\n"},
    {"lib/rule.cpp", "#include \"lib/rule.h\"\n#include \"QtCore/QString\"\n"},
    {"lib/render/CMakeLists.txt", "# pictures\ntarget_sources(render PRIVATE ${CMAKE_CURRENT_LIST_DIR}/picture.cpp)\n"},
    {"lib/render/picture.cpp", "#include \"lib/rule.h\"\n"},
    {"app/main.cpp", "#include \"lib/render/picture.h\"\n#include \"app/tour.h\"\n"},
    {"app/tour.h", "#pragma once\n"},
    {"lib/render/picture.h", "#pragma once\n"},
};

// One way to break the layers. It lists only the files that differ from the sound tree, together
// with the text the check's output must contain.
struct BrokenTree {
    const char* name;
    Files extra;          // added to the sound tree
    const char* message;  // what the check must name
};

const BrokenTree kBrokenTrees[] = {
    {"two folders", {{"lib/rule.h", "#include \"lib/render/picture.h\"\n"}}, "folder cycle: lib -> lib/render -> lib"},
    {"three folders",
     {{"lib/render/picture.h", "#include \"base/le.h\"\n"},
      {"base/le.h", "#include \"lib/rule.h\"\n"},
      {"lib/rule.h", "#include \"lib/render/picture.h\"\n"}},
     "folder cycle: base -> lib -> lib/render -> base"},
    {"into the executable's folder",
     {{"lib/rule.cpp", "#include \"app/tour.h\"\n"}},
     "include from the executable's folder app/: lib/rule.cpp includes \"app/tour.h\""},
    {"the core including a picture",
     {{"lib/render/picture.cpp", "#include \"lib/render/picture.h\"\n"},
      {"lib/rule.cpp", "#include \"lib/render/picture.h\"\n"}},
     "folder lib/ (core) includes from lib/render/ (render), which core does not link: lib/rule.cpp includes "
     "\"lib/render/picture.h\""},
    {"two targets in one folder",
     {{"lib/CMakeLists.txt", "target_sources(core PRIVATE rule.cpp)\ntarget_sources(render PRIVATE more.cpp)\n"}},
     "folder lib/ holds sources of several targets: core, render"},
};

}  // namespace

// In the sound tree the folders are lib, lib/render and app. The arrows are app -> lib/render and
// lib/render -> lib; app/tour.h lies in app's own folder and adds none.
TEST(LayersCheck, PassesATreeWhoseFoldersIncludeDownwardOnly) {
    if (!sourceDir()) GTEST_SKIP() << "HEFENG_SOURCE_DIR not set or no python3";
    hf::test::TempDir dir;
    writeTree(dir.path(), kSoundTree);
    const CheckRun run = runCheck(sourceDir(), dir.path());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("3 folders, 2 arrows between them, no cycle"), std::string::npos) << run.output;
}

TEST(LayersCheck, FailsNamingWhatBreaksTheLayers) {
    if (!sourceDir()) GTEST_SKIP() << "HEFENG_SOURCE_DIR not set or no python3";
    for (const auto& tree : kBrokenTrees) {
        // Each failure carries the tree's name, since one test walks every broken tree.
        SCOPED_TRACE(tree.name);
        // A fresh folder for every tree, so one tree's replaced files cannot leak into the next.
        hf::test::TempDir dir;
        writeTree(dir.path(), kSoundTree);
        writeTree(dir.path(), tree.extra);
        const CheckRun run = runCheck(sourceDir(), dir.path());
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(tree.message), std::string::npos) << run.output;
    }
}

// The program's own folders: no cycle, nothing included from the executables' folders, one
// library per folder, includes only from what a folder's library links.
TEST(LayersCheck, SourceTreeShowsItsLayers) {
    if (!sourceDir()) GTEST_SKIP() << "HEFENG_SOURCE_DIR not set or no python3";
    // The script is run on the checkout's own src folder, so any layering break in the program
    // fails this test.
    const CheckRun run = runCheck(sourceDir(), fs::path(sourceDir()) / "src");
    EXPECT_EQ(run.status, 0) << run.output;
}
