/*
 * Builds one blueprint card in its constructor, stacking an icon over a named button and keeping
 * the blueprint's id. The card connects no action itself; its owner does that through the exposed
 * button.
 */
#include "debug/stone_debug_blueprint_card.h"

#include <string>

#include "debug/stone_debug_style.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "ui/common/blueprint_icon_view.h"
#include "ui/visual/paper_style.h"

namespace lm {

// A null blueprint gives id 0 and an empty button label.
StoneDebugBlueprintCard::StoneDebugBlueprintCard(std::shared_ptr<const CraftBlueprintDef> blueprint)
    : eng::PanelContainer("StoneDebugBlueprintCard_" + std::to_string(blueprint ? blueprint->id : 0)),
      _blueprint_id(blueprint ? blueprint->id : 0) {
    // Icon 64, separation 4 and button 34 take 102 of the 108 minimum height.
    set_custom_minimum_size(MIN_SIZE);
    set_h_size_flags(eng::SIZE_EXPAND_FILL);
    add_theme_stylebox_override("panel", eng::make_style_box(StoneDebugStyle::card_box()));
    // The wheel over a card still scrolls the screen.
    set_mouse_filter(eng::MouseFilter::PASS);

    auto* column = make_child<eng::VBoxContainer>();
    column->set_separation(4);

    // Copied now, because the pointer is moved into the icon before the button is made.
    const std::string name = blueprint ? blueprint->display_name : std::string();
    _icon = column->add(std::make_unique<BlueprintIconView>());
    _icon->line_color = ICON_LINE_COLOR;
    _icon->fill_color = ICON_FILL_COLOR;
    _icon->set_custom_minimum_size(eng::Vec2f(0, ICON_HEIGHT));
    _icon->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    _icon->set_mouse_filter(eng::MouseFilter::IGNORE);
    _icon->set_blueprint(std::move(blueprint));

    _button = column->add(StoneDebugStyle::make_button(name, PaperStyle::Tone::PAPER, eng::Vec2f(0, BUTTON_HEIGHT)));
    // Uses the stored id, as the blueprint parameter is already moved from here.
    _button->set_name("StoneDebugBlueprint_" + std::to_string(_blueprint_id));
    _button->set_h_size_flags(eng::SIZE_EXPAND_FILL);
}

}  // namespace lm
