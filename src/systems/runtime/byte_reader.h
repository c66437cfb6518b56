// Little-endian reader over a byte buffer for stone pack parsing. A read past the end answers 0 or ""
// and sets a sticky `failed` flag, so a parser reads a whole section and tests the flag once.
// Never throws and never reads outside the buffer, whatever the counts and offsets it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lm {

class ByteReader {
public:
    // The reader keeps a view: the bytes must outlive it.
    ByteReader(const uint8_t* data, size_t size) : _data(data), _size(size) {}
    explicit ByteReader(const std::vector<uint8_t>& bytes) : ByteReader(bytes.data(), bytes.size()) {}
    ByteReader(std::vector<uint8_t>&&) = delete;  // would outlive its bytes

    int64_t pos = 0;
    bool failed = false;

    int64_t size() const { return static_cast<int64_t>(_size); }
    int64_t remaining() const { return size() - pos; }

    // An offset below 0 or beyond the end sets `failed` and leaves the position (the end is allowed).
    void seek(int64_t offset);
    // False, with `failed` set, when fewer than count bytes remain; never moves.
    bool has(int64_t count);

    uint8_t read_u8();
    uint16_t read_u16();
    uint32_t read_u32();
    int64_t read_i16();
    int64_t read_i32();
    // A u16 length, then that many bytes with ill-formed UTF-8 replaced by U+FFFD. When the bytes
    // are missing: "" and the position stays just after the length.
    std::string read_string();
    // The next count bytes without any decoding; empty (and `failed`) when they are missing.
    std::vector<uint8_t> read_bytes(int64_t count);
    // Nothing for a count of 0 or less; otherwise advances when has(count).
    void skip(int64_t count);
    // Steps over one string without decoding it.
    void skip_string();
    // Up to `count` entries, each read by read_one(*this), stopping at the first failed read: a count
    // taken from the bytes never sizes an allocation, and a loop over it ends with the bytes.
    template <typename ReadOne>
    auto read_list(int64_t count, ReadOne read_one) -> std::vector<decltype(read_one(*this))> {
        std::vector<decltype(read_one(*this))> out;
        for (int64_t i = 0; i < count && !failed; ++i) out.push_back(read_one(*this));
        return out;
    }

private:
    const uint8_t* _data;
    size_t _size;
};

}  // namespace lm
