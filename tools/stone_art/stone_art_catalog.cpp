/*
 * Lists the stone art files and turns one list entry into the bytes to store. Each entry pairs a
 * path with a closure that draws the picture or writes the text, so building the list renders
 * nothing and the work happens when bake calls the closure. The order of the loops is the order of
 * the list.
 */
#include "stone_art_catalog.h"

#include "crack_art.h"
#include "engine/core/png_codec.h"
#include "jade_base_art.h"
#include "jade_sprite_art.h"
#include "scratch_vfx_art.h"
#include "shell_art.h"

namespace art {

const std::vector<StoneArtCatalog::Entry>& StoneArtCatalog::entries() {
    // Built once, on the first call, and kept for the life of the program, so references to
    // entries stay valid.
    static const std::vector<Entry> list = [] {
        std::vector<Entry> out;
        using F = JadeSpriteArt::Family;
        const F families[] = {F::BO_LI, F::NUO, F::DOU, F::SE};
        for (F f : families) {
            for (int64_t i = 0; i < JadeSpriteArt::COUNT; ++i) {
                // The closures run long after these loops have ended, so they copy the family and
                // index; capturing by reference would leave them dangling.
                out.push_back({"assets/stone/mask_coefficients/" + JadeSpriteArt::base_name(f, i) + "_128.png",
                               Group::MASK, [f, i] { return JadeSpriteArt(f, i).mask(); }, nullptr});
            }
        }
        for (F f : families) {
            for (int64_t i = 0; i < JadeSpriteArt::COUNT; ++i) {
                out.push_back({"assets/stone/jade_sprites/" + JadeSpriteArt::base_name(f, i) + ".png",
                               Group::JADE_SPRITE, [f, i] { return JadeSpriteArt(f, i).sprite(); }, nullptr});
            }
        }
        for (int64_t i = 0; i < CrackArt::COUNT; ++i) {
            out.push_back({"assets/stone/crack_polylines/" + CrackArt::base_name(i) + ".json", Group::CRACK_LINES,
                           nullptr, [i] { return CrackArt(i).polyline_json(); }});
        }
        for (int64_t i = 0; i < CrackArt::COUNT; ++i) {
            out.push_back({"assets/stone/jade_sprites/" + CrackArt::base_name(i) + ".png", Group::CRACK_SPRITE,
                           [i] { return CrackArt(i).sprite(); }, nullptr});
        }
        for (int64_t t = 0; t < JadeBaseArt::TIER_COUNT; ++t) {
            for (int64_t v = 0; v < JadeBaseArt::VARIANT_COUNT; ++v) {
                out.push_back({"assets/stone/jade_bases/" + JadeBaseArt::base_name(t, v) + ".png", Group::JADE_BASE,
                               [t, v] { return JadeBaseArt::picture(t, v); }, nullptr});
            }
        }
        for (int64_t v = 0; v < ShellArt::VARIANT_COUNT; ++v) {
            out.push_back({"assets/stone/variants/" + ShellArt::base_name(v) + ".png", Group::SHELL,
                           [v] { return ShellArt::variant_picture(v); }, nullptr});
        }
        out.push_back({"assets/stone/scratch_edge_tile.png", Group::EDGE_TILE, [] { return ShellArt::edge_tile(); },
                       nullptr});
        for (const auto& e : ScratchVfxArt::entries()) {
            // A named copy lets the closure own its string.
            const std::string name = e.base_name;
            out.push_back({e.path, Group::EFFECT, [name] { return ScratchVfxArt::picture(name); }, nullptr});
        }
        return out;
    }();
    return list;
}

std::vector<uint8_t> StoneArtCatalog::bake(const Entry& entry) {
    // The kind of file follows from which closure is set, not from the group. An entry with
    // neither would throw std::bad_function_call at the picture call below.
    if (entry.text) {
        const std::string text = entry.text();
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    const eng::Image picture = entry.picture();
    // Grey pictures with alpha are stored as grey-and-alpha PNGs, which decode to the same RGBA.
    const bool grey_alpha = entry.group == Group::JADE_SPRITE || entry.group == Group::CRACK_SPRITE ||
                            entry.group == Group::SHELL || entry.group == Group::EFFECT;
    // Masks, bases and the edge tile take the general encoder. A new group of grey pictures with
    // alpha has to join the test above to get the two-channel form.
    return grey_alpha ? eng::PngCodec::encode_grey_alpha(picture) : eng::PngCodec::encode(picture);
}

}  // namespace art
