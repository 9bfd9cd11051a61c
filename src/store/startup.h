#pragma once

#include <filesystem>
#include <vector>

#include "base/result.h"

namespace hf {

// Makes AppDir and its missing parents; a file in its place or a path that cannot be examined
// is an error.
Status ensureAppDir(const std::filesystem::path& appDir);

// For commands that turn stored data into results: AppDir must be a directory that holds a
// name table of either market. Creates nothing, so a mistyped directory is an error instead of
// a new empty store.
Status requireExistingStore(const std::filesystem::path& appDir);

// Makes a day directory unless one exists; a file in its place is an error.
Status makeDayDirectory(const std::filesystem::path& dir);

// Prepares the store under AppDir: creates AppDir itself when missing, the day directories
// "shdata", "szdata" and "bjdata" unless a directory of that name exists in any letter case, and
// empty name tables unless they exist (again in any letter case). Nothing that exists is
// touched. Returns one error per item that could not be created, each naming its path.
std::vector<Error> prepareStore(const std::filesystem::path& appDir);

}  // namespace hf
