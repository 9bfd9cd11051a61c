#pragma once

#include <cstddef>

namespace hf {

// One field of a stored layout (a record, a file header, an index entry): its name, where it
// starts and how many bytes it takes. Each layout's table of these stands beside its codec and is
// pinned, offset by offset, by the field table tests.
struct StoredField {
    const char* name;
    std::size_t offset;
    std::size_t width;
};

}  // namespace hf
