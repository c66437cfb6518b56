// The figures a market card shows of one stone: the price charged against the list price, the
// appraisal midpoint, and the loupe levels shown on the loupe button and used to review an owned stone.
#pragma once

#include <cstdint>

namespace lm {

class StoneData;

class BuyMarketFigures {
public:
    BuyMarketFigures() = delete;

    struct Price {
        int64_t charged = 0;
        int64_t list = 0;
        // The charged price is below the list price: shown in deep jade, with the list price beside it.
        bool discounted = false;
    };
    static Price price(int64_t charged, int64_t list);

    // The middle of the appraisal range, halves rounded upward.
    static int64_t appraisal_midpoint(int64_t min_value, int64_t max_value);

    // A loupe level as shown: held to 0..cap.
    static int64_t shown_loupe_level(int64_t level, int64_t cap);
    // The level an owned stone is reviewed at: the level the loupe was used at on it, else the run's
    // level when the stone came appraised, else 0 (also for no stone).
    static int64_t review_level(const StoneData* stone, int64_t run_loupe_level, int64_t cap);
};

}  // namespace lm
