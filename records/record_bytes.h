// Field-by-field little-endian packing of stored records, so the byte layout
// of the data files is written out here and never depends on struct memory.
#pragma once

#include <cstdint>
#include <cstring>

inline std::uint8_t* PutInt32(std::uint8_t* out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return out + 4;
}

inline const std::uint8_t* GetInt32(const std::uint8_t* in, std::int32_t& value) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  value = static_cast<std::int32_t>(bits);
  return in + 4;
}

inline std::uint8_t* PutBytes(std::uint8_t* out, const void* field, size_t size) {
  std::memcpy(out, field, size);
  return out + size;
}

inline const std::uint8_t* GetBytes(const std::uint8_t* in, void* field, size_t size) {
  std::memcpy(field, in, size);
  return in + size;
}
