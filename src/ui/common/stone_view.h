// The interactive stone control: shows one stone as its shell over its jade interior, opened wherever the
// stone has been scratched, with a camera that zooms and pans it and an overlay for the brush cursor, the
// scratch effects and the moulds of craft mode. Screens drive it through a StoneOperationController and
// listen to its six signals.
//
// Sections of the implementation:
//   stone_view.cpp          layers, binding a stone, mask bindings, jade population, sizing, frame step,
//                           the view's own drawing, effect pictures
//   stone_view_camera.cpp   (StoneViewCamera) the camera's geometry
//   stone_view_overlay.cpp  UV mapping, brush cursor, moulds with their handles, the legacy drawings
//   stone_view_input.cpp    pointer routing, pan drags, pinches, scratch strokes and their stamps
//   stone_view_effects.cpp  the scratch feedback (dust, debris, sparks, chunks) and the floating texts
//   stone_view_craft.cpp    mould hit tests, handle and move drags, the single-shape interface
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/craft_shape_data.h"
#include "data/scratch_stamp_result.h"
#include "data/stone_data.h"
#include "engine/core/color.h"
#include "engine/core/rect2f.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/core/transform2d.h"
#include "engine/core/vec2f.h"
#include "engine/ui/control.h"
#include "engine/ui/input_event.h"
#include "engine/ui/material.h"
#include "engine/ui/texture.h"
#include "render/jade_shaders.h"
#include "systems/runtime/game_config.h"
#include "ui/common/effect_sprite_cache.h"
#include "ui/common/stone_view_camera.h"

namespace eng {
class Canvas;
class Node2D;
class RenderTarget;
class TextureRect;
}  // namespace eng

namespace lm {

class CraftBlueprintDef;
class ScratchMaskPainter;
class StoneOperationOverlay;
class StoneRenderCache;

class StoneView : public eng::Control {
public:
    // The stone's own mould list, shared with the stone that owns it (never a copy).
    using CraftShapeList = std::vector<std::unique_ptr<CraftShapeData>>;
    using CraftShapeListRef = std::shared_ptr<CraftShapeList>;
    // (done, total, label) after each warmed kind of effect picture.
    using WarmupProgress = std::function<void(int64_t done, int64_t total, const std::string& label)>;

    // ---- Constants ----
    static constexpr const char* FIELD_CLIP_SHADER_PATH = JadeShaders::FIELD_CLIP_SHADER_ID;
    static constexpr double VIEWPORT_SAFE_PADDING_PX = StoneViewCamera::VIEWPORT_SAFE_PADDING_PX;
    static constexpr int CRAFT_DRAG_NONE = 0;
    static constexpr int CRAFT_DRAG_MOVE = 1;
    static constexpr int CRAFT_DRAG_SCALE = 2;
    static constexpr int CRAFT_DRAG_ROTATE = 3;
    static constexpr int CRAFT_HANDLE_NONE = 0;
    static constexpr int CRAFT_HANDLE_DELETE = 1;
    static constexpr int CRAFT_HANDLE_SCALE = 2;
    static constexpr int CRAFT_HANDLE_ROTATE = 3;
    static constexpr double CRAFT_HANDLE_RADIUS_PX = 18.0;
    static constexpr double CRAFT_HANDLE_GAP_PX = 15.0;
    static constexpr int64_t CRAFT_SAMPLE_LIMIT_SELECTED = 120;
    static constexpr int64_t CRAFT_SAMPLE_LIMIT_IDLE = 52;
    static constexpr int64_t CRAFT_SAMPLE_LIMIT_BUSY_SELECTED = 76;
    static constexpr int64_t CRAFT_SAMPLE_LIMIT_BUSY_IDLE = 14;
    static constexpr int64_t CRAFT_BUSY_SHAPE_COUNT = 5;
    static constexpr int64_t CRAFT_DRAG_EVAL_INTERVAL_MSEC = 16;
    static constexpr int64_t SCRATCH_DUST_LIFETIME_MSEC = 507;
    static constexpr int64_t SCRATCH_CHUNK_LIFETIME_MSEC = 547;
    static constexpr double SCRATCH_CHUNK_GRAVITY_PX = 880.0;
    static constexpr int64_t SCRATCH_PARTICLE_COOLDOWN_MSEC = 100;
    static constexpr int64_t SCRATCH_DEBRIS_PARTICLES = 6;
    static constexpr int64_t SCRATCH_SPARK_PARTICLES = 7;
    static constexpr int64_t SCRATCH_DUST_BURST_MAX_ALIVE = 3;
    static constexpr int64_t SCRATCH_CHUNK_BURST_MAX_ALIVE = 6;
    static constexpr int64_t SCRATCH_FEEDBACK_SAMPLE_LIMIT = 16;
    static constexpr int64_t SCRATCH_FEEDBACK_PIXELS_PER_BURST = 45;
    static constexpr int64_t SCRATCH_FEEDBACK_MAX_BURSTS = 10;
    static constexpr int64_t SCRATCH_HOLD_STAMP_INTERVAL_MSEC = 85;
    static constexpr double SCRATCH_HOLD_JITTER_RADIUS_FACTOR = 0.58;
    static constexpr int64_t SCRATCH_FLOAT_TEXT_LIFETIME_MSEC = 667;
    static constexpr int64_t SCRATCH_FLOAT_TEXT_COOLDOWN_MSEC = 50;
    static constexpr int64_t SCRATCH_FLOAT_TEXT_MAX_ALIVE = 12;
    static constexpr double VIEW_ZOOM_DEFAULT = StoneViewCamera::VIEW_ZOOM_DEFAULT;
    static constexpr double VIEW_ZOOM_MIN = StoneViewCamera::VIEW_ZOOM_MIN;
    static constexpr double VIEW_ZOOM_MAX = StoneViewCamera::VIEW_ZOOM_MAX;
    static constexpr double VIEW_ZOOM_SLIDER_MAX = StoneViewCamera::VIEW_ZOOM_SLIDER_MAX;
    static constexpr double VIEW_ZOOM_STEP = 1.1;
    static constexpr eng::Vec2f VIEW_DEFAULT_PAN_PX = StoneViewCamera::VIEW_DEFAULT_PAN_PX;
    static constexpr double VIEW_PAN_EXTRA_MARGIN_PX = StoneViewCamera::VIEW_PAN_EXTRA_MARGIN_PX;
    static constexpr double VIEW_PAN_VIEWPORT_RANGE_FACTOR = StoneViewCamera::VIEW_PAN_VIEWPORT_RANGE_FACTOR;
    static constexpr std::array<const char*, 3> SCRATCH_DUST_PATHS = {
        "assets/vfx/scratch/dust/dust_puff_soft_03.png", "assets/vfx/scratch/dust/dust_puff_soft_04.png",
        "assets/vfx/scratch/dust/dust_puff_soft_05.png"};
    static constexpr std::array<const char*, 3> SCRATCH_DEBRIS_PATHS = {
        "assets/vfx/scratch/debris/debris_dirt_cluster_00.png", "assets/vfx/scratch/debris/debris_dirt_cluster_01.png",
        "assets/vfx/scratch/debris/debris_dirt_cluster_02.png"};
    // Three streaks, then two points.
    static constexpr std::array<const char*, 5> SCRATCH_SPARK_PATHS = {
        "assets/vfx/scratch/sparks/spark_streak_00.png", "assets/vfx/scratch/sparks/spark_streak_01.png",
        "assets/vfx/scratch/sparks/spark_streak_02.png", "assets/vfx/scratch/sparks/spark_point_00.png",
        "assets/vfx/scratch/sparks/spark_point_01.png"};
    static constexpr float DEFAULT_PREFERRED_MIN_HEIGHT = 460.0f;
    static constexpr float LEAST_PREFERRED_MIN_HEIGHT = 360.0f;
    static constexpr const char* EMPTY_TEXT = "暂无原石";
    static constexpr const char* RISE_TEXT = "涨";
    static constexpr const char* FALL_TEXT = "跌";
    // A floating text's font size bounds.
    static constexpr int FLOAT_TEXT_MIN_FONT_SIZE = 17;
    static constexpr int FLOAT_TEXT_MAX_FONT_SIZE = 32;
    static constexpr double CRAFT_HANDLE_HIT_RADIUS_PX = CRAFT_HANDLE_RADIUS_PX + 6.0;
    static constexpr double CRAFT_HIT_BOUNDS_GROW_UV = 0.015;
    static constexpr int64_t CRAFT_PERF_THRESHOLD_USEC = 2000;

    // Live scratch effects, oldest first in their lists.
    struct ScratchDustBurst {
        eng::Vec2f uv;
        int64_t msec = 0;
        double intensity = 1.0;  // 0.24..1
        double seed = 0.0;
        double angle = 0.0;      // 0..2π
        double scale = 1.0;      // 0.85..1.2
    };
    struct ScratchChunkBurst {
        eng::Vec2f uv;
        int64_t msec = 0;
        eng::Vec2f velocity_px;  // view pixels per second
        double spin = 0.0;       // radians per second, -6..6
        double size_scale = 1.0;
        double seed = 0.0;
    };
    struct ScratchFloatText {
        std::string text;  // "涨" or "跌"
        eng::Vec2f uv;
        int64_t msec = 0;
        eng::Color color;
        eng::Vec2f jitter;  // share of the drawn stone rectangle, -0.018..0.018
        double rotation = 0.0;
        double scale = 1.0;
        int64_t stack = 0;
    };

    explicit StoneView(std::string name = "StoneView");
    ~StoneView() override;
    const char* class_name() const override { return "StoneView"; }

    // ---- Signals ----
    eng::Signal<std::shared_ptr<StoneData>> scratched;
    eng::Signal<std::shared_ptr<StoneData>> scratch_ended;
    // instance id (-1 for none), position (UV), scale, rotation (radians), valid
    eng::Signal<int64_t, eng::Vec2f, double, double, bool> craft_shape_changed;
    eng::Signal<> craft_shape_drag_finished;
    eng::Signal<int64_t> craft_shape_deleted;
    eng::Signal<double> brush_radius_changed;

    // ---- Public state ----
    std::shared_ptr<StoneData> stone;
    double brush_radius = GameConfig::BRUSH_RADIUS_DEFAULT;  // UV, 0.02..0.1
    bool craft_mode = false;
    // The single-shape interface; nothing moves it, so its values are what a deselection reports.
    eng::Vec2f shape_position{0.5f, 0.5f};
    double shape_scale = 1.0;
    double shape_rotation = 0.0;  // degrees
    int64_t jewelry_type = 0;
    CraftShapeListRef craft_shapes;  // null reads as no moulds
    int64_t selected_shape_id = -1;
    bool review_only = false;  // a processed stone: no selection highlight, no handles

    // The stone's own mould list, kept alive together with the stone.
    static CraftShapeListRef shapes_of(const std::shared_ptr<StoneData>& stone);

    // ---- Binding and state pushed by the controller ----
    // A stone bound while the view shows a complete picture of another is prepared over the next frames
    // (mask, jade field, shell and field shading, one a frame) with that picture kept up, then shown
    // whole; a first stone, or one bound outside the tree or while hidden, is shown at once.
    void set_stone(std::shared_ptr<StoneData> new_stone);
    // Whether the bound stone's own pictures are up (not the previous stone's kept ones).
    bool binding_complete() const { return _bind_step == 0; }
    // Does what is left of a spread binding now.
    void finish_binding();
    void set_brush_radius(double new_radius);
    void set_craft_mode(bool enabled);
    void set_craft_shapes(CraftShapeListRef new_shapes, int64_t new_selected_shape_id);
    void set_selected_shape(int64_t new_selected_shape_id);
    // Shows the stone's logical opened mask exactly (a fully opened stone).
    void sync_scratch_mask_from_logic();
    void request_redraw();
    void request_overlay_redraw();
    void set_preferred_min_height(float height);
    float preferred_min_height() const { return _preferred_min_height; }

    // Single-shape interface (no caller in the game; kept for the debug tools). With a selected mould the
    // scale, rotation and move act on it with a full evaluation; without one they change the interface's
    // own values and report them with id -1.
    void set_shape(int64_t new_jewelry_type, eng::Vec2f new_position, double new_scale, double new_rotation);
    void set_jewelry_type(int64_t new_jewelry_type);
    void set_shape_scale(double new_scale);
    void rotate_shape(double delta_degrees);
    void move_shape(eng::Vec2f local_position);

    // ---- Scratching ----
    // Ends the active stroke (scratch_ended with the bound stone when emit_end); nothing without one.
    void cancel_active_scratch(bool emit_end = true);
    bool is_scratching() const { return _is_scratching; }
    bool is_panning_view() const { return _is_panning_view; }
    bool is_pinching() const { return _pinch_active; }
    int64_t hold_stamp_index() const { return _hold_stamp_index; }
    eng::Vec2f last_scratch_uv() const { return _last_scratch_uv; }
    // fract(sin(v) x 43758.5453) in [0, 1): the variety of hold stamps and effects.
    static double hash01(double value);

    // ---- Scratch feedback (the stamp feeds these; public for the debug tools and tests) ----
    // Particle bursts of one stamp that opened skin, at most every SCRATCH_PARTICLE_COOLDOWN_MSEC.
    void add_scratch_feedback(const ScratchStampResult& result, eng::Vec2f fallback_uv, double reveal_delta);
    // The rise and fall texts of one stamp, each kind at most every SCRATCH_FLOAT_TEXT_COOLDOWN_MSEC.
    void add_scratch_rise_fall_feedback(const ScratchStampResult& result);
    void add_scratch_float_text(const std::string& text, eng::Vec2f uv, const eng::Color& color, int64_t now,
                                int64_t stack_index);
    const std::vector<ScratchDustBurst>& scratch_dust_bursts() const { return _scratch_dust_bursts; }
    const std::vector<ScratchChunkBurst>& scratch_chunk_bursts() const { return _scratch_chunk_bursts; }
    const std::vector<ScratchFloatText>& scratch_float_texts() const { return _scratch_float_texts; }
    bool has_active_vfx() const { return _has_active_vfx(); }
    // Effects are drawn from cached sprites where the overlay is shown unturned; exact drawing turns and
    // scales every picture and text as it is drawn (slower, for comparison).
    void set_effects_drawn_exactly(bool exact) { _effects_drawn_exactly = exact; }
    const EffectSpriteCache& effect_sprites() const { return _effect_sprites; }

    // ---- Craft mode ----
    bool is_dragging_shape() const { return _is_dragging_shape; }
    int craft_drag_mode() const { return _craft_drag_mode; }
    // The mould under a view point: the latest one whose exact outline holds it, else the latest whose
    // grown bounds hold it; null outside the drawn stone rectangle.
    CraftShapeData* hit_shape(eng::Vec2f local_position) const;
    // The handle of a mould under a view point (delete before scale before rotate), or CRAFT_HANDLE_NONE.
    int hit_shape_handle(eng::Vec2f local_position, const CraftShapeData& shape) const;

    // ---- Camera ----
    ViewCameraState view_camera_state() const;
    void apply_view_camera_state(const ViewCameraState& state);
    void offset_default_view_pan(eng::Vec2f offset_px);
    bool uses_default_view_camera() const { return _camera.uses_default(); }
    double view_zoom() const { return _camera.zoom(); }
    eng::Vec2f view_pan() const { return _camera.pan(); }
    double view_zoom_slider_value() const { return _camera.slider_value(); }
    void set_view_zoom_from_slider(double value);
    // Zooms about a view point (Ctrl + wheel, pinch); by a factor of the current zoom.
    void zoom_view_about(eng::Vec2f anchor, double new_zoom);
    void zoom_view_by(eng::Vec2f anchor, double factor);
    // A pan drag's step: the pointer's movement since its last position.
    void pan_view_by(eng::Vec2f delta);

    // ---- Geometry (view pixels; stone UV 0..1 over the drawn stone rectangle, y down) ----
    eng::Rect2f base_stone_rect() const;
    eng::Rect2f current_stone_rect_in_view() const;
    // (-1, -1) outside the drawn rectangle (half-open: its right and bottom edges are outside).
    eng::Vec2f local_to_uv(eng::Vec2f local_position) const;
    eng::Vec2f local_to_uv_clamped(eng::Vec2f local_position) const;
    eng::Vec2f uv_to_local(eng::Vec2f uv) const;

    // Where a mould lands in view pixels.
    struct ShapeScreenGeometry {
        eng::Vec2f center;       // the view point of its position
        double pixel_scale = 0;  // view pixels per blueprint-local unit
        eng::Rect2f draw_rect;   // local bounds around the centre, unturned, y flipped
        eng::Vec2f draw_size;
    };
    ShapeScreenGeometry shape_screen_geometry(const CraftShapeData& shape, const CraftBlueprintDef& blueprint) const;
    // The three handles of a mould by handle number (rotate above, delete lower left, scale lower right),
    // in view pixels; empty for a mould without blueprint.
    std::map<int, eng::Vec2f> shape_handle_positions(const CraftShapeData& shape) const;
    // The sample dot limit of a mould, lower once the stone holds many moulds.
    int64_t craft_overlay_sample_limit(bool selected) const;
    // The first mould of the list with the selected id, or null.
    CraftShapeData* selected_shape() const;
    int64_t craft_shape_count() const { return craft_shapes ? static_cast<int64_t>(craft_shapes->size()) : 0; }

    // ---- Effect pictures (shared by every view) ----
    static const std::vector<eng::Texture>& dust_textures();
    static const std::vector<eng::Texture>& debris_textures();
    static const std::vector<eng::Texture>& spark_textures();
    // Loads all three kinds across frames, then warms the floating texts' fonts, reporting 3, 6 and 11
    // of 11.
    static eng::Task<> preload_vfx_async(int64_t frame_budget_msec = 8, WarmupProgress progress_callback = {});
    // Forgets the loaded pictures so the next call loads them again (tests).
    static void reset_vfx_textures_for_tests();

    // ---- Layers (read by tests and the debug screen) ----
    eng::RenderTarget* mask_viewport() const { return _mask_viewport; }
    eng::RenderTarget* field_viewport() const { return _field_viewport; }
    eng::TextureRect* field_rect() const { return _field_rect; }
    eng::TextureRect* shell_rect() const { return _render_rect; }
    StoneOperationOverlay* overlay_layer() const { return _overlay_layer; }
    ScratchMaskPainter* mask_painter() const { return _mask_painter; }
    eng::Node2D* content_layer() const { return _content_layer; }
    const StoneRenderCache* render_cache() const { return _render_cache.get(); }
    // The logic mask texture while the logic binding is active (null under the live binding).
    const eng::Texture& logic_mask_texture() const { return _initial_scratch_mask_texture; }
    bool jade_population_due() const { return _pending_jade_populate; }

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _ready() override;
    void _process(double delta) override;
    void _resized() override;
    void _draw(eng::Canvas& canvas) override;
    void _gui_input(const eng::InputEvent& event) override;
    void _visibility_changed() override;

private:
    friend class StoneOperationOverlay;

    // Layers and binding.
    void _ensure_layers();
    // Takes the offscreen targets of a view that is going away (its own or an ancestor's deletion is
    // queued), and its effect pictures, so a rebuilt screen does not make them again; the field keeps its
    // jade for the same stone.
    bool _adopt_layers_of_leaving_view();
    bool _is_leaving() const;
    void _apply_live_mask_binding();
    void _apply_logic_mask_binding();
    void _run_due_jade_population();
    void _show_bound_pictures();
    void _freeze_pictures();
    bool _run_bind_step();
    void _reset_camera();
    void _clear_scratch_effects();
    void _reset_pinch();
    void _stop_scratch_loop();
    void _update_minimum_size();
    void _place_stone_layers();
    void _flush_redraws();
    bool _has_active_vfx() const;
    static void _load_textures(std::vector<eng::Texture>& list, bool& loaded, const char* const* paths, size_t count);

    // Pointer input (stone_view_input.cpp). Every step that can emit answers whether the view still lives:
    // a listener may free it, and then nothing of it may be touched any more.
    bool _pointer_down(eng::Vec2f position, bool forced_pan, int64_t touch_index);
    bool _pointer_move(eng::Vec2f position);
    bool _pointer_up(eng::Vec2f position);
    bool _start_pan_drag(eng::Vec2f position);
    bool _touch_pressed(const eng::InputEvent& event);
    bool _touch_released(const eng::InputEvent& event);
    bool _touch_dragged(const eng::InputEvent& event);
    void _record_touch(int64_t index, eng::Vec2f position);
    void _forget_touch(int64_t index);
    void _start_pinch();
    void _pinch_step();
    bool _can_scratch_at(eng::Vec2f position) const;
    bool _stamp_path_to(eng::Vec2f position);
    bool _scratch_at_uv(eng::Vec2f uv);
    bool _run_hold_stamp_step();
    bool _end_stroke_without_hand();
    void _start_scratch_loop();

    // Mould handling (stone_view_craft.cpp).
    bool _pointer_down_craft(eng::Vec2f local_position);
    bool _start_handle_drag(int handle, const CraftShapeData& shape, eng::Vec2f local_position);
    bool _update_craft_drag(eng::Vec2f local_position);
    bool _should_evaluate_craft_drag();
    bool _finalize_craft_drag_evaluation();
    bool _update_selected_shape(eng::Vec2f position, double scale, double rotation, bool evaluate = true,
                                bool refresh_all = true, bool fit_only = false);
    bool _emit_shape_changed();
    bool _emit_selection_changed();
    void _end_craft_drag();

    // Effects (stone_view_effects.cpp).
    void _emit_dust_burst(eng::Vec2f uv, double brush_px, double intensity, double seed);
    void _emit_chunk_burst(eng::Vec2f uv, double intensity, double base_angle, double seed, int64_t chunk_count);
    void _emit_debris_burst(eng::Vec2f uv, double brush_px, double intensity, double base_angle, double seed);
    void _emit_spark_burst(eng::Vec2f uv, double brush_px, double intensity, double seed);
    bool _block_has_positive_reveal(int64_t block_index) const;
    eng::Vec2f _block_center_uv(int64_t block_index) const;
    void _draw_scratch_dust(eng::Canvas& target, const eng::Rect2f& rect);
    void _draw_scratch_float_texts(eng::Canvas& target, const eng::Rect2f& rect);
    void _draw_scratch_dust_burst(eng::Canvas& target, const eng::Rect2f& rect, const ScratchDustBurst& burst, double age);
    void _draw_scratch_chunk(eng::Canvas& target, const eng::Rect2f& rect, const ScratchChunkBurst& chunk, double age);
    void _draw_scratch_float_text(eng::Canvas& target, const eng::Rect2f& rect, const ScratchFloatText& text, double age);
    void _draw_texture_particle(eng::Canvas& target, const eng::Texture& texture, eng::Vec2f center,
                                eng::Vec2f draw_size, double angle, const eng::Color& modulate);
    // A disc and an antialiased line with flat ends, as sprites where they can be.
    void _draw_effect_disc(eng::Canvas& target, eng::Vec2f center, float radius, const eng::Color& color);
    void _draw_effect_line(eng::Canvas& target, eng::Vec2f from, eng::Vec2f to, float width, const eng::Color& color);
    // Where the overlay's pixels land on the device; sprites are used only when it is an unturned scale.
    void _begin_effects_frame();

    // Overlay drawing (stone_view_overlay.cpp).
    void _draw_overlay(eng::Canvas& target);
    void _prewarm_scratch_vfx(eng::Canvas& target);
    // Lays out and draws the floating texts once in the display font at each of their sizes.
    static void _warm_float_text_fonts();
    void _draw_empty_state(eng::Canvas& canvas, const eng::Rect2f& rect);
    void _draw_brush_cursor(eng::Canvas& target, const eng::Rect2f& rect);
    void _draw_shape_overlay(eng::Canvas& target, const eng::Rect2f& rect);
    void _draw_blueprint_shape(eng::Canvas& target, const CraftShapeData& shape);
    void _draw_shape_handles(eng::Canvas& target, const CraftShapeData& shape);
    void _draw_handle(eng::Canvas& target, eng::Vec2f position, int handle);

    // Children, made on first need and kept for the view's life.
    eng::TextureRect* _render_rect = nullptr;
    std::unique_ptr<StoneRenderCache> _render_cache;
    StoneOperationOverlay* _overlay_layer = nullptr;
    eng::RenderTarget* _mask_viewport = nullptr;
    ScratchMaskPainter* _mask_painter = nullptr;
    eng::RenderTarget* _field_viewport = nullptr;
    eng::TextureRect* _field_rect = nullptr;
    bool _field_clip_shader = false;  // the field clip shader exists (looked up once)
    bool _field_clip_shader_checked = false;
    eng::Node2D* _content_layer = nullptr;
    bool _pending_jade_populate = false;
    eng::Vec2f _last_populated_size;
    // Targets taken over from a leaving view, and the stone whose jade their field holds (if any), until
    // the next binding.
    bool _layers_adopted = false;
    std::weak_ptr<StoneData> _adopted_field_stone;
    std::weak_ptr<StoneData> _adopted_layout_stone;  // jade laid out but not rendered yet
    // The field's first render of jade laid out ahead, due at the next frame step.
    bool _jade_render_due = false;
    eng::MaterialRef _field_clip;
    // A spread binding: the next of its steps (0 when none is under way); the layers show the last
    // pictures of the previous stone meanwhile. A complete picture was up in the last frame.
    int _bind_step = 0;
    size_t _bind_sprite = 0;  // the next jade sprite to shade
    bool _picture_complete = false;

    // Gestures (scratch strokes, pan drags, pinches, mould drags).
    bool _is_scratching = false;
    bool _scratch_loop_active = false;
    bool _scratch_cut_played = false;
    bool _is_panning_view = false;
    eng::Vec2f _pan_last_position;
    std::vector<std::pair<int64_t, eng::Vec2f>> _active_touches;  // by touch index, first recorded first
    bool _pinch_active = false;
    double _pinch_start_distance = 1.0;
    double _pinch_start_zoom = VIEW_ZOOM_DEFAULT;
    eng::Vec2f _pinch_last_midpoint;
    bool _is_dragging_shape = false;
    int _craft_drag_mode = CRAFT_DRAG_NONE;
    int64_t _stroke_touch_index = -1;  // the finger of a touch stroke, -1 for the mouse

    // Camera and sizing.
    StoneViewCamera _camera;
    float _preferred_min_height = DEFAULT_PREFERRED_MIN_HEIGHT;

    // Effects.
    std::vector<ScratchFloatText> _scratch_float_texts;
    std::vector<ScratchDustBurst> _scratch_dust_bursts;
    std::vector<ScratchChunkBurst> _scratch_chunk_bursts;
    bool _scratch_vfx_prewarmed = false;
    EffectSpriteCache _effect_sprites;
    bool _effects_drawn_exactly = false;
    eng::Transform2D _effect_device;     // overlay to device pixels
    float _effect_device_scale = 0.0f;   // its scale; 0 when sprites cannot be used
    eng::Texture _initial_scratch_mask_texture;

    // Mould drags.
    eng::Vec2f _move_offset_uv;
    double _scale_initial_distance = 1.0;
    double _scale_initial_value = 1.0;
    double _rotate_last_angle = 0.0;
    int64_t _last_craft_eval_msec = 0;

    // Stroke and effect clocks.
    eng::Vec2f _last_scratch_uv{-1.0f, -1.0f};
    int64_t _last_emit_msec = 0;
    int64_t _last_particle_msec = 0;
    int64_t _last_rise_text_msec = -SCRATCH_FLOAT_TEXT_COOLDOWN_MSEC;
    int64_t _last_fall_text_msec = -SCRATCH_FLOAT_TEXT_COOLDOWN_MSEC;
    int64_t _last_hold_stamp_msec = 0;
    int64_t _hold_stamp_index = 0;

    // Redraw coalescing: acted on once at the next frame step.
    bool _view_redraw_dirty = false;
    bool _overlay_redraw_dirty = false;
};

}  // namespace lm
