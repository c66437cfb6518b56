// The craft side of the processing workspace: the mould bar (portrait) and the side rail's mould list
// (desktop), whose cards place a mould on the fully opened stone; the craft bottom area with the crack
// repair and the primary button (cut the placed moulds, or leave processing); the live figures after
// every mould change; the stone controller's mould signals; the blueprint overlay's selection summary
// with the selected mould's unit price; and cutting the stone into pieces.
//
// Implementation files:
//   processing_craft.cpp            bottom controls, primary button, live status, mould bar and cards,
//                                   production, the cut pieces' pictures made ahead of the sell screen
//   processing_craft_placement.cpp  placing moulds, the mould signals, the overlay and its unit price
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/craft_blueprint_def.h"
#include "data/craft_placement.h"
#include "data/craft_status.h"
#include "data/run_state.h"
#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/core/vec2f.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "ui/main_screen_part.h"
#include "ui/processing/processing_craft_side.h"
#include "ui/screen_context.h"

namespace eng {
struct InputEvent;
}

namespace lm {

class CraftShapeData;
class ProcessingWorkspace;

class ProcessingCraft : public MainScreenPart, public ProcessingCraftSide {
public:
    static constexpr int64_t MOLD_TAP_DEBOUNCE_MSEC = 300;
    static constexpr int64_t TUTORIAL_RECOMMENDED_BLUEPRINT_ID = 2;
    static constexpr float MOLD_BAR_HEIGHT = 86.0f;
    static constexpr int MOLD_BAR_COLUMNS = 6;
    static constexpr int MOLD_SIDE_COLUMNS = 2;
    static constexpr float MOLD_ICON_MIN_HEIGHT = 44.0f;
    static constexpr int MOLD_NAME_FONT_SIZE = 13;
    static constexpr const char* PRIMARY_BUTTON_NAME = "TutorialTargetProduce";
    static constexpr const char* REPAIR_BUTTON_NAME = "ProcessingRepairButton";
    static constexpr const char* MOLD_BAR_NAME = "ProcessingMoldBar";
    static constexpr const char* MOLD_RESERVE_NAME = "ScratchBlueprintListReserve";
    static constexpr const char* TUTORIAL_MOLD_NAME = "TutorialTargetMold";

    // "切 %d 件" with moulds placed, else "收摊卖货".
    static std::string craft_primary_text(const CraftStatus& status);
    // Paper without a mould, jade when the stone can be cut, paper otherwise.
    static int craft_primary_tone(const CraftStatus& status);
    // Moulds placed that cannot be cut now (one is invalid, or values are pending).
    static bool craft_primary_disabled(const CraftStatus& status);
    // max(1, round(region value × workmanship × master craft × crack penalty)); nullopt without a
    // blueprint. The endless mode's craft multiplier is left out.
    static std::optional<int64_t> unit_price(const CraftShapeData& shape, int64_t master_craft_level);
    // The unit price line of a mould (null: none selected): its text and colour.
    struct PriceLine {
        std::string text;
        eng::Color color;
    };
    static PriceLine unit_price_line(const CraftShapeData* shape, int64_t master_craft_level);

    ProcessingCraft(ScreenContext& context, ProcessingWorkspace& workspace);
    ~ProcessingCraft() override;

    // ---- ProcessingCraftSide --------------------------------------------------------------------------
    std::unique_ptr<eng::Control> mold_slot(const StoneData& stone, bool is_craft) override;
    std::unique_ptr<eng::Control> mold_side_list(const StoneData& stone) override;
    void build_craft_bottom_controls(const StoneData& stone) override;
    bool selection_summary_active() const override { return _blueprint_selection_summary_active; }
    void sync_blueprint_overlay() override { _sync_blueprint_overlay(); }

    // ---- Frame hooks -------------------------------------------------------------------------------------
    void drop_view_references() override { _craft_primary_button.reset(); }
    void on_phase_changed() override { _craft_primary_button.reset(); }
    void reset_on_route() override { _drop_prepared_pieces(); }
    void reset_for_run_restart() override { _drop_prepared_pieces(); }
    // The pictures of the pieces just cut are made ahead of the sell screen, one step per frame from the
    // third frame after the cut: their product pictures decoded, then per piece its jade body baked and,
    // on the next frame, its layers shaded at the shelf tile's size.
    void process(double delta) override;

    // ---- Craft controls and the mould bar ------------------------------------------------------------
    void _build_craft_bottom_controls(const StoneData& stone, bool refresh_evaluations = true);
    std::unique_ptr<eng::Button> _make_processing_repair_button();
    std::unique_ptr<eng::Button> _make_craft_primary_button(const CraftStatus& status);
    void _on_craft_primary_pressed();
    // The primary button and the value figures follow the craft status; the view redraws.
    void _update_craft_live_status(bool refresh_evaluations = true);
    std::unique_ptr<eng::Control> _craft_mold_bar(const StoneData& stone, bool reserve_only = false);
    std::unique_ptr<eng::Control> _craft_mold_button(const CraftBlueprintDef& blueprint, bool reserve_only = false);
    // A press on a live mould card: taps closer than the debounce to the last accepted one are swallowed.
    void _on_mold_card_input(eng::Control& card, const eng::InputEvent& event, int64_t blueprint_id);

    // ---- Mould placement and the blueprint overlay ---------------------------------------------------
    void _add_blueprint_shape(int64_t blueprint_id);
    void _commit_add_blueprint_shape(int64_t blueprint_id, const std::optional<CraftPlacement>& placement);
    void _on_shape_changed(int64_t instance_id, eng::Vec2f position, double scale, double rotation);
    void _on_shape_drag_finished();
    void _on_shape_deleted();
    void _sync_blueprint_overlay();
    void _update_blueprint_overlay_price();
    CraftShapeData* _selected_craft_shape() const;
    void _tutorial_place_blueprint(CraftShapeData* shape);
    void _tutorial_finalize_blueprint();

    // ---- Production ----------------------------------------------------------------------------------
    // Cuts the selected stone along its moulds, then shows the next open stone (back to scratching when
    // it is not fully open) or the processed one.
    void _produce_current_stone();

    eng::Button* craft_primary_button() const { return eng::alive(_craft_primary_button); }
    // Pieces whose pictures are still to be made ahead (for tests).
    size_t pieces_to_prepare() const { return _prepare_pieces.size(); }

private:
    void _apply_primary_state(eng::Button& button, const CraftStatus& status) const;
    void _prepare_pieces_ahead(const RunState::JewelryList& pieces);
    void _drop_prepared_pieces();

    ScreenContext& _context;
    ProcessingWorkspace& _workspace;
    eng::WeakRef<eng::Button> _craft_primary_button;
    bool _blueprint_selection_summary_active = false;
    eng::ConnectionId _shape_changed_connection = 0;
    eng::ConnectionId _drag_finished_connection = 0;
    eng::ConnectionId _shape_deleted_connection = 0;
    // Pieces cut whose pictures are made ahead, the frame of the next step, whether the decode is done
    // and whether the first piece is baked (its shading is next).
    RunState::JewelryList _prepare_pieces;
    uint64_t _prepare_frame = 0;
    bool _prepare_decoded = false;
    bool _prepare_baked = false;
};

}  // namespace lm
