/*
 * Binds one stone to a render cache and a mask, then shows its shell picture over its jade
 * picture, both taken from caches shared by the thumbnails or baked when missing. Setting a stone,
 * entering the tree, resizing and a change of the stone lead to _update_pictures, which builds the
 * cache keys, asks the per-frame bake budget and stores what it composes. A view the budget
 * refuses turns on its frame step and tries again there. The order counts: the rectangles must
 * exist before a stone is applied, and the mask must be bound before the pictures are looked up,
 * because the shell key reads the bound mask.
 */
#include "ui/common/stone_thumbnail_view.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "data/stone_data.h"
#include "engine/core/hash.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/recency_map.h"
#include "engine/core/service_registry.h"
#include "engine/ui/material.h"
#include "engine/ui/material_evaluator.h"
#include "engine/ui/node2d.h"
#include "engine/ui/render_target.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/shader_registry.h"
#include "engine/ui/texture_rect.h"
#include "render/jade_spawner.h"
#include "render/stone_render_cache.h"
#include "render/stone_texture_factory.h"
#include "services/event_bus.h"

namespace lm {

namespace {

// The two counters survive clear_runtime_caches, which drops pictures only, so a test has to
// compare them before and after rather than expect zero.
struct ClassCaches {
    eng::RecencyMap<eng::Texture> shells;
    eng::RecencyMap<eng::Texture> fields;
    eng::RecencyMap<eng::Texture> masks;
    eng::Texture empty_mask;
    int64_t field_renders = 0;
    int64_t shell_compositions = 0;
    // The tree and frame whose bakes are counted, and how many it made.
    const eng::SceneTree* bake_tree = nullptr;
    uint64_t bake_frame = 0;
    int bakes = 0;
};

// Built on first use, so no other static object's construction order matters.
ClassCaches& caches() {
    static ClassCaches c;
    return c;
}

// Looked up anew on each use instead of being stored; the result can be null, which the callers
// test.
EventBus* event_bus() { return eng::ServiceRegistry::main().find<EventBus>(); }

// The weight function behind the byte limits of the shell and field caches. A texture without an
// image weighs nothing and counts only towards the number of entries.
size_t picture_bytes(const eng::Texture& t) {
    const auto image = t.image();
    return image ? image->bytes().size() : 0;
}

// What the jade interior is drawn from: the same identity and content give the same field.
std::string jade_content_key(const StoneData& stone) {
    // Printing the offsets with five decimals gives equal values equal text; two offsets that
    // differ only beyond the fifth decimal share a picture.
    std::string text = eng::Log::format("%llu|%lld|%s|%lld|%lld|%.5f,%.5f|%lld|%d",
                                        static_cast<unsigned long long>(stone.identity()),
                                        static_cast<long long>(stone.seed), stone.resolved_color_profile_id().c_str(),
                                        static_cast<long long>(stone.base_tier), static_cast<long long>(stone.base_variant),
                                        stone.base_offset_uv.x, stone.base_offset_uv.y,
                                        static_cast<long long>(stone.variant_index), stone.prebaked_lite_preview ? 1 : 0);
    // The layers are folded into one 32-bit FNV-1a hash, which keeps the key short however many
    // there are. Their order counts, because each byte is multiplied through before the next is
    // mixed in.
    uint32_t h = eng::Hash::FNV_OFFSET;
    auto mix = [&h](const std::string& part) {
        for (char c : part) {
            // The cast keeps a char above 127 from being sign-extended, which would flip the upper
            // 24 bits of the hash where char is signed.
            h ^= static_cast<uint8_t>(c);
            h *= eng::Hash::FNV_PRIME;
        }
    };
    for (const StoneLayerData& layer : stone.layers) {
        mix(eng::Log::format("%lld,%lld,%lld,%lld,%.5f,%.5f,%.5f,%.5f,%lld;", static_cast<long long>(layer.layout_type),
                             static_cast<long long>(layer.subtype), static_cast<long long>(layer.stamp_id),
                             static_cast<long long>(layer.sprite_index), layer.position_uv.x, layer.position_uv.y,
                             layer.rotation, layer.scale, static_cast<long long>(layer.crack_size)));
    }
    return text + eng::Log::format("|%zu|%u", stone.layers.size(), static_cast<unsigned>(h));
}

}  // namespace

// Makes no child and looks up no stone; the rectangles come with set_stone or on entering the
// tree, whichever is first.
StoneThumbnailView::StoneThumbnailView() : eng::Control("StoneThumbnailView") {
    set_mouse_filter(eng::MouseFilter::IGNORE);
    // The jade pixel functions ship with the game; a test may unregister one afterwards.
    JadeShaders::ensure_installed();
}

// Covers a view destroyed while still connected. _exit_tree sets the id to 0, so after a normal
// exit nothing is left to do here.
StoneThumbnailView::~StoneThumbnailView() {
    if (_stone_changed_connection != 0) {
        if (EventBus* bus = event_bus()) bus->stone_changed.disconnect(_stone_changed_connection);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Interface

void StoneThumbnailView::set_stone(std::shared_ptr<StoneData> stone, bool reveal_jade) {
    _stone = std::move(stone);
    _show_revealed_jade = reveal_jade;
    // _apply_stone uses both rectangles without testing them, so they are made first. _layout
    // comes last because it sizes them and fetches the pictures for the mask just bound.
    _make_parts();
    _apply_stone();
    _layout();
}

// Compares addresses, so a change to another object with the same identity is ignored. The render
// cache stays as _apply_stone set it up; the mask is rebound, and both picture keys are worked out
// again from the stone's present content.
void StoneThumbnailView::on_stone_changed(StoneData* changed) {
    if (!changed || changed != _stone.get() || !_render_cache) return;
    _bind_mask(_logic_mask_texture());
    _update_pictures();
}

void StoneThumbnailView::_enter_tree() {
    eng::Control::_enter_tree();
    set_mouse_filter(eng::MouseFilter::IGNORE);
    _make_parts();
    // A stone set before entry was laid out at scale 1.0, as there was no tree to ask. Applying it
    // again finds the pictures for the real scale and catches up on changes missed while the view
    // was not connected.
    _apply_stone();
    _layout();
    EventBus* bus = event_bus();
    // The id test keeps a second entry from connecting twice.
    if (bus && _stone_changed_connection == 0) {
        _stone_changed_connection = bus->stone_changed.connect(*this, [this](StoneData* s) { on_stone_changed(s); });
    }
}

// Setting the id back to 0 lets a later _enter_tree connect again. In between, the view keeps its
// pictures but hears of no change.
void StoneThumbnailView::_exit_tree() {
    if (_stone_changed_connection != 0) {
        if (EventBus* bus = event_bus()) bus->stone_changed.disconnect(_stone_changed_connection);
        _stone_changed_connection = 0;
    }
    eng::Control::_exit_tree();
}

void StoneThumbnailView::_resized() { _layout(); }

void StoneThumbnailView::_process(double delta) {
    (void)delta;
    // Turned off before the retry, not after it: _update_pictures may be refused again and turn
    // the frame step back on, and switching it off afterwards would leave the view waiting for
    // good.
    set_process(false);
    if (!_pictures_waiting) return;
    _pictures_waiting = false;
    _update_pictures();
}

// Outside a tree there are no frames to spread the work over, so the bake is granted and not
// counted.
bool StoneThumbnailView::_take_bake() {
    eng::SceneTree* t = tree();
    if (!t) return true;
    ClassCaches& c = caches();
    // A new frame, or another tree whose frame number may happen to be the same, starts the count
    // again. With one bake allowed, the first view to ask in frame 10 gets true, the second gets
    // false, and in frame 11 the count is back at 0.
    if (c.bake_tree != t || c.bake_frame != t->frame_count()) {
        c.bake_tree = t;
        c.bake_frame = t->frame_count();
        c.bakes = 0;
    }
    if (c.bakes >= MAX_BAKES_PER_FRAME) return false;
    ++c.bakes;
    return true;
}

// Null until a jade field has missed the cache once, since _field_picture makes the target only
// then.
eng::RenderTarget* StoneThumbnailView::field_target() const { return _field_target.get(); }

// ---------------------------------------------------------------------------------------------------------
// Geometry and signatures

eng::Rect2f StoneThumbnailView::content_rect_for(eng::Vec2f size) {
    // The floor of 1 keeps the rectangle's width and height positive in a control smaller than
    // both insets.
    const double aw = std::max(1.0, double(size.x) - 2.0 * CONTENT_INSET_PX);
    const double ah = std::max(1.0, double(size.y) - 2.0 * CONTENT_INSET_PX);
    // Fits the width first and falls back to the height. A 168 x 128 control leaves 160 x 120,
    // which is exactly 4:3, at (4, 4). A 200 x 108 control leaves 192 x 100; the full width would
    // need a height of 144, so the height becomes 100, the width 133.3 and the left edge 33.3.
    double w = aw, h = aw * FIELD_HEIGHT / FIELD_WIDTH;
    if (h > ah) {
        h = ah;
        w = ah * FIELD_WIDTH / FIELD_HEIGHT;
    }
    return eng::Rect2f(float((size.x - w) * 0.5), float((size.y - h) * 0.5), float(w), float(h));
}

// The mask's bytes are not read; these counts stand for them. Code that edits the opened mask must
// also move one of the four values, or the thumbnail keeps the earlier mask texture. A revealed
// value of 12.341 and one of 12.344 both give 1234.
std::string StoneThumbnailView::mask_signature(const StoneData& stone) {
    return eng::Log::format("%llu|%lld|%zu|%lld", static_cast<unsigned long long>(stone.identity()),
                            static_cast<long long>(stone.opened_pixel_count), stone.scratch_points.size(),
                            static_cast<long long>(eng::round_half_away(stone.revealed_value * 100.0)));
}

const eng::Texture& StoneThumbnailView::empty_mask() {
    ClassCaches& c = caches();
    // Made on the first request, and again on the first one after clear_runtime_caches.
    if (!c.empty_mask) {
        c.empty_mask = eng::Texture::from_bytes(MASK_WIDTH, MASK_HEIGHT, eng::PixelFormat::L8,
                                                std::vector<uint8_t>(size_t(MASK_WIDTH) * MASK_HEIGHT, 0));
    }
    return c.empty_mask;
}

void StoneThumbnailView::clear_runtime_caches() {
    ClassCaches& c = caches();
    c.shells.clear();
    c.fields.clear();
    c.masks.clear();
    c.empty_mask = {};
    // Forgetting the tree makes the next _take_bake start a new count, even within the same frame.
    c.bake_tree = nullptr;
    c.bakes = 0;
}

size_t StoneThumbnailView::shell_picture_cache_size_for_tests() { return caches().shells.size(); }
size_t StoneThumbnailView::field_picture_cache_size_for_tests() { return caches().fields.size(); }
size_t StoneThumbnailView::mask_texture_cache_size_for_tests() { return caches().masks.size(); }
int64_t StoneThumbnailView::field_renders_for_tests() { return caches().field_renders; }
int64_t StoneThumbnailView::shell_compositions_for_tests() { return caches().shell_compositions; }

// ---------------------------------------------------------------------------------------------------------
// Parts and binding

void StoneThumbnailView::_make_parts() {
    // Once found, the clip shader is taken as present for the rest of the view's life. While it is
    // missing each call asks again, and _field_picture leaves the jade unclipped.
    if (!_field_clip_loaded) _field_clip_loaded = eng::ShaderRegistry::has_shader(FIELD_CLIP_SHADER_PATH);
    // The jade field target is made when a field is first rendered (most rebuilds find theirs cached).
    if (!_field_rect) {
        // Added before the shell so that it lies under it, and hidden until a jade picture exists.
        // The tree owns both rectangles; the members only point at them.
        _field_rect = add(eng::TextureRect::make_layer("FieldRect"));
        _field_rect->hide();
    }
    if (!_shell_rect) _shell_rect = add(eng::TextureRect::make_layer("ShellRect"));
}

void StoneThumbnailView::_apply_stone() {
    // Without a stone the view also gives up its own hold on the mask and the pictures, so it
    // keeps no shared texture alive.
    if (!_stone) {
        _render_cache.reset();
        _bound_mask_signature.clear();
        _bound_mask_texture = {};
        _shown_mask = {};
        _shell_shown = {};
        _field_shown = {};
        for (eng::TextureRect* rect : {_field_rect, _shell_rect}) {
            rect->set_texture({});
            rect->set_material(nullptr);
        }
        _field_rect->hide();
        if (eng::Node2D* content = _content.get()) JadeSpawner::clear(content);
        return;
    }
    // Built afresh on each call, even for the same stone. The mask can be bound only after setup,
    // because _bind_mask writes into this object.
    _render_cache = std::make_unique<StoneRenderCache>();
    _render_cache->setup(*_stone);
    _bind_mask(_logic_mask_texture());
    // The pictures follow at the next layout, which knows the size to shade them at.
    _shell_shown = {};
    _field_shown = {};
    // Emptied so that the former stone's pictures do not stay up while this one waits for the bake
    // budget.
    _shell_rect->set_texture({});
    _shell_rect->set_material(nullptr);
    _field_rect->set_texture({});
    _field_rect->hide();
    if (!_show_revealed_jade) {
        if (eng::Node2D* content = _content.get()) JadeSpawner::clear(content);
    }
}

// Looks in three places, cheapest first: the mask this view bound last, the shared cache, then a
// new texture made from the stone. A view that does not reveal jade gets the closed mask even for
// an opened stone.
eng::Texture StoneThumbnailView::_logic_mask_texture() {
    if (!_show_revealed_jade || !_stone || _stone->opened_mask.empty()) {
        _bound_mask_signature.clear();
        _bound_mask_texture = {};
        return empty_mask();
    }
    const std::string signature = mask_signature(*_stone);
    if (signature == _bound_mask_signature && _bound_mask_texture) return _bound_mask_texture;
    ClassCaches& c = caches();
    const eng::Texture* cached = c.masks.find(signature);
    eng::Texture mask = cached ? *cached : eng::Texture();
    if (!mask) {
        mask = StoneTextureFactory::create_logic_mask_texture(*_stone);
        // The view also keeps the texture in its own member, so pushing the entry out of the cache
        // does not affect what it has bound.
        c.masks.store(signature, mask, MAX_MASK_TEXTURES);
    }
    _bound_mask_signature = signature;
    _bound_mask_texture = mask;
    return mask;
}

// Both mask slots take the same texture, as a thumbnail has no live brush mask. The render cache
// must exist; both callers make sure of it. The remembered mask is what _shell_key compares with
// the closed one.
void StoneThumbnailView::_bind_mask(const eng::Texture& mask) {
    _shown_mask = mask;
    _render_cache->bind_scratch_mask(mask);
    _render_cache->bind_logic_mask(mask);
}

// ---------------------------------------------------------------------------------------------------------
// Pictures

void StoneThumbnailView::_layout() {
    // A resize can arrive before the rectangles are made.
    if (!_field_rect || !_shell_rect) return;
    const eng::Rect2f rect = content_rect_for(size());
    for (eng::TextureRect* r : {_field_rect, _shell_rect}) r->set_rect(rect);
    _update_pictures();
}

void StoneThumbnailView::_update_pictures() {
    if (!_stone || !_render_cache || !_shell_rect) return;
    // Nothing is shaded for a view that has no size yet; its first layout does it.
    if (size().x < 2.0f || size().y < 2.0f) return;
    const eng::Rect2f rect = content_rect_for(size());
    const double scale = tree() ? tree()->content_scale() : 1.0;
    const double device_width = rect.size.x * scale;
    // Pictures are shaded at the drawn size rounded up to 32 pixels of width (at most the stone picture's
    // own), so each card size has one picture and a small card never shades a big one.
    const int width = std::clamp(int(std::ceil(device_width / 32.0)) * 32, 32, FIELD_WIDTH);
    // A rectangle 160 wide at scale 1.25 covers 200 device pixels, which is 6.25 steps of 32, so
    // the picture is 7 x 32 = 224 wide and 168 high. A width that is a multiple of 32 gives a
    // whole multiple of 24 here, so the division loses nothing.
    const int height = width * FIELD_HEIGHT / FIELD_WIDTH;

    ClassCaches& c = caches();
    // Without a variant, a material or its shader there is nothing to bake: _shell_picture then
    // hands back the source, or nothing. Such a shell counts as cached and uses up no budget.
    const bool shell_shaded = _render_cache->shell_variant && _render_cache->material && _render_cache->material->has_shader();
    const bool shell_cached = !shell_shaded || c.shells.find(_shell_key(width, height));
    const bool field_cached = !_show_revealed_jade || c.fields.find(_field_key(width, height));
    // The budget is asked only when something is missing, so views served from the cache never
    // spend it. One grant covers both the shell and the jade of this view. When refused, the
    // rectangles keep what they showed before.
    if ((!shell_cached || !field_cached) && !_take_bake()) {
        _pictures_waiting = true;
        set_process(true);
        return;
    }
    _pictures_waiting = false;
    _shell_shown = _shell_picture(width, height);
    _shell_rect->set_texture(_shell_shown);
    // A picture the shell material could not shade is drawn through the material as it is.
    _shell_rect->set_material(_shell_shown == _render_cache->shell_variant ? _render_cache->material : nullptr);

    // No hiding is needed in the other case, since _apply_stone has already hidden the jade
    // rectangle.
    if (_show_revealed_jade) {
        _field_shown = _field_picture(width, height);
        _field_rect->set_texture(_field_shown);
        _field_rect->set_visible(!_field_shown.is_null());
    }
}

std::string StoneThumbnailView::_shell_key(int width, int height) const {
    const eng::Color tint = StoneTextureFactory::outer_tint_for_stone(*_stone);
    // Nothing opened looks like the closed shell, whatever mask is bound.
    const bool closed = _shown_mask == empty_mask() || _stone->opened_pixel_count == 0;
    // Closed stones of one variant and tint share a single picture per size. An opened one carries
    // the mask signature, which includes the stone's identity, and the id of the silhouette its
    // edge was cut with.
    return eng::Log::format(
        "%lld|%.4f,%.4f,%.4f|%s|%dx%d", static_cast<long long>(StoneTextureFactory::variant_index_for_stone(_stone.get())),
        tint.r, tint.g, tint.b,
        closed ? "closed"
               : (_bound_mask_signature + "|sil=" + std::to_string(_render_cache->silhouette_mask.id())).c_str(),
        width, height);
}

// Holds the stone's identity, so unlike closed shells two stones do not share a field even if they
// are laid out alike.
std::string StoneThumbnailView::_field_key(int width, int height) const {
    return jade_content_key(*_stone) + eng::Log::format("|%dx%d", width, height);
}

eng::Texture StoneThumbnailView::_shell_picture(int width, int height) {
    const eng::Texture& source = _render_cache->shell_variant;
    if (!source) return {};
    const std::string key = _shell_key(width, height);
    ClassCaches& c = caches();
    if (const eng::Texture* found = c.shells.find(key); found && *found) return *found;
    // Returning the source itself tells _update_pictures to draw it through the material. It is
    // not stored, so the next update tries to shade again.
    if (!_render_cache->material || !_render_cache->material->has_shader()) return source;
    const auto image = eng::MaterialEvaluator::shared().evaluate(*_render_cache->material, source, width, height);
    if (!image) return source;
    const eng::Texture picture = eng::Texture::create(image);
    c.shells.store(key, picture, MAX_SHELL_PICTURES, MAX_SHELL_PICTURE_BYTES, picture_bytes);
    ++c.shell_compositions;
    return picture;
}

eng::Texture StoneThumbnailView::_field_picture(int width, int height) {
    const std::string key = _field_key(width, height);
    ClassCaches& c = caches();
    // An entry holding an empty texture counts as missing and is rendered again.
    if (const eng::Texture* found = c.fields.find(key); found && *found) return *found;

    eng::RenderTarget* target = _field_target.get();
    if (!target) {
        // First among the children, under the two pictures.
        target = static_cast<eng::RenderTarget*>(
            add_child(eng::RenderTarget::make_on_demand("JadeField", width, height, true), 0));
        // Weak references, because the target is a child node and the tree decides when it goes.
        _field_target = eng::WeakRef<eng::RenderTarget>(target);
        _content = eng::WeakRef<eng::Node2D>(target->add(std::make_unique<eng::Node2D>("Content")));
    }
    // The field is laid out in stone pixels and drawn at the picture's size, so a small card shades its
    // jade sprites small.
    target->set_size(width, height);
    eng::Node2D* content = _content.get();
    // At a width of 160 the scale is 160 / 512 = 0.3125, so a sprite at stone pixel 256 lands on
    // pixel 80.
    content->set_uniform_scale(float(width) / FIELD_WIDTH);
    JadeSpawner::populate(_stone.get(), content, eng::Vec2f(float(FIELD_WIDTH), float(FIELD_HEIGHT)),
                          _render_cache->shell_variant, true);
    // Rendered at once rather than at the end of the frame, because the image is read a few lines
    // further down.
    target->render_now();
    ++c.field_renders;
    // The field never renders again for this binding; its sprites are not needed once the picture exists.
    JadeSpawner::clear(content);
    // Wraps the finished image in a texture of its own; the target's texture changes with its next
    // render.
    const eng::Texture field = eng::Texture::create(target->texture().image());

    eng::Texture picture = field;
    if (_field_clip_loaded && _render_cache->shell_variant) {
        eng::Material clip(FIELD_CLIP_SHADER_PATH);
        clip.set_texture("shell_silhouette", _render_cache->shell_variant);
        // Dividing the rim width by each side's own length gives a margin equally wide in stone
        // pixels across and down, although the picture is not square.
        clip.set_vec2("inner_clip_uv",
                      eng::Vec2f(float(StoneTextureFactory::INNER_SHELL_RIM_WIDTH_PX / FIELD_WIDTH),
                                 float(StoneTextureFactory::INNER_SHELL_RIM_WIDTH_PX / FIELD_HEIGHT)));
        // When the evaluation yields no image, the unclipped field stays as the picture and is the
        // one cached.
        if (const auto image = eng::MaterialEvaluator::shared().evaluate(clip, field, width, height)) {
            picture = eng::Texture::create(image);
        }
    }
    c.fields.store(key, picture, MAX_FIELD_PICTURES, MAX_FIELD_PICTURE_BYTES, picture_bytes);
    return picture;
}

}  // namespace lm
