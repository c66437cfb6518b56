// A channel of one texture input as a row pixel function reads it: the picture's plane and how reads
// beyond its edges behave. Made by ShaderInputs while a material is prepared; sampled through ShaderRow.
#pragma once

#include <memory>

#include "engine/ui/channel_plane.h"
#include "engine/ui/texture_sampler.h"

namespace eng {

struct TextureChannel {
    std::shared_ptr<const ChannelPlane> plane;  // null reads zero
    TextureWrap wrap = TextureWrap::CLAMP;

    bool valid() const { return plane != nullptr && !plane->is_constant(); }
};

}  // namespace eng
