/*
 * Builds owned items from shop definitions and raises their level within the configured maximum.
 * The price is worked out from base_price and level on each call, so it follows an upgrade.
 */
#include "data/rogue_item_state.h"

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "systems/runtime/item_config.h"

namespace lm {

RogueItemState RogueItemState::from_def(const RogueItemDef& item_def) {
    RogueItemState s;
    s.item_id = item_def.item_id;
    s.display_name = item_def.display_name;
    s.description = item_def.description;
    s.base_price = item_def.base_price;
    s.level = 1;
    return s;
}

RogueItemState RogueItemState::from_def_with_level(const RogueItemDef& item_def, int64_t target_level) {
    RogueItemState s = from_def(item_def);
    // With a maximum of 3, a target of 5 gives 3 and a target of 0 gives 1.
    s.level = eng::clampi(target_level, 1, ItemConfig::item_max_level(s.item_id));
    return s;
}

int64_t RogueItemState::price() const { return ItemConfig::price_for_level(base_price, level); }

bool RogueItemState::upgrade() {
    if (level >= ItemConfig::item_max_level(item_id)) return false;
    ++level;
    return true;
}

std::string RogueItemState::effect_label() const {
    return eng::Log::format("%s Lv.%lld", display_name.c_str(), static_cast<long long>(level));
}

}  // namespace lm
