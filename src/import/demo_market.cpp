/*
 * Writes the generated records to a unique temporary file, then appends that file to the store
 * under appDir. It returns the append summary or the first error.
 */
#include "import/demo_market.h"

#include <string>

#include "base/atomic_file.h"
#include "base/file_handle.h"

namespace hf {
namespace fs = std::filesystem;

Result<AppendSummary> loadDemoMarket(const fs::path& appDir, const DemoImportOptions& options) {
    std::error_code ec;
    auto scratch = FileHandle::createUnique(fs::temp_directory_path(ec), "hefeng-demo-");
    if (!scratch) return scratch.error();
    const fs::path importFile = scratch->path();
    // Only the path is kept. Remove deletes the file on every return below, failures included.
    static_cast<void>(scratch->close());
    struct Remove {
        const fs::path& file;
        ~Remove() { static_cast<void>(removeFile(file)); }
    } remove{importFile};

    if (Status s = writeImportFile(importFile, makeDemoImport(options)); !s) return s.error();
    AppendOutcome outcome = appendImportFile(appDir, importFile);
    if (outcome.error) return *outcome.error;
    return outcome.summary;
}

}  // namespace hf
