// The scratch and craft phases' screen: the owned stone being worked on, large in an interactive stone
// view inside a framed panel (value card, tools, mode switch, seal), with the stones owned today in a
// side rail (desktop) or a horizontal selector above it (portrait), and the scratch mode's bottom
// controls. The whole workspace is built again on every rebuild with a new stone view bound to the
// screen's one controller; during a stroke only the live figures, the switch row and the bottom area
// change, so the view survives.
//
// Seams for the parts that plug in:
// - the craft side (mould slot, mould list, craft bottom controls, selection summary): set_craft_side;
// - the scratch side (stroke progress and end with the collector checkpoints, the brush slider's
//   further effects, the bid card): set_scratch_side; update_scratch_live_status and
//   refresh_scratch_bottom are theirs to call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/phase.h"
#include "data/stone_data.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "engine/ui/scroll_container.h"
#include "ui/main_screen_part.h"
#include "ui/processing/processing_stone_tools.h"
#include "ui/processing/processing_value_column.h"
#include "ui/screen_context.h"
#include "ui/trading/trading_drag_scroll.h"

namespace lm {

class GameService;
class ProcessingCraftSide;
class ProcessingScratchSide;
class StoneView;

class ProcessingWorkspace : public PhaseScreen {
public:
    static constexpr float PC_SIDE_RAIL_WIDTH = 196.0f;
    static constexpr float PC_SIDE_RAIL_MOLD_HEIGHT = 208.0f;
    static constexpr float SELECTOR_MIN_HEIGHT = 112.0f;
    static constexpr int64_t SELECTOR_TAP_SUPPRESS_MSEC = 180;
    static constexpr float CARD_MIN_WIDTH = 116.0f;
    static constexpr float CARD_MIN_HEIGHT = 94.0f;
    static constexpr float CARD_PREVIEW_WIDTH = 108.0f;
    static constexpr float CARD_PREVIEW_HEIGHT = 58.0f;
    static constexpr float SEAL_BAND_WIDTH = 480.0f;
    static constexpr float SEAL_BAND_HEIGHT = 72.0f;
    // The stone view's least height: a share of the viewport's height, clamped.
    static constexpr double STONE_MIN_HEIGHT_RATIO = 0.42;
    static constexpr double PC_STONE_MIN_HEIGHT_RATIO = 0.62;
    static constexpr double STONE_MIN_HEIGHT_MIN = 360.0;
    static constexpr double PC_STONE_MIN_HEIGHT_MIN = 430.0;
    static constexpr double STONE_MIN_HEIGHT_MAX = 620.0;
    // Where the stone's centre is put in a view still on its default camera (a share of the view's
    // height), and the desktop's horizontal pan.
    static constexpr double STONE_CENTER_Y_RATIO = 0.57;
    static constexpr double PC_STONE_CENTER_Y_RATIO = 0.46;
    static constexpr float PC_STONE_DEFAULT_PAN_X = 52.0f;
    static constexpr const char* STONE_VIEW_NAME = "TutorialTargetStoneView";
    static constexpr const char* SELECTOR_SCROLL_NAME = "OwnedStoneSelectorScroll";

    // The stone view's least height for a viewport `viewport_height` high (0 or less: the portrait
    // design height) in the desktop or portrait layout.
    static double stone_view_min_height(double viewport_height, bool desktop);
    // The owned stone the phases open on: the game's selected stone when it is owned, else the one at the
    // selection's index held to the list (-1 with none owned).
    static int64_t opening_stone_index(const GameService& game, int64_t selected_index);
    // The jade pictures of every owned stone, seed water included, stone by stone.
    static std::vector<std::string> owned_jade_paths(const GameService& game);

    explicit ProcessingWorkspace(ScreenContext& context);
    ~ProcessingWorkspace() override;

    // The craft side the workspace asks (not owned; it lives as long as the screen's parts).
    void set_craft_side(ProcessingCraftSide* craft_side) { _craft_side = craft_side; }
    // The scratch side the workspace asks (not owned, likewise).
    void set_scratch_side(ProcessingScratchSide* scratch_side) { _scratch_side = scratch_side; }

    std::vector<PartRequest> answers() const override { return {PartRequest::IS_BRUSH_POPOVER_OPEN}; }
    bool is_brush_popover_open() const override {
        return _stone_tools.popover_mode() == ProcessingStoneTools::BRUSH;
    }

    // ---- Phase screen ----------------------------------------------------------------------------------
    void render(Phase phase) override;
    void before_rebuild(Phase phase) override;
    void drop_view_references() override;
    void reset_on_route() override;
    void reset_for_run_restart() override;
    void on_scratch_status_changed() override;
    void apply_layout(Phase phase) override;

    // ---- Scratch mode --------------------------------------------------------------------------------
    // The three live figures (craft_status: a fresh one the caller already read, else read here without
    // re-evaluating the moulds).
    void update_processing_value_panel(const CraftStatus* craft_status = nullptr);
    // The live figures and the heads-up row.
    void update_scratch_live_status();
    // The switch row replaced in place for scratch mode and the bottom area built again (scratch only).
    void refresh_scratch_bottom();
    // A processed stone's bottom area: the hint that it is cut, the way out to selling, the safe area.
    void add_processed_controls();
    // The empty strip the portrait bottom bar keeps below the processing buttons.
    void add_bottom_safe_area();
    // A press on the portrait selector belongs to a drag that just scrolled it.
    bool owned_stone_selector_should_ignore_tap() const;

    // ---- What the latest build holds (for the parts that plug in and for tests) ----------------------------
    StoneView* stone_view() const;
    eng::Control* mode_switch_row() const { return eng::alive(_mode_switch_row); }
    ProcessingValueColumn& value_column() { return _value_column; }
    ProcessingStoneTools& stone_tools() { return _stone_tools; }
    TradingDragScroll& selector_drag() { return _selector_drag; }
    // Bumped by every rebuild: a build interrupted by a nested rebuild stops.
    uint64_t rebuild_generation() const { return _rebuild_generation; }

private:
    void _render_processing_phase(bool is_craft);
    // The stone shown, or null when the game has none to select (or a nested rebuild took over).
    std::shared_ptr<StoneData> _build_processing_shell(bool is_craft);
    std::unique_ptr<eng::Control> _build_pc_workspace(std::unique_ptr<eng::Control> stone_stack, const StoneData& stone,
                                                      bool is_craft);
    std::unique_ptr<eng::Control> _build_side_rail(const StoneData& stone, bool is_craft);
    std::unique_ptr<eng::Control> _build_owned_stone_side_selector();
    std::unique_ptr<eng::Control> _build_owned_stone_selector();
    std::unique_ptr<eng::Control> _owned_stone_card(const std::shared_ptr<StoneData>& stone, int64_t index,
                                                    const std::string& label);
    // "石 N" ("✓ 石 N" for a processed stone), N the purchase number or else the list position from 1.
    std::string _owned_stone_label(const StoneData& stone, int64_t index) const;
    void _on_stone_card_pressed(int64_t index);
    std::unique_ptr<eng::Control> _stone_panel(std::unique_ptr<StoneView> view, const StoneData& stone,
                                               std::unique_ptr<eng::Control> mode_switch,
                                               std::unique_ptr<eng::Control> blueprint_slot);
    std::unique_ptr<eng::Control> _build_processed_seal_overlay();
    double _stone_view_min_height() const;
    void _queue_stone_screen_center();
    void _center_stone_in_view();

    // Mode switch and scratch bottom controls.
    std::unique_ptr<eng::Control> _build_mode_toggle(const StoneData& stone, bool is_craft);
    void _refresh_processing_mode_switch(const StoneData& stone, bool is_craft);
    void _switch_to_scratch_mode();
    void _switch_to_craft_mode();
    void _build_scratch_bottom_controls(const StoneData& stone);
    void _build_craft_bottom_controls(const StoneData& stone);
    std::unique_ptr<eng::Control> _exit_button();
    std::unique_ptr<eng::Control> _collector_button();
    void _add_exit_row();

    void _on_scratched(const std::shared_ptr<StoneData>& stone);
    void _on_scratch_ended(const std::shared_ptr<StoneData>& stone);
    void _unlock_craft_when_fully_open();

    ScreenContext& _context;
    ProcessingCraftSide* _craft_side = nullptr;
    ProcessingScratchSide* _scratch_side = nullptr;
    ProcessingValueColumn _value_column;
    ProcessingStoneTools _stone_tools;
    TradingDragScroll _selector_drag;
    eng::WeakRef<StoneView> _stone_view;
    eng::WeakRef<eng::Control> _mode_switch_row;
    eng::WeakRef<eng::Control> _blueprint_slot;
    // Whether the switch row on screen was built with the craft segment locked.
    bool _mode_switch_locked = true;
    uint64_t _rebuild_generation = 0;
    bool _center_queued = false;
    // The phase of the latest build, and whether this build binds the owned stone cards' pictures late.
    Phase _built_phase = Phase::BUY;
    bool _card_pictures_later = false;
    // The controller's signals, connected for the workspace's life.
    eng::ConnectionId _scratched_connection = 0;
    eng::ConnectionId _scratch_ended_connection = 0;
};

}  // namespace lm
