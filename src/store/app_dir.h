#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"

namespace hf {

// Where the data directory (AppDir) came from, in the order the choice is made.
enum class AppDirSource {
    Flag,         // --appdir DIR
    Environment,  // HEFENG_APPDIR
    ProgramDir,   // a portable copy: the program's own directory, writable and holding data
    UserData,     // $XDG_DATA_HOME/hefeng, by default ~/.local/share/hefeng
};

// What the choice looks at. Empty texts count as unset.
struct AppDirInputs {
    std::optional<std::string> flag;         // the --appdir argument
    std::optional<std::string> environment;  // HEFENG_APPDIR
    std::filesystem::path programDir;        // the directory that holds the running program
    std::optional<std::string> xdgDataHome;  // XDG_DATA_HOME
    std::optional<std::string> home;         // HOME
};

struct AppDirChoice {
    std::filesystem::path dir;
    AppDirSource source;
};

// True when the directory exists and this process may create files in it.
bool isWritableDirectory(const std::filesystem::path& dir);

// The one rule both programs follow: --appdir, else HEFENG_APPDIR, else the program's own
// directory when it is writable and already holds a name table, else the per-user data
// directory. Decides only; creates nothing. Refuses when no home directory is known.
Result<AppDirChoice> chooseAppDir(
    const AppDirInputs& inputs,
    const std::function<bool(const std::filesystem::path&)>& writable = isWritableDirectory);

// The inputs of this process: its environment and the directory of its executable.
AppDirInputs appDirInputsOfProcess(std::optional<std::string> flag);

// Chooses as above and creates the chosen directory when it is missing.
Result<AppDirChoice> resolveAppDir(const AppDirInputs& inputs);

// True when neither market's name table holds a stock: a first start, before any data came in.
bool storeHasNoStocks(const std::filesystem::path& appDir);

// "--appdir", "HEFENG_APPDIR", ... : how `hefeng-cli where` names the source.
std::string_view appDirSourceName(AppDirSource source);

}  // namespace hf
