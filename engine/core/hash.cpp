/*
 * Computes CRC-32 through zlib, the one-shot form being an update from 0.
 */
#include "engine/core/hash.h"

#include <zlib.h>

#include <algorithm>

namespace eng {

uint32_t Hash::crc32_update(uint32_t crc, const uint8_t* data, size_t size) {
    uLong c = crc;
    while (size > 0) {
        // zlib takes a uInt length, so larger buffers go in pieces.
        uInt chunk = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        c = ::crc32(c, data, chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<uint32_t>(c);
}

uint32_t Hash::crc32(const uint8_t* data, size_t size) { return crc32_update(0, data, size); }

}  // namespace eng
