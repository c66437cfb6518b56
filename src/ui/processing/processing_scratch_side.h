// What the collector bids add to the processing workspace in scratch mode: the answer to the stroke's
// progress and end (checkpoints, the forced tutorial bid, the autosave), the brush slider's further
// effects, and the bid card with its bidder's name. The workspace asks the one wired in
// (ProcessingWorkspace::set_scratch_side); without one a stroke only moves the live figures and
// unlocks cutting once the stone is fully open, and a pending bid shows its note alone.
#pragma once

#include <memory>
#include <string>

namespace lm {

class StoneData;

class ProcessingScratchSide {
public:
    virtual ~ProcessingScratchSide() = default;

    // The controller's scratch progress (at most every 150 ms of a stroke) and the stroke's end, on the
    // workspace's view; answered whole (the workspace's update_scratch_live_status and
    // refresh_scratch_bottom are there to call).
    virtual void on_stone_scratched(const std::shared_ptr<StoneData>& stone) = 0;
    virtual void on_stone_scratch_ended(const std::shared_ptr<StoneData>& stone) = 0;
    // The brush slider moved to value (0..1); the brush has already followed it.
    virtual void on_brush_slider_changed(double value) = 0;
    // The scratch bottom area was built with a bid pending for the stone, or without one.
    virtual void open_bid_card(const std::shared_ptr<StoneData>& stone) = 0;
    virtual void close_bid_card() = 0;
    // Who is bidding for the stone, for the pending-bid note.
    virtual std::string collector_display_name(const StoneData& stone) = 0;
};

}  // namespace lm
