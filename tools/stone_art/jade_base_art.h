// The jade base slabs, one grey density picture per base tier and variant: ice smooth and luminous,
// fog in large soft clouds, cotton with small fibrous flecks, uniform flat and quiet, crystal with
// small bright grains. Fibres and grains are drawn with Cairo; the rest is seeded noise. Each picture
// takes its stream from FNV-1a 32 of its base name ("jade_base_fog_01").
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/image.h"

namespace art {

class JadeBaseArt {
public:
    static constexpr int64_t SIZE = 512;
    static constexpr int64_t TIER_COUNT = 5;
    static constexpr int64_t VARIANT_COUNT = 2;

    static const char* tier_name(int64_t tier);  // "ice", "fog", "cotton", "uniform", "crystal"
    static std::string base_name(int64_t tier, int64_t variant);  // "jade_base_ice_00"

    // One-channel grey picture: the density of the slab (see the catalogue's texel table).
    static eng::Image picture(int64_t tier, int64_t variant);
};

}  // namespace art
