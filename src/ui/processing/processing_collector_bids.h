// The collector bids of the scratch workspace: the answer to a stroke's progress and end (the stone's
// change notice, the live figures, the checkpoints the stone has reached, the tutorial's one forced bid,
// the craft segment unlocked once the stone is fully open, the autosave), the brush slider's echo of a
// brush changed on the view and its tutorial step, the tutorial's quick open of a declined stone, and the
// modal bid card with its decline and accept stamps. Plugged into the workspace as its scratch side.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "services/game_service.h"
#include "ui/main_screen_part.h"
#include "ui/processing/collector_bid_card.h"
#include "ui/processing/processing_scratch_side.h"
#include "ui/screen_context.h"

namespace lm {

class ProcessingWorkspace;
class StoneData;

class ProcessingCollectorBids : public MainScreenPart, public ProcessingScratchSide {
public:
    // The brush slider position the tutorial's brush step waits for.
    static constexpr double TUTORIAL_BRUSH_TARGET_SLIDER = 0.86;
    static constexpr int64_t TUTORIAL_COLLECTOR_BID = GameService::TUTORIAL_COLLECTOR_BID;
    static constexpr double TUTORIAL_FORCED_BID_MIN_RATIO = 0.22;
    // Seen-step marker of the forced bid: set before the bid is asked for, so it is asked once.
    static constexpr const char* TUTORIAL_FORCED_COLLECTOR_STEP = "tutorial_forced_collector";

    ProcessingCollectorBids(ScreenContext& context, ProcessingWorkspace& workspace);
    ~ProcessingCollectorBids() override;

    // ---- Part hooks --------------------------------------------------------------------------------
    std::vector<PartRequest> answers() const override;
    void reset_on_route() override;
    void process(double delta) override;
    void on_phase_changed() override { _close_bid_overlay(); }
    void before_rebuild(Phase phase) override;
    void apply_layout(Phase phase) override;
    void close_bid_overlay() override { _close_bid_overlay(); }
    bool is_bid_overlay_open() const override { return bid_overlay() != nullptr; }
    void tutorial_force_open_selected_stone() override { _tutorial_force_open_selected_stone(); }

    // ---- Scratch side ------------------------------------------------------------------------------
    void on_stone_scratched(const std::shared_ptr<StoneData>& stone) override { _on_stone_scratched(stone); }
    void on_stone_scratch_ended(const std::shared_ptr<StoneData>& stone) override { _on_stone_scratch_ended(stone); }
    void on_brush_slider_changed(double value) override;
    bool brush_slider_syncing() const override { return _syncing_brush; }
    void open_bid_card(const std::shared_ptr<StoneData>& stone) override { _open_bid_overlay(stone.get()); }
    void close_bid_card() override { _close_bid_overlay(); }
    std::string collector_display_name(const StoneData& stone) override;

    // ---- Scratch events and checkpoints ------------------------------------------------------------
    void _on_stone_scratched(const std::shared_ptr<StoneData>& stone);
    void _on_stone_scratch_ended(const std::shared_ptr<StoneData>& stone);
    // Moves an open brush slider to the radius without setting the brush again.
    void _on_brush_radius_from_view(double radius);
    // The bid price for the stone now (0 for none); a bid stops the scratch (cancelling the stroke when
    // interrupt_scratch) and opens the card.
    int64_t _try_offer_collector_bid(const StoneData* stone, bool interrupt_scratch);
    // Asks the game service at each reached checkpoint not yet evaluated, in the list's order, until one
    // bids; at most once per checkpoint.
    int64_t _evaluate_reached_collector_checkpoints(const StoneData* stone);
    bool _tutorial_should_force_collector(const StoneData* stone) const;
    void _tutorial_force_open_selected_stone();

    // ---- The bid card --------------------------------------------------------------------------------
    // Opens the card for the pending bid (kept when it already shows that price in this layout); every
    // call stops the scratch.
    void _open_bid_overlay(const StoneData* stone);
    // The card for a bid a stroke brought: the empty layer takes the presses at once, the card is built
    // hidden in the next frame and shown, with the bottom bar's bid note, in the one after, so that the
    // stroke, the card's text layout and its first draw each have a frame of their own.
    void _open_bid_overlay_in_coming_frames();
    void _close_bid_overlay();
    // Cancels the stroke in progress without its end event (cancel_pointer) and stops the scratch sound.
    void _stop_scratch_for_collector_bid(bool cancel_pointer);
    eng::Control* bid_overlay() const { return eng::alive(_bid_overlay); }
    int64_t bid_overlay_price() const { return _bid_overlay_price; }

private:
    enum class CardStep { NONE, FILL, SHOW };

    bool _is_pc_meta_system_visible() const;
    CollectorBidCard::Offer _offer_for(const StoneData& stone, int64_t price) const;
    void _fill_bid_overlay(eng::Control& layer, const StoneData& stone, int64_t price, bool desktop);
    // The scheduler's number of the frame after the one now running (or coming, between frames); 0
    // outside a tree.
    uint64_t _next_frame_number() const;
    void _fill_pending_card();
    void _draw_card_offscreen(eng::Control& layer);
    void _show_pending_card();

    ScreenContext& _context;
    ProcessingWorkspace& _workspace;
    eng::WeakRef<eng::Control> _bid_overlay;
    int64_t _bid_overlay_price = -1;
    bool _bid_overlay_desktop = false;  // the layout the open card was built for
    CardStep _card_step = CardStep::NONE;  // what the card opened by a stroke still waits for
    uint64_t _card_step_frame = 0;
    bool _syncing_brush = false;
    eng::ConnectionId _brush_radius_connection = 0;
};

}  // namespace lm
