// The rough shells of the 32 stone variants and the scratch edge tile. A shell is a grey 512x384
// picture whose alpha is the variant's own polar outline (the one its silhouette is cut from), drawn
// as a weathered rind lit from the upper left: a height field of sand grains, relief and pits, soft
// blotches and pale streaks, in five kinds of rind (see the catalogue).
// Each picture takes its stream from FNV-1a 32 of its base name ("stone_07", "scratch_edge_tile").
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/image.h"

namespace art {

class ShellArt {
public:
    static constexpr int64_t WIDTH = 512;
    static constexpr int64_t HEIGHT = 384;
    static constexpr int64_t VARIANT_COUNT = 32;
    static constexpr int64_t EDGE_TILE_SIZE = 128;

    static std::string base_name(int64_t variant);  // "stone_07"

    // Grey (red = green = blue) with alpha = how much of the pixel the outline covers.
    static eng::Image variant_picture(int64_t variant);
    // One-channel grey noise that repeats seamlessly every EDGE_TILE_SIZE texels both ways.
    static eng::Image edge_tile();
};

}  // namespace art
