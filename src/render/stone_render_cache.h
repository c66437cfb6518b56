// One stone's shell as a view draws it: the shell picture, the logic silhouette texture and the view's own
// shell material, with the two operations that rebind the material's mask inputs. A view makes a new one
// each time it binds a stone, so rebinding masks on one view never touches another.
#pragma once

#include "engine/ui/material.h"
#include "engine/ui/texture.h"

namespace lm {

class StoneData;

class StoneRenderCache {
public:
    eng::Texture shell_variant;    // shared with the variant cache
    eng::Texture silhouette_mask;  // shared with the silhouette cache
    eng::MaterialRef material;     // this view's own

    // Fills the three fields for the stone; the material starts closed.
    void setup(const StoneData& stone);
    // Set the material's `scratch_mask` or `scratch_logic_mask`; nothing without a material or a texture.
    void bind_scratch_mask(const eng::Texture& mask_texture);
    void bind_logic_mask(const eng::Texture& mask_texture);
};

}  // namespace lm
