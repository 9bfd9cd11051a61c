#pragma once

#include <string_view>

namespace hf {

// The characters a trim removes around a text. Neither set holds the full-width space (U+3000,
// GBK A1A1): it is a character of the text, and in bytes whose encoding is not known its UTF-8
// form E3 80 80 could be the end of one GBK character and the start of another. Screens trim
// typed text with Qt, which knows every Unicode space, before it reaches the core.
enum class Blanks {
    Ascii,   // space, tab, CR, LF, VT, FF: typed text, command arguments, lines and cells of text files
    Spaces,  // the space alone: the padding of fixed-width record fields, whose other bytes are data
};

// The text without the blanks at either end: a view into it, empty when it holds only blanks.
std::string_view trimBlanks(std::string_view text, Blanks blanks = Blanks::Ascii);

}  // namespace hf
