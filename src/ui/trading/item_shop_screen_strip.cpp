// The owned-items strip of the item shop: its slots, its drag and the taps on owned items.
#include "data/run_state.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/ui/box_container.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_container.h"
#include "services/game_service.h"
#include "ui/screen_context.h"
#include "ui/trading/item_icons.h"
#include "ui/trading/item_shop_screen.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/trading_widgets.h"

namespace lm {

using eng::Vec2f;

namespace {

// Side of the framed square. The level pill's offsets derive from it too, so a new value moves
// both. In a 72 high cell the square spans 4 to 60, which leaves 12 below it for the overhanging
// pill.
constexpr float ICON_SQUARE = 56.0f;

// The framed square every slot centres; owned ones are cream, free ones faint.
std::unique_ptr<eng::PanelContainer> slot_square(bool owned) {
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER, 2, 8);
    if (owned) {
        box.bg_color = PaperStyle::CREAM;
    } else {
        box.bg_color.a = 0.35;
        box.border_color.a = 0.25;
    }
    // Takes 6 off each side: 44 of the 56 remain for the 40 icon.
    box.set_content_margins(6, 6, 6, 6);
    // Ignores the mouse so that presses on the icon's frame reach the cell, which holds the input
    // handling.
    auto square = TradingWidgets::boxed_panel("ItemSlotSquare", box, eng::MouseFilter::IGNORE);
    square->set_custom_minimum_size(Vec2f(ICON_SQUARE, ICON_SQUARE));
    // Both side anchors sit on the cell's middle and the offsets run from -28 to 28, so the square
    // keeps its width and stays centred when the row stretches the cell beyond 72.
    square->set_anchor(eng::SIDE_LEFT, 0.5f);
    square->set_anchor(eng::SIDE_RIGHT, 0.5f);
    square->set_offset(eng::SIDE_LEFT, -ICON_SQUARE / 2.0f);
    square->set_offset(eng::SIDE_RIGHT, ICON_SQUARE / 2.0f);
    square->set_offset(eng::SIDE_TOP, 4.0f);
    square->set_offset(eng::SIDE_BOTTOM, 4.0f + ICON_SQUARE);
    return square;
}

// Common base of owned and free slots. It expands to share spare row width and stops mouse events
// at itself, so they don't go on to the row; each kind of slot therefore has to feed the strip's
// drag on its own.
std::unique_ptr<eng::Control> slot_cell(const std::string& name) {
    auto cell = std::make_unique<eng::Control>(name);
    cell->set_custom_minimum_size(Vec2f(ItemShopScreen::INVENTORY_SLOT_MIN_WIDTH, ItemShopScreen::INVENTORY_SLOT_HEIGHT));
    cell->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    cell->set_mouse_filter(eng::MouseFilter::STOP);
    return cell;
}

}  // namespace

// Builds the strip anew from the run's items: a head with the count, then the scroll area with its
// row of slots. The context must have a game, since its state is read straight away. The drag
// helper is a member, so it carries the scroll offset from the previous strip to this one.
std::unique_ptr<eng::Control> ItemShopScreen::owned_items_strip() {
    const RunState& run = _context.game()->state;
    const int64_t capacity = item_inventory_capacity();
    const int64_t owned = static_cast<int64_t>(run.rogue_items.size());

    auto strip = std::make_unique<eng::PanelContainer>("ItemInventoryStrip");
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER_WARM);
    box.set_content_margins(12, 8, 12, 6);
    strip->add_theme_stylebox_override("panel", eng::make_style_box(box));
    strip->set_mouse_filter(eng::MouseFilter::PASS);
    auto* column = strip->make_child<eng::VBoxContainer>();
    column->set_separation(4);
    column->set_mouse_filter(eng::MouseFilter::PASS);

    auto* head = column->make_child<eng::HBoxContainer>("ItemInventoryHead");
    head->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto title = PaperLabel::make("已有道具", 17, PaperStyle::INK);
    title->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    head->add(std::move(title));
    auto count = PaperLabel::make(eng::Log::format("本场 · %lld/%lld", eng::lld(owned), eng::lld(capacity)), 15,
                                  PaperStyle::INK_SOFT);
    count->set_name(INVENTORY_COUNT_NAME);
    head->add(std::move(count));

    auto* area = column->make_child<eng::ScrollContainer>(INVENTORY_SCROLL_NAME);
    area->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    area->set_horizontal_scroll_mode(eng::ScrollContainer::ScrollMode::AUTO);
    area->set_vertical_scroll_mode(eng::ScrollContainer::ScrollMode::DISABLED);
    area->set_custom_minimum_size(Vec2f(0, INVENTORY_SLOT_HEIGHT + 6.0f));
    area->set_mouse_filter(eng::MouseFilter::PASS);
    _inventory_scroll.bind(area, area);

    auto* row = area->make_child<eng::HBoxContainer>(INVENTORY_ROW_NAME);
    row->set_separation(0);
    row->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // Sized by capacity, not by owned items: 12 slots ask for 864. An area narrower than that
    // scrolls; in a wider one the row expands and the slots share the extra width.
    row->set_custom_minimum_size(Vec2f(static_cast<float>(capacity) * INVENTORY_SLOT_MIN_WIDTH, INVENTORY_SLOT_HEIGHT));
    row->set_mouse_filter(eng::MouseFilter::PASS);
    // Bound before the slots go in, so it reaches the row alone; the slots bind themselves.
    _inventory_scroll.bind(row, area);
    for (const RogueItemState& item : run.rogue_items) row->add(_owned_item_slot(item.item_id, item.level, area));
    // Fills up from the owned count: 3 items at capacity 8 add 5 free slots. With as many items as
    // slots, or more, the loop adds none and the owned ones all still show.
    for (int64_t i = owned; i < capacity; ++i) row->add(_owned_item_empty_slot(area));

    _inventory_area = eng::WeakRef<eng::ScrollContainer>(area);
    // Comes last, when the row already has its slots and minimum width, so that the kept offset is
    // applied to an area with content to scroll.
    _inventory_scroll.restore(area);
    return strip;
}

// An owned slot is not bound to the drag helper like a free one. Its own handler passes events to
// the helper and then decides whether the release was a tap.
std::unique_ptr<eng::Control> ItemShopScreen::_owned_item_slot(const std::string& item_id, int64_t level,
                                                                eng::ScrollContainer* scroll) {
    auto cell = slot_cell(OWNED_SLOT_PREFIX + item_id);
    eng::PanelContainer* square = cell->add(slot_square(true));
    square->add(ItemIcons::make(item_id, INVENTORY_ICON_SIZE));

    auto pill = std::make_unique<eng::PanelContainer>("ItemSlotLevel");
    eng::StyleBox box = eng::StyleBox::flat(PaperStyle::GOLD);
    box.border_color = PaperStyle::INK;
    box.set_border_width_all(1);
    box.set_corner_radius_all(8);
    box.set_content_margins(5, 0, 5, 1);
    pill->add_theme_stylebox_override("panel", eng::make_style_box(box));
    pill->set_mouse_filter(eng::MouseFilter::IGNORE);
    pill->add(PaperLabel::make(eng::Log::format("%lld级", eng::lld(level)), 12, PaperStyle::INK,
                               PaperLabel::Layout::CENTRED));
    eng::Control* placed = cell->add(std::move(pill));
    // On the square's lower right corner, reaching below it.
    placed->set_anchor(eng::SIDE_LEFT, 0.5f);
    placed->set_anchor(eng::SIDE_RIGHT, 0.5f);
    // Measured from the cell's middle, the pill runs from 6 to 38, so it ends 10 beyond the
    // square's right edge at 28.
    placed->set_offset(eng::SIDE_LEFT, ICON_SQUARE / 2.0f - 22.0f);
    placed->set_offset(eng::SIDE_RIGHT, ICON_SQUARE / 2.0f + 10.0f);
    // From 50 to 68: it overlaps the square's last 10 and hangs 8 below, still within the cell's
    // 72.
    placed->set_offset(eng::SIDE_TOP, 4.0f + ICON_SQUARE - 10.0f);
    placed->set_offset(eng::SIDE_BOTTOM, 4.0f + ICON_SQUARE + 8.0f);

    eng::Control* self = cell.get();
    eng::WeakRef<eng::ScrollContainer> area(scroll);
    // The id is captured by value, because the parameter may refer to an entry of the run's item
    // list that changes later. The area is held weakly and resolved at each event, giving null
    // once it is gone. The raw cell pointer is used only by the cell's own signal.
    cell->gui_input.connect(*cell, [this, self, item_id, area](const eng::InputEvent& event) {
        _on_owned_slot_input(event, *self, item_id, eng::alive(area));
    });
    return cell;
}

// Has no tap action, so plain binding is enough: a drag may start on a free slot as well.
std::unique_ptr<eng::Control> ItemShopScreen::_owned_item_empty_slot(eng::ScrollContainer* scroll) {
    auto cell = slot_cell(FREE_SLOT_NAME);
    cell->add(slot_square(false));
    _inventory_scroll.bind(cell.get(), scroll);
    return cell;
}

void ItemShopScreen::_on_owned_slot_input(const eng::InputEvent& event, eng::Control& slot, const std::string& item_id,
                                          eng::ScrollContainer* scroll) {
    // The strip's drag first: a release that ended a drag starts the tap suppression it then meets.
    _inventory_scroll.handle_event(event, slot, scroll);
    // A tap counts on release, of the left button or of a finger; presses and motion end here
    // after feeding the drag.
    const bool release = (event.type == eng::InputEventType::MOUSE_BUTTON &&
                          event.button_index == eng::MouseButton::LEFT && !event.pressed) ||
                         (event.type == eng::InputEventType::SCREEN_TOUCH && !event.pressed);
    // A cancelled release, a vanished scroll area or a release within the suppression that follows
    // a drag opens nothing.
    if (!release || event.canceled || !scroll || _inventory_scroll.should_ignore_tap()) return;
    _context.play_ui_click();
    show_owned_item_detail(item_id);
    slot.accept_event();
}

}  // namespace lm
