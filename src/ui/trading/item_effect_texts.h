// What each level of a shop item does, in the words of the item detail's ladder: the effect line of one
// level composed from the item configuration's numbers, the loupe's level lines, the whole-percent form,
// and which levels a ladder shows (all of them, or a window around the current level for items whose
// maximum is too high to list).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lm {

class ItemEffectTexts {
public:
    ItemEffectTexts() = delete;

    // A ladder lists at most this many levels.
    static constexpr int64_t LADDER_MAX_ROWS = 12;

    // The effect of the item at level (1 and up); "%d 级生效" for an id without its own line.
    static std::string effect_for_level(const std::string& item_id, int64_t level);
    // What the loupe shows at a level; level 3 and above read the same.
    static std::string loupe_level_effect_text(int64_t level);
    // A fraction as a whole percent, halves away from zero ("45%").
    static std::string percent_text(double value);

    // The levels of a ladder in rising order: 1 .. maximum, or LADDER_MAX_ROWS of them around the current
    // level (from its start while the item is not owned, up to the maximum once it is reached).
    static std::vector<int64_t> ladder_levels(int64_t current_level, int64_t maximum);
};

}  // namespace lm
