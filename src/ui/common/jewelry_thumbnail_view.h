// The picture of one finished jewelry piece on shelf tiles, receipts and dialogs: the jade its mould cut
// from the stone, seen through the silhouette of the blueprint's product art, over an outline and shadow
// and under a light overlay; the hairpin is shown turned 45 degrees. The jade body is baked once per
// distinct piece and shared through JewelryThumbnailBakeCache. Ignores the pointer.
//
// Sections of the implementation:
//   jewelry_thumbnail_view.cpp       layers, bordered textures, visible regions, layout, materials
//   jewelry_thumbnail_view_bake.cpp  the jade body: stone-slice and snapshot bakes, the bake cache hand-over
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/rect2f.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "engine/ui/material.h"
#include "engine/ui/texture.h"

namespace eng {
class Node;
class Node2D;
class RenderTarget;
class TextureRect;
}  // namespace eng

namespace lm {

class CraftBlueprintDef;
class JewelryData;

class JewelryThumbnailView : public eng::Control {
public:
    // Display.
    static constexpr const char* HAIRPIN_DISPLAY_NAME = "簪子";  // l10n:skip (matched against a blueprint name)
    static constexpr double HAIRPIN_DISPLAY_ROTATION = -0.78539816339744830962;  // -pi/4: counter-clockwise
    static constexpr double PRODUCT_CANVAS_PADDING_RATIO = 0.035;
    static constexpr int PRODUCT_CANVAS_PADDING_MIN_PX = 8;
    static constexpr int PRODUCT_CANVAS_PADDING_MAX_PX = 24;
    // Class-wide: padded pictures of at most 304 x 304 (360 KB, 17 MB for all 48) and visible regions.
    static constexpr size_t MAX_PADDED_TEXTURE_CACHE_ENTRIES = 48;
    static constexpr size_t MAX_VISIBLE_REGION_CACHE_ENTRIES = 24;
    static constexpr double SHADER_MAX_EXPANSION_RATIO = 0.085;
    static constexpr double OUTLINE_SAFETY_BUFFER_PX = 3.0;
    static constexpr double TARGET_OUTLINE_SCREEN_PX = 2.0;
    static constexpr double CALIBRATED_OUTLINE_MIN = 4.0;
    static constexpr double CALIBRATED_OUTLINE_MAX = 48.0;
    // Bake.
    static constexpr int THUMBNAIL_SIZE = 256;
    static constexpr int VIEWPORT_LONG_PX = 256;
    static constexpr double STONE_LOGICAL_W = 512.0;
    static constexpr double STONE_LOGICAL_H = 384.0;
    static constexpr double OVERSHOOT_BUFFER = 0.03;

    JewelryThumbnailView();
    ~JewelryThumbnailView() override;
    const char* class_name() const override { return "JewelryThumbnailView"; }

    // The piece shown; null shows nothing. Before the view first enters the tree only the piece is kept,
    // and entering rebuilds.
    void set_jewelry(std::shared_ptr<const JewelryData> jewelry);
    const std::shared_ptr<const JewelryData>& jewelry() const { return _jewelry; }
    // Switches the outline between the normal and the highlight profile.
    void set_highlighted(bool value);
    bool highlighted() const { return _highlighted; }

    // Whether the piece's blueprint is the hairpin, shown diagonally (screens give it a square tile).
    static bool uses_diagonal_product_display(const JewelryData* jewelry);
    // Releases the bake cache, the bordered textures and the visible regions (restart, return to lobby).
    static void clear_runtime_caches();
    // Decodes the product pictures of these pieces' blueprints side by side (each product with its light,
    // then the masks) and borders them, so the views made next find them ready.
    static void decode_product_pictures(const std::vector<std::shared_ptr<JewelryData>>& pieces);
    // Bakes the piece's jade body into the bake cache now, through a hidden view added under host and
    // freed at once, so a screen built later finds it. Nothing for a null piece, a host outside the tree
    // or a body the cache already holds.
    static void prebake(std::shared_ptr<const JewelryData> jewelry, eng::Node& host);
    // Shades the layers of a hidden view of this size under host (baking first if need be) as drawing it
    // at scale 1 would, so a view of that size finds its shaded pictures made. Nothing for a null piece, a
    // host outside the tree or a size without area.
    static void preshade(std::shared_ptr<const JewelryData> jewelry, eng::Node& host, eng::Vec2f view_size);

    // Border width for a product texture whose longer side is this many pixels.
    static int padding_for_longer_side(int longer_side);
    // The rectangle, in view pixels, the layers take for a view of this size (before rotation): the
    // product fit, or with a rotation and a visible region the fit of the region's rotated box.
    static eng::Rect2f product_fit_rect(eng::Vec2f view_size, double aspect, double rotation);
    static eng::Rect2f visible_fit_rect(eng::Vec2f view_size, eng::Vec2f canvas_size, const eng::Rect2f& visible,
                                        double rotation);
    // outline_pixel_width for a texture whose longer side is texture_long shown content_long pixels long;
    // 0 when the ratio is too small to calibrate.
    static double calibrated_outline_width(double texture_long, double content_long);
    // Size of the stone-slice bake's render target for a product of this aspect (width / height).
    static eng::Vec2f stone_slice_target_size(double aspect);
    // Scale of a layer sprite in the snapshot bake: from the largest value-point radius (local units) at
    // canvas_per_unit canvas pixels per local unit over the sprite picture's shorter side, else from the
    // snapshot's own scale; at least 0.15.
    static double snapshot_sprite_scale(double largest_radius, double canvas_per_unit, double picture_shorter_side,
                                        double snapshot_scale);

    // What the view shows, for screens and tests.
    eng::TextureRect* outline_layer() const { return _outline_layer; }
    eng::TextureRect* jade_layer() const { return _jade_layer; }
    eng::TextureRect* light_layer() const { return _light_layer; }
    const eng::Texture& display_product_texture() const { return _display_product; }
    const eng::Texture& display_mask_texture() const { return _display_mask; }
    const eng::Texture& display_light_texture() const { return _display_light; }
    // The jade body this view shows; it keeps that picture alive whatever the bake cache does.
    const eng::Texture& body_texture() const { return _body_texture; }
    eng::Vec2f body_source_uv_position() const { return _body_source_uv_position; }
    eng::Vec2f body_source_uv_size() const { return _body_source_uv_size; }
    const eng::Rect2f& content_rect() const { return _content_rect; }
    double display_rotation() const;
    int64_t outline_refresh_count() const { return _outline_refreshes; }
    int64_t rebuild_count() const { return _rebuilds; }

    // Test hooks.
    static void clear_baked_texture_cache_for_tests() { clear_runtime_caches(); }
    static size_t baked_texture_cache_size_for_tests();
    static int64_t baked_texture_bake_count_for_tests(const JewelryData* jewelry);
    static std::string baked_texture_cache_key_for_tests(const JewelryData* jewelry);
    static size_t padded_texture_cache_size_for_tests();
    static size_t visible_region_cache_size_for_tests();

protected:
    void _ready() override;
    void _resized() override;

private:
    // Rebuild and layout.
    void _rebuild();
    void _layout();
    void _ensure_layers();
    void _load_shaders();
    void _clear_output();
    void _refresh_outline_material();
    eng::MaterialRef _body_clip_material() const;
    eng::Rect2f _visible_region();
    // Shades each layer that has a material as drawing it at its own size would.
    void _shade_layers() const;

    // Class-wide caches of this half.
    // A blueprint's product, mask and light pictures with the border for the product's size, and the
    // unbordered product; the images are the blueprint's decoded product and mask (both non-null).
    struct BorderedPictures {
        eng::Texture source, product, mask, light;
        int padding = 0;
    };
    static BorderedPictures _bordered_pictures(const CraftBlueprintDef& blueprint,
                                               const std::shared_ptr<const eng::Image>& product_image,
                                               const std::shared_ptr<const eng::Image>& mask_image);
    static eng::Texture _source_texture(const std::string& path, const std::shared_ptr<const eng::Image>& image);
    static std::string _texture_key(const eng::Texture& texture);
    static eng::Texture _padded_texture(const eng::Texture& texture, int padding);
    static eng::Rect2f _scan_visible_region(const eng::Texture& texture);

    // Bake half (jewelry_thumbnail_view_bake.cpp).
    eng::Texture _start_bake(const CraftBlueprintDef& blueprint);
    bool _bake_stone_slice(const CraftBlueprintDef& blueprint);
    void _bake_snapshot(const CraftBlueprintDef& blueprint);
    void _clear_render_target_content();
    void _store_bake();
    static const eng::Texture& _white_silhouette();
    static void _drop_white_silhouette();

    std::shared_ptr<const JewelryData> _jewelry;
    bool _highlighted = false;
    bool _ready_once = false;

    eng::TextureRect* _outline_layer = nullptr;
    eng::TextureRect* _jade_layer = nullptr;
    eng::TextureRect* _light_layer = nullptr;
    bool _mask_clip_loaded = false;
    bool _remap_base_loaded = false;
    bool _outline_loaded = false;

    eng::Texture _display_product;
    eng::Texture _display_mask;
    eng::Texture _display_light;
    eng::Texture _body_texture;
    eng::Vec2f _body_source_uv_position{0.0f, 0.0f};
    eng::Vec2f _body_source_uv_size{1.0f, 1.0f};
    eng::Texture _visible_memo_texture;
    eng::Rect2f _visible_memo_region;
    eng::Rect2f _content_rect;
    int64_t _outline_refreshes = 0;
    int64_t _rebuilds = 0;

    // The render target being baked (a child of this view until the cache takes it) and its content.
    eng::WeakRef<eng::RenderTarget> _render_target;
    eng::WeakRef<eng::Node2D> _render_content;
    int64_t _cache_capture_serial = 0;
    std::string _active_bake_cache_key;
};

}  // namespace lm
