// Reference colouring of the baked pictures for the contact sheets: the pixel functions the pictures
// are drawn for (see stone_art_catalog.h), applied on the CPU at texture resolution, and a preview of
// a fully opened stone (base slab, one layer, shell rim) as the stone view would compose it.
#pragma once

#include <cstdint>

#include "engine/core/color.h"
#include "engine/core/image.h"

namespace art {

class StoneArtPreview {
public:
    // Inputs of the remap function for one layer kind, as the interior renderer sets them.
    struct RemapInputs {
        eng::Image ramp;  // 256x1 colour ramp
        eng::Color tint = eng::Color(1, 1, 1);
        double max_alpha = 1.0;
        double edge_threshold = 0.055;
        double density_power = 1.0;
        double saturation_mix = 1.0;
        double jade_light = 0.0;
        double tone_scale = 1.0;
    };
    struct CrackInputs {
        eng::Color ink = eng::Color(0.08, 0.06, 0.045);
        eng::Color edge = eng::Color(0.29, 0.25, 0.19);
        double opacity = 0.92;
        double stroke_radius_px = 1.7;
        double soft_radius_px = 2.75;
    };

    static eng::Image remap(const eng::Image& sprite, const RemapInputs& in);
    static eng::Image base_neutral(const eng::Image& base, const eng::Color& tier_tint, double low_density_floor = 0.48);
    static eng::Image crack_ink(const eng::Image& sprite, const CrackInputs& in);
    // The shell coloured with a tint (no windows), its rim band bevelled as the shell function does.
    static eng::Image shell(const eng::Image& shell, const eng::Color& outer_tint);

    // A fully opened 512x384 stone: the base slab covering it, one coloured layer picture of the given
    // side in stone pixels at its centre, clipped 9 px inside the shell, and the shell's rim around.
    static eng::Image opened_stone(const eng::Image& base, const eng::Image& layer, double layer_side_px,
                                   const eng::Image& shell, const eng::Color& outer_tint);

    // Stone rim helpers shared with the contact sheets.
    static double inner_alpha(const eng::Image& shell, int64_t x, int64_t y);  // eroded by the 9 px rim
};

}  // namespace art
