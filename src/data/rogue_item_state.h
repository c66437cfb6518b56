// An item owned in a run, with its level (1 on a new state): made from a shop definition, raised by
// later purchases up to the item's configured maximum.
#pragma once

#include <cstdint>
#include <string>

#include "data/rogue_item_def.h"

namespace lm {

class RogueItemState {
public:
    std::string item_id;
    std::string display_name;
    std::string description;
    int64_t level = 1;  // 1 .. ItemConfig::item_max_level(item_id)
    int64_t base_price = 0;

    // Copies id, name, description and base price at level 1.
    static RogueItemState from_def(const RogueItemDef& item_def);
    // As from_def, with the level clamped to 1 .. the item's maximum.
    static RogueItemState from_def_with_level(const RogueItemDef& item_def, int64_t target_level);

    int64_t price() const;  // the shop price of this level
    // One level up; false (nothing changed) at or above the item's maximum.
    bool upgrade();
    std::string effect_label() const;  // "<name> Lv.<level>"
};

}  // namespace lm
