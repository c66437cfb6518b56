// The one seeded random stream (PCG32 XSH-RR) behind every seeded decision of the game.
// Draws: next_r32 (R32), next_u01 (U01), next_real (U[a, b]), next_int (I[a, b]).
#pragma once

#include <cstdint>

namespace eng {

class RandomStream {
public:
    RandomStream() { seed(0); }
    explicit RandomStream(uint64_t seed_value) { seed(seed_value); }
    explicit RandomStream(int64_t seed_value) { seed(static_cast<uint64_t>(seed_value)); }

    // Seeds like the PCG reference pcg32_srandom_r(seed, 1442695040888963407).
    void seed(uint64_t seed_value);
    // Any PCG stream (the reference's initseq); the game uses only the default above.
    void seed(uint64_t seed_value, uint64_t stream);

    uint32_t next_r32();                  // R32
    double next_u01();                    // R32 / 2^32, in [0, 1)
    double next_real(double a, double b); // a + (b - a) * U01
    int64_t next_int(int64_t a, int64_t b); // both ends included; a > b swapped

    uint64_t state() const { return _state; }
    uint64_t increment() const { return _inc; }

private:
    uint64_t _state = 0;
    uint64_t _inc = 0;
};

}  // namespace eng
