#pragma once

namespace hf {

// Loads the toolkit's own Chinese texts (file dialog, its messages, the context menus of text
// boxes) and makes Chinese the default locale. Call once, after the application object exists.
// Returns false when the translation file is missing (the package is not installed).
bool installChineseTranslations();

}  // namespace hf
