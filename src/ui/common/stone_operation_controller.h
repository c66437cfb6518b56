// Stands between a screen and the stone view it shows now: binds each newly built view, pushes the stone,
// brush radius, craft mode, camera and moulds into it, keeps brush, mode, selection and one camera per
// stone object across views, offers the stone operations the screens need, and passes the bound view's
// six signals on, so a screen connects to its controller once and never to a view.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "data/craft_placement.h"
#include "data/craft_shape_data.h"
#include "data/stone_data.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/vec2f.h"
#include "engine/core/weak_ref.h"
#include "systems/runtime/game_config.h"
#include "ui/common/stone_view_camera.h"

namespace lm {

class StoneView;

class StoneOperationController : public eng::Object {
public:
    StoneOperationController() = default;
    ~StoneOperationController() override;

    // ---- Signals (the bound view's, passed on) ----
    eng::Signal<std::shared_ptr<StoneData>> scratched;
    eng::Signal<std::shared_ptr<StoneData>> scratch_ended;
    eng::Signal<double> brush_radius_changed;
    // instance id (-1 for none), position (UV), scale, rotation (radians), valid
    eng::Signal<int64_t, eng::Vec2f, double, double, bool> craft_shape_changed;
    eng::Signal<> craft_shape_drag_finished;
    eng::Signal<int64_t> craft_shape_deleted;

    // ---- State ----
    std::shared_ptr<StoneData> stone;  // also follows the view's scratch signals
    double brush_radius = GameConfig::BRUSH_RADIUS_DEFAULT;
    bool craft_mode = false;
    int64_t selected_shape_id = -1;  // read it back after each operation

    // ---- Views ----
    // Adopt the view (the outgoing one keeps living, disconnected), take the stone and push everything.
    void bind_scratch_view(StoneView* view, std::shared_ptr<StoneData> new_stone);
    // In craft mode with a selection that falls back to the stone's last mould (or -1).
    void bind_craft_view(StoneView* view, std::shared_ptr<StoneData> new_stone, int64_t selection_id);
    // With the current stone and mode.
    void bind_view(StoneView* view);
    void unbind_view();
    StoneView* view() const { return _view.get(); }

    void set_stone(std::shared_ptr<StoneData> new_stone);
    void set_craft_mode(bool enabled);
    void set_selected_shape(int64_t instance_id);

    // ---- Brush ----
    // Clamped to the brush range; announced once when it really changed (the view's echo is swallowed).
    void set_brush_radius(double new_radius);
    void set_brush_from_slider(double value);
    double brush_slider_value() const;

    // ---- Moulds and the stone ----
    // The new mould (selected and announced with craft_shape_changed) or null without a stone or when the
    // stone refuses. The stone gives it a fit test only; a full evaluation is the caller's.
    CraftShapeData* add_blueprint_shape(int64_t blueprint_id);                  // a free spot the stone picks
    CraftShapeData* add_blueprint_shape(int64_t blueprint_id, eng::Vec2f position);
    CraftShapeData* add_blueprint_shape(int64_t blueprint_id, const CraftPlacement& placement);
    // Every mould gone; announced as craft_shape_changed(-1, (0, 0), 1, 0, false).
    void clear_craft_shapes();
    // The selected mould removed (the others not re-evaluated) and craft_shape_deleted; false when there
    // is nothing to delete.
    bool delete_selected_shape();
    // Opens the whole stone and shows it so, keeping the camera. Publishing the change is the caller's.
    void force_open_stone();
    void cancel_active_scratch(bool emit_end = true);
    void sync_craft_shapes();
    CraftShapeData* selected_shape() const;

    // The camera remembered for a stone object (empty when none); one entry per stone ever shown.
    ViewCameraState remembered_camera(const StoneData& for_stone) const;
    size_t remembered_camera_count() const { return _view_camera_states.size(); }

private:
    struct Connections {
        eng::ConnectionId scratched = 0, scratch_ended = 0, brush_radius_changed = 0, craft_shape_changed = 0,
                          craft_shape_drag_finished = 0, craft_shape_deleted = 0;
    };

    void _replace_view(StoneView* view);
    void _disconnect(StoneView& view);
    void _connect(StoneView& view);
    void _remember_camera();
    void _apply_view_state();
    void _push_shapes();
    void _check_selection();
    CraftShapeData* _announce_new_shape(CraftShapeData* shape);

    eng::WeakRef<StoneView> _view;
    Connections _connections;
    bool _applying_view_state = false;
    std::unordered_map<uint64_t, ViewCameraState> _view_camera_states;  // by StoneData::identity()
};

}  // namespace lm
