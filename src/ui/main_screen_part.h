// One group of the main screen's work that lives beside the frame (a phase screen, the processing
// workspace, the dialogs, an overlay): the frame tells every part, in the order they were added, about
// routing, phase changes, rebuilds and layout, so each resets its own members and closes its own
// overlays. A request is meant for one part: the part names the requests it answers (`answers`), the
// wiring refuses a second answerer of one request, and the frame calls only that part. Every hook does
// nothing unless the part overrides it. A phase screen also renders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/phase.h"
#include "engine/core/vec2f.h"
#include "ui/screen_context.h"

namespace eng {
class Control;
}

namespace lm {

// The requests one part answers; each is the hook of the same name below.
enum class PartRequest {
    TOGGLE_PAUSE_OVERLAY,
    OPEN_FINISH_PROCESSING_CONFIRM,
    IS_FINISH_PROCESSING_CONFIRM_OPEN,
    OPEN_RENT_ABANDON_CONFIRM,
    OPEN_CRAFT_LOCKED_REASON,
    OPEN_LOUPE_CARD,
    CLOSE_BID_OVERLAY,
    IS_BID_OVERLAY_OPEN,
    ON_SALE_PAID,
    CLEAR_ITEM_DETAIL_SELECTION,
    ACCEPT_CUSTOMER_OFFER,
    TUTORIAL_FORCE_OPEN_SELECTED_STONE,
    TUTORIAL_LOUPE_FLAGS,
    IS_BRUSH_POPOVER_OPEN,
    REFRESH_TUTORIAL_GUIDE_DEFERRED,
    IS_RUN_DIALOG_OPEN,  // keep last: the count below follows it
};
inline constexpr size_t PART_REQUEST_COUNT = static_cast<size_t>(PartRequest::IS_RUN_DIALOG_OPEN) + 1;

class MainScreenPart {
public:
    virtual ~MainScreenPart() = default;

    // The requests this part answers (read once, when it is added).
    virtual std::vector<PartRequest> answers() const { return {}; }

    // ---- Life of the screen ----------------------------------------------------------------------
    // Routing threw every view and overlay away: put back the members that are reset on route (the
    // nodes they pointed at are already freed).
    virtual void reset_on_route() {}
    // A new run starts from the result screen or the pause dialog, before routing.
    virtual void reset_for_run_restart() {}
    // A tutorial run starts (forget the tutorial's loupe flags).
    virtual void reset_for_tutorial_start() {}
    // Every frame while the screen is in the tree.
    virtual void process(double delta) { (void)delta; }
    // Routing mounted the run intro or the run view (run_view true).
    virtual void after_view_mounted(bool run_view) { (void)run_view; }
    // The screen changed size (whatever view is shown).
    virtual void on_resized() {}

    // ---- Changes of the run ----------------------------------------------------------------------
    // A phase change, before its rebuild: close the overlays bound to the phase (item detail,
    // confirmations, processing-complete prompt, pause dialog, bid card) and drop per-phase selections.
    virtual void on_phase_changed() {}
    // The selected stone's scratch state changed outside a stroke: update live figures and the
    // bottom controls.
    virtual void on_scratch_status_changed() {}

    // ---- Requests (called only on the part that answers them) ----------------------------------------
    // The item shop's offers were rerolled: forget the shop offer and owned item shown in detail.
    virtual void clear_item_detail_selection() {}
    // A collector bid card is to close (the bid was answered or the phase moved on).
    virtual void close_bid_overlay() {}
    virtual bool is_bid_overlay_open() const { return false; }
    // The tutorial's quick open: the selected stone opened whole through the bound stone view, then the
    // stone change and run change published.
    virtual void tutorial_force_open_selected_stone() {}
    // Coins are to fly from origin (screen coordinates) to the cash chip for amount.
    virtual void on_sale_paid(eng::Vec2f origin, int64_t amount) {
        (void)origin;
        (void)amount;
    }
    // The customer accept stamp was pressed (source: the stamp): sell once and fly the coins.
    virtual void accept_customer_offer(eng::Control* source) { (void)source; }
    // The finish-processing confirmation; true when it opened (false: processing ends at once).
    virtual bool open_finish_processing_confirm() { return false; }
    virtual bool is_finish_processing_confirm_open() const { return false; }
    // The pause dialog, opened or closed.
    virtual void toggle_pause_overlay() {}
    // The confirmation of giving the run up when the rent cannot be paid.
    virtual void open_rent_abandon_confirm() {}
    // Why cutting is locked for the selected stone.
    virtual void open_craft_locked_reason() {}
    // The loupe card of the market stone at index.
    virtual void open_loupe_card(int64_t market_index) { (void)market_index; }
    // The tutorial's loupe flags and whether the loupe card is open.
    virtual TutorialLoupeFlags tutorial_loupe_flags() const { return {}; }
    // The brush size popover of the stone tools is open.
    virtual bool is_brush_popover_open() const { return false; }
    // The tutorial guide looks at its step again at the end of the frame.
    virtual void refresh_tutorial_guide_deferred() {}
    // The pause dialog or a run confirmation is open.
    virtual bool is_run_dialog_open() const { return false; }

    // ---- The rebuild, in its order -----------------------------------------------------------------
    // Before the areas are emptied: remember scroll offsets, drop the item detail, close a bid card
    // outside scratching, forget selections that belong to other phases.
    virtual void before_rebuild(Phase phase) { (void)phase; }
    // The areas were emptied: forget every reference into them.
    virtual void drop_view_references() {}
    // After the phase was rendered: mount overlays that follow the new content.
    virtual void after_render(Phase phase) { (void)phase; }
    // After the second layout: the tutorial guide follows a changed step or target.
    virtual void refresh_tutorial_guide(Phase phase) { (void)phase; }
    // Last, after the rules help had its chance to open: prompts that open after a rebuild (the
    // processing-complete prompt).
    virtual void after_rebuild(Phase phase) { (void)phase; }
    // The run view was laid out again for the viewport (stone view height, overlay anchors).
    virtual void apply_layout(Phase phase) { (void)phase; }
};

// The screen of one or more phases: fills the centre and bottom areas from the run.
class PhaseScreen : public MainScreenPart {
public:
    // Called only by the rebuild, after both areas were emptied.
    virtual void render(Phase phase) = 0;
    // Least height of the bottom area in the phase for the layout (landscape or portrait); the
    // viewport decides between the wide and narrow portrait figures.
    virtual float bottom_min_height(Phase phase, bool landscape, eng::Vec2f viewport) const {
        (void)phase;
        (void)landscape;
        (void)viewport;
        return 0.0f;
    }
};

}  // namespace lm
