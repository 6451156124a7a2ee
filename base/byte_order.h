#pragma once
// Fixed-width numbers read from raw bytes. The callers check bounds first; these read exactly the
// bytes they are given and never look further.

#include <cstddef>
#include <cstdint>

namespace hemu {

inline std::uint16_t read_u16_le(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline std::uint32_t read_u32_le(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The same 32 bits read as two's complement, which C++20 defines the conversion to be.
inline std::int32_t to_signed(std::uint32_t value) {
  return static_cast<std::int32_t>(value);
}

inline std::int32_t read_i32_le(const std::uint8_t* bytes) {
  return to_signed(read_u32_le(bytes));
}

inline std::uint32_t read_u32_be(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
         static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

inline void write_u16_le(std::uint8_t* bytes, std::uint16_t value) {
  bytes[0] = static_cast<std::uint8_t>(value);
  bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void write_u32_le(std::uint8_t* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace hemu
