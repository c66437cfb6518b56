// The eleven scratch effect pictures, white or grey with alpha so the view's tint gives their colour:
// soft dust puffs, dirt clusters of a few grains, spark streaks (long axis down the picture) with a hot
// core, and spark points. Drawn with Cairo from a stream seeded by FNV-1a 32 of the file's base name.
#pragma once

#include <string>
#include <vector>

#include "engine/core/image.h"

namespace art {

class ScratchVfxArt {
public:
    struct Entry {
        std::string path;  // relative to the resource root
        std::string base_name;
    };

    static const std::vector<Entry>& entries();  // in the order the view loads them
    // The picture of one base name ("dust_puff_soft_04"); empty for an unknown name.
    static eng::Image picture(const std::string& base_name);
};

}  // namespace art
