#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "store/store.h"

namespace hf {

// Choices the program remembers between runs, "hfsettings.ini" in AppDir: one "key=value" per
// line, keys in sorted order; a line without "=" is ignored. See docs/chart-files.md.
inline constexpr const char* kSettingsFileName = "hfsettings.ini";

class Settings final {
public:
    std::optional<std::string> get(std::string_view key) const;
    std::string get(std::string_view key, std::string_view fallback) const;
    void set(std::string_view key, std::string_view value);
    const std::map<std::string, std::string, std::less<>>& values() const { return m_values; }

private:
    std::map<std::string, std::string, std::less<>> m_values;
};

// The remembered settings; a missing file, and lines that are no key=value pair, give none.
Result<Settings> readSettings(const Store& store);
// Replaces the file atomically.
Status writeSettings(const Store& store, const Settings& settings);
// Reads the file, sets one key and writes it back.
Status rememberSetting(const Store& store, std::string_view key, std::string_view value);

}  // namespace hf
