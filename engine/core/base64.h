// Standard Base64 (RFC 4648 alphabet, '=' padding) for byte arrays kept in dictionary forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Base64 {
public:
    static std::string encode(const uint8_t* data, size_t size);
    static std::string encode(const std::vector<uint8_t>& data) { return encode(data.data(), data.size()); }
    // Answers false (and leaves out empty) on any character outside the alphabet or bad padding.
    // Whitespace is skipped. A decode larger than max_bytes is refused.
    static bool decode(std::string_view text, std::vector<uint8_t>& out, size_t max_bytes = 64u << 20);
};

}  // namespace eng
