/*
 * Lets tests watch each file-changing step: setIoObserver stores one process-wide callback, and
 * noteIo calls it when it is set.
 */
#include "base/io_trace.h"

#include <utility>

namespace hf {

namespace {
IoObserver& observer() {
    // A function-local static is built at first use, so noteIo works before any observer is
    // installed.
    static IoObserver o;
    return o;
}
}  // namespace

void setIoObserver(IoObserver o) { observer() = std::move(o); }

void noteIo(IoStep step, const std::filesystem::path& path, const std::filesystem::path& other) {
    // An empty std::function is tested first; calling it would throw.
    if (const IoObserver& o = observer()) o(step, path, other);
}

std::string_view ioStepName(IoStep step) {
    switch (step) {
        case IoStep::Write:
            return "write";
        case IoStep::FileSync:
            return "fsync";
        case IoStep::Rename:
            return "rename";
        case IoStep::DirSync:
            return "fsync-dir";
        case IoStep::FsSync:
            return "syncfs";
        case IoStep::Remove:
            return "unlink";
        case IoStep::MakeDir:
            return "mkdir";
        case IoStep::Truncate:
            return "truncate";
    }
    return "?";
}

}  // namespace hf
