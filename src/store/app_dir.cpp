/*
 * Picks the data directory from the flag, the environment, the program's own directory and
 * per-user locations, in that fixed priority, and gathers those inputs from the running process.
 * chooseAppDir only decides and takes the writability test as a parameter. resolveAppDir then
 * creates the chosen directory through ensureAppDir. storeHasNoStocks and appDirSourceName serve
 * callers once a directory is known.
 */
#include "store/app_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "base/atomic_file.h"
#include "store/name_record.h"
#include "store/startup.h"
#include "store/store.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

// Turns both an unset and an empty text into nullopt, so a variable set to "" counts as unset.
std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    return text;
}

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// A portable copy is recognised by a name table beside the program (any letter case, as
// start-up accepts the day directories).
bool holdsData(const fs::path& dir) {
    // An error while opening or advancing the iterator ends the scan with false. An entry whose
    // type cannot be read does not count, and only shname.tbl and szname.tbl are looked for, not
    // bjname.tbl.
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::string name = entry.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if ((name == "shname.tbl" || name == "szname.tbl") && entry.is_regular_file(ec)) return true;
    }
    return false;
}

// An unset or empty HOME falls back to the password database entry of the real user id, where an
// empty pw_dir also counts as none.
std::optional<fs::path> homeDirectory(const std::optional<std::string>& home) {
    if (auto given = nonEmpty(home)) return fs::path(*given);
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) return fs::path(pw->pw_dir);
    return std::nullopt;
}

}  // namespace

bool isWritableDirectory(const fs::path& dir) {
    std::error_code ec;
    // access() checks against the real user id, and X_OK is needed as well as W_OK to create
    // entries in a directory.
    return fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

Result<AppDirChoice> chooseAppDir(const AppDirInputs& inputs, const std::function<bool(const fs::path&)>& writable) {
    // A flag whose trimmed form is empty falls through to the next source instead of failing.
    if (auto flag = nonEmpty(inputs.flag); flag && !trimmedAppDir(*flag).empty())
        return AppDirChoice{trimmedAppDir(*flag), AppDirSource::Flag};
    if (auto env = nonEmpty(inputs.environment); env && !trimmedAppDir(*env).empty())
        return AppDirChoice{trimmedAppDir(*env), AppDirSource::Environment};
    // The program directory is chosen only when it is non-empty, writable and holds a name table,
    // all three together.
    if (!inputs.programDir.empty() && writable(inputs.programDir) && holdsData(inputs.programDir))
        return AppDirChoice{inputs.programDir, AppDirSource::ProgramDir};
    // A relative XDG_DATA_HOME is not a base directory: it is ignored, as desktops do.
    if (auto xdg = nonEmpty(inputs.xdgDataHome); xdg && fs::path(*xdg).is_absolute())
        return AppDirChoice{fs::path(*xdg) / "hefeng", AppDirSource::UserData};
    // Only when neither HOME nor the password database gives a home is the choice refused.
    if (auto home = homeDirectory(inputs.home))
        return AppDirChoice{*home / ".local" / "share" / "hefeng", AppDirSource::UserData};
    return refused("无法确定数据目录：没有主目录，请用 --appdir 指定");
}

AppDirInputs appDirInputsOfProcess(std::optional<std::string> flag) {
    AppDirInputs inputs;
    inputs.flag = std::move(flag);
    inputs.environment = environmentValue("HEFENG_APPDIR");
    inputs.xdgDataHome = environmentValue("XDG_DATA_HOME");
    inputs.home = environmentValue("HOME");
    std::error_code ec;
    // If /proc/self/exe cannot be read, programDir stays empty and chooseAppDir skips that source.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) inputs.programDir = exe.parent_path();
    return inputs;
}

Result<AppDirChoice> resolveAppDir(const AppDirInputs& inputs) {
    auto choice = chooseAppDir(inputs);
    // A refusal from choosing is passed on unchanged, and a failed creation returns its own error
    // in place of the choice.
    if (!choice) return choice;
    if (auto made = ensureAppDir(choice->dir); !made) return made.error();
    return choice;
}

bool storeHasNoStocks(const fs::path& appDir) {
    // A market counts as holding a stock when its name table is at least one NameRecord long, and
    // a missing or unreadable table counts as empty.
    const Store store(appDir);
    for (Market m : kMarkets) {
        std::error_code ec;
        const auto size = fs::file_size(store.nameTablePath(m), ec);
        if (!ec && size >= NameRecord::kSize) return false;
    }
    return true;
}

std::string_view appDirSourceName(AppDirSource source) {
    switch (source) {
        case AppDirSource::Flag:
            return "--appdir";
        case AppDirSource::Environment:
            return "HEFENG_APPDIR";
        case AppDirSource::ProgramDir:
            return "program directory";
        case AppDirSource::UserData:
            return "user data directory";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

}  // namespace hf
