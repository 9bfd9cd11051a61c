/*
 * Reads and writes integers and floats byte by byte, least significant first, so results are the
 * same on any host byte order and need no alignment.
 */
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Little-endian field access on packed record bytes.
namespace hf::le {

inline std::uint32_t getU32(const std::byte* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline void putU32(std::byte* p, std::uint32_t v) {
    p[0] = static_cast<std::byte>(v);
    p[1] = static_cast<std::byte>(v >> 8);
    p[2] = static_cast<std::byte>(v >> 16);
    p[3] = static_cast<std::byte>(v >> 24);
}

// Signed values reuse the unsigned form; bytes FF FF FF FF read as -1.
inline std::int32_t getI32(const std::byte* p) { return static_cast<std::int32_t>(getU32(p)); }
inline void putI32(std::byte* p, std::int32_t v) { putU32(p, static_cast<std::uint32_t>(v)); }

// Floats keep their exact IEEE bit pattern, copied through the 32-bit integer.
inline float getF32(const std::byte* p) { return std::bit_cast<float>(getU32(p)); }
inline void putF32(std::byte* p, float v) { putU32(p, std::bit_cast<std::uint32_t>(v)); }

inline std::uint64_t getU64(const std::byte* p) {
    // The 64-bit form is two 32-bit halves, the lower at p and the higher at p + 4.
    return static_cast<std::uint64_t>(getU32(p)) | static_cast<std::uint64_t>(getU32(p + 4)) << 32;
}
inline void putU64(std::byte* p, std::uint64_t v) {
    putU32(p, static_cast<std::uint32_t>(v));
    putU32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

inline double getF64(const std::byte* p) { return std::bit_cast<double>(getU64(p)); }
inline void putF64(std::byte* p, double v) { putU64(p, std::bit_cast<std::uint64_t>(v)); }

inline std::int16_t getI16(const std::byte* p) {
    // Bytes 0x34 0x12 give 0x1234; a high byte of 0x80 or more gives a negative value.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0]) | static_cast<std::uint16_t>(p[1]) << 8);
}
inline void putI16(std::byte* p, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<std::byte>(u);
    p[1] = static_cast<std::byte>(u >> 8);
}

}  // namespace hf::le
