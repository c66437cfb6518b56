// The stone debug screen's craft panel: craft mode, the blueprint cards, the mould lines and the
// production preview.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/jewelry_data.h"
#include "data/stone_data.h"
#include "debug/stone_debug_blueprint_card.h"
#include "debug/stone_debug_screen.h"
#include "debug/stone_debug_style.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/check_button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "systems/runtime/game_config.h"
#include "ui/common/jewelry_thumbnail_view.h"
#include "ui/common/stone_operation_controller.h"
#include "ui/common/stone_view.h"
#include "ui/visual/paper_style.h"

namespace lm {

namespace {


// The blueprint's name, or its id as text when the catalogue has none.
std::string shape_name(const CraftShapeData& shape) {
    const auto blueprint = CraftBlueprintLibrary::get_blueprint(shape.blueprint_id);
    return blueprint ? blueprint->display_name : std::to_string(shape.blueprint_id);
}

// Falls back to the configured coefficient for the id when the catalogue has no such blueprint, so
// a mould of an unknown kind still gets a price.
double shape_workmanship(const CraftShapeData& shape) {
    const auto blueprint = CraftBlueprintLibrary::get_blueprint(shape.blueprint_id);
    return blueprint ? blueprint->workmanship_coeff : GameConfig::workmanship_for_type(shape.blueprint_id);
}

}  // namespace

// Called from _build_controls, before the first stone is generated. Until the status label below
// is set, _refresh_craft_labels returns without doing anything.
void StoneDebugScreen::_build_craft_panel(eng::VBoxContainer& column) {
    auto* panel = column.make_child<eng::VBoxContainer>("StoneDebugCraftPanel");
    panel->set_separation(8);
    panel->add(StoneDebugStyle::make_section_label("制作调试"));

    auto toggle = std::make_unique<eng::CheckButton>("StoneDebugCraftToggle", "制作模式");
    toggle->add_theme_font_size_override("font_size", StoneDebugStyle::BUTTON_FONT_SIZE);
    toggle->add_theme_color_override("font_color", StoneDebugStyle::INFO_COLOR);
    toggle->add_theme_color_override("font_hover_color", StoneDebugStyle::TITLE_COLOR);
    toggle->add_theme_color_override("font_pressed_color", StoneDebugStyle::INFO_COLOR);
    toggle->add_theme_color_override("font_hover_pressed_color", StoneDebugStyle::TITLE_COLOR);
    toggle->add_theme_color_override("switch_on_color", PaperStyle::JADE);
    toggle->set_h_size_flags(eng::SIZE_SHRINK_BEGIN);
    toggle->set_focus_mode(eng::FocusMode::NONE);
    _craft_toggle = panel->add(std::move(toggle));
    _craft_toggle->toggled.connect(*this, [this](bool on) { _on_craft_toggled(on); });

    auto* grid = panel->make_child<eng::GridContainer>("StoneDebugBlueprintGrid");
    grid->set_columns(BLUEPRINT_COLUMNS);
    grid->set_h_separation(6);
    grid->set_v_separation(6);
    grid->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // The vector holds plain pointers to buttons that the grid's cards own, so it must list only
    // the cards added below.
    _blueprint_buttons.clear();
    for (const auto& blueprint : CraftBlueprintLibrary::all_blueprints()) {
        if (!blueprint) continue;
        const int64_t id = blueprint->id;
        auto* card = grid->add(std::make_unique<StoneDebugBlueprintCard>(blueprint));
        // The id is captured by value because the loop variable is gone by the time the button is
        // pressed.
        card->button()->pressed.connect(*this, [this, id] { add_blueprint(id); });
        _blueprint_buttons.push_back(card->button());
    }

    auto* clear_row = panel->make_child<eng::HBoxContainer>("StoneDebugClearRow");
    eng::Button* clear = clear_row->add(
        StoneDebugStyle::make_button("清空蓝图", PaperStyle::Tone::WARM_RED, eng::Vec2f(120, 38)));
    clear->set_name("StoneDebugClearButton");
    clear->pressed.connect(*this, [this] { clear_blueprints(); });

    auto* action_row = panel->make_child<eng::HBoxContainer>("StoneDebugCraftActions");
    action_row->set_separation(8);
    eng::Button* appraise =
        action_row->add(StoneDebugStyle::make_button("全开估价", PaperStyle::Tone::JADE, eng::Vec2f(0, 38)));
    appraise->set_name("StoneDebugAppraiseButton");
    appraise->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // Runs the same action as the Force-open button; the estimate appears because force_open
    // refreshes the craft labels too.
    appraise->pressed.connect(*this, [this] { force_open(); });
    eng::Button* preview =
        action_row->add(StoneDebugStyle::make_button("生产预览", PaperStyle::Tone::GOLD, eng::Vec2f(0, 38)));
    preview->set_name("StoneDebugPreviewButton");
    preview->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    preview->pressed.connect(*this, [this] { run_production_preview(); });

    _craft_status_label = panel->add(StoneDebugStyle::make_info_label("蓝图: --"));
    _craft_status_label->set_name("StoneDebugCraftStatus");
    _craft_selected_label = panel->add(StoneDebugStyle::make_info_label("选中: --"));
    _craft_selected_label->set_name("StoneDebugCraftSelected");
    // One label per mould line (the first one carries the heading), so each line translates on its own.
    _craft_detail_lines = panel->make_child<eng::VBoxContainer>("StoneDebugCraftDetail");
    _craft_detail_lines->set_separation(2);
    // This label stays child 0 of the box for good. _show_detail_lines adds and removes only the
    // labels behind it.
    _craft_detail_label = _craft_detail_lines->add(StoneDebugStyle::make_info_label("明细: --"));

    auto preview_view = std::make_unique<JewelryThumbnailView>();
    preview_view->set_name("StoneDebugCraftPreview");
    preview_view->set_custom_minimum_size(eng::Vec2f(CRAFT_PREVIEW_SIZE, CRAFT_PREVIEW_SIZE));
    preview_view->set_h_size_flags(eng::SIZE_SHRINK_BEGIN);
    _craft_preview = panel->add(std::move(preview_view));
}

eng::Button* StoneDebugScreen::blueprint_button(int64_t blueprint_id) const {
    for (eng::Button* button : _blueprint_buttons) {
        // Finds the button by its name, so id 12 matches "StoneDebugBlueprint_12". The names are
        // set outside this method and must keep that form, or the lookup ends in null.
        if (button->name() == "StoneDebugBlueprint_" + std::to_string(blueprint_id)) return button;
    }
    return nullptr;
}

// ------------------------------------------------------------------------------------------------ Craft mode

void StoneDebugScreen::_on_craft_toggled(bool enabled) {
    // The mode is switched before the sync, so the moulds are handed over under the new mode.
    _stone_ops->set_craft_mode(enabled);
    _sync_craft_shapes();
    _refresh_craft_labels();
}

// Turns craft mode on if needed, adds one mould and selects it. Without a stone it does nothing,
// not even move the toggle.
void StoneDebugScreen::add_blueprint(int64_t blueprint_id) {
    if (!_stone_ops->stone) return;
    // Switching the toggle on runs its own change action.
    if (_craft_toggle && !_craft_toggle->is_pressed()) _craft_toggle->set_pressed(true);
    // Repeated because the toggle's handler does not run when the toggle is already on or not
    // built.
    _stone_ops->set_craft_mode(true);
    // A null result means no mould was added, and the selection is left alone. The sync that
    // follows reads the selection back from the controller, so its choice wins over the id stored
    // here.
    if (CraftShapeData* added = _stone_ops->add_blueprint_shape(blueprint_id)) _selected_shape_id = added->instance_id;
    _sync_craft_shapes();
    _refresh_craft_labels();
}

void StoneDebugScreen::clear_blueprints() {
    if (!_stone_ops->stone) return;
    _stone_ops->clear_craft_shapes();
    // Read back from the controller instead of assuming -1, so both sides agree after the
    // clearing.
    _selected_shape_id = _stone_ops->selected_shape_id;
    // The previewed piece came from a mould that has just been removed.
    if (_craft_preview) _craft_preview->set_jewelry(nullptr);
    _sync_craft_shapes();
    _refresh_craft_labels();
}

void StoneDebugScreen::_on_craft_shape_changed(int64_t instance_id) {
    // A negative id means nothing is selected. For other ids the controller's own selection is
    // taken, which need not be the mould that changed. No sync is needed here, as
    // _refresh_craft_labels evaluates the moulds itself.
    _selected_shape_id = instance_id >= 0 ? _stone_ops->selected_shape_id : -1;
    _refresh_craft_labels();
}

void StoneDebugScreen::_on_craft_shape_deleted() {
    // The deleted mould may have been the selected one, so the copy is renewed before the shapes
    // are synced.
    _selected_shape_id = _stone_ops->selected_shape_id;
    _sync_craft_shapes();
    _refresh_craft_labels();
}

// ------------------------------------------------------------------------------------------------ Mould lines

void StoneDebugScreen::_refresh_craft_labels() {
    // The local shared_ptr keeps the stone alive until the method ends, even if the controller
    // lets go of it meanwhile.
    const std::shared_ptr<StoneData> stone = _stone_ops->stone;
    if (!stone || !_craft_status_label) return;

    // A selection naming no mould of the stone falls back to the last mould.
    if (!stone->find_craft_shape(_stone_ops->selected_shape_id)) {
        // With moulds #1, #2 and #3 and a selection that no longer exists, #3 is chosen; a stone
        // without moulds gives -1. The controller is told as well, because the selected line below
        // looks up its id, not this copy.
        _selected_shape_id = stone->craft_shapes.empty() ? -1 : stone->craft_shapes.back()->instance_id;
        _stone_ops->set_selected_shape(_selected_shape_id);
    }
    // Has to run before the loop, which reads the region value, the crack penalty, the validity
    // and the reason of each mould.
    stone->refresh_craft_shape_evaluations();

    int64_t valid_count = 0;
    int64_t total = 0;
    std::string first_invalid_reason;
    bool any_invalid = false;
    std::vector<std::string> details;
    for (const auto& shape : stone->craft_shapes) {
        const int64_t price = JewelryData::price_for(shape->region_value, shape_workmanship(*shape), shape->crack_penalty);
        // Invalid moulds count towards the total too, while valid_count leaves them out. A valid
        // mould at 300 and an invalid one at 200 read as 1/2 valid with an estimate of 500.
        total += price;
        if (shape->is_valid) {
            ++valid_count;
        } else if (!any_invalid) {
            any_invalid = true;
            first_invalid_reason = shape->invalid_reason;
        }
        details.push_back(eng::Log::format("#%lld %s  %lld  value %.1f  裂×%.2f  %s", eng::lld(shape->instance_id),
                                    shape_name(*shape).c_str(), eng::lld(price), shape->region_value, shape->crack_penalty,
                                    shape->is_valid ? "OK" : shape->invalid_reason.c_str()));
    }
    std::string gate = stone->opened_ratio >= 1.0 ? "可生产" : "未全开";
    // An invalid mould outranks the opening state, so its reason replaces either text.
    if (any_invalid) gate = first_invalid_reason;

    _craft_status_label->set_text(eng::Log::format("蓝图: %lld/%lld 有效 · 预计 %lld · %s", eng::lld(valid_count),
                                                   eng::lld(stone->craft_shapes.size()), eng::lld(total),
                                                   gate.c_str()));
    _show_detail_lines(details);
    if (_craft_selected_label) {
        // Looked up again because the fallback above may have changed the selection. It is null
        // when the stone has no moulds.
        const CraftShapeData* selected = stone->find_craft_shape(_stone_ops->selected_shape_id);
        // The rotation is stored in radians and shown in degrees, so PI / 2 appears as 90.
        _craft_selected_label->set_text(
            selected ? eng::Log::format("选中: #%lld %s  scale %.2f  rot %.0f°  valid=%s", eng::lld(selected->instance_id),
                                        shape_name(*selected).c_str(), selected->scale, selected->rotation * 180.0 / eng::PI,
                                        selected->is_valid ? "true" : "false")
                     : std::string("选中: --"));
    }
}

void StoneDebugScreen::_show_detail_lines(const std::vector<std::string>& lines) {
    if (!_craft_detail_label || !_craft_detail_lines) return;
    _craft_detail_label->set_text(lines.empty() ? std::string("明细: --") : eng::Log::format("明细: %s", lines.front().c_str()));
    // Labels after the first: one per further line, made or dropped as the count changes.
    const size_t wanted = lines.empty() ? 0 : lines.size() - 1;
    while (static_cast<size_t>(_craft_detail_lines->child_count()) > wanted + 1) {
        // Labels are taken from the end, so the first one, which _craft_detail_label points to, is
        // not removed.
        eng::Node* last = _craft_detail_lines->child(_craft_detail_lines->child_count() - 1);
        _craft_detail_lines->remove_child(last);
    }
    while (static_cast<size_t>(_craft_detail_lines->child_count()) < wanted + 1) {
        _craft_detail_lines->add(StoneDebugStyle::make_info_label(""));
    }
    for (size_t i = 0; i < wanted; ++i) {
        // Child 0 holds the heading, so child i + 1 shows line i + 1. The cast relies on this box
        // holding nothing but labels, which any new child must respect.
        static_cast<eng::Label*>(_craft_detail_lines->child(static_cast<int>(i + 1)))->set_text(lines[i + 1]);
    }
}

// Joins the labels as they are shown, with a newline between them and none at the end. The text is
// empty before the panel is built.
std::string StoneDebugScreen::craft_detail_text() const {
    std::string text;
    if (!_craft_detail_lines) return text;
    for (int i = 0; i < _craft_detail_lines->child_count(); ++i) {
        if (i > 0) text += "\n";
        text += static_cast<eng::Label*>(_craft_detail_lines->child(i))->text();
    }
    return text;
}

// ------------------------------------------------------------------------------------------------ Production preview

void StoneDebugScreen::run_production_preview() {
    const std::shared_ptr<StoneData> stone = _stone_ops->stone;
    if (!stone) return;
    // The validity test below must see current results, not those of the last label refresh.
    stone->refresh_craft_shape_evaluations();
    // Tested before the moulds, so a stone opened to 99% with an invalid mould asks for full
    // opening first.
    if (stone->opened_ratio < 1.0) {
        if (_craft_status_label) _craft_status_label->set_text(NEEDS_FULL_OPEN_TEXT);
        return;
    }
    // Starting from false for an empty list refuses a stone without moulds, with the same message
    // as an invalid one. It also guarantees that items.front() below has an element.
    bool all_valid = !stone->craft_shapes.empty();
    for (const auto& shape : stone->craft_shapes) all_valid = all_valid && shape->is_valid;
    if (!all_valid) {
        if (_craft_status_label) _craft_status_label->set_text(INVALID_MOULDS_TEXT);
        return;
    }
    std::vector<std::shared_ptr<const JewelryData>> items;
    int64_t total = 0;
    for (const auto& shape : stone->craft_shapes) {
        auto item = std::make_shared<const JewelryData>(JewelryData::create_from_shape(*stone, *shape, 1, 1.0));
        // Adds up the selling prices of the pieces themselves, whereas the estimate in the status
        // line is computed from the moulds with price_for.
        total += item->sell_price;
        items.push_back(std::move(item));
    }
    // Only the first piece is pictured; the count and the total cover all of them. The remaining
    // pieces are released when the local list goes out of scope.
    if (_craft_preview) _craft_preview->set_jewelry(items.front());
    if (_craft_status_label) {
        _craft_status_label->set_text(
            eng::Log::format("生产预览: %lld 件，总标价 %lld", eng::lld(items.size()), eng::lld(total)));
    }
}

}  // namespace lm
