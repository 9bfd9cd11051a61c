/*
 * Keeps remembered choices as a key-to-value map sorted by key, and moves them to and from a
 * key=value text file in AppDir. readSettings parses the file line by line into a Settings,
 * writeSettings writes every pair back through replaceTextFile, and rememberSetting chains the two
 * to change one key.
 */
#include "store/settings_file.h"

#include "base/gbk.h"
#include "base/trim.h"
#include "store/text_file.h"

namespace hf {

std::optional<std::string> Settings::get(std::string_view key) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

std::string Settings::get(std::string_view key, std::string_view fallback) const {
    // The fallback is used only when the key is absent. A key stored with an empty value returns
    // the empty value.
    return get(key).value_or(std::string(fallback));
}

// A second set of the same key overwrites the first, so a key repeated in the file keeps its last
// value.
void Settings::set(std::string_view key, std::string_view value) { m_values[std::string(key)] = std::string(value); }

Result<Settings> readSettings(const Store& store) {
    // The settings file is bounded to 1 MiB.
    auto text = readSmallTextFile(store.appFilePath(kSettingsFileName), 1u << 20);
    if (!text) return text.error();
    Settings settings;
    // A missing file gives empty settings rather than an error.
    if (!*text) return settings;
    std::string_view rest = **text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = trimBlanks(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const auto eq = line.find('=');
        // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c". Lines with no
        // '=' or a blank key are skipped, and an empty value is kept.
        if (eq == std::string_view::npos || trimBlanks(line.substr(0, eq)).empty()) continue;
        settings.set(trimBlanks(line.substr(0, eq)), trimBlanks(line.substr(eq + 1)));
    }
    return settings;
}

Status writeSettings(const Store& store, const Settings& settings) {
    std::string text;
    // The map's order writes the keys sorted.
    for (const auto& [key, value] : settings.values()) text += key + '=' + value + '\n';
    return replaceTextFile(store.appFilePath(kSettingsFileName), text);
}

Status rememberSetting(const Store& store, std::string_view key, std::string_view value) {
    auto settings = readSettings(store);
    // A damaged settings file is replaced rather than blocking the choice.
    Settings s = settings ? std::move(*settings) : Settings{};
    s.set(key, value);
    return writeSettings(store, s);
}

}  // namespace hf
