// Field-by-field little-endian packing of stored records, so the byte layout
// of the data files is written out here and never depends on struct memory.
//
// Each record's layout is written once, as a template over a walker that
// either packs the fields into bytes or unpacks them back:
//   template <typename Record, typename Walker> void Fields(Record& r, Walker& w) {
//     w.Int32(r.x); w.Bytes(r.name, sizeof r.name); ...
//   }
#pragma once

#include <cstdint>
#include <cstring>

class PackingWalker {
 public:
  explicit PackingWalker(std::uint8_t* out) : out_(out) {}
  void Int32(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out_[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    out_ += 4;
  }
  void Bytes(const void* field, size_t size) {
    std::memcpy(out_, field, size);
    out_ += size;
  }

 private:
  std::uint8_t* out_;
};

class UnpackingWalker {
 public:
  explicit UnpackingWalker(const std::uint8_t* in) : in_(in) {}
  void Int32(std::int32_t& value) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(in_[i]) << (8 * i);
    value = static_cast<std::int32_t>(bits);
    in_ += 4;
  }
  void Bytes(void* field, size_t size) {
    std::memcpy(field, in_, size);
    in_ += size;
  }

 private:
  const std::uint8_t* in_;
};
