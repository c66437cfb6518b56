// Growing little-endian byte buffer that the stone pack writers emit sections and records into.
// Every number keeps the low bits of the value it is given; strings are a u16 byte count and UTF-8.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace lm {

class ByteWriter {
public:
    static constexpr int64_t MAX_STRING_BYTES = 65535;

    std::vector<uint8_t> data;

    int64_t tell() const { return static_cast<int64_t>(data.size()); }

    void write_u8(int64_t value);
    void write_u16(int64_t value);
    void write_i16(int64_t value) { write_u16(value); }
    void write_u32(int64_t value);
    void write_i32(int64_t value) { write_u32(value); }
    void write_bytes(const std::vector<uint8_t>& bytes);
    void write_bytes(const uint8_t* bytes, size_t count);
    // A text longer than 65535 bytes cannot be stored whole: it is cut at a character boundary
    // (a warning is logged), so the count always matches the bytes that follow.
    void write_string(std::string_view value);
};

}  // namespace lm
