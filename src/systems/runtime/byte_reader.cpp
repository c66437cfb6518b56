/*
 * Decodes numbers, strings and raw blocks from a borrowed buffer, moving pos past what was read.
 * Reads go through has, which compares the request with the bytes left. Nothing here clears failed
 * or is blocked by it: a short read can still succeed after a longer one failed, so test the flag
 * before using the values.
 */
#include "systems/runtime/byte_reader.h"

#include <string_view>

#include "engine/core/utf8.h"

namespace lm {

void ByteReader::seek(int64_t offset) {
    if (offset < 0 || offset > size()) {
        failed = true;
        return;
    }
    pos = offset;
}

bool ByteReader::has(int64_t count) {
    // Compared against what is left, so a huge count cannot overflow the sum.
    if (count < 0 || count > remaining()) {
        failed = true;
        return false;
    }
    return true;
}

uint8_t ByteReader::read_u8() {
    if (!has(1)) return 0;
    return _data[pos++];
}

uint16_t ByteReader::read_u16() {
    if (!has(2)) return 0;
    // Low byte first: 34 12 gives 0x1234.
    const uint16_t v = static_cast<uint16_t>(_data[pos] | (_data[pos + 1] << 8));
    pos += 2;
    return v;
}

uint32_t ByteReader::read_u32() {
    if (!has(4)) return 0;
    uint32_t v = 0;
    // Starts at the highest byte, so 78 56 34 12 gives 0x12345678.
    for (int k = 3; k >= 0; --k) v = (v << 8) | _data[pos + k];
    pos += 4;
    return v;
}

int64_t ByteReader::read_i16() {
    const int64_t v = read_u16();
    // Restores the sign: 65534 becomes -2, 32767 stays.
    return v >= 32768 ? v - 65536 : v;
}

int64_t ByteReader::read_i32() {
    const int64_t v = read_u32();
    return v >= 2147483648LL ? v - 4294967296LL : v;
}

std::string ByteReader::read_string() {
    if (!has(2)) return std::string();
    const int64_t length = read_u16();
    if (!has(length)) return std::string();
    const std::string_view raw(reinterpret_cast<const char*>(_data + pos), static_cast<size_t>(length));
    pos += length;
    return eng::Utf8::sanitize(raw);
}

std::vector<uint8_t> ByteReader::read_bytes(int64_t count) {
    // A count of 0 or less returns before has, which would set failed for a negative one.
    if (count <= 0 || !has(count)) return {};
    std::vector<uint8_t> out(_data + pos, _data + pos + count);
    pos += count;
    return out;
}

void ByteReader::skip(int64_t count) {
    if (count <= 0) return;
    if (has(count)) pos += count;
}

// With the length missing, read_u16 gives 0 and nothing is skipped, but failed is set.
void ByteReader::skip_string() { skip(read_u16()); }

}  // namespace lm
