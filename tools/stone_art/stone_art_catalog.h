// Every stone art file the game ships, with the baker that makes it: `lumatra-tool bake stone-art`
// writes them, `--check` re-bakes them in memory and compares bytes with the shipped files.
// Each picture is a pure function of its seed: FNV-1a 32 of its base name seeds its PCG32 stream and
// its noise (the shells' outlines come from the generator's own variant outlines).
//
// What the texels mean, as read into 8-bit RGBA with straight alpha (masks are stored RGBA, bases and
// the edge tile as one-channel grey, every other picture as grey-and-alpha; "grey" = red, green and
// blue equal; a value v in 0..1 is stored as round(v x 255); sprite UV (0,0) is the top-left corner):
//
// Coverage masks  assets/stone/mask_coefficients/{BoLi,Nuo,Dou,Se}_0{0..7}_128.png, 128x128 RGBA.
//   Red = green = blue = 255, alpha = coverage c (the game's byte max(R,G,B) x A / 255 is exactly A).
//   Texel (i, j) holds the shape's coverage at sprite UV (i / 127, j / 127): the mask library samples
//   bilinearly with x = u x 127. c >= 0.055 (mask_coverage_threshold) counts the block as holding the
//   layer; 0 is no jade, 1 the body of the blob or the middle of a band.
// Jade sprites  assets/stone/jade_sprites/{BoLi,Nuo,Dou,Se}_0{0..7}.png, 256x256 RGBA, grey.
//   Alpha a = jade density: the sprite's opacity over the base slab, made from the same shape as the
//     mask of the same name (a = c on the faint edge, c x 0.7..1 inside), so a >= edge_threshold is
//     where the mask counts. Texels beyond the shape have a = 0.
//   Grey t = tone: 0 deep, 1 brightest. It is the position along the stone's colour ramp
//     (gradient_lut x = t) and its lightness; t >= 0.82 marks highlights (BoLi's crisp spot, Nuo's
//     diffuse sheen). Tone is defined under transparent texels too, so filtering does not darken edges.
//   Tones where the sprite is dense (alpha >= 0.5): BoLi 0.64 at the rim to 0.8 in the glow toward the
//     middle and lower right, a thin crisp deeper line (down to 0.5) just inside its edge, 1.0 in its one
//     crisp highlight and a thin crescent inside the far edge, almost no grain, alpha only 0.52..0.64 in
//     the body so the slab shows through (up to 1 under the highlight); Nuo 0.58..0.78, never a
//     highlight, milky (alpha 0.9..1) with a soft glow from inside and a fine +-0.005 texture;
//     Dou grains 3..4 texels wide of 0..0.74 in lighter and darker clumps with dark seams, opaque;
//     Se 0.46 at the feathered edge to 0.76 on a streak's core, alpha thinning from the core outward
//     and broken by wisps, with fine veins along the flow.
// Crack lines  assets/stone/crack_polylines/Lie_0{0..5}.json: {"grid_size": 256, "polylines":
//   [{"points": [[x, y], ...], "radius": r}, ...]}, grid units = sprite texels, two decimals. Radii:
//   main stroke 3, fork 2.4, branches 1.8 (the game tests hits within 0.75 x r).
// Crack sprites  assets/stone/jade_sprites/Lie_0{0..5}.png, 256x256 RGBA, grey, drawn from those
//   numbers. Ink: grey 0..0.15 (0 darkest: the ink fades in and out along a stroke, toward its tips,
//   and the side strokes stay fainter), alpha = coverage of the crack's core line, r x 0.4 texels wide
//   (1 at least), thinning toward the tips; the main stroke jitters by a quarter texel between its
//   points. Halo: grey 255, alpha <= 0.35, a band 1.3 texels to the
//   upper-left side of each segment, partly under the ink. So grey < 0.5 is ink, grey >= 0.5 halo;
//   everything else is transparent black. The ink material widens the core by stroke_radius_px (small
//   0.85, big 1.7 texels) and softens it out to soft_radius_px.
// Jade bases  assets/stone/jade_bases/jade_base_{ice,fog,cotton,uniform,crystal}_0{0,1}.png, 512x512,
//   one grey channel (no alpha; the slab is opaque). Grey d = density/lightness of the slab: ice
//   0.7..0.9 smooth with a soft glow, fog 0.5..0.9 in large clouds, cotton 0.5..0.65 with white
//   flecks and fibres up to 1, uniform 0.66..0.8, crystal 0.45..0.7 grains with bright points up to 1;
//   every slab about 0.07 lighter in its middle and 0.05 darker toward its edge.
// Shell variants  assets/stone/variants/stone_00..31.png, 512x384 RGBA, grey. Alpha = the share of the
//   pixel inside the variant's outline (opaque inside, anti-aliased over one pixel at the contour):
//   pixel (x, y) agrees with silhouette pixel (x / 2, y / 2). Grey = rind lightness 0.08..0.97 (about
//   0.45 on average, 0.3..0.65 by kind of rind, darker than the jade so windows read brighter), a
//   height field (dome, weathered relief, sand grains 2..3 px, pits) lit from the upper left, so each
//   grain has a light and a dark side; variant v is rind kind v mod 5: yellow sand, black sand (dark,
//   coarse, bright specks), salt skin (light, fine, patchy flaking crust), moss (dark soft patches),
//   python band (one or two paler, smoother belts). Multiplied by outer_tint in the shell pixel
//   function. The body is opaque right up to the contour, so the shell function's 9 px rim band is
//   solid rind.
// Scratch edge tile  assets/stone/scratch_edge_tile.png, 128x128, one grey channel, repeats seamlessly;
//   grey = crumb noise 0..1 (the shell function reads red).
// Scratch effects  assets/vfx/scratch/{dust,debris,sparks}/*.png, grey 0.5..1 with alpha, drawn
//   tinted: dust puffs 128x128 (alpha fades to 0 before the edge), dirt clusters 64x64 (3..7 opaque
//   grains), spark streaks 32x128 (long axis down, hot core grey 1), spark points 64x64.
//
// Expected pixel functions (what the pictures are drawn for; the contact sheet previews use them):
//   remap (seed water, colour band), per texel with a = alpha, t = grey:
//     a < edge_threshold -> transparent;
//     alpha = max_alpha x a^density_power x smoothstep(edge_threshold, edge_threshold + 0.12, a);
//     ramp = gradient_lut(t); rgb = mix(luma(ramp), ramp, saturation_mix) x tint_modulate x tone_scale
//       x (0.5 + 0.6 t); rgb = mix(rgb, white, jade_light x smoothstep(0.82, 1, t)).
//     material_visibility may scale the contrast of t about 0.6 (detail), light_base_visibility may
//     thin the alpha where t is low so a light base glows through; both are the renderer's choice.
//   base neutral: rgb = tier_tint x (low_density_floor + (1 - low_density_floor) x d), whitened by
//     0.35 x smoothstep(0.85, 1, d) for fibres and sparkles; alpha = max_alpha.
//   crack ink: ink k = a x (1 - grey), halo h = a x grey; widen k by stroke_radius_px (max over the
//     disc) for the ink_color core and by soft_radius_px (falling off) for the edge_color fringe, add
//     h as edge_color; alpha = ink_opacity x max(core, 0.5 fringe, 0.8 h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/image.h"

namespace art {

class StoneArtCatalog {
public:
    enum class Group { MASK, JADE_SPRITE, CRACK_LINES, CRACK_SPRITE, JADE_BASE, SHELL, EDGE_TILE, EFFECT };

    struct Entry {
        std::string path;  // relative to the resource root
        Group group = Group::MASK;
        std::function<eng::Image()> picture;  // PNG files
        std::function<std::string()> text;    // JSON files
    };

    // Every file, in a fixed order: masks, jade sprites, crack lines and sprites, bases, shells, the
    // edge tile, the effects.
    static const std::vector<Entry>& entries();
    // The bytes the file must hold: the PNG encoding of the picture, or the JSON text. Empty when the
    // picture could not be encoded.
    static std::vector<uint8_t> bake(const Entry& entry);
};

}  // namespace art
