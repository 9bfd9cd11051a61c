/*
 * Reads a command's trace of file changes and checks it against the order that survives power
 * loss. Each trace line splits on tabs into step, path and other. The checker then walks the
 * events once. For each rename it looks back for an fsync of the source after its last write. For
 * each rename, unlink or mkdir it looks ahead for a flush of the changed entry's directory.
 */
#include "support/io_order.h"

#include <fstream>

namespace hf::test {
namespace fs = std::filesystem;

std::vector<IoEvent> readIoTrace(const fs::path& file) {
    std::vector<IoEvent> events;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto a = line.find('\t');
        const auto b = line.find('\t', a + 1);
        // Lines with fewer than two tabs are skipped; the third field keeps any further tabs.
        // Example: "rename\ta\tb" gives step rename, path a, other b.
        if (a == std::string::npos || b == std::string::npos) continue;
        events.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return events;
}

namespace {

// Lexical normalisation plus dropping an empty trailing filename makes "/d/" and "/d" compare
// equal.
fs::path normal(const fs::path& p) {
    fs::path n = p.lexically_normal();
    if (!n.has_filename() && n.has_parent_path()) n = n.parent_path();
    return n;
}

// True when the directory holding an entry is flushed after event at.
bool directoryFlushedAfter(const std::vector<IoEvent>& events, std::size_t at, const fs::path& entry) {
    const fs::path dir = normal(normal(entry).parent_path());
    for (std::size_t i = at + 1; i < events.size(); ++i) {
        // A syncfs anywhere after the event flushes every directory.
        if (events[i].step == "syncfs") return true;
        if (events[i].step == "fsync-dir" && normal(events[i].path) == dir) return true;
    }
    return false;
}

// Only an fsync after the source's last write or truncate counts: write, fsync, write gives false,
// and a source with no events at all gives false.
bool flushedBeforeRename(const std::vector<IoEvent>& events, std::size_t renameAt) {
    const fs::path source = normal(events[renameAt].path);
    bool flushed = false;
    for (std::size_t i = 0; i < renameAt; ++i) {
        if (normal(events[i].path) != source) continue;
        if (events[i].step == "write" || events[i].step == "truncate") flushed = false;
        if (events[i].step == "fsync") flushed = true;
    }
    return flushed;
}

}  // namespace

std::vector<std::string> powerLossOrderBreaches(const std::vector<IoEvent>& events) {
    std::vector<std::string> breaches;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const IoEvent& e = events[i];
        if (e.step == "rename" && !flushedBeforeRename(events, i))
            breaches.push_back(e.other.string() + " renamed into place before its new content was flushed");
        // For a rename the directory checked is the target's; for unlink and mkdir it is the
        // path's own.
        const fs::path& changed = e.step == "rename" ? e.other : e.path;
        if ((e.step == "rename" || e.step == "unlink" || e.step == "mkdir") &&
            !directoryFlushedAfter(events, i, changed))
            breaches.push_back(changed.string() + ": its directory not flushed after the " + e.step);
    }
    return breaches;
}

}  // namespace hf::test
