#pragma once

#include <filesystem>

#include "base/result.h"

namespace hf {

// Removes what interrupted whole-file replacements of store files left beside them: the
// temporaries of every file of the registry (store/app_files.h) that leaves any, in AppDir,
// and of the day files in the day directories. Only under the writer lock, at the start
// of a writing command: then no temporary is anyone's work in progress.
Status removeLeftovers(const std::filesystem::path& appDir);

}  // namespace hf
