#include "import/demo_market.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "base/atomic_file.h"

namespace hf {
namespace fs = std::filesystem;

Result<AppendSummary> loadDemoMarket(const fs::path& appDir, const DemoImportOptions& options) {
    std::error_code ec;
    std::string name = (fs::temp_directory_path(ec) / "hefeng-demo-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return ioError(fs::path(name).parent_path(), "无法建立临时文件于");
    ::close(fd);
    const fs::path importFile = name;
    struct Remove {
        const fs::path& file;
        ~Remove() { ::unlink(file.c_str()); }
    } remove{importFile};

    if (Status s = writeImportFile(importFile, makeDemoImport(options)); !s) return s.error();
    AppendOutcome outcome = appendImportFile(appDir, importFile);
    if (outcome.error) return *outcome.error;
    return outcome.summary;
}

}  // namespace hf
