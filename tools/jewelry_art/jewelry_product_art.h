// Draws the product pictures of one mould blueprint from its collider: the polished piece (grey jade),
// its mask (white, alpha = the collider's area) and its light overlay (white highlights and black shade
// on alpha), so the finished piece has exactly the shape the mould cuts. The jewelry thumbnail shows the
// stone's own jade through the mask and lays the light over it.
//
// Frame: a picture is centred on the mould's local origin at one scale on both axes, and holds both the
// collider and the box around the origin that the thumbnail's stone-slice bake frames (the mould's grown
// local bounds enlarged by 3 %), so the baked jade lands under the silhouette at nearly its own scale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/craft_blueprint_def.h"
#include "engine/core/image.h"

namespace art {

class JewelryProductArt {
public:
    // Longer side of every product picture.
    static constexpr int64_t LONG_SIDE = 512;

    struct Frame {
        int64_t width = 0;
        int64_t height = 0;
        double pixels_per_unit = 1.0;  // picture pixels per mould-local unit
        // Picture pixel of a mould-local point (y up in local units, down in the picture).
        double x_of(double local_x) const { return width * 0.5 + local_x * pixels_per_unit; }
        double y_of(double local_y) const { return height * 0.5 - local_y * pixels_per_unit; }
    };
    static Frame frame_for(const lm::CraftBlueprintDef& blueprint, double world_to_uv);

    struct Pictures {
        eng::Image product;  // grey + alpha
        eng::Image mask;     // white + alpha
        eng::Image light;    // white or black + alpha
    };
    static Pictures draw(const lm::CraftBlueprintDef& blueprint, double world_to_uv);

    // Every picture of the loaded blueprint catalogue, encoded as the shipped PNG files, under the paths
    // the blueprints name (blueprints without product paths draw nothing).
    struct File {
        std::string path;
        std::vector<uint8_t> bytes;  // empty: could not be encoded
    };
    static std::vector<File> bake_catalogue();
};

}  // namespace art
