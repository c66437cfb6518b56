/*
 * Draws one piece as three stacked texture layers that share one rectangle. Entering the tree, or
 * setting a piece after that, runs _rebuild, which empties the layers, borders the blueprint's
 * pictures, finds or bakes the jade body and ends in _layout. _layout derives the rectangle and
 * then refreshes the outline material, whose width depends on it, so a resize needs _layout alone
 * and a highlight change just the material. Source textures, bordered copies and visible regions
 * sit in class-wide caches, while a view holds handles to what it currently shows.
 */
#include "ui/common/jewelry_thumbnail_view.h"
#include "systems/runtime/runtime_cache_release.h"

#include <algorithm>
#include <cmath>

#include "data/craft_blueprint_def.h"
#include "data/jewelry_data.h"
#include "engine/core/log.h"
#include "engine/core/recency_map.h"
#include "engine/ui/render_target.h"
#include "engine/ui/texture_rect.h"
#include "render/jewelry_shaders.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "systems/runtime/jewelry_render_config.h"
#include "ui/common/jewelry_thumbnail_bake_cache.h"

namespace lm {

namespace {

// A texture together with the decoded image it was made from. The weak pointer lets
// _source_texture notice a newly decoded image under the same path; an expired one locks to null
// and so cannot match a new image that reuses the old address.
struct SourceTexture {
    std::weak_ptr<const eng::Image> image;
    eng::Texture texture;
};

struct ClassCaches {
    eng::RecencyMap<eng::Texture> padded;
    eng::RecencyMap<eng::Rect2f> visible;
    std::map<std::string, SourceTexture> sources;  // by resource path
};

// Built on first call, so it does not depend on the order in which static objects of different
// sources are initialised.
ClassCaches& caches() {
    static ClassCaches c;
    return c;
}

// With y pointing down, a negative angle turns counter-clockwise: (1, 0) at -pi/4 becomes about
// (0.71, -0.71), right and up.
eng::Vec2f rotated(eng::Vec2f v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return eng::Vec2f(static_cast<float>(v.x * c - v.y * s), static_cast<float>(v.x * s + v.y * c));
}

}  // namespace

JewelryThumbnailView::JewelryThumbnailView() : eng::Control("JewelryThumbnailView") {
    set_mouse_filter(eng::MouseFilter::IGNORE);
    // Registration has to come before _load_shaders asks the registry, or the first rebuild would
    // fall back to plain materials.
    JewelryShaders::ensure_registered();
}

JewelryThumbnailView::~JewelryThumbnailView() = default;

// ---------------------------------------------------------------------------------------------------------
// Interface

void JewelryThumbnailView::set_jewelry(std::shared_ptr<const JewelryData> jewelry) {
    _jewelry = std::move(jewelry);
    // Outdates the serial a running _rebuild took, so a bake begun for the previous piece is not
    // stored after the piece has changed.
    ++_cache_capture_serial;
    // The layers do not exist before the first _ready, which rebuilds with the piece kept here.
    // Afterwards even the same pointer rebuilds, so a caller can set a piece again to show its
    // changed content.
    if (!_ready_once) return;
    _rebuild();
}

void JewelryThumbnailView::set_highlighted(bool value) {
    if (value == _highlighted) return;
    _highlighted = value;
    // Before the first rebuild this returns without effect; the stored flag is read when _layout
    // refreshes the material.
    _refresh_outline_material();
}

bool JewelryThumbnailView::uses_diagonal_product_display(const JewelryData* jewelry) {
    if (!jewelry) return false;
    const auto blueprint = CraftBlueprintLibrary::get_blueprint(jewelry->blueprint_id);
    // The match is on the display name, so renaming that blueprint without changing the constant
    // would show the piece upright.
    return blueprint && blueprint->display_name == HAIRPIN_DISPLAY_NAME;
}

namespace {

// The piece caches are bounded by use; only a full release empties them.
[[maybe_unused]] const bool release_registered =
    RuntimeCacheRelease::add("jewelry_thumbnails", [](const RuntimeCacheRelease::Keep& keep) {
        if (keep.empty()) JewelryThumbnailView::clear_runtime_caches();
    });

}  // namespace

// Views still on screen keep drawing, because they hold their own texture handles; their next
// rebuild fills the caches again.
void JewelryThumbnailView::clear_runtime_caches() {
    JewelryThumbnailBakeCache::release();
    _drop_white_silhouette();
    ClassCaches& c = caches();
    c.padded.clear();
    c.visible.clear();
    c.sources.clear();
}

double JewelryThumbnailView::display_rotation() const {
    return uses_diagonal_product_display(_jewelry.get()) ? HAIRPIN_DISPLAY_ROTATION : 0.0;
}

size_t JewelryThumbnailView::baked_texture_cache_size_for_tests() { return JewelryThumbnailBakeCache::size(); }

int64_t JewelryThumbnailView::baked_texture_bake_count_for_tests(const JewelryData* jewelry) {
    return JewelryThumbnailBakeCache::bake_count(JewelryThumbnailBakeCache::key_for(jewelry));
}

std::string JewelryThumbnailView::baked_texture_cache_key_for_tests(const JewelryData* jewelry) {
    return JewelryThumbnailBakeCache::key_for(jewelry);
}

size_t JewelryThumbnailView::padded_texture_cache_size_for_tests() { return caches().padded.size(); }
size_t JewelryThumbnailView::visible_region_cache_size_for_tests() { return caches().visible.size(); }

void JewelryThumbnailView::_ready() {
    // Set before the rebuild so that later set_jewelry calls rebuild by themselves.
    _ready_once = true;
    set_mouse_filter(eng::MouseFilter::IGNORE);
    _rebuild();
}

// The baked body does not depend on the view's size, so a resize moves and scales the layers
// without baking again.
void JewelryThumbnailView::_resized() { _layout(); }

// ---------------------------------------------------------------------------------------------------------
// Geometry

int JewelryThumbnailView::padding_for_longer_side(int longer_side) {
    // The ceiling comes before the clamp: 256 px gives 8.96, so 9; 100 px gives 4, raised to 8;
    // 1000 px gives 35, cut to 24. A negative length counts as 0 and gets the minimum.
    const int p = static_cast<int>(std::ceil(PRODUCT_CANVAS_PADDING_RATIO * std::max(0, longer_side)));
    return std::clamp(p, PRODUCT_CANVAS_PADDING_MIN_PX, PRODUCT_CANVAS_PADDING_MAX_PX);
}

namespace {

struct FitBox {
    eng::Vec2f view;       // T
    eng::Vec2f available;  // A
};

// Reserves room on both axes for the outline's growth, measured on the shorter side, plus a fixed
// buffer at either edge. A 200 x 100 view loses 2 x 0.085 x 100 + 6 = 23 px per axis, leaving 177
// x 77. Both sizes are kept at 1 or more, so tiny views still give a usable box.
FitBox fit_box(eng::Vec2f view_size) {
    const eng::Vec2f t(std::max(1.0f, view_size.x), std::max(1.0f, view_size.y));
    const double inset = 2.0 * JewelryThumbnailView::SHADER_MAX_EXPANSION_RATIO * std::min(t.x, t.y) +
                         2.0 * JewelryThumbnailView::OUTLINE_SAFETY_BUFFER_PX;
    return {t, eng::Vec2f(static_cast<float>(std::max(1.0, t.x - inset)), static_cast<float>(std::max(1.0, t.y - inset)))};
}

}  // namespace

eng::Rect2f JewelryThumbnailView::product_fit_rect(eng::Vec2f view_size, double aspect, double rotation) {
    const FitBox box = fit_box(view_size);
    const double a = std::max(0.001, aspect);
    const double c = std::fabs(std::cos(rotation)), s = std::fabs(std::sin(rotation));
    // A box a*h wide and h high, once turned, spans h*(a*c + s) by h*(a*s + c); h is the largest
    // height for which both spans fit. In a 100 x 100 view (77 px available), aspect 2 upright
    // gives 77 x 38.5, and aspect 1 at 45 degrees gives a side of about 54.4.
    const double h = std::min(box.available.x / std::max(0.001, a * c + s), box.available.y / std::max(0.001, a * s + c));
    const eng::Vec2f size(static_cast<float>(a * h), static_cast<float>(h));
    return eng::Rect2f((box.view - size) * 0.5f, size);
}

eng::Rect2f JewelryThumbnailView::visible_fit_rect(eng::Vec2f view_size, eng::Vec2f canvas_size,
                                                   const eng::Rect2f& visible, double rotation) {
    const FitBox box = fit_box(view_size);
    // Without a canvas there is nothing to scale, so the whole available box is returned, centred.
    if (canvas_size.x <= 0.0f || canvas_size.y <= 0.0f) {
        return eng::Rect2f((box.view - box.available) * 0.5f, box.available);
    }
    const double c = std::fabs(std::cos(rotation)), s = std::fabs(std::sin(rotation));
    // Width and height of the upright box around the turned visible region; the scale is fitted to
    // these, so transparent margins of the canvas may reach beyond the available box.
    const double rw = visible.size.x * c + visible.size.y * s;
    const double rh = visible.size.x * s + visible.size.y * c;
    const double k = std::min(box.available.x / std::max(0.001, rw), box.available.y / std::max(0.001, rh));
    const eng::Vec2f size = canvas_size * static_cast<float>(k);
    const eng::Vec2f centre_offset = visible.center() * static_cast<float>(k) - size * 0.5f;
    // Moves the canvas so that the centre of the visible region, not of the canvas, lands
    // mid-view. The offset is rotated because the layers turn about the canvas centre. Upright, a
    // 100 x 100 canvas whose left half is visible in a 100 x 100 view gets scale 0.77, offset
    // (-19.25, 0) and position (30.75, 11.5), which puts the visible half at x 30.75 to 69.25.
    const eng::Vec2f position = box.view * 0.5f - size * 0.5f - rotated(centre_offset, rotation);
    return eng::Rect2f(position, size);
}

double JewelryThumbnailView::calibrated_outline_width(double texture_long, double content_long) {
    // Screen pixels per texture pixel, with both lengths raised to at least 1 so that an empty
    // layout cannot divide by zero.
    const double ratio = std::max(1.0, content_long) / std::max(1.0, texture_long);
    if (ratio <= 0.0001) return 0.0;
    // The smaller the picture is shown, the wider the outline must be in the texture. At ratio 1
    // the result is 2 / 0.28, about 7.14; at ratio 2 it is 3.57, raised to 4; at ratio 0.1 it is
    // 71.4, cut to 48.
    return std::clamp(TARGET_OUTLINE_SCREEN_PX / ratio / 0.28, CALIBRATED_OUTLINE_MIN, CALIBRATED_OUTLINE_MAX);
}

eng::Vec2f JewelryThumbnailView::stone_slice_target_size(double aspect) {
    // A zero, negative, infinite or NaN aspect is treated as square, giving 256 x 256.
    const double a = std::isfinite(aspect) && aspect > 0.0 ? aspect : 1.0;
    // The longer side is fixed at 256 and the other follows, with a floor of 2 px: aspect 2 gives
    // 256 x 128, aspect 0.5 gives 128 x 256 and aspect 1000 gives 256 x 2.
    if (a >= 1.0) {
        return eng::Vec2f(static_cast<float>(VIEWPORT_LONG_PX),
                          static_cast<float>(std::max(2.0, std::round(VIEWPORT_LONG_PX / a))));
    }
    return eng::Vec2f(static_cast<float>(std::max(2.0, std::round(VIEWPORT_LONG_PX * a))),
                      static_cast<float>(VIEWPORT_LONG_PX));
}

// ---------------------------------------------------------------------------------------------------------
// Rebuild

void JewelryThumbnailView::_load_shaders() {
    // A flag that has turned true stays so, while a missing shader is looked up again at the next
    // rebuild.
    if (!_mask_clip_loaded) _mask_clip_loaded = eng::ShaderRegistry::has_shader(JewelryShaders::MASK_CLIP_ID);
    if (!_remap_base_loaded) _remap_base_loaded = eng::ShaderRegistry::has_shader(JewelryShaders::REMAP_BASE_ID);
    if (!_outline_loaded) _outline_loaded = eng::ShaderRegistry::has_shader(JewelryShaders::OUTLINE_ID);
}

// The order of adding is the drawing order: outline at the back, jade over it, light on top.
// Existing layers are kept, so repeated rebuilds do not add more children.
void JewelryThumbnailView::_ensure_layers() {
    if (!_outline_layer) _outline_layer = add(eng::TextureRect::make_layer("OutlineLayer"));
    if (!_jade_layer) _jade_layer = add(eng::TextureRect::make_layer("JadeLayer"));
    if (!_light_layer) _light_layer = add(eng::TextureRect::make_layer("LightLayer"));
}

// Needs the layers made by _ensure_layers, since it uses them unchecked. Returning to the defaults
// here lets _rebuild stop early without leaving parts of the previous piece on show.
void JewelryThumbnailView::_clear_output() {
    for (eng::TextureRect* layer : {_outline_layer, _jade_layer, _light_layer}) {
        layer->set_texture({});
        layer->set_material(nullptr);
    }
    // _rebuild sets the tint just for pieces with a light picture, so it has to be undone here.
    _light_layer->set_modulate(eng::Color(1, 1, 1, 1));
    _display_product = {};
    _display_mask = {};
    _display_light = {};
    _body_texture = {};
    _visible_memo_texture = {};
    _visible_memo_region = eng::Rect2f();
    _body_source_uv_position = eng::Vec2f(0.0f, 0.0f);
    _body_source_uv_size = eng::Vec2f(1.0f, 1.0f);
}

void JewelryThumbnailView::_rebuild() {
    ++_rebuilds;
    _load_shaders();
    _ensure_layers();
    // Taken before any baking and compared again before the store, to tell whether another rebuild
    // or a new piece came in between.
    const int64_t serial = ++_cache_capture_serial;
    _active_bake_cache_key.clear();
    _clear_render_target_content();
    _clear_output();

    const auto blueprint = _jewelry ? CraftBlueprintLibrary::get_blueprint(_jewelry->blueprint_id) : nullptr;
    // With no piece or an unknown blueprint the layers stay empty, but the layout still runs so
    // that content_rect matches the current size.
    if (!blueprint) {
        _layout();
        return;
    }
    const auto product_image = blueprint->product_texture();
    const auto mask_image = blueprint->product_mask_texture();
    if (!product_image) {
        eng::Log::warning(eng::Log::format("[JewelryThumbnailView] Missing product texture for blueprint %lld",
                                           static_cast<long long>(blueprint->id)));
        _layout();
        return;
    }
    if (!mask_image) {
        eng::Log::warning(eng::Log::format("[JewelryThumbnailView] Missing product mask texture for blueprint %lld",
                                           static_cast<long long>(blueprint->id)));
        _layout();
        return;
    }
    const BorderedPictures pictures = _bordered_pictures(*blueprint, product_image, mask_image);
    const eng::Texture& product = pictures.source;
    const int padding = pictures.padding;
    _display_product = pictures.product;
    _display_mask = pictures.mask;
    _display_light = pictures.light;
    // The floor of 1 keeps the divisions below defined for an empty mask texture.
    const float bw = static_cast<float>(std::max(1, _display_mask.width()));
    const float bh = static_cast<float>(std::max(1, _display_mask.height()));
    // Where the unbordered product lies within the bordered canvas, in UV units; the body covers
    // that part and not the border. A 256 x 128 product with padding 9 sits on 274 x 146, giving
    // position (0.033, 0.062) and size (0.934, 0.877).
    _body_source_uv_position = eng::Vec2f(padding / bw, padding / bh);
    _body_source_uv_size = eng::Vec2f(product.width() / bw, product.height() / bh);

    // The jade body: a bake another view (or an earlier rebuild) made, or a new one.
    const std::string key = JewelryThumbnailBakeCache::key_for(_jewelry.get());
    eng::Texture body = JewelryThumbnailBakeCache::find(key);
    const bool baking = body.is_null();
    if (baking) body = _start_bake(*blueprint);
    _body_texture = body;
    _jade_layer->set_texture(body);
    _jade_layer->set_material(_body_clip_material());

    _outline_layer->set_texture(_display_product);
    if (_display_light) {
        const double glow = std::clamp(JewelryRenderConfig::light_glow(), -1.0, 1.0);
        const double alpha = std::clamp(JewelryRenderConfig::light_alpha(), 0.0, 1.0);
        _light_layer->set_texture(_display_light);
        // The glow brightens or darkens through the tint: 0.25 multiplies the colours by 1.25, -1
        // turns them black and 1 doubles them.
        _light_layer->set_modulate(eng::Color(1.0 + glow, 1.0 + glow, 1.0 + glow, alpha));
    }
    // A found body is already in the cache, and a bake whose serial is outdated belongs to a state
    // the view has left, so neither is stored.
    if (baking && serial == _cache_capture_serial) _store_bake();
    // Comes last because the layout needs the product's size, and the outline refresh inside it
    // does nothing until the outline layer has its texture.
    _layout();
}

eng::MaterialRef JewelryThumbnailView::_body_clip_material() const {
    // Without the shader or a mask, the body is drawn with a plain material and is not clipped.
    if (!_mask_clip_loaded || !_display_mask) return std::make_shared<eng::Material>();
    auto material = std::make_shared<eng::Material>(JewelryShaders::MASK_CLIP_ID);
    material->set_texture("mask_texture", _display_mask);
    material->set_vec2("source_uv_position", _body_source_uv_position);
    material->set_vec2("source_uv_size", _body_source_uv_size);
    return material;
}

void JewelryThumbnailView::_refresh_outline_material() {
    // Covers calls before the first rebuild and views that show nothing; these are not counted as
    // refreshes.
    if (!_outline_layer || !_outline_layer->texture()) return;
    ++_outline_refreshes;
    const eng::Texture& texture = _outline_layer->texture();
    if (!_outline_loaded) {
        _outline_layer->set_material(std::make_shared<eng::Material>());
        return;
    }
    auto material = std::make_shared<eng::Material>(JewelryShaders::OUTLINE_ID);
    material->set_texture("product_texture", texture);
    material->set_vec2("mask_texel", eng::Vec2f(1.0f / std::max(1, texture.width()), 1.0f / std::max(1, texture.height())));
    const eng::Json profile = JewelryRenderConfig::outline_profile(_highlighted);
    for (const std::string& key : JewelryRenderConfig::profile_color_keys()) {
        // The profile's keys double as the shader's parameter names; a value the profile lacks
        // comes from that key's default.
        material->set_color(key, JewelryRenderConfig::read_color(profile, key, JewelryRenderConfig::profile_color_default(key)));
    }
    for (const std::string& key : JewelryRenderConfig::profile_number_keys()) {
        material->set_float(key, JewelryRenderConfig::read_number(profile, key, JewelryRenderConfig::profile_number_default(key)));
    }
    const double longer = std::max(texture.width(), texture.height());
    // Reads the rectangle _layout has just set, so calling this before the rectangle is updated
    // would calibrate for the old size.
    const double shown = std::max(_content_rect.size.x, _content_rect.size.y);
    const double width = calibrated_outline_width(longer, shown);
    // At 0 the parameter is left unset instead of being passed on as a zero width.
    if (width > 0.0) material->set_float("outline_pixel_width", width);
    _outline_layer->set_material(material);
}

// ---------------------------------------------------------------------------------------------------------
// Layout

void JewelryThumbnailView::_layout() {
    // A resize can arrive before the first rebuild has made the layers.
    if (!_outline_layer || !_jade_layer || !_light_layer) return;
    const double rotation = display_rotation();
    const eng::Vec2f view_size = size();
    const double aspect =
        _display_product ? double(_display_product.width()) / std::max(1, _display_product.height()) : 1.0;
    // Upright pieces skip the pixel scan; an empty region selects the plain product fit below.
    const eng::Rect2f region = std::fabs(rotation) > 0.001 ? _visible_region() : eng::Rect2f();
    _content_rect = region.has_area() ? visible_fit_rect(view_size, _display_product.size(), region, rotation)
                                      : product_fit_rect(view_size, aspect, rotation);
    for (eng::TextureRect* layer : {_outline_layer, _jade_layer, _light_layer}) {
        layer->set_position(_content_rect.position);
        layer->set_size(_content_rect.size);
        // Turning about the centre is what both fit functions assume; with another pivot a rotated
        // piece would leave its place in the view.
        layer->set_pivot_offset(_content_rect.size * 0.5f);
        layer->set_rotation(static_cast<float>(rotation));
    }
    _refresh_outline_material();
}

// ---------------------------------------------------------------------------------------------------------
// Class-wide textures

JewelryThumbnailView::BorderedPictures JewelryThumbnailView::_bordered_pictures(
    const CraftBlueprintDef& blueprint, const std::shared_ptr<const eng::Image>& product_image,
    const std::shared_ptr<const eng::Image>& mask_image) {
    // This path is the cache key for the product texture, so it follows the fallback to the
    // finished picture when no product path is set.
    const std::string& product_path =
        blueprint.product_texture_path.empty() ? blueprint.finished_texture_path : blueprint.product_texture_path;
    BorderedPictures out;
    out.source = _source_texture(product_path, product_image);
    // When one image serves as product and mask, sharing the texture also makes both use a single
    // bordered copy.
    const eng::Texture mask =
        mask_image == product_image ? out.source : _source_texture(blueprint.product_mask_texture_path, mask_image);
    const auto light_image = blueprint.product_light_texture();
    const eng::Texture light = light_image ? _source_texture(blueprint.product_light_texture_path, light_image)
                                           : eng::Texture();
    // The product's longer side decides the border for all three pictures, so the same offset
    // applies to each and they stay aligned when stacked.
    out.padding = padding_for_longer_side(std::max(out.source.width(), out.source.height()));
    out.product = _padded_texture(out.source, out.padding);
    out.mask = _padded_texture(mask, out.padding);
    out.light = light ? _padded_texture(light, out.padding) : eng::Texture();
    return out;
}

eng::Texture JewelryThumbnailView::_source_texture(const std::string& path, const std::shared_ptr<const eng::Image>& image) {
    if (!image) return {};
    SourceTexture& slot = caches().sources[path];
    // Handing out the same texture while the image is unchanged keeps its identity stable, which
    // the memo in _visible_region compares.
    if (slot.texture && slot.image.lock() == image) return slot.texture;
    slot.image = image;
    slot.texture = eng::Texture::create(image, path);
    return slot.texture;
}

// The path lets textures made separately from one resource share an entry; textures without a path
// are told apart by their id.
std::string JewelryThumbnailView::_texture_key(const eng::Texture& texture) {
    if (!texture.resource_path().empty()) return texture.resource_path();
    return std::to_string(texture.id());
}

eng::Texture JewelryThumbnailView::_padded_texture(const eng::Texture& texture, int padding) {
    if (texture.is_null() || padding <= 0) return texture;
    // The padding is part of the key, so one picture bordered with 8 and with 9 px takes two
    // entries.
    const std::string key = eng::Log::format("%s|pad=%d", _texture_key(texture).c_str(), padding);
    ClassCaches& c = caches();
    if (eng::Texture* found = c.padded.find(key)) return *found;
    const auto source = texture.image();
    // Here and after a failed allocation the unbordered texture is returned without being cached,
    // so a later call tries again.
    if (!source || source->empty()) return texture;
    // The border is added on both sides: 256 x 128 with padding 9 becomes 274 x 146, with the
    // picture copied to (9, 9).
    auto bordered = std::make_shared<eng::Image>(source->width() + 2 * padding, source->height() + 2 * padding,
                                                 eng::PixelFormat::RGBA8);
    if (bordered->empty()) return texture;
    bordered->copy_region(*source, 0, 0, source->width(), source->height(), padding, padding);
    eng::Texture made = eng::Texture::create(bordered);
    c.padded.store(key, made, MAX_PADDED_TEXTURE_CACHE_ENTRIES);
    return made;
}

eng::Rect2f JewelryThumbnailView::_scan_visible_region(const eng::Texture& texture) {
    const eng::Rect2f whole(eng::Vec2f(), texture.size());
    const auto image = texture.image();
    if (!image || image->empty()) return whole;
    // The limits start inverted so that the first visible pixel sets all four; max_x staying at -1
    // means none was found.
    int64_t min_x = image->width(), min_y = image->height(), max_x = -1, max_y = -1;
    for (int64_t y = 0; y < image->height(); ++y) {
        // Compared in whole numbers: alpha 7 gives 700 against 765 and is skipped, alpha 8 gives
        // 800 and counts.
        for (int64_t x = 0; x < image->width(); ++x) {
            // Alpha above 0.03.
            if (image->get_pixel(x, y).a * 100 <= 3 * 255) continue;
            min_x = std::min(min_x, x);
            max_x = std::max(max_x, x);
            min_y = std::min(min_y, y);
            max_y = std::max(max_y, y);
        }
    }
    // A fully transparent picture counts as visible throughout, so the fit still has an area to
    // work with.
    if (max_x < 0) return whole;
    // Both limits are inclusive, hence the + 1: columns 9 to 264 are 256 px wide.
    return eng::Rect2f(float(min_x), float(min_y), float(max_x - min_x + 1), float(max_y - min_y + 1));
}

// Looks in the view's memo first, then in the class-wide cache, and scans every pixel when both
// miss.
eng::Rect2f JewelryThumbnailView::_visible_region() {
    eng::Texture texture = _display_product;
    if (!texture && _jewelry) {
        if (const auto blueprint = CraftBlueprintLibrary::get_blueprint(_jewelry->blueprint_id)) {
            texture = _source_texture(blueprint->product_texture_path, blueprint->product_texture());
        }
    }
    if (!texture) return eng::Rect2f();
    // Repeated layouts during resizing end here, without building a key or searching the cache.
    if (_visible_memo_texture && _visible_memo_texture == texture) return _visible_memo_region;
    // Texture and region must change together; each path below sets the region before returning.
    _visible_memo_texture = texture;
    const std::string key = _texture_key(texture);
    ClassCaches& c = caches();
    if (const eng::Rect2f* found = c.visible.find(key)) {
        _visible_memo_region = *found;
        return _visible_memo_region;
    }
    _visible_memo_region = _scan_visible_region(texture);
    if (!key.empty()) c.visible.store(key, _visible_memo_region, MAX_VISIBLE_REGION_CACHE_ENTRIES);
    return _visible_memo_region;
}

}  // namespace lm
