/*
 * Appends values to the end of data, low byte first, in the layout ByteReader reads back. Signed
 * and unsigned numbers share one path because two's complement keeps the low bits: -2 written as
 * 16 bits is FE FF, which read_i16 returns as -2.
 */
#include "systems/runtime/byte_writer.h"

#include "engine/core/log.h"
#include "engine/core/utf8.h"

namespace lm {

void ByteWriter::write_u8(int64_t value) { data.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value))); }

void ByteWriter::write_u16(int64_t value) {
    const auto v = static_cast<uint64_t>(value);
    data.push_back(static_cast<uint8_t>(v));
    data.push_back(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::write_u32(int64_t value) {
    const auto v = static_cast<uint64_t>(value);
    for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<uint8_t>(v >> shift));
}

void ByteWriter::write_bytes(const std::vector<uint8_t>& bytes) { data.insert(data.end(), bytes.begin(), bytes.end()); }

void ByteWriter::write_bytes(const uint8_t* bytes, size_t count) {
    // An empty string_view may hold a null pointer, so it is not touched for a zero count.
    if (count > 0) data.insert(data.end(), bytes, bytes + count);
}

void ByteWriter::write_string(std::string_view value) {
    std::string_view text = value;
    // Uncut, 65536 bytes would store a length of 0 and the text would be read as the next fields.
    if (static_cast<int64_t>(text.size()) > MAX_STRING_BYTES) {
        text = eng::Utf8::truncate(text, static_cast<size_t>(MAX_STRING_BYTES));
        eng::Log::warning(eng::Log::format("[ByteWriter] String of %zu bytes cut to %zu to fit its length field",
                                           value.size(), text.size()));
    }
    write_u16(static_cast<int64_t>(text.size()));
    write_bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace lm
