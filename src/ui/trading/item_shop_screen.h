// The item shop, the last phase of an ordinary day: today's offers as cards (price and buy button, a
// tap opens the item's detail), blank slots up to the day's slot count, the owned items in a strip that
// scrolls sideways by drag (a tap on an owned item opens its detail), the cash reroll on the desktop
// layout and the way on to the next day. The detail selection, the strip's offset and its drag outlive
// the rebuilds; the detail overlay is built again from the run at each of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/rogue_item_def.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "engine/ui/scroll_container.h"
#include "ui/main_screen_part.h"
#include "ui/trading/trading_drag_scroll.h"

namespace eng {
struct InputEvent;
}

namespace lm {

class ScreenContext;

class ItemShopScreen : public PhaseScreen {
public:
    static constexpr int64_t ITEM_INVENTORY_TAP_SUPPRESS_MSEC = 180;
    static constexpr float INVENTORY_SLOT_MIN_WIDTH = 72.0f;
    static constexpr float INVENTORY_SLOT_HEIGHT = 72.0f;
    static constexpr int INVENTORY_ICON_SIZE = 40;
    static constexpr int CARD_ICON_SIZE = 64;
    static constexpr int64_t LEVEL_CHIP_TEXT_ONLY_ABOVE = 99;
    static constexpr float FOOTER_COLUMN_WIDTH = 190.0f;

    static constexpr const char* BANNER_TITLE = "货郎挑担";
    static constexpr const char* BANNER_SUB = "每日 %d 件 · 重复购买可升级";
    static constexpr const char* BANNER_SUB_PERMANENT = "无限道具保留 · 普通道具卖完即止 · 重复购买升级";
    static constexpr const char* CONTINUE_TARGET = "TutorialTargetShopContinue";
    static constexpr const char* BUY_TARGET = "TutorialTargetShopBuy";
    static constexpr const char* OFFERS_SCROLL_NAME = "ItemShopOffersScroll";
    static constexpr const char* CARD_PREFIX = "ItemShopCard_";
    static constexpr const char* BUY_PREFIX = "ItemShopBuyButton_";
    static constexpr const char* BOUGHT_PREFIX = "ItemShopBoughtButton_";
    static constexpr const char* EMPTY_SLOT_NAME = "ItemShopEmptySlot";
    static constexpr const char* REROLL_NAME = "ItemShopRerollButton";
    static constexpr const char* INVENTORY_SCROLL_NAME = "ItemInventoryScroll";
    static constexpr const char* INVENTORY_ROW_NAME = "ItemInventoryRow";
    static constexpr const char* INVENTORY_COUNT_NAME = "ItemInventoryCount";
    static constexpr const char* OWNED_SLOT_PREFIX = "ItemInventorySlot_";
    static constexpr const char* FREE_SLOT_NAME = "ItemInventoryEmptySlot";

    explicit ItemShopScreen(ScreenContext& context);

    // ---- Hooks of the frame --------------------------------------------------------------------------
    std::vector<PartRequest> answers() const override { return {PartRequest::CLEAR_ITEM_DETAIL_SELECTION}; }
    void reset_on_route() override;
    void on_phase_changed() override;
    void clear_item_detail_selection() override;
    void before_rebuild(Phase phase) override;
    void drop_view_references() override;
    void render(Phase phase) override;
    void after_render(Phase phase) override;

    // ---- Builders --------------------------------------------------------------------------------------
    std::unique_ptr<eng::Control> shop_section_banner(const std::string& title, const std::string& sub) const;
    std::unique_ptr<eng::Control> item_card(const RogueItemDef& definition, int64_t index);
    // "Lv level/maximum", or "Lv level" alone for a maximum above 99.
    static std::unique_ptr<eng::Control> item_card_level_chip(int64_t level, int64_t maximum);
    static std::unique_ptr<eng::Control> empty_shop_slot();
    std::unique_ptr<eng::Control> owned_items_strip();
    // Slots of the strip: the configured item count (in an endless-mode run at least 12 and room for
    // its three lasting items), at least 1.
    int64_t item_inventory_capacity() const;

    // ---- The detail selection ----------------------------------------------------------------------------
    void show_item_detail(int64_t index);
    void show_owned_item_detail(const std::string& item_id);
    // The close disc: the click, no selection, the overlay gone (no rebuild: the shop under it is current).
    void close_item_detail();
    // The detail's purchase: a bought offer leaves the detail; the view is rebuilt either way.
    void buy_detail_shop_item_by_coin();

    // ---- Looking in (tests) ------------------------------------------------------------------------------
    int64_t shop_detail_item_index() const { return _shop_detail_item_index; }
    const std::string& owned_item_detail_id() const { return _owned_item_detail_id; }
    eng::Control* item_detail_overlay() const { return eng::alive(_item_detail_overlay); }
    TradingDragScroll& inventory_scroll() { return _inventory_scroll; }
    eng::ScrollContainer* inventory_area() const { return eng::alive(_inventory_area); }

private:
    void _render_offers(eng::Control& parent, bool landscape);
    std::unique_ptr<eng::Control> _owned_item_slot(const std::string& item_id, int64_t level, eng::ScrollContainer* scroll);
    std::unique_ptr<eng::Control> _owned_item_empty_slot(eng::ScrollContainer* scroll);
    void _on_owned_slot_input(const eng::InputEvent& event, eng::Control& slot, const std::string& item_id,
                              eng::ScrollContainer* scroll);
    void _mount_item_detail_overlay();
    void _clear_item_detail_overlay();
    void _clear_item_detail_selection();

    ScreenContext& _context;
    int64_t _shop_detail_item_index = -1;
    std::string _owned_item_detail_id;
    eng::WeakRef<eng::Control> _item_detail_overlay;
    TradingDragScroll _inventory_scroll;
    eng::WeakRef<eng::ScrollContainer> _inventory_area;
};

}  // namespace lm
