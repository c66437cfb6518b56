/*
 * Binds a stone to offscreen targets for its scratch mask and jade, shows shell and jade in two
 * rectangles under an overlay, and looks after camera, sizing, redraws and the loading of scratch
 * effect pictures. set_stone shows a new stone at once or, over a finished picture, freezes that
 * picture and leaves the binding to _process, which takes one step a frame. The targets may come
 * from a leaving view or from StoneViewLayers, so set_stone must decide whether the jade on them
 * belongs to the new stone. A camera change has to be followed by _place_stone_layers, as the
 * rectangles carry pan and zoom. Redraw requests only raise flags, which _process turns into at
 * most one redraw per layer and frame.
 */
#include "ui/common/stone_view.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/numbers.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/core/unusable_file_log.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/cairo_canvas.h"
#include "engine/ui/canvas.h"
#include "engine/ui/material.h"
#include "engine/ui/material_evaluator.h"
#include "engine/ui/node2d.h"
#include "engine/ui/render_target.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/shader_registry.h"
#include "engine/ui/sprite2d.h"
#include "engine/ui/texture_rect.h"
#include "render/jade_spawner.h"
#include "render/scratch_mask_painter.h"
#include "render/stone_render_cache.h"
#include "render/stone_texture_factory.h"
#include "services/sfx_service.h"
#include "ui/common/stone_operation_overlay.h"
#include "ui/common/stone_view_layers.h"
#include "ui/services/localization_service.h"
#include "ui/visual/paper_style.h"

namespace lm {

using eng::Rect2f;
using eng::Vec2f;

namespace {

const eng::Color EMPTY_FILL(0.18, 0.33, 0.22, 0.35);
const eng::Color EMPTY_TEXT_COLOR(0.94, 0.88, 0.72);
constexpr int EMPTY_TEXT_SIZE = 26;
// The offset below starts the text half this width left of the centre, so the box is centred and
// not the text in it. Change the two together.
constexpr float EMPTY_TEXT_BOX_WIDTH = 180.0f;
const Vec2f EMPTY_TEXT_OFFSET(-90.0f, 6.0f);  // baseline start from the stone rectangle's centre
constexpr float MIN_WIDTH_CAP = 640.0f;
constexpr float MIN_WIDTH_FLOOR = 320.0f;
constexpr float MIN_WIDTH_VIEWPORT_MARGIN = 64.0f;
// The end value of the preload's progress. The reports are the fixed numbers 3, 6 and this one;
// they are not counted from the path lists.
constexpr int64_t VFX_TOTAL = 11;
// What a spread binding's step of many small pieces spends in one frame at most (once past, it stops).
constexpr int64_t BIND_STEP_BUDGET_USEC = 4000;

// The pixel space the jade is laid out in, whatever the view's size or zoom.
Vec2f stone_picture_size() {
    return Vec2f(static_cast<float>(GameConfig::STONE_TEXTURE_WIDTH), static_cast<float>(GameConfig::STONE_TEXTURE_HEIGHT));
}

// The flags are kept apart from the lists because a list may stay empty after its files failed to
// load, and an empty list must not start the loading again.
struct VfxTextures {
    std::vector<eng::Texture> dust, debris, sparks;
    bool dust_loaded = false, debris_loaded = false, sparks_loaded = false;
};
VfxTextures& vfx_textures() {
    static VfxTextures textures;
    return textures;
}

// Every view alive, so a new one can take the offscreen targets of one that is going away.
std::vector<StoneView*>& live_views() {
    static std::vector<StoneView*> views;
    return views;
}

}  // namespace

StoneView::StoneView(std::string name) : eng::Control(std::move(name)) {
    // A zoomed or panned stone reaches past the view's edges and would otherwise be drawn over its
    // neighbours.
    set_clip_contents(true);
    // Every pointer event the view acts on is accepted; the rest (the plain wheel in craft mode) reaches
    // the containers around it.
    set_mouse_filter(eng::MouseFilter::PASS);
    live_views().push_back(this);
}

// The list holds plain pointers that _adopt_layers_of_leaving_view follows, so a view has to take
// itself out before it is gone.
StoneView::~StoneView() {
    std::vector<StoneView*>& views = live_views();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

StoneView::CraftShapeListRef StoneView::shapes_of(const std::shared_ptr<StoneData>& stone) {
    if (!stone) return nullptr;
    // An aliasing pointer: it points at the stone's list but shares ownership of the whole stone,
    // so the list cannot vanish while the view still holds it.
    return CraftShapeListRef(stone, &stone->craft_shapes);
}

// ------------------------------------------------------------------------------------------------ Layers

bool StoneView::_is_leaving() const {
    // Walks up to the root, because a view also goes away when a parent is queued for deletion,
    // and then only that parent carries the mark.
    for (const eng::Node* n = this; n; n = n->parent()) {
        if (n->is_queued_for_deletion()) return true;
    }
    return false;
}

// Moves the mask and field targets, with their painter and jade content, out of a view that is
// about to be deleted. Whether the jade on them can be kept is decided later, in set_stone, from
// the stone noted here.
bool StoneView::_adopt_layers_of_leaving_view() {
    // Only a view that has neither target may adopt, and a leaving one never does, or two leaving
    // views could pass the same targets back and forth.
    if (_mask_viewport || _field_viewport || _is_leaving()) return false;
    for (StoneView* other : live_views()) {
        if (other == this || !other->_mask_viewport || !other->_field_viewport || !other->_is_leaving()) continue;
        // The field holds the leaving view's jade when its population and any spread binding are done.
        if (other->stone && !other->_pending_jade_populate && other->_bind_step == 0) {
            _adopted_field_stone = other->stone;
        }
        // Places 0 and 1 put the two targets ahead of the view's other children, the same places
        // the targets from StoneViewLayers get.
        _mask_viewport = static_cast<eng::RenderTarget*>(add_child(other->remove_child(other->_mask_viewport), 0));
        _mask_painter = other->_mask_painter;
        _field_viewport = static_cast<eng::RenderTarget*>(add_child(other->remove_child(other->_field_viewport), 1));
        _content_layer = other->_content_layer;
        // The other view lives on until its deletion is carried out, so its pointers to nodes it
        // no longer owns are cleared.
        other->_mask_viewport = nullptr;
        other->_mask_painter = nullptr;
        other->_field_viewport = nullptr;
        other->_content_layer = nullptr;
        // The effect pictures made so far serve this view as well (and are not freed with the other).
        std::swap(_effect_sprites, other->_effect_sprites);
        _layers_adopted = true;
        return true;
    }
    return false;
}

// Runs on entry, in set_stone, in each frame step and in each draw. It makes only what is missing,
// so repeated calls are cheap and the callers need not know which one came first.
void StoneView::_ensure_layers() {
    // Tries the sources in order: a leaving view, then the targets StoneViewLayers has ready, then
    // new ones below. The last condition stops a leaving view from using up the prepared pair its
    // successor could take.
    if (!_mask_viewport && !_field_viewport && !_adopt_layers_of_leaving_view() && !_is_leaving()) {
        if (std::optional<StoneViewLayers::Taken> taken = StoneViewLayers::take()) {
            _mask_viewport = add(std::move(taken->mask), 0);
            _mask_painter = taken->painter;
            _field_viewport = add(std::move(taken->field), 1);
            _content_layer = taken->content;
            _layers_adopted = true;
            // Notes whose jade has been rendered on the field, and in the next line whose has only
            // been laid out; set_stone treats the two differently.
            _adopted_field_stone = taken->jade_of;
            _adopted_layout_stone = taken->laid_out_for;
        }
    }
    if (!_mask_viewport) {
        _mask_viewport = add(StoneViewLayers::make_mask_target());
        _mask_painter = _mask_viewport->make_child<ScratchMaskPainter>();
    }
    if (!_field_clip_shader_checked) {
        _field_clip_shader_checked = true;
        JadeShaders::ensure_installed();
        _field_clip_shader = eng::ShaderRegistry::has_shader(FIELD_CLIP_SHADER_PATH);
    }
    if (!_field_viewport) _field_viewport = add(StoneViewLayers::make_field_target());
    if (!_content_layer) _content_layer = _field_viewport->make_child<eng::Node2D>("JadeContent");
    auto make_rect = [this](const char* name, int z) {
        auto rect = eng::TextureRect::make_layer(name);
        rect->set_z_index(z);
        return add(std::move(rect));
    };
    // The z values set the stacking: jade at 0, the shell with its windows at 1, the overlay at
    // 10.
    if (!_field_rect) {
        _field_rect = make_rect("JadeFieldRect", 0);
        _field_rect->hide();
    }
    if (!_render_rect) _render_rect = make_rect("StoneShellRect", 1);
    if (!_overlay_layer) {
        auto overlay = std::make_unique<StoneOperationOverlay>();
        overlay->owner_view = eng::WeakRef<StoneView>(this);
        overlay->set_z_index(10);
        _overlay_layer = add(std::move(overlay));
        _overlay_layer->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT, eng::PresetResizeMode::KEEP_SIZE);
    }
    _place_stone_layers();
}

void StoneView::_place_stone_layers() {
    if (!_field_rect || !_render_rect) return;
    const Rect2f r = current_stone_rect_in_view();
    for (eng::TextureRect* rect : {_field_rect, _render_rect}) {
        // Compared first because this runs in every frame through _ensure_layers, mostly with
        // nothing moved.
        if (rect->position() != r.position) rect->set_position(r.position);
        if (rect->size() != r.size) rect->set_size(r.size);
    }
}

// ------------------------------------------------------------------------------------------------ Binding

void StoneView::set_stone(std::shared_ptr<StoneData> new_stone) {
    _ensure_layers();
    // Another stone over a complete picture: that picture stays up until the new one is ready.
    const bool spread = new_stone && _render_cache && (_bind_step > 0 || _picture_complete) && is_inside_tree() &&
                        is_visible_in_tree();
    // If an earlier spread binding is still running, the rectangles already hold frozen pictures,
    // so they are left alone and only the steps start over for the new stone.
    if (spread && _bind_step == 0) _freeze_pictures();
    _picture_complete = false;
    _stop_scratch_loop();
    _reset_camera();
    stone = std::move(new_stone);
    _render_cache.reset();
    _clear_scratch_effects();
    _last_particle_msec = 0;
    // One full cooldown before zero, so the wait counts as over even when the clock has just
    // started.
    _last_rise_text_msec = -SCRATCH_FLOAT_TEXT_COOLDOWN_MSEC;
    _last_fall_text_msec = -SCRATCH_FLOAT_TEXT_COOLDOWN_MSEC;
    _last_hold_stamp_msec = 0;
    _hold_stamp_index = 0;
    _scratch_cut_played = stone && stone->opened_ratio >= 1.0;
    // Jade taken over from a leaving view of this very stone is kept; any other is cleared off the field.
    // Jade laid out ahead but not rendered (on a clear field) is kept, and rendered at the next step.
    const bool adopted = _layers_adopted;
    const std::shared_ptr<StoneData> adopted_jade = _adopted_field_stone.lock();
    const std::shared_ptr<StoneData> adopted_layout = _adopted_layout_stone.lock();
    _layers_adopted = false;
    _adopted_field_stone.reset();
    _adopted_layout_stone.reset();
    // The null test matters when the view is being emptied: an expired reference locks to null and
    // would otherwise compare equal to the missing stone. A spread binding keeps nothing, as its
    // own steps lay the jade out again.
    const bool keep_jade = adopted && adopted_jade && adopted_jade == stone && !spread;
    const bool keep_layout = adopted && !keep_jade && adopted_layout && adopted_layout == stone && !spread;
    // Sprites laid out ahead have not reached the target yet; _process asks for that one render.
    _jade_render_due = keep_layout;
    // The target still shows another stone's jade, so it is cleared and rendered right away;
    // otherwise that jade could be seen through this stone's windows.
    if (adopted && !keep_jade && !keep_layout) {
        JadeSpawner::clear(_content_layer);
        _field_viewport->render_now();
    }

    if (stone) {
        _render_cache = std::make_unique<StoneRenderCache>();
        _render_cache->setup(*stone);

        _mask_painter->reset();
        // Only a partly opened stone needs its windows painted back, so that new strokes add to
        // them. At a ratio of 0.4 the painter redraws the stored mask; at 0 there is nothing to
        // paint, and at 1 the fixed mask texture bound below is used instead.
        if (stone->opened_ratio > 0.0 && stone->opened_ratio < 1.0) {
            _mask_painter->redraw_from_logic_mask(stone->opened_mask, GameConfig::SCRATCH_MASK_WIDTH,
                                                  GameConfig::SCRATCH_MASK_HEIGHT);
        }
        if (stone->opened_ratio >= 1.0) {
            _apply_logic_mask_binding();
        } else {
            _apply_live_mask_binding();
        }
        if (!keep_jade && !keep_layout) JadeSpawner::clear(_content_layer);

        _field_clip = std::make_shared<eng::Material>(_field_clip_shader ? FIELD_CLIP_SHADER_PATH : "");
        if (_field_clip_shader) {
            // The clip takes its outline from the new render cache, so it has to be built after
            // setup.
            _field_clip->set_texture("shell_silhouette", _render_cache->shell_variant);
            _field_clip->set_vec2("inner_clip_uv", StoneViewLayers::field_clip_margin());
        }
        _pending_jade_populate = !keep_jade && !keep_layout;
        // For jade that is kept, the size is recorded as already populated. With a zero size here,
        // _run_due_jade_population would see a difference and lay the jade out a second time.
        _last_populated_size = _pending_jade_populate ? Vec2f() : stone_picture_size();
        // A spread binding leaves the frozen pictures in the rectangles; _process starts with step
        // 1. Otherwise the new pictures go up now and the jade follows with the next frame step.
        if (spread) {
            _bind_step = 1;
        } else {
            _show_bound_pictures();
        }
    } else {
        // Also cancels a spread binding that is still under way, since its steps need a stone.
        _bind_step = 0;
        _field_clip.reset();
        _render_rect->set_texture(eng::Texture());
        _render_rect->set_material(nullptr);
        _initial_scratch_mask_texture = eng::Texture();
        _mask_painter->reset();
        JadeSpawner::clear(_content_layer);
        _field_rect->set_texture(eng::Texture());
        _field_rect->set_material(nullptr);
        _field_rect->hide();
        _field_viewport->request_update();
        _pending_jade_populate = false;
        _last_populated_size = Vec2f();
    }
    request_redraw();
}

// Needs a render cache. Setting the step to 0 is what marks a binding as finished for _process,
// _draw and finish_binding.
void StoneView::_show_bound_pictures() {
    _bind_step = 0;
    _render_rect->set_texture(_render_cache->shell_variant);
    _render_rect->set_material(_render_cache->material);
    // This is the target's own texture, so later renders of the field show up without setting it
    // again.
    _field_rect->set_texture(_field_viewport->texture());
    _field_rect->set_material(_field_clip);
    _field_rect->show();
}

namespace {

// Goes through the global transform, so the scaling of parent nodes counts as well as the
// rectangle's own size.
Vec2f drawn_size(const eng::TextureRect& rect) {
    return StoneViewLayers::drawn_size(rect.get_global_transform(), rect.size());
}

// What a layer shows: its texture through its material, as last shaded for its drawn size. A texture shown
// as it is (a render target's output follows its next render) is held by its present picture.
eng::Texture shown_picture(const eng::TextureRect& rect) {
    if (!rect.texture()) return {};
    const eng::Texture shown = rect.material()
                                   ? eng::MaterialEvaluator::shared().shade(rect.material(), rect.texture(), drawn_size(rect))
                                   : rect.texture();
    // The two are also equal when shading hands back its input, so the caller never receives the
    // live texture of a target that is about to be redrawn.
    return shown == rect.texture() ? eng::Texture::create(shown.image()) : shown;
}

}  // namespace

// Replaces what both rectangles show by still pictures, so the targets and the render cache can be
// reused for the next stone without a visible change.
void StoneView::_freeze_pictures() {
    const eng::Texture shell = shown_picture(*_render_rect);
    // The still picture already contains the material's effect, and leaving the material on would
    // apply it twice. For the same reason the picture is taken before the material is removed.
    _render_rect->set_material(nullptr);
    _render_rect->set_texture(shell);
    if (_field_rect->is_visible()) {
        const eng::Texture field = shown_picture(*_field_rect);
        _field_rect->set_material(nullptr);
        _field_rect->set_texture(field);
    }
}

// Does one step of a spread binding and returns false when there is none to do, which ends the
// loop in finish_binding.
bool StoneView::_run_bind_step() {
    if (_bind_step == 0 || !stone || !_render_cache) return false;
    eng::MaterialEvaluator& evaluator = eng::MaterialEvaluator::shared();
    // The counter moves on before the step runs, so a step that has to be repeated sets it back
    // itself.
    switch (_bind_step++) {
        case 1:
            // The mask goes first because the shell material reads this target while the stone is
            // not fully open.
            _mask_viewport->render_now();
            break;
        case 2:
            _run_due_jade_population();
            // Laying out the jade has just asked for a render. Switching updates off holds it back
            // until the sprites are shaded, or the whole cost would fall into one frame.
            _field_viewport->set_update_mode(eng::RenderTarget::UpdateMode::DISABLED);  // rendered later
            _bind_sprite = 0;
            break;
        // The counter already stands at 4 here. If the time runs out before the last sprite, it
        // goes back to 3, and _bind_sprite remembers where the next frame continues.
        case 3:
            // The jade sprites' shading, as many a frame as fit a few milliseconds, so that the field's
            // render after them only composites.
            if (!StoneViewLayers::shade_sprites(*_content_layer, _bind_sprite, BIND_STEP_BUDGET_USEC)) --_bind_step;
            break;
        case 4:
            _field_viewport->render_now();
            break;
        // Steps 5 and 6 drop the results on purpose. They shade shell and jade ahead at their
        // drawn size, one a frame, so that the last step does not have to do both at once.
        case 5:
            // The size the layers will be drawn at once shown, where the frozen pictures are now.
            evaluator.shade(_render_cache->material, _render_cache->shell_variant, drawn_size(*_render_rect));
            break;
        case 6:
            if (_field_clip) evaluator.shade(_field_clip, _field_viewport->texture(), drawn_size(*_field_rect));
            break;
        // Step 7 swaps the frozen pictures for the live ones and, through _show_bound_pictures,
        // sets the counter from 8 back to 0. From here on set_stone may freeze this picture in
        // turn.
        default:
            _show_bound_pictures();
            _picture_complete = true;
            request_redraw();
            break;
    }
    return true;
}

// Completes a spread binding within this call, for a caller that cannot wait for frames. Step 3
// comes round again until its sprites are done; without a binding under way nothing happens.
void StoneView::finish_binding() {
    while (_run_bind_step()) {
    }
}

void StoneView::_apply_live_mask_binding() {
    if (!stone || !_render_cache) return;
    // Binds the painter's target itself, so fresh strokes appear on the shell without another
    // binding.
    _render_cache->bind_scratch_mask(_mask_viewport->texture());
    // The second slot gets a constant open mask, which leaves the painted mask as the only one
    // that changes during scratching.
    _render_cache->bind_logic_mask(StoneTextureFactory::open_scratch_mask());
    _initial_scratch_mask_texture = eng::Texture();
}

void StoneView::_apply_logic_mask_binding() {
    if (!stone || !_render_cache) return;
    // 256 x 192 one-channel bytes of the opened mask; a mask of another length is cut or filled up closed.
    _initial_scratch_mask_texture = StoneTextureFactory::create_logic_mask_texture(*stone);
    // Both slots take the same texture. It is a copy of the stone's mask at this moment, so pixels
    // opened later show only after another call.
    _render_cache->bind_scratch_mask(_initial_scratch_mask_texture);
    _render_cache->bind_logic_mask(_initial_scratch_mask_texture);
}

// Switches the shell from the painted mask to a snapshot of the stone's own. Strokes painted
// afterwards stay unseen until the live mask is bound again.
void StoneView::sync_scratch_mask_from_logic() {
    if (!stone) return;
    _apply_logic_mask_binding();
    request_redraw();
}

void StoneView::_run_due_jade_population() {
    if (!stone || !_content_layer) return;
    const Vec2f content_size = stone_picture_size();
    // Does the work once per binding: the flag is cleared here and the size recorded, so the calls
    // from later frames return at this line.
    if (!_pending_jade_populate && content_size == _last_populated_size) return;
    _pending_jade_populate = false;
    _last_populated_size = content_size;
    _content_layer->set_position(Vec2f());
    JadeSpawner::populate(stone.get(), _content_layer, content_size,
                          _render_cache ? _render_cache->shell_variant : eng::Texture(), true);
    _field_viewport->request_update();
}

// ------------------------------------------------------------------------------------------------ State

void StoneView::set_brush_radius(double new_radius) {
    // A NaN or infinite radius is replaced by the current one before clamping, so it can neither
    // be stored nor sent to listeners.
    const double clamped = eng::clampf(eng::is_finite(new_radius) ? new_radius : brush_radius, GameConfig::BRUSH_RADIUS_MIN,
                                       GameConfig::BRUSH_RADIUS_MAX);
    // An unchanged radius sends no signal, so a listener that sets the same value back does not
    // start a loop.
    if (eng::is_equal_approx(clamped, brush_radius)) return;
    brush_radius = clamped;
    request_redraw();
    brush_radius_changed.emit(clamped);
}

// Drops whatever the pointer was in the middle of, be it a stroke, a pan, a pinch or the drag of a
// shape, even when the mode stays the same. Otherwise a gesture begun in one mode would go on in
// the other.
void StoneView::set_craft_mode(bool enabled) {
    craft_mode = enabled;
    _is_scratching = false;
    _stroke_touch_index = -1;
    _stop_scratch_loop();
    _is_panning_view = false;
    _reset_pinch();
    // Lies outside the 0 to 1 range of the picture, so it cannot be taken for a real earlier
    // point.
    _last_scratch_uv = Vec2f(-1.0f, -1.0f);
    _last_hold_stamp_msec = 0;
    _hold_stamp_index = 0;
    if (enabled) _clear_scratch_effects();
    _is_dragging_shape = false;
    _craft_drag_mode = CRAFT_DRAG_NONE;
    _last_craft_eval_msec = 0;
    request_redraw();
}

void StoneView::set_craft_shapes(CraftShapeListRef new_shapes, int64_t new_selected_shape_id) {
    craft_shapes = std::move(new_shapes);
    selected_shape_id = new_selected_shape_id;
    // An id that is not in the list falls back to the last shape. With shapes 3, 5 and 8, a
    // selection of 4 becomes 8; -1 stays as no selection, and with an empty list the id is kept as
    // given.
    if (selected_shape_id >= 0 && craft_shapes && !craft_shapes->empty() && !selected_shape()) {
        selected_shape_id = craft_shapes->back() ? craft_shapes->back()->instance_id : -1;
    }
    request_redraw();
}

// The id is not checked here; for an unknown one selected_shape returns null.
void StoneView::set_selected_shape(int64_t new_selected_shape_id) {
    selected_shape_id = new_selected_shape_id;
    request_redraw();
}

// The list owns the shape returned, so the pointer must not be kept across a change of the list.
// Empty entries are skipped.
CraftShapeData* StoneView::selected_shape() const {
    if (!craft_shapes) return nullptr;
    for (const std::unique_ptr<CraftShapeData>& shape : *craft_shapes) {
        if (shape && shape->instance_id == selected_shape_id) return shape.get();
    }
    return nullptr;
}

// Position is a fraction of the whole and scale has fixed limits: (1.2, 0.5) with scale 0.1 is
// stored as (1.0, 0.5) with 0.18. The rotation is taken as it comes.
void StoneView::set_shape(int64_t new_jewelry_type, Vec2f new_position, double new_scale, double new_rotation) {
    jewelry_type = new_jewelry_type;
    shape_position = Vec2f(static_cast<float>(eng::clampf(new_position.x, 0.0, 1.0)),
                           static_cast<float>(eng::clampf(new_position.y, 0.0, 1.0)));
    shape_scale = eng::clampf(new_scale, 0.18, 0.55);
    shape_rotation = new_rotation;
    request_redraw();
}

void StoneView::set_jewelry_type(int64_t new_jewelry_type) {
    jewelry_type = new_jewelry_type;
    request_redraw();
}

void StoneView::_clear_scratch_effects() {
    _scratch_float_texts.clear();
    _scratch_dust_bursts.clear();
    _scratch_chunk_bursts.clear();
}

bool StoneView::_has_active_vfx() const {
    return !_scratch_float_texts.empty() || !_scratch_dust_bursts.empty() || !_scratch_chunk_bursts.empty();
}

// Reads the camera's zoom as the new starting point, so a caller that resets or changes the camera
// has to do that first, as _reset_camera does.
void StoneView::_reset_pinch() {
    _pinch_active = false;
    _pinch_start_distance = 1.0;
    _pinch_start_zoom = _camera.zoom();
    _pinch_last_midpoint = Vec2f();
}

void StoneView::_stop_scratch_loop() {
    // The sound service is shared, so only a view that has its own loop running may stop it. This
    // also makes the repeated calls from set_stone, set_craft_mode and _exit_tree harmless.
    if (!_scratch_loop_active) return;
    _scratch_loop_active = false;
    if (auto* sfx = eng::find_service<SfxService>()) sfx->stop_scratch_loop();
}

// ------------------------------------------------------------------------------------------------ Camera

void StoneView::_reset_camera() {
    _camera.reset();
    _is_panning_view = false;
    // Fingers still on the screen are forgotten too, since their recorded positions belong to the
    // old camera.
    _active_touches.clear();
    _reset_pinch();
    _place_stone_layers();
}

ViewCameraState StoneView::view_camera_state() const { return _camera.state(); }

void StoneView::apply_view_camera_state(const ViewCameraState& state) {
    // An empty state leaves the present camera alone instead of resetting it.
    if (state.empty()) return;
    _camera.apply_state(size(), state);
    _is_panning_view = false;
    _active_touches.clear();
    _reset_pinch();
    _place_stone_layers();
    request_redraw();
}

void StoneView::offset_default_view_pan(Vec2f offset_px) {
    // A false result means that the camera did not move, so the layers need neither placing nor
    // drawing.
    if (!_camera.offset_default_pan(size(), offset_px)) return;
    _place_stone_layers();
    request_redraw();
}

void StoneView::set_view_zoom_from_slider(double value) {
    _camera.set_zoom_from_slider(size(), value);
    _place_stone_layers();
    request_redraw();
}

void StoneView::zoom_view_about(Vec2f anchor, double new_zoom) {
    _camera.zoom_about(size(), anchor, new_zoom);
    _place_stone_layers();
    request_redraw();
}

// The factor works on the current zoom: 1.25 at a zoom of 2 asks for 2.5.
void StoneView::zoom_view_by(Vec2f anchor, double factor) { zoom_view_about(anchor, _camera.zoom() * factor); }

void StoneView::pan_view_by(Vec2f delta) {
    if (!_camera.pan_by(size(), delta)) return;
    _place_stone_layers();
    request_redraw();
}

// ------------------------------------------------------------------------------------------------ Sizing

void StoneView::set_preferred_min_height(float height) {
    // With the least height as first argument, a NaN height also ends up as the least one, because
    // the comparison with it is false.
    _preferred_min_height = std::max(LEAST_PREFERRED_MIN_HEIGHT, height);
    _update_minimum_size();
}

void StoneView::_update_minimum_size() {
    // A view not yet in a tree measures against the current one; with no tree at all the width
    // stays at the cap.
    const eng::SceneTree* shown_in = tree() ? tree() : eng::SceneTree::current();
    float min_width = MIN_WIDTH_CAP;
    if (shown_in) {
        const float viewport_width = shown_in->viewport_size().x;
        // A viewport 360 wide leaves 296 and gives the floor of 320, one of 600 gives 536, and one
        // of 1280 gives the cap of 640.
        min_width = std::min(MIN_WIDTH_CAP, std::max(MIN_WIDTH_FLOOR, viewport_width - MIN_WIDTH_VIEWPORT_MARGIN));
    }
    const Vec2f wanted(min_width, _preferred_min_height);
    // Set only when it differs, because _resized calls this and a needless change could start
    // another layout pass.
    if (custom_minimum_size() != wanted) set_custom_minimum_size(wanted);
}

// ------------------------------------------------------------------------------------------------ Tree and frames

void StoneView::_enter_tree() {
    // The creator's minimum height counts, read before entering can resize the view.
    _preferred_min_height = std::max(_preferred_min_height, custom_minimum_size().y);
    eng::Control::_enter_tree();
    _update_minimum_size();
    _ensure_layers();
}

void StoneView::_ready() { set_process(true); }

void StoneView::_exit_tree() {
    // A stroke of a view taken out of the tree has already ended with its report: the tree sends the
    // pointer's release first. Out of the tree no frame step makes hold stamps.
    _stop_scratch_loop();
    eng::Control::_exit_tree();
}

void StoneView::_resized() {
    // Outside the tree a resize leaves the creator's minimum size alone until the view enters.
    if (is_inside_tree()) _update_minimum_size();
    // How far the stone may be panned depends on the view's size, so the pan is corrected before
    // the layers are placed by it.
    _camera.clamp_pan(size());
    _place_stone_layers();
    request_redraw();
}

void StoneView::_process(double delta) {
    (void)delta;
    _ensure_layers();
    // While a binding is spread out, its steps lay out and render the jade themselves; running the
    // usual population as well would take that work out of its turn.
    if (_bind_step > 0) {
        _run_bind_step();
    } else {
        _run_due_jade_population();
        if (_jade_render_due) {
            _jade_render_due = false;
            _field_viewport->request_update();
        }
        // The jade is laid out by now, so a later set_stone may freeze this picture and spread the
        // next binding.
        _picture_complete = _render_cache != nullptr;
    }
    // Ending a stroke or making a hold stamp can run code that deletes this view. Both calls
    // return false to stop, and the weak reference is tested before another member is touched.
    eng::WeakRef<StoneView> self(this);
    if (!_end_stroke_without_hand() || !_run_hold_stamp_step() || !self) return;
    // Running effects change with time, so the overlay is redrawn each frame until they end; the
    // view itself is not.
    if (_has_active_vfx()) _overlay_redraw_dirty = true;
    _flush_redraws();
}

// Only raises flags, so many requests within one frame cost a single redraw. They take effect in
// the next frame step, which _ready switches on.
void StoneView::request_redraw() {
    _view_redraw_dirty = true;
    _overlay_redraw_dirty = true;
}

void StoneView::request_overlay_redraw() { _overlay_redraw_dirty = true; }

void StoneView::_flush_redraws() {
    if (_view_redraw_dirty) {
        _view_redraw_dirty = false;
        queue_redraw();
    }
    if (_overlay_redraw_dirty) {
        _overlay_redraw_dirty = false;
        if (_overlay_layer) _overlay_layer->queue_redraw();
    }
}

// ------------------------------------------------------------------------------------------------ Drawing

void StoneView::_draw(eng::Canvas& canvas) {
    _ensure_layers();
    _camera.clamp_pan(size());
    _place_stone_layers();
    if (!_render_cache) {
        _draw_empty_state(canvas, current_stone_rect_in_view());
    } else if (_bind_step == 0) {
        // Tells StoneViewLayers the size a bound shell is really drawn at; this is left out while
        // a spread binding still shows the frozen picture.
        StoneViewLayers::remember_shell_size(drawn_size(*_render_rect));
    }
}

void StoneView::_draw_empty_state(eng::Canvas& canvas, const Rect2f& rect) {
    canvas.draw_rect(rect, EMPTY_FILL, true);
    const std::optional<eng::Font> display = PaperStyle::font_display();
    const eng::Font font = display ? *display : get_theme_font();
    canvas.draw_string(font, rect.center() + EMPTY_TEXT_OFFSET, LocalizationService::translate(EMPTY_TEXT), eng::HorizontalAlignment::LEFT,
                       EMPTY_TEXT_BOX_WIDTH, EMPTY_TEXT_SIZE, EMPTY_TEXT_COLOR);
}

// ------------------------------------------------------------------------------------------------ Effect pictures

void StoneView::_load_textures(std::vector<eng::Texture>& list, bool& loaded, const char* const* paths, size_t count) {
    if (loaded) return;
    // Set before loading, so a file that fails is reported once and not tried again at each burst.
    // The list holds only what could be loaded: it may be shorter than the paths, or empty.
    loaded = true;
    for (size_t i = 0; i < count; ++i) {
        std::string why;
        eng::Texture texture = eng::Texture::load(paths[i], &why);
        if (texture) {
            list.push_back(std::move(texture));
        } else {
            eng::UnusableFileLog::report("StoneView", "scratch effect picture", paths[i], why);
        }
    }
}

const std::vector<eng::Texture>& StoneView::dust_textures() {
    VfxTextures& t = vfx_textures();
    _load_textures(t.dust, t.dust_loaded, SCRATCH_DUST_PATHS.data(), SCRATCH_DUST_PATHS.size());
    return t.dust;
}

const std::vector<eng::Texture>& StoneView::debris_textures() {
    VfxTextures& t = vfx_textures();
    _load_textures(t.debris, t.debris_loaded, SCRATCH_DEBRIS_PATHS.data(), SCRATCH_DEBRIS_PATHS.size());
    return t.debris;
}

const std::vector<eng::Texture>& StoneView::spark_textures() {
    VfxTextures& t = vfx_textures();
    _load_textures(t.sparks, t.sparks_loaded, SCRATCH_SPARK_PATHS.data(), SCRATCH_SPARK_PATHS.size());
    return t.sparks;
}

// Puts the flags back along with the lists, so the next request reads the files again.
void StoneView::reset_vfx_textures_for_tests() { vfx_textures() = VfxTextures(); }

// Loads the effect pictures group by group and hands the frame back whenever the budget is used
// up. The budget is looked at between groups only, so one slow group can exceed it. The getters
// load a group once, so a repeated preload finds the work done.
eng::Task<> StoneView::preload_vfx_async(int64_t frame_budget_msec, WarmupProgress progress_callback) {
    eng::Scheduler& scheduler = eng::Scheduler::main();
    int64_t start_usec = eng::Clock::ticks_usec();
    // Whole milliseconds are compared: with a budget of 4, 3999 microseconds count as 3 and the
    // work goes on. A budget of 0 waits a frame after each group. The start time is captured by
    // reference, so restarting it below takes effect here.
    auto budget_spent = [&]() { return (eng::Clock::ticks_usec() - start_usec) / 1000 >= frame_budget_msec; };

    dust_textures();
    if (progress_callback) progress_callback(3, VFX_TOTAL, "预热扬尘特效");
    if (budget_spent()) {
        co_await scheduler.next_frame();
        start_usec = eng::Clock::ticks_usec();
    }
    debris_textures();
    if (progress_callback) progress_callback(6, VFX_TOTAL, "预热碎屑特效");
    if (budget_spent()) {
        co_await scheduler.next_frame();
        start_usec = eng::Clock::ticks_usec();
    }
    spark_textures();
    // The sparks are not reported yet: the last report follows the fonts, so the progress reaches
    // its end only when those are warm as well.
    if (budget_spent()) {
        co_await scheduler.next_frame();
        start_usec = eng::Clock::ticks_usec();
    }
    _warm_float_text_fonts();
    if (progress_callback) progress_callback(VFX_TOTAL, VFX_TOTAL, "预热火花特效");
}

void StoneView::_warm_float_text_fonts() {
    // The font the floating texts take: the display font, else the theme's default.
    const std::optional<eng::Font> display = PaperStyle::font_display();
    const eng::Font font = display ? *display : eng::Font();
    // Drawn once at each size a floating text takes at a 1:1 scale, so the first burst of a stroke finds
    // the display font loaded at that size and its glyphs drawn.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    {
        // The inner block ends the canvas before the surface it draws on is destroyed.
        eng::CairoCanvas canvas(surface);
        // Covers the characters of both texts in the language chosen now; after a change of
        // language the new ones are drawn on first use.
        const std::string texts = LocalizationService::translate(RISE_TEXT) + LocalizationService::translate(FALL_TEXT);
        for (int size = FLOAT_TEXT_MIN_FONT_SIZE; size <= FLOAT_TEXT_MAX_FONT_SIZE; ++size) {
            canvas.draw_string(font, eng::Vec2f(0.0f, 0.0f), texts, eng::HorizontalAlignment::LEFT, -1.0f, size,
                               eng::Color(1.0, 1.0, 1.0, 1.0));
        }
    }
    cairo_surface_destroy(surface);
}

}  // namespace lm
