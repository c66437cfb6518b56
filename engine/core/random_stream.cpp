/*
 * Steps a 64-bit linear congruential state and scrambles its previous value into 32 output bits.
 * All draws come from next_r32, so results depend on the seed and on the exact order of calls.
 */
#include "engine/core/random_stream.h"

namespace eng {

namespace {
constexpr uint64_t PCG_MULTIPLIER = 6364136223846793005ULL;
constexpr uint64_t PCG_DEFAULT_STREAM = 1442695040888963407ULL;
}  // namespace

void RandomStream::seed(uint64_t seed_value) { seed(seed_value, PCG_DEFAULT_STREAM); }

void RandomStream::seed(uint64_t seed_value, uint64_t stream) {
    _state = 0;
    // The increment must be odd for the generator to reach its full period.
    _inc = (stream << 1u) | 1u;
    next_r32();
    _state += seed_value;
    next_r32();
}

uint32_t RandomStream::next_r32() {
    uint64_t old = _state;
    _state = old * PCG_MULTIPLIER + _inc;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // Masking the left shift keeps it at 0 when rot is 0; a shift by 32 would be undefined.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

double RandomStream::next_u01() { return static_cast<double>(next_r32()) / 4294967296.0; }

double RandomStream::next_real(double a, double b) { return a + (b - a) * next_u01(); }

int64_t RandomStream::next_int(int64_t a, int64_t b) {
    if (a > b) {
        int64_t t = a;
        a = b;
        b = t;
    }
    uint64_t span = static_cast<uint64_t>(b) - static_cast<uint64_t>(a) + 1u;  // 0 means the full 2^64
    if (span != 0 && span <= (1ULL << 32)) {
        uint64_t r = next_r32();
        // Scales instead of using modulo: for 1 to 6, r = 2^31 gives 1 + 3 = 4.
        return static_cast<int64_t>(static_cast<uint64_t>(a) + ((r * span) >> 32));
    }
    // Wider ranges consume two draws, high half first.
    uint64_t hi = next_r32();
    uint64_t lo = next_r32();
    uint64_t r = (hi << 32) | lo;
    if (span == 0) return static_cast<int64_t>(r);
    unsigned __int128 wide = static_cast<unsigned __int128>(r) * span;
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(wide >> 64));
}

}  // namespace eng
