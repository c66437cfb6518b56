// Fixed hashes: FNV-1a 32 over UTF-8 bytes (salted colour seeds) and CRC-32 (IEEE 802.3, pack integrity).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace eng {

class Hash {
public:
    static constexpr uint32_t FNV_OFFSET = 2166136261u;
    static constexpr uint32_t FNV_PRIME = 16777619u;

    static constexpr uint32_t fnv1a32(std::string_view bytes) {
        uint32_t h = FNV_OFFSET;
        for (char c : bytes) {
            h ^= static_cast<uint8_t>(c);
            h *= FNV_PRIME;
        }
        return h;
    }

    static uint32_t crc32(const uint8_t* data, size_t size);
    static uint32_t crc32(const std::vector<uint8_t>& data) { return crc32(data.data(), data.size()); }
    static uint32_t crc32(std::string_view data) {
        return crc32(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }
    // Continues a CRC over another buffer (start with 0).
    static uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t size);
};

}  // namespace eng
