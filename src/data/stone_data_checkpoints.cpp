// Collector-bid checkpoints of StoneData: which opened-ratio mark is due for a bid evaluation, and the
// record that a mark was spent, so each mark is evaluated at most once per stone (also across saves).
#include <algorithm>

#include "data/stone_data.h"
#include "systems/runtime/game_config.h"

namespace lm {

int64_t StoneData::next_bid_checkpoint_index() const { return next_bid_checkpoint_index(GameConfig::bid_checkpoints()); }

int64_t StoneData::next_bid_checkpoint_index(const std::vector<double>& checkpoints) const {
    // Stored order, not sorted: an earlier mark with a higher ratio is answered first once reached.
    for (size_t i = 0; i < checkpoints.size(); ++i) {
        const int64_t index = static_cast<int64_t>(i);
        if (opened_ratio >= checkpoints[i] &&
            std::find(evaluated_bid_indices.begin(), evaluated_bid_indices.end(), index) == evaluated_bid_indices.end())
            return index;
    }
    return -1;
}

void StoneData::mark_bid_checkpoint(int64_t index) {
    if (index < 0) return;
    if (std::find(evaluated_bid_indices.begin(), evaluated_bid_indices.end(), index) != evaluated_bid_indices.end())
        return;
    evaluated_bid_indices.push_back(index);
}

}  // namespace lm
