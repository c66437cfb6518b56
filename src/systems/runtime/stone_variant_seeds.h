// The shell renderer's 32 variant seeds, shared here so the headless generator needs no renderer.
// A stone's variant index is its seed modulo 32 (non-negative); the entry seeds its outline stream.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/numbers.h"

namespace lm {

class StoneVariantSeeds {
public:
    static constexpr std::array<int64_t, 32> VARIANT_SEEDS = {
        10101, 20202, 30303, 40404, 50505, 60606, 70707, 80808, 90909, 11223, 22334,
        33445, 44556, 55667, 66778, 77889, 88990, 13579, 24680, 31415, 27182, 42424,
        51515, 62626, 73737, 84848, 95959, 16432, 27543, 38654, 49765, 60876};
    static constexpr int64_t VARIANT_COUNT = 32;

    static constexpr int64_t variant_index_for_seed(int64_t seed) { return eng::posmod(seed, VARIANT_COUNT); }
    static constexpr int64_t seed_for_variant(int64_t variant_index) {
        return VARIANT_SEEDS[static_cast<size_t>(eng::posmod(variant_index, VARIANT_COUNT))];
    }
};

}  // namespace lm
