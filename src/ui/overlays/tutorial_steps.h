// The tutorial day's step machine: which one control the guide points at, worked out afresh from what
// the run and the screen show (no stored state besides the loupe flags the loupe card keeps).
#pragma once

#include <cstdint>
#include <string>

#include "data/phase.h"

namespace lm {

class TutorialSteps {
public:
    static constexpr double BRUSH_TARGET_SLIDER = 0.86;
    static constexpr int64_t RECOMMENDED_BLUEPRINT_ID = 2;

    // A step; an empty id means none.
    struct Step {
        std::string id;
        std::string title;
        std::string body;
        std::string allowed;  // the action key of the one control the step allows
        std::string target;   // the node name of that control
        bool empty() const { return id.empty(); }
    };

    // What the step depends on.
    struct Facts {
        Phase phase = Phase::BUY;
        int64_t owned_stones = 0;
        int64_t buy_target_index = -1;
        bool loupe_used = false;
        bool loupe_closed = false;
        bool loupe_card_open = false;
        bool bid_pending = false;          // a collector bid waits for an answer
        int64_t selected_stone_seed = -1;  // -1: no stone selected
        double selected_opened_ratio = 0.0;
        bool selected_processed = false;  // the selected stone is already cut
        double brush_slider = 0.0;
        bool brush_popover_open = false;
        bool can_produce = false;
        bool complete_prompt_open = false;  // the day's processing-complete prompt is up
        bool customer_offer = false;
    };

    static Step step(const Facts& facts);
};

}  // namespace lm
