// The endless mode in the lobby: the portrait mode switch, the endless board beside the field card, its
// leaderboard entry and the endless start. All of it shows only while the endless mode is switched on.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/service_registry.h"
#include "engine/ui/center_container.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "services/save_service.h"
#include "systems/runtime/permanent_mode_config.h"
#include "ui/lobby/lobby_screen.h"
#include "ui/visual/icon_svg.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"

namespace lm {

namespace {

constexpr eng::Vec2f SWITCH_SIZE{390, 68};
constexpr float SWITCH_INSET = 6;
constexpr float LOCKED_SEGMENT_ALPHA = 0.42f;
constexpr float LOCKED_BODY_MIN_HEIGHT = 235;

// May be null when no save service is registered, so users of it in this file test the pointer or
// call permanent_unlocked() first.
SaveService* save_service() { return eng::find_service<SaveService>(); }

// A missing save service counts as locked, so a true result also means save_service() is not null.
bool permanent_unlocked() {
    SaveService* saves = save_service();
    return saves && saves->permanent_mode_unlocked();
}

}  // namespace

// ---- Mode switch ----------------------------------------------------------------------------------------

std::unique_ptr<eng::Control> LobbyScreen::_build_lobby_mode_switch() {
    auto track = std::make_unique<eng::Panel>("LobbyModeSwitch");
    track->set_custom_minimum_size(SWITCH_SIZE);
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER, 3, 999);
    box.shadow_color = eng::Color(0, 0, 0, 0.16);
    box.shadow_size = 2;
    box.shadow_offset = eng::Vec2f(1, 3);
    track->add_theme_stylebox_override("panel", eng::make_style_box(box));
    track->set_mouse_filter(eng::MouseFilter::IGNORE);

    auto thumb = _round_patch("LobbyModeSwitchThumb", PaperStyle::JADE, PaperStyle::INK);
    const bool right = _lobby_mode == MODE_PERMANENT;
    // The first four numbers are anchors and the last four are offsets. The thumb takes the right
    // half for the endless mode and the left half otherwise, drawn in by the inset on each side.
    // On a track of 390 by 68 a half is 195 wide, which leaves a thumb of 183 by 56.
    _pin(*thumb, {right ? 0.5f : 0.0f, 0.0f, right ? 1.0f : 0.5f, 1.0f, SWITCH_INSET, SWITCH_INSET, -SWITCH_INSET,
                  -SWITCH_INSET});
    // Added before the segments so that it lies behind their captions.
    track->add(std::move(thumb));

    auto segments = std::make_unique<eng::HBoxContainer>("LobbyModeSegments");
    // Without a gap the two expanding segments split the track evenly, which keeps each caption
    // over the half that the thumb covers. A separation here would shift them against the thumb's
    // 0.5 anchor.
    segments->set_separation(0);
    segments->set_mouse_filter(eng::MouseFilter::IGNORE);
    segments->add(_make_lobby_mode_segment("普通模式", MODE_NORMAL, false));
    segments->add(_make_lobby_mode_segment("无限模式", MODE_PERMANENT, !permanent_unlocked()));
    eng::HBoxContainer* placed = track->add(std::move(segments));
    placed->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    return track;
}

std::unique_ptr<eng::Button> LobbyScreen::_make_lobby_mode_segment(const std::string& text, const std::string& mode,
                                                                   bool locked) {
    const bool permanent = mode == MODE_PERMANENT;
    auto segment = std::make_unique<eng::Button>(permanent ? "LobbyModeSegmentPermanent" : "LobbyModeSegmentNormal",
                                                 text);
    segment->set_focus_mode(eng::FocusMode::NONE);
    segment->set_font_size(24);
    segment->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // Each look is replaced by an empty box so the button paints no background of its own. A look
    // left out of this list would fall back to the theme and could cover the thumb lying behind
    // it.
    const eng::StyleBoxRef none = eng::make_style_box(eng::StyleBox::empty());
    for (const char* look : {"normal", "hover", "pressed", "hover_pressed", "focus", "disabled"}) {
        segment->add_theme_stylebox_override(look, none);
    }
    // The current mode is tested before the lock, so a selected segment is drawn as selected even
    // if it is locked. It is disabled and gets no handler, since pressing it would change nothing,
    // and its disabled font colour is overridden to keep the caption in full ink.
    if (mode == _lobby_mode) {
        segment->set_disabled(true);
        PaperStyle::set_button_font_colors(*segment, PaperStyle::INK, 1.0);
        segment->add_theme_color_override("font_disabled_color", PaperStyle::INK);
    } else if (locked) {
        PaperStyle::set_button_font_colors(*segment, eng::Color(0, 0, 0, LOCKED_SEGMENT_ALPHA), 1.0);
        segment->set_default_cursor_shape(eng::CursorShape::POINTING_HAND);
        segment->pressed.connect(*this, [this] { _on_locked_permanent_segment_pressed(); });
    } else {
        PaperStyle::set_button_font_colors(*segment, PaperStyle::INK, 1.0);
        segment->set_default_cursor_shape(eng::CursorShape::POINTING_HAND);
        // mode is captured by value because the parameter is a reference that may be gone by the
        // time the button is pressed.
        segment->pressed.connect(*this, [this, mode] { _select_lobby_mode(mode); });
    }
    // Independent of the branch taken above: the dot can sit on a selected, locked or open endless
    // segment.
    if (permanent && _permanent_switch_red_dot_visible()) {
        _add_red_dot(*segment, "LobbyModeRedDot", PaperStyle::CREAM, eng::Vec2f(-22.0f, 10.0f));
    }
    return segment;
}

// Tests the lock itself instead of relying on the segment's locked state, which was fixed when the
// switch was built. A refusal leaves _lobby_mode as it is and does not rebuild.
void LobbyScreen::_select_lobby_mode(const std::string& mode) {
    if (mode == MODE_PERMANENT && !permanent_unlocked()) {
        _show_status(PermanentModeConfig::UNLOCK_COPY);
        return;
    }
    // Any text other than MODE_PERMANENT ends up as MODE_NORMAL, so _lobby_mode leaves this method
    // holding one of the two known values. It must be set before the rebuild, which reads it to
    // place the thumb and style the segments.
    _lobby_mode = mode == MODE_PERMANENT ? MODE_PERMANENT : MODE_NORMAL;
    _create_layout();
}

void LobbyScreen::_on_locked_permanent_segment_pressed() { _show_status(PermanentModeConfig::UNLOCK_COPY); }

// Two separate reasons light the dot: a reward waiting to be claimed, whether or not the mode is
// unlocked, or an unlocked mode not yet played today. Once today's run is played and nothing is
// claimable, it goes out.
bool LobbyScreen::_permanent_switch_red_dot_visible() const {
    SaveService* saves = save_service();
    if (!saves) return false;
    return saves->has_claimable_permanent_reward() ||
           (saves->permanent_mode_unlocked() && !saves->has_played_permanent_today());
}

// ---- Endless board ----------------------------------------------------------------------------------------

std::unique_ptr<eng::Control> LobbyScreen::_build_permanent_board() {
    SaveService* saves = save_service();
    auto content = std::make_unique<eng::VBoxContainer>("PermanentInvoiceContent");
    content->set_separation(12);
    content->set_mouse_filter(eng::MouseFilter::IGNORE);
    content->add(_build_permanent_card_header());
    content->add(_invoice_hairline(false));
    // The lock changes only the body of the card. The header, the first hairline, the panel and
    // the calendar badge are built in both cases, so the board keeps its frame and place when the
    // mode is unlocked.
    if (!permanent_unlocked()) {
        content->add(_permanent_locked_body());
    } else {
        // A negative balance or day from the save is shown as 0 and is not passed on to the
        // milestone calculations below.
        const int64_t gold = saves ? std::max<int64_t>(0, saves->permanent_gold_balance()) : 0;
        const int64_t highest = saves ? std::max<int64_t>(0, saves->permanent_highest_day()) : 0;
        content->add(_field_invoice_row("模式", _invoice_plain_value("无限经营")));
        auto cash = std::make_unique<eng::HBoxContainer>("PermanentCashValue");
        cash->set_separation(6);
        cash->set_mouse_filter(eng::MouseFilter::IGNORE);
        cash->add(PaperStyle::make_coin_icon(24))->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
        cash->add(PaperLabel::make(std::to_string(gold), 27, PaperStyle::INK));
        content->add(_field_invoice_row("无限模式现金", std::move(cash)));
        content->add(_field_invoice_row("当前天数", _invoice_plain_value(eng::Log::format("%lld 天", eng::lld(highest)))));
        content->add(_field_invoice_row("资金来源", _invoice_plain_value("普通结算带入", 27, PaperStyle::JADE_DEEP)));
        if (_permanent_milestones_on()) {
            content->add(_invoice_hairline(true));
            // Milestones are counted from 1, so the next one is the reached index plus one. With
            // one milestone every five days, a highest day of 12 has reached index 2, and the row
            // announces milestone 3 at day 15. The lower bound of 1 further down keeps
            // diamond_reward() from being asked about an index that has no milestone.
            const int64_t next_milestone = PermanentModeConfig::milestone_index_for_day(highest) + 1;
            content->add(_field_invoice_row(
                "下个奖励", _invoice_plain_value(eng::Log::format(
                                "%lld 天 +%lld", eng::lld(PermanentModeConfig::next_milestone_day(highest)),
                                eng::lld(PermanentModeConfig::diamond_reward(std::max<int64_t>(1, next_milestone)))))));
            content->add(_permanent_reward_action_row(highest));
        }
    }
    std::unique_ptr<eng::Control> board = _make_lobby_invoice_panel(
        std::move(content), PaperStyle::Tone::PAPER, LOBBY_INVOICE_CARD_SIZE, LOBBY_INVOICE_PERMANENT_TILT);
    board->set_name("PermanentModeBoard");
    // Without a save service the badge shows day 1, and the lower bound in the call below also
    // lifts a stored day of 0 or less to 1.
    const int64_t current_day = saves ? saves->permanent_current_day() : 1;
    _attach_lobby_invoice_calendar_badge(
        *board, _build_lobby_invoice_calendar_badge(std::max<int64_t>(1, current_day), "PermanentInvoiceCalendarBadge"));
    return board;
}

std::unique_ptr<eng::Control> LobbyScreen::_permanent_reward_action_row(int64_t highest_day) {
    // The whole row is one button whose caption is the highest day reached. Pressing it goes
    // through _open_permanent_reward_modal(), which checks the reward switch and the lock again
    // before it opens anything.
    std::unique_ptr<eng::Button> entry =
        _build_history_best_entry(eng::Log::format("%lld天", eng::lld(std::max<int64_t>(0, highest_day))),
                                  "PermanentRewardButton", [this] { _open_permanent_reward_modal(); });
    entry->set_default_cursor_shape(eng::CursorShape::POINTING_HAND);
    SaveService* saves = save_service();
    // The same condition is one of the two that light the dot on the mode switch, so a claimable
    // reward leads the player from the switch to this button.
    if (saves && saves->has_claimable_permanent_reward()) {
        _add_red_dot(*entry, "PermanentRewardRedDot", PaperStyle::CREAM, eng::Vec2f(4.0f, -6.0f));
    }
    return entry;
}

std::unique_ptr<eng::Control> LobbyScreen::_build_permanent_card_header() {
    return _build_lobby_invoice_header("无限模式", "PermanentModeTitleLabel", "守摊", "PermanentInvoiceStamp",
                                       PaperStyle::JADE_SHADOW);
}

std::unique_ptr<eng::Control> LobbyScreen::_permanent_locked_body() {
    auto body = std::make_unique<eng::VBoxContainer>("PermanentLockedBody");
    body->set_alignment(eng::BoxContainer::Alignment::CENTER);
    body->set_separation(12);
    // The minimum height stands in for the invoice rows that are absent while the mode is locked,
    // and gives the centred lock and texts room to be centred in.
    body->set_custom_minimum_size(eng::Vec2f(0.0f, LOCKED_BODY_MIN_HEIGHT));
    body->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto lock = IconSvg::make(IconSvg::Kind::LOCK, 58);
    lock->set_h_size_flags(eng::SIZE_SHRINK_CENTER);
    body->add(std::move(lock));
    body->add(PaperLabel::make(PermanentModeConfig::UNLOCK_COPY, 28, PaperStyle::INK, PaperLabel::Layout::WRAPPED_CENTRED))
        ->set_name("PermanentLockedTitle");
    body->add(PaperLabel::make("通关老街口后，无限模式会在这里继续经营。", 20, PaperStyle::INK_SOFT,
                               PaperLabel::Layout::WRAPPED_CENTRED));
    return body;
}

void LobbyScreen::_build_permanent_board_area() {
    // Before the screen has been given a size its width is 0, and the fallback area is used so the
    // arithmetic below still gives a usable position.
    const eng::Vec2f area = size().x > 0.0f ? size() : eng::Vec2f(600.0f, 1067.0f);
    const float title_bottom = _portrait_title_top() + PORTRAIT_TITLE_HEIGHT + 8.0f;
    // Room kept free below the card. With a switch height of 68 this comes to 84 + 68 + 16 = 168,
    // so it follows SWITCH_SIZE if the switch is made taller.
    const float dock_height = 84.0f + SWITCH_SIZE.y + 16.0f;
    const float block = LOBBY_INVOICE_CARD_SIZE.y + 16.0f + dock_height;
    // Height left over once the title, the card, the space below it and a margin of 32 are taken
    // off. The card is lowered by 55 % of it: 200 spare pixels put it 110 below the title. On a
    // short screen the value stops at 0, so the card starts right under the title and is never
    // pushed up over it.
    const float spare = std::max(0.0f, area.y - 32.0f - title_bottom - block);
    const float top = title_bottom + std::floor(spare * 0.55f);
    auto holder = std::make_unique<eng::CenterContainer>("PermanentBoardArea");
    holder->set_mouse_filter(eng::MouseFilter::IGNORE);
    holder->set_z_index(LAYER_CONTENT);
    holder->add(_build_permanent_board());
    eng::CenterContainer* placed = add(std::move(holder));
    _place(*placed, 0.0f, top, 0.0f, top + LOBBY_INVOICE_CARD_SIZE.y);
    // Stored in a member as a side effect of placing the card, 16 below its lower edge. Code that
    // reads _portrait_dock_top for this layout needs this method to have run first.
    _portrait_dock_top = top + LOBBY_INVOICE_CARD_SIZE.y + 16.0f;
    // The container centres the card, so its right edge is half the screen width plus half the
    // card width. The rank entry is given that lower right corner, and would drift off the card if
    // the card were no longer centred.
    const float card_right = std::floor(area.x / 2.0f) + LOBBY_INVOICE_CARD_SIZE.x / 2.0f;
    _add_permanent_rank_entry(eng::Vec2f(card_right, top + LOBBY_INVOICE_CARD_SIZE.y));
}

void LobbyScreen::_build_lobby_mode_switch_holder() {
    SaveService* saves = save_service();
    // Without a save service, or with the endless mode switched off, no switch is added and the
    // player is offered no way to change mode here.
    if (!saves || !saves->infinite_mode_enabled()) return;
    auto holder = std::make_unique<eng::CenterContainer>("LobbyModeSwitchHolder");
    holder->set_mouse_filter(eng::MouseFilter::IGNORE);
    holder->set_z_index(LAYER_CONTENT + 2);
    holder->add(_build_lobby_mode_switch());
    eng::CenterContainer* placed = add(std::move(holder));
    // Anchored to the bottom edge across the full width. The offsets run from -96 to -28, which is
    // exactly the switch height of 68 with 28 left free beneath it, so the switch keeps its
    // distance from the bottom on any screen height.
    _pin(*placed, {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, -SWITCH_SIZE.y - 28.0f, 0.0f, -28.0f});
}

// ---- Leaderboard and start ----------------------------------------------------------------------------------

eng::Json LobbyScreen::_permanent_field_record() const {
    // Without a save service the record is built from the defaults of permanent_field(). Otherwise
    // it carries the current day and the gold held at the moment of the call.
    SaveService* saves = save_service();
    if (!saves) return PermanentModeConfig::permanent_field();
    return PermanentModeConfig::permanent_field(saves->permanent_current_day(), saves->permanent_gold_balance());
}

void LobbyScreen::_add_permanent_rank_entry(const eng::Vec2f& card_corner) {
    _add_field_rank_entry(_permanent_field_record(), card_corner);
}

// The record is built anew at the press rather than kept from when the entry was added, so it
// reflects the save as it is now.
void LobbyScreen::_on_permanent_rank_pressed() { _on_field_rank_pressed(_permanent_field_record()); }

}  // namespace lm
