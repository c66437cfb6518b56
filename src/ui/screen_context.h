// What the main screen hands the collaborators that fill its run view (the phase screens, the
// workspace, the dialogs and overlays): the layers they build into, the layout questions, the shared
// widget builders, the processing selection, and the run actions that change the run and rebuild.
// Collaborators reach each other only through this, never through each other's members.
#pragma once

#include <cstdint>
#include <string>

#include "data/phase.h"
#include "engine/core/vec2f.h"

namespace eng {
class Control;
class Node;
class VBoxContainer;
}  // namespace eng

namespace lm {

class ScreenWidgets;

// The mould placement and stone choice of the processing workspace, kept across rebuilds. Every
// phase change puts the four placement members back; a run restart also the stone index.
struct ProcessingSelection {
    int64_t selected_stone_index = 0;
    eng::Vec2f shape_position{0.5f, 0.5f};
    double shape_scale = 0.33;
    double shape_rotation = 0.0;
    int64_t selected_shape_id = -1;
    int64_t last_mold_tap_msec = -300;

    void reset_placement() {
        shape_position = eng::Vec2f(0.5f, 0.5f);
        shape_scale = 0.33;
        shape_rotation = 0.0;
        selected_shape_id = -1;
    }
};

class ScreenContext {
public:
    virtual ~ScreenContext() = default;

    // ---- Layers --------------------------------------------------------------------------------
    // The main screen itself: overlays are its direct children, ordered by their z layer.
    virtual eng::Control& screen() = 0;
    // The run view's centre and bottom areas (nullptr without a run view). Renderers fill them; the
    // rebuild empties them first.
    virtual eng::VBoxContainer* center() = 0;
    virtual eng::VBoxContainer* bottom() = 0;
    // Empties a container for a rebuild: every child renamed "__freeing_…", hidden and freed at the
    // end of the frame, so look-ups by name find only the new children.
    virtual void clear_children(eng::Node* node) = 0;

    // ---- Layout questions ----------------------------------------------------------------------
    virtual bool is_pc_landscape_viewport() const = 0;
    virtual bool is_headless_display() const = 0;
    // Logical size of the screen.
    virtual eng::Vec2f viewport_size() const = 0;
    // The processing stone view's minimum height for the viewport and layout.
    virtual double processing_stone_view_min_height() const = 0;
    virtual const ScreenWidgets& widgets() const = 0;

    // ---- Shared state --------------------------------------------------------------------------
    virtual ProcessingSelection& selection() = 0;
    // The tutorial day is being played (the run's first day, not yet completed).
    virtual bool tutorial_active() const = 0;

    // ---- Run actions ---------------------------------------------------------------------------
    // Rebuilds the run view from the run (or routes when the player is in the lobby).
    virtual void refresh() = 0;
    virtual void update_hud() = 0;
    virtual void advance_phase() = 0;
    virtual void finish_processing() = 0;
    virtual void restart_run() = 0;
    virtual void return_to_lobby() = 0;
    // Steps after the selector's own checks: choose the owned stone at index and rebuild.
    virtual void select_stone(int64_t index) = 0;
    virtual void refresh_shop_by_cash() = 0;
    virtual void decline_collector_bid() = 0;
    // source: the pressed control the coins fly from (may be null).
    virtual void accept_collector_bid(eng::Control* source) = 0;
    virtual void play_ui_click() = 0;
    virtual void show_toast(const std::string& text) = 0;
};

}  // namespace lm
