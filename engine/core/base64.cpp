/*
 * Turns bytes into padded Base64 text and back. Encoding joins three bytes into one 24-bit number
 * and cuts it into four 6-bit indices into the alphabet; decoding maps characters back to 6 bits
 * each and gives out a byte whenever eight have gathered. Each refusal clears the output first, so
 * no partial decode reaches the caller.
 */
#include "engine/core/base64.h"

namespace eng {

namespace {
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int decode_char(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string Base64::encode(const uint8_t* data, size_t size) {
    // Sized once and filled by index: the scratch masks make texts of 64 KiB.
    std::string out((size + 2) / 3 * 4, '=');
    char* o = out.data();
    size_t i = 0;
    for (; i + 2 < size; i += 3) {
        uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
        *o++ = ALPHABET[(v >> 18) & 63];
        *o++ = ALPHABET[(v >> 12) & 63];
        *o++ = ALPHABET[(v >> 6) & 63];
        *o++ = ALPHABET[v & 63];
    }
    // One or two bytes are left. They fill two or three symbols and the '=' already in place pads
    // the rest: the single byte 0x4D gives "TQ==".
    if (i < size) {
        uint32_t v = uint32_t(data[i]) << 16;
        if (i + 1 < size) v |= uint32_t(data[i + 1]) << 8;
        *o++ = ALPHABET[(v >> 18) & 63];
        *o++ = ALPHABET[(v >> 12) & 63];
        if (i + 1 < size) *o = ALPHABET[(v >> 6) & 63];
    }
    return out;
}

bool Base64::decode(std::string_view text, std::vector<uint8_t>& out, size_t max_bytes) {
    out.clear();
    uint32_t acc = 0;
    int bits = 0;
    size_t padding = 0;
    size_t symbols = 0;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ++padding;
            ++symbols;
            continue;
        }
        if (padding > 0) {
            out.clear();
            return false;  // data after padding
        }
        int d = decode_char(c);
        if (d < 0) {
            out.clear();
            return false;
        }
        ++symbols;
        // Used-up bits fall off the top of the unsigned accumulator; no more than 12 low bits are
        // pending here.
        acc = (acc << 6) | uint32_t(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Tested before the push, so a result of exactly max_bytes passes.
            if (out.size() >= max_bytes) {
                out.clear();
                return false;
            }
            out.push_back(uint8_t((acc >> bits) & 0xFF));
        }
    }
    // Padding counts as symbols: "TQ==" has four and passes, "TQ" has two and is refused.
    if (padding > 2 || (symbols % 4) != 0) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace eng
