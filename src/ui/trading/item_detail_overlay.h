// The item detail of the item shop: one item in full on a popup card over a dim that takes every tap (it
// closes only by its close disc): icon, name, level against the maximum with pips, description, the
// ladder of every level's effect, the note on upgrading and, for an item on offer, the cash purchase.
// Built from the current run at each rebuild that finds a selection; a selection the run no longer
// matches (an offer index beyond the list, an item no longer owned) gives no content.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/rogue_item_def.h"

namespace eng {
class Control;
}

namespace lm {

class RunState;
class ScreenWidgets;

class ItemDetailOverlay {
public:
    ItemDetailOverlay() = delete;

    static constexpr const char* OVERLAY_NAME = "ItemDetailOverlay";
    static constexpr const char* CARD_NAME = "ItemDetailCard";
    static constexpr const char* LADDER_NAME = "ItemEffectLadder";
    static constexpr const char* LADDER_ROW_PREFIX = "ItemEffectRow_";
    static constexpr const char* BUY_NAME = "ItemDetailBuyButton";
    static constexpr const char* SHOP_NOTE = "重复购买升级，满级后不再上架。";
    static constexpr const char* OWNED_NOTE = "已拥有，道具效果按当前等级实时生效。";
    static constexpr const char* LADDER_HEAD = "升级阶梯";
    static constexpr const char* CURRENT_BADGE = "当前";
    static constexpr float MOBILE_WIDTH = 540.0f;
    static constexpr float PC_WIDTH = 700.0f;
    static constexpr int ICON_SIZE = 84;

    // What the card shows: the item, its owned level (0 when not owned), its maximum and, on offer, the
    // price of buying it (again).
    struct Content {
        RogueItemDef definition;
        int64_t level = 0;
        int64_t maximum = 1;
        std::optional<int64_t> price;
    };
    // Shop mode: the offer at index of today's list.
    static std::optional<Content> for_offer(const RunState& run, int64_t index);
    // Owned mode: the owned item of the id, described by the configuration (or by the owned item itself
    // when the configuration no longer lists it).
    static std::optional<Content> for_owned(const RunState& run, const std::string& item_id);
    // The first configured definition with the id.
    static std::optional<RogueItemDef> item_definition_for_id(const std::string& item_id);

    // The full-screen layer (not yet placed); close runs from the close disc, buy from the purchase
    // button of shop mode.
    static std::unique_ptr<eng::Control> build(const Content& content, const ScreenWidgets& widgets,
                                               std::function<void()> close, std::function<void()> buy);
    // The per-level panel: a row per level (a bounded window of them for a huge maximum), the current
    // one gold with its badge, passed ones warm, those still to come cool and in soft ink.
    static std::unique_ptr<eng::Control> build_item_effect_ladder(const std::string& item_id, int64_t current_level,
                                                                  int64_t maximum);
};

}  // namespace lm
