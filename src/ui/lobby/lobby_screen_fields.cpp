// Field selection: browsing with the arrows, the portrait carousel with its page dots, the desktop level
// select, the scaled card display and the history-best entry of a card.
#include <algorithm>

#include "engine/ui/panel.h"
#include "engine/ui/scene_tree.h"
#include "platform/leaderboard_service.h"
#include "services/save_service.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/permanent_mode_config.h"
#include "systems/runtime/rule_file.h"
#include "ui/lobby/lobby_screen.h"
#include "ui/services/mini_game_layout_service.h"
#include "ui/visual/icon_svg.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"

namespace lm {

namespace {

constexpr int ARROW_SIZE = 56;
constexpr float DOT_SIZE = 10;
constexpr float DOT_PILL_WIDTH = 30;
constexpr float PORTRAIT_DOTS_HEIGHT = 30;
constexpr float HISTORY_BEST_HEIGHT = 56;

// The selected page is a 30 x 10 pill, the others are 10 x 10. A radius of half the height rounds
// both fully, so an unselected dot is a circle.
std::unique_ptr<eng::Panel> page_dot(bool selected) {
    auto dot = std::make_unique<eng::Panel>(selected ? "LobbyPageDotSelected" : "LobbyPageDot");
    eng::StyleBox box = eng::StyleBox::flat(selected ? PaperStyle::INK : eng::Color(0.106, 0.106, 0.106, 0.28));
    box.set_corner_radius_all(DOT_SIZE / 2.0f);
    dot->add_theme_stylebox_override("panel", eng::make_style_box(box));
    dot->set_custom_minimum_size(eng::Vec2f(selected ? DOT_PILL_WIDTH : DOT_SIZE, DOT_SIZE));
    dot->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    dot->set_mouse_filter(eng::MouseFilter::IGNORE);
    return dot;
}

}  // namespace

// ---- Browsing ------------------------------------------------------------------------------------------

void LobbyScreen::_on_prev_field() {
    // The saved run belongs to one field, so browsing is refused here too and does not rely on the
    // arrow being disabled.
    if (_save_locked) return;
    _selected_index = LobbyRules::browse(_selected_index, static_cast<int64_t>(_fields.size()), -1);
    // The card, dots and start button all depend on the index, so the layout is rebuilt after the
    // change.
    _create_layout();
}

void LobbyScreen::_on_next_field() {
    if (_save_locked) return;
    _selected_index = LobbyRules::browse(_selected_index, static_cast<int64_t>(_fields.size()), +1);
    _create_layout();
}

// Makes one browsing arrow for either layout. The lock state is read at creation, so a change of
// _save_locked shows on the arrows only after they are built again.
std::unique_ptr<eng::Button> LobbyScreen::_make_field_arrow(bool next, const std::string& name) {
    auto arrow = LobbyHomeStyle::make_icon_button(next ? "›" : "‹", PaperStyle::Tone::PAPER_WARM, ARROW_SIZE);
    arrow->set_name(name);
    arrow->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    arrow->set_tooltip_text(next ? "下一个摊位" : "上一个摊位");
    if (_save_locked) {
        // The saved run pins the field.
        arrow->set_disabled(true);
        arrow->set_modulate(eng::Color(1, 1, 1, LOCKED_ARROW_ALPHA));
    } else {
        arrow->set_default_cursor_shape(eng::CursorShape::POINTING_HAND);
    }
    arrow->pressed.connect(*this, [this, next] { next ? _on_next_field() : _on_prev_field(); });
    return arrow;
}

// ---- Portrait carousel ---------------------------------------------------------------------------------

void LobbyScreen::_build_field_carousel() {
    // Before the lobby has been given a width, the design size stands in, so the positions below
    // are still usable.
    const eng::Vec2f area = size().x > 0.0f ? size() : eng::Vec2f(static_cast<float>(MiniGameLayoutService::DESIGN_WIDTH), 1280.0f);
    // The card row, dots and dock share the height under the title; the block sits a little below the
    // middle of what is left, as the tape and the calendar badge reach above the card.
    const float title_bottom = _portrait_title_top() + PORTRAIT_TITLE_HEIGHT + 8.0f;
    // Space reserved for the dock, slightly more than it takes: 150 for the 146 of two buttons, 84
    // for the single 78 one.
    const float dock_height = _save_locked ? 150.0f : 84.0f;
    // The 30 + 16 between card and dock must match the steps further down: the dots start 6 below
    // the card, and the dock 30 + 10 below that, also 46.
    const float block = LOBBY_INVOICE_CARD_SIZE.y + PORTRAIT_DOTS_HEIGHT + 16.0f + dock_height;
    // Keeps 32 free at the bottom. On a short screen the spare height is clamped to 0, so the row
    // starts at the title's lower limit instead of moving up into it.
    const float spare = std::max(0.0f, area.y - 32.0f - title_bottom - block);
    // With 200 spare, 110 go above the card row and 90 stay below the block.
    const float row_top = title_bottom + std::floor(spare * 0.55f);

    auto row = std::make_unique<eng::HBoxContainer>("LobbyFieldCarousel");
    row->set_alignment(eng::BoxContainer::Alignment::CENTER);
    row->set_separation(8);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    row->set_z_index(LAYER_CONTENT);
    _prev_arrow = eng::WeakRef<eng::Button>(row->add(_make_field_arrow(false, "LobbyPrevArrow")));
    // Just the shown field gets a card; the other fields appear only as dots.
    row->add(_build_field_card(_shown_field()));
    _next_arrow = eng::WeakRef<eng::Button>(row->add(_make_field_arrow(true, "LobbyNextArrow")));
    eng::HBoxContainer* placed_row = add(std::move(row));
    _place(*placed_row, 0.0f, row_top, 0.0f, row_top + LOBBY_INVOICE_CARD_SIZE.y);

    auto dots = std::make_unique<eng::HBoxContainer>("LobbyPageDots");
    dots->set_alignment(eng::BoxContainer::Alignment::CENTER);
    dots->set_separation(8);
    dots->set_mouse_filter(eng::MouseFilter::IGNORE);
    dots->set_z_index(LAYER_CONTENT + 1);
    // One dot per field. The index is cast because _selected_index is compared as a signed number.
    for (size_t i = 0; i < _fields.size(); ++i) dots->add(page_dot(static_cast<int64_t>(i) == _selected_index));
    eng::HBoxContainer* placed_dots = add(std::move(dots));
    const float dots_top = row_top + LOBBY_INVOICE_CARD_SIZE.y + 6.0f;
    _place(*placed_dots, 0.0f, dots_top, 0.0f, dots_top + PORTRAIT_DOTS_HEIGHT - 6.0f);
    // Handed over to _build_start_dock, which reads this member for its top edge.
    _portrait_dock_top = dots_top + PORTRAIT_DOTS_HEIGHT + 10.0f;
    // The card's middle is the middle of the area because the row is centred and has an equal
    // arrow and gap on both sides. Half the card width further right is its right edge.
    const float card_right = std::floor(area.x / 2.0f) + LOBBY_INVOICE_CARD_SIZE.x / 2.0f;
    _add_field_rank_entry(_shown_field(), eng::Vec2f(card_right, row_top + LOBBY_INVOICE_CARD_SIZE.y));
}

// ---- Desktop level select ------------------------------------------------------------------------------

void LobbyScreen::_build_pc_level_select_layout() {
    // One centred column holds the card row and the dock. The rank button is not part of it: it is
    // placed on the lobby itself, so its position has to be calculated at the end.
    auto column = std::make_unique<eng::VBoxContainer>("PCLevelSelectLayout");
    column->set_alignment(eng::BoxContainer::Alignment::CENTER);
    column->set_separation(14);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    column->set_z_index(LAYER_CONTENT);
    column->add(_build_pc_level_info_section());

    auto controls = std::make_unique<eng::VBoxContainer>("PCLevelSelectControls");
    controls->set_custom_minimum_size(eng::Vec2f(PC_LEVEL_SELECT_CTA_SIZE.x, 0.0f));
    controls->set_h_size_flags(eng::SIZE_SHRINK_CENTER);
    controls->set_mouse_filter(eng::MouseFilter::IGNORE);
    controls->add(_build_pc_centered_start_dock());
    column->add(std::move(controls));

    // The band is laid out for the 1280 x 720 design; a taller window shows it in its middle.
    const eng::Vec2f area = size().x > 0.0f ? size() : eng::Vec2f(PC_DESIGN_SIZE);
    // A window 900 high moves the band down by (900 - 720) / 2 = 90. At 720 or less the shift is
    // 0, so the band never moves up.
    const float band_top = PC_LEVEL_SELECT_TOP + std::max(0.0f, std::floor((area.y - PC_DESIGN_SIZE.y) / 2.0f));
    const float band_bottom = band_top + (PC_LEVEL_SELECT_BOTTOM - PC_LEVEL_SELECT_TOP);
    eng::VBoxContainer* placed = add(std::move(column));
    _place(*placed, 0.0f, band_top, 0.0f, band_bottom);

    // The column centres its content in the band: the card's corner follows from the content height.
    const eng::Vec2f card = LOBBY_INVOICE_CARD_SIZE * PC_LEVEL_SELECT_CARD_SCALE;
    // The 12 repeats the separation set in _make_start_dock; a change there has to be made here as
    // well, or the rank button drifts off the card.
    const float dock = _save_locked ? PC_LEVEL_SELECT_CTA_SIZE.y + 12.0f + PC_LEVEL_SELECT_SECONDARY_CTA_SIZE.y
                                    : PC_LEVEL_SELECT_CTA_SIZE.y;
    // Repeats the column's own centring by hand: card height, the column separation of 14 and the
    // dock height are taken from the band, and half of the rest lies above the card. New content
    // in the column must be added to this sum.
    const float content_top = band_top + std::floor((band_bottom - band_top - (card.y + 14.0f + dock)) / 2.0f);
    const float width = area.x;
    _add_field_rank_entry(_shown_field(), eng::Vec2f(std::floor(width / 2.0f) + card.x / 2.0f, content_top + card.y));
}

std::unique_ptr<eng::Control> LobbyScreen::_build_pc_level_info_section() {
    auto row = std::make_unique<eng::HBoxContainer>("PCLevelInfoSection");
    row->set_alignment(eng::BoxContainer::Alignment::CENTER);
    row->set_separation(28);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    // The arrows are kept as weak references, as in the portrait carousel; the row owns them.
    _prev_arrow = eng::WeakRef<eng::Button>(row->add(_make_field_arrow(false, "PCLevelPrevArrow")));
    row->add(_make_pc_level_card_display(_build_field_card(_shown_field()), "FieldIntroCard"));
    _next_arrow = eng::WeakRef<eng::Button>(row->add(_make_field_arrow(true, "PCLevelNextArrow")));
    return row;
}

std::unique_ptr<eng::Control> LobbyScreen::_make_pc_level_card_display(std::unique_ptr<eng::Control> card,
                                                                       const std::string& public_name) {
    // The holder takes part in the row layout in place of the card. It reserves the scaled size,
    // while the card inside keeps its own size and is only drawn scaled.
    auto holder = std::make_unique<eng::Control>(public_name);
    holder->set_custom_minimum_size(LOBBY_INVOICE_CARD_SIZE * PC_LEVEL_SELECT_CARD_SCALE);
    holder->set_mouse_filter(eng::MouseFilter::PASS);
    // Parts of the card reach beyond its edge, so the holder must not cut them off.
    holder->set_clip_contents(false);
    // Without a card the empty holder still keeps its place between the arrows.
    if (!card) return holder;
    // The field id is repeated on the holder, so code that finds the outer node by its public name
    // can read it there.
    if (card->has_meta("field_id")) holder->set_meta("field_id", card->get_meta("field_id"));
    card->set_name(public_name + "Visual");
    card->set_anchors_and_offsets_preset(eng::LayoutPreset::TOP_LEFT);
    // With the pivot at the top left corner, scaling leaves that corner in place and the card
    // covers the holder exactly; a centred pivot would shift it.
    card->set_pivot_offset(eng::Vec2f());
    card->set_scale(eng::Vec2f(PC_LEVEL_SELECT_CARD_SCALE, PC_LEVEL_SELECT_CARD_SCALE));
    holder->add(std::move(card));
    return holder;
}

// ---- Field leaderboard ---------------------------------------------------------------------------------

void LobbyScreen::_add_field_rank_entry(const eng::Json& field, const eng::Vec2f& card_corner) {
    // Both layouts call this unconditionally; whether there is a rank button at all is decided
    // here.
    if (!_is_leaderboard_visible()) return;
    auto button = std::make_unique<eng::Button>("FieldRankButton");
    button->set_focus_mode(eng::FocusMode::NONE);
    button->set_tooltip_text("排行榜");
    button->set_default_cursor_shape(eng::CursorShape::POINTING_HAND);
    PaperStyle::set_button_looks(*button, LobbyHomeStyle::button_box(PaperStyle::Tone::GOLD, false),
                                 LobbyHomeStyle::button_box(PaperStyle::Tone::GOLD, true), nullptr);
    button->set_meta("field_id", RuleFile::value_text(field, "id"));
    button->set_meta("rank_board_id", FieldConfig::rank_board_id(field));
    button->set_z_index(LAYER_CONTENT + 5);
    auto column = std::make_unique<eng::VBoxContainer>();
    column->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    column->set_alignment(eng::BoxContainer::Alignment::CENTER);
    column->set_separation(0);
    // The icon column covers the whole button, so it must ignore the mouse for presses to reach
    // the button.
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto trophy = IconSvg::make(IconSvg::Kind::TROPHY, 30);
    trophy->set_h_size_flags(eng::SIZE_SHRINK_CENTER);
    column->add(std::move(trophy));
    column->add(PaperLabel::make("排行", 16, PaperStyle::INK, PaperLabel::Layout::CENTRED));
    button->add(std::move(column));
    // The handler captures its own record by value, because the field parameter is a reference
    // that may no longer be valid when the button is pressed.
    const eng::Json record = field;
    button->pressed.connect(*this, [this, record] { _on_field_rank_pressed(record); });
    eng::Button* placed = add(std::move(button));
    // Over the corner, hanging out past both edges so the history best stays readable.
    _place(*placed, card_corner.x - 30.0f, card_corner.y - 44.0f, card_corner.x + 44.0f, card_corner.y + 28.0f);
}

void LobbyScreen::_on_field_rank_pressed(const eng::Json& field) {
    // _rank_opening blocks further presses while a request is running, and without a tree there is
    // no scheduler to run it on.
    if (!_is_leaderboard_visible() || _rank_opening || !tree()) return;
    _rank_opening = true;
    // The coroutine can outlast this call and the lobby, so it gets a weak reference and its own
    // field record instead of relying on this object.
    tree()->scheduler().spawn(_open_field_rank(eng::WeakRef<LobbyScreen>(this), field));
}

eng::Task<> LobbyScreen::_open_field_rank(eng::WeakRef<LobbyScreen> self, eng::Json field) {
    const std::string field_id = RuleFile::value_text(field, "id");
    // Stands as the result when there is no leaderboard service, so the message below is still
    // produced.
    eng::Json result = LeaderboardService::skip_result("tt_unavailable", "");
    if (auto* board = eng::find_service<LeaderboardService>()) result = co_await board->show_field_rank(field_id);
    // The lobby may have been destroyed during the wait, so it is looked up again before its first
    // use. If it is gone, there is no flag to reset and nowhere to show a message.
    LobbyScreen* lobby = eng::alive(self);
    if (!lobby) co_return;
    // Cleared whatever the result was, so a failed request does not block the button for good.
    lobby->_rank_opening = false;
    SaveService* saves = eng::find_service<SaveService>();
    // The local bests are read after the wait, so they are current when the message is built;
    // without a save service they count as 0.
    const std::string message = LobbyRules::field_rank_message(
        result, PermanentModeConfig::is_permanent_field(field), FieldConfig::rank_board_id(field),
        saves ? saves->field_best_score(field_id) : 0, saves ? saves->permanent_highest_day() : 0);
    lobby->_show_status(message);
}

// ---- History-best entry --------------------------------------------------------------------------------

std::unique_ptr<eng::Button> LobbyScreen::_build_history_best_entry(const std::string& value_text,
                                                                    const std::string& node_name,
                                                                    std::function<void()> action) {
    // An empty node name falls back to a default, so the entry can still be found by name.
    auto entry = std::make_unique<eng::Button>(node_name.empty() ? std::string("HistoryBestEntry") : node_name);
    entry->set_focus_mode(eng::FocusMode::NONE);
    entry->set_custom_minimum_size(eng::Vec2f(0.0f, HISTORY_BEST_HEIGHT));
    entry->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // Every state is the same note box, so a display-only entry looks like an active one.
    const eng::StyleBoxRef box = eng::make_style_box(LobbyHomeStyle::note_box(PaperStyle::Tone::PAPER_WARM));
    for (const char* look : {"normal", "hover", "pressed", "hover_pressed", "focus", "disabled"}) {
        entry->add_theme_stylebox_override(look, box);
    }
    auto row = std::make_unique<eng::HBoxContainer>();
    row->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    // Insets the text by 18 on both sides; the right offset is negative because it is measured
    // from the right edge.
    row->set_offset(eng::SIDE_LEFT, 18);
    row->set_offset(eng::SIDE_RIGHT, -18);
    row->set_separation(8);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    eng::Label* label = row->add(PaperLabel::make("历史最佳：", 22, PaperStyle::INK));
    label->set_name("HistoryBestLabel");
    // The label takes the free width and pushes the value to the right end.
    label->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    eng::Label* value = row->add(PaperLabel::make(value_text, 28, PaperStyle::JADE_DEEP));
    value->set_name("HistoryBestValue");
    entry->add(std::move(row));
    // An empty function means display only: the entry is disabled and nothing is connected.
    if (action) {
        entry->pressed.connect(*this, std::move(action));
    } else {
        entry->set_disabled(true);
    }
    return entry;
}

}  // namespace lm
