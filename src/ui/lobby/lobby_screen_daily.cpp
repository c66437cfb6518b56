// The daily sign-in: the state by local calendar date, the side entry slots, the sign-in entry and its
// modal, the delayed arming of the modal's buttons, the claim and the streak repair by advertisement.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/service_registry.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/scene_tree_timer.h"
#include "platform/platform_service.h"
#include "services/economy_service.h"
#include "services/save_service.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/monetization_config.h"
#include "systems/runtime/permanent_mode_config.h"
#include "ui/lobby/lobby_screen.h"
#include "ui/services/mini_game_layout_service.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/popup_style.h"

namespace lm {

namespace {

constexpr int ENTRY_ICON_SIZE = 64;
// Size before DAILY_MODAL_DIAMOND_SCALE is applied.
constexpr int MODAL_DIAMOND_BASE = 36;
// A width of 0 leaves the width to the column, which the buttons fill.
constexpr eng::Vec2f MODAL_BUTTON_SIZE{0, 60};

// Looked up anew on each call and possibly null, so callers check it or call daily_login_on first.
SaveService* save_service() { return eng::find_service<SaveService>(); }

// True also means that the save service exists. Methods below rely on this and use their own saves
// pointer without another null test once this has passed.
bool daily_login_on() {
    const SaveService* saves = save_service();
    return saves && saves->daily_login_enabled();
}

// Pays a sign-in: diamonds (nothing for 0) and, above 0, endless cash.
void pay_daily_reward(int64_t diamonds, int64_t gold) {
    auto* economy = eng::find_service<EconomyService>();
    if (!economy) return;
    economy->earn_diamonds(diamonds);
    if (gold > 0) economy->earn_permanent_gold(gold);
}

std::unique_ptr<eng::Label> centred(const std::string& text, int font_size, const eng::Color& color,
                                    const char* name) {
    auto label = PaperLabel::make(text, font_size, color, PaperLabel::Layout::CENTRED);
    label->set_name(name);
    return label;
}

}  // namespace

// ---- State ---------------------------------------------------------------------------------------------

LobbyScreen::DailyRewardParts LobbyScreen::_daily_login_reward_parts(int64_t streak_count) {
    // The reward grows by one step for each day after the first, up to the cap. With a base of 10,
    // a step of 5 and a maximum of 30, day 3 has two extra days and pays 10 + 10 = 20, while day 9
    // would add 40 but is held to 10 + 20 = 30.
    DailyRewardParts parts;
    const int64_t base = FieldConfig::daily_login_base_reward();
    // A configured maximum below the base is raised to the base, so the room for the bonus is
    // never negative.
    const int64_t cap = std::max(base, FieldConfig::daily_login_max_reward());
    const int64_t step = std::max<int64_t>(0, FieldConfig::daily_login_step_reward());
    // Streaks of 0 and 1 both give no extra days and so the plain base reward.
    const int64_t extra_days = std::max<int64_t>(0, streak_count - 1);
    // Both factors are bounded by the configuration's ranges, but a long streak must not overflow.
    const int64_t room = cap - base;
    parts.base_reward = base;
    // Divides before it multiplies: the product is formed just when it fits into the room. With a
    // room of 20 and a step of 5, more than 4 extra days take the whole room at once. The step > 0
    // test comes first to keep zero out of the division; a zero step gives no bonus.
    parts.streak_bonus = step > 0 && extra_days > room / step ? room : std::min(room, extra_days * step);
    parts.reward = base + parts.streak_bonus;
    return parts;
}

// Works out everything the entry, the modal and the payments need from the stored date and streak,
// without changing them. Each caller takes a fresh copy, so no derived value has to be kept up to
// date.
LobbyScreen::DailyLoginState LobbyScreen::_daily_login_state() const {
    DailyLoginState state;
    SaveService* saves = save_service();
    // With the sign-in off or no save service, the untouched default state is returned.
    if (!saves || !saves->daily_login_enabled()) return state;
    const std::string stored_date = saves->daily_login_date();
    const int64_t streak = saves->daily_login_streak_count();
    const std::string today = SaveService::today_key();
    const bool claimed_today = stored_date == today;
    const bool continued = stored_date == SaveService::yesterday_key();
    // A player who has never signed in has an empty date and therefore no broken streak to repair.
    const bool broken = !stored_date.empty() && streak > 0 && !claimed_today && !continued;

    state.streak_count = streak;
    // With a stored streak of 4: signed in today it stays 4, signed in yesterday it becomes 5, and
    // after a longer gap it starts again at 1.
    state.next_streak_count = claimed_today ? streak : continued ? eng::sat_add(streak, 1) : 1;
    // The repair goes on as if no day had been missed, so a broken streak of 4 becomes 5. The
    // saturating addition keeps a huge stored value from wrapping round.
    state.repair_next_streak_count = std::max<int64_t>(1, eng::sat_add(streak, 1));
    const DailyRewardParts next = _daily_login_reward_parts(state.next_streak_count);
    state.base_reward = next.base_reward;
    state.streak_bonus = next.streak_bonus;
    state.reward = next.reward;
    state.repair_reward = _daily_login_reward_parts(state.repair_next_streak_count).reward;
    // Endless cash is offered once that mode is unlocked; until then both gold fields keep their
    // defaults.
    if (saves->permanent_mode_unlocked()) {
        const int64_t day = saves->permanent_current_day();
        state.permanent_gold_reward = PermanentModeConfig::sign_gold(std::max<int64_t>(1, state.next_streak_count), day);
        state.repair_permanent_gold_reward =
            PermanentModeConfig::sign_gold(std::max<int64_t>(1, state.repair_next_streak_count), day);
    }
    state.claimable = !claimed_today;
    state.broken_streak = broken;
    // A broken streak implies that today is unclaimed, so whenever a repair is available the
    // ordinary claim is too. The player chooses between them.
    state.repair_available = broken;
    // Counts from zero: the first day of a streak has index 0.
    state.day_index = std::max<int64_t>(0, state.next_streak_count - 1);
    return state;
}

// Nothing is claimable while the sign-in is switched off.
bool LobbyScreen::_daily_login_has_pending() const { return _daily_login_state().claimable; }

// ---- Side entry slots ----------------------------------------------------------------------------------

void LobbyScreen::_place_side_entry(eng::Control& slot, int index, const eng::Vec2f& slot_size) const {
    // Slots are stacked downwards, so index 0 is at the top and index 1 one entry height plus one
    // gap lower.
    const float step = static_cast<float>(index) * (SIDE_ENTRY_HEIGHT + SIDE_ENTRY_GAP);
    float left = SIDE_ENTRY_LEFT;
    float top = 0;
    if (_is_pc_landscape_viewport()) {
        // Outside the tree there is no viewport to ask, so the screen's own width is used.
        const float width = tree() ? tree()->viewport_size().x : size().x;
        // Places the slot 20 from the right edge: in a viewport 1280 wide, a slot of 100 starts at
        // 1160. In a very narrow one it starts no further left than 20.
        left = std::max(20.0f, width - slot_size.x - 20.0f);
        top = 104.0f + step;
    } else {
        const auto* layout = eng::find_service<MiniGameLayoutService>();
        const float safe = static_cast<float>(layout ? layout->get_top_safe_margin()
                                                     : MiniGameLayoutService::DEFAULT_TOP_SAFE_MARGIN);
        top = safe + SIDE_ENTRY_TOP_OFFSET + step;
    }
    // All anchors are zero, so the offsets are plain coordinates from the screen's top-left
    // corner.
    _pin(slot, {0.0f, 0.0f, 0.0f, 0.0f, left, top, left + slot_size.x, top + slot_size.y});
}

// ---- Side entry ----------------------------------------------------------------------------------------

std::unique_ptr<eng::Button> LobbyScreen::_make_side_entry(const char* name, int layer, const eng::Texture& icon,
                                                          const char* icon_name, int icon_size,
                                                          std::unique_ptr<eng::Control> lines) {
    // Builds a button that draws nothing of its own. Its look comes from the picture and the paper
    // slip, which ignore the mouse so that a press anywhere on them reaches the button.
    auto entry = std::make_unique<eng::Button>(name);
    entry->set_focus_mode(eng::FocusMode::NONE);
    // One empty style box is shared by all the states below, so neither hover, focus nor press
    // draws a frame.
    const eng::StyleBoxRef none = eng::make_style_box(eng::StyleBox::empty());
    for (const char* look : {"normal", "hover", "pressed", "hover_pressed", "focus", "disabled"}) {
        entry->add_theme_stylebox_override(look, none);
    }
    entry->set_z_index(layer);
    entry->set_default_cursor_shape(eng::CursorShape::POINTING_HAND);
    // The picture at the top, centred; the slip with the lines at the bottom may overlap its clear margin.
    if (icon) {
        auto picture = std::make_unique<eng::TextureRect>(icon_name);
        picture->set_texture(icon);
        picture->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
        picture->set_stretch_mode(eng::TextureRect::StretchMode::KEEP_ASPECT_CENTERED);
        picture->set_mouse_filter(eng::MouseFilter::IGNORE);
        const float half = static_cast<float>(icon_size) / 2.0f;
        // Centres the picture in the space above the slip. If the entry were 120 high with a slip
        // of 44, an icon of 64 would start at (120 - 44 - 64) / 2 = 6. An icon taller than that
        // space starts at 0 and reaches under the slip.
        const float top = std::max(0.0f, SIDE_ENTRY_HEIGHT - SIDE_ENTRY_SLIP_HEIGHT - static_cast<float>(icon_size)) / 2.0f;
        _pin(*picture, {0.5f, 0.0f, 0.5f, 0.0f, -half, top, half, top + static_cast<float>(icon_size)});
        entry->add(std::move(picture));
    }
    // On a slip of paper, so the lines read on the dark wall.
    auto slip = std::make_unique<eng::PanelContainer>(std::string(name) + "Slip");
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER, 2, 8);
    box.content_margin[eng::SIDE_LEFT] = box.content_margin[eng::SIDE_RIGHT] = 4;
    box.content_margin[eng::SIDE_TOP] = 4;
    box.content_margin[eng::SIDE_BOTTOM] = 2;
    slip->add_theme_stylebox_override("panel", eng::make_style_box(box));
    slip->set_mouse_filter(eng::MouseFilter::IGNORE);
    // Keeps the slip above the picture where the two overlap.
    slip->set_z_index(1);
    // The lines are used without a test, so the caller must pass a control and not null, unlike
    // the icon, which may be empty.
    lines->set_mouse_filter(eng::MouseFilter::IGNORE);
    slip->add(std::move(lines));
    // Anchored to the bottom edge over the full width, 6 in from each side, so it follows the
    // entry's width.
    _pin(*slip, {0.0f, 1.0f, 1.0f, 1.0f, 6.0f, -SIDE_ENTRY_SLIP_HEIGHT, -6.0f, 0.0f});
    entry->add(std::move(slip));
    return entry;
}

void LobbyScreen::_build_daily_sign_in_entry() {
    if (!daily_login_on()) return;
    const DailyLoginState state = _daily_login_state();
    const bool waiting = state.claimable || state.repair_available;
    auto lines = std::make_unique<eng::VBoxContainer>();
    lines->set_separation(0);
    lines->add(centred("签到", 17, PaperStyle::INK, "DailySignTitleLabel"));
    // The repair is tested first because a broken streak is also claimable and would otherwise
    // show the ordinary text.
    const char* status = state.repair_available ? "补签" : state.claimable ? "可领取" : "已领取";
    lines->add(centred(status, 14, waiting ? PaperStyle::WARM_RED : PaperStyle::INK_SOFT, "DailySignStatusLabel"));
    auto entry = _make_side_entry("DailySignInEntry", LAYER_DAILY_ENTRY, daily_sign_icon_texture(), "DailySignIcon",
                                  ENTRY_ICON_SIZE, std::move(lines));
    if (waiting) _add_red_dot(*entry, "RedDot", color8(246, 222, 150), eng::Vec2f(-2.0f, 2.0f)).set_z_index(1);
    entry->pressed.connect(*this, [this] { _open_daily_modal(); });
    // The screen takes ownership here; the returned pointer is what can still be placed.
    eng::Button* placed = add(std::move(entry));
    _place_side_entry(*placed, 1, eng::Vec2f(SIDE_ENTRY_WIDTH, SIDE_ENTRY_HEIGHT));
}

// ---- Modal ---------------------------------------------------------------------------------------------

std::unique_ptr<eng::TextureRect> LobbyScreen::_daily_modal_diamond_icon(int base_size) {
    // Rounds to the nearest whole pixel, where a plain cast would cut the fraction off.
    return PaperStyle::make_diamond_icon(static_cast<int>(std::lround(base_size * DAILY_MODAL_DIAMOND_SCALE)));
}

// Builds the modal from the state at this moment. Nothing in it updates later: a change, such as
// the arming of the buttons, shows after _create_layout has run again.
void LobbyScreen::_build_daily_modal() {
    const DailyLoginState state = _daily_login_state();
    const bool repair_state = state.claimable && state.repair_available;
    const bool desktop = _is_pc_landscape_viewport();
    auto overlay = PopupStyle::make_overlay(LAYER_MODAL);
    overlay->set_name("DailySignInModal");
    // The repair card holds a second button and takes 0.42 of the height instead of 0.34. Both
    // ranges have their middle at 0.40, so the card stays in the same place.
    auto card = PopupStyle::make_card(PaperStyle::Tone::PAPER, PopupStyle::DEFAULT_ANCHOR_LEFT,
                                      PopupStyle::DEFAULT_ANCHOR_RIGHT, repair_state ? 0.19f : 0.23f,
                                      repair_state ? 0.61f : 0.57f);
    card->set_name("DailySignInCard");
    PopupStyle::add_tape_strips(*card);

    auto column = PopupStyle::make_column(14);
    column->set_name("DailySignInColumn");
    column->add(PopupStyle::make_title("每日签到"))->set_name("DailySignInTitle");
    std::string subtitle;
    if (repair_state) {
        subtitle = "断签了 · 普通签到从第 1 天重新开始";
    } else if (!state.claimable) {
        subtitle = eng::Log::format("已连签 %lld 天 · 明日继续领", eng::lld(state.streak_count));
    } else {
        subtitle = eng::Log::format("连签递增 · 满 %lld 天封顶 %lld 钻", eng::lld(FieldConfig::daily_login_grid_days()),
                                    eng::lld(FieldConfig::daily_login_max_reward()));
    }
    column->add(PopupStyle::make_subtitle(subtitle))->set_name("DailySignInSubtitle");

    auto reward_row = std::make_unique<eng::HBoxContainer>("DailySignInRewardRow");
    reward_row->set_separation(10);
    reward_row->set_alignment(eng::BoxContainer::Alignment::CENTER);
    reward_row->set_mouse_filter(eng::MouseFilter::IGNORE);
    reward_row->add(_daily_modal_diamond_icon(MODAL_DIAMOND_BASE))->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    reward_row->add(centred(eng::Log::format("+%lld", eng::lld(state.reward)), 44, PaperStyle::INK,
                            "DailySignInRewardLabel"));
    column->add(std::move(reward_row));
    column->add(centred(eng::Log::format("连签 %lld 天", eng::lld(std::max<int64_t>(1, state.next_streak_count))), 22,
                        PaperStyle::INK_SOFT, "DailySignInStreakLabel"));
    // Splits the large number above into its parts: a reward of 30 made of base 10 and bonus 20
    // reads "10+20".
    column->add(centred(eng::Log::format("%lld+%lld", eng::lld(state.base_reward), eng::lld(state.streak_bonus)), 22,
                        PaperStyle::JADE_DEEP, "DailySignInPartsLabel"));
    const int64_t gold = repair_state ? state.repair_permanent_gold_reward : state.permanent_gold_reward;
    if (gold > 0) {
        column->add(centred(eng::Log::format("无限额外 +%lld 无限模式现金", eng::lld(gold)), 22, PaperStyle::GOLD_DEEP,
                            "DailySignInGoldLabel"));
    }
    const auto* economy = eng::find_service<EconomyService>();
    // Without an economy service the balance is shown as 0.
    column->add(centred(eng::Log::format("当前钻石 %lld", eng::lld(economy ? economy->diamond_balance : 0)), 20,
                        PaperStyle::INK_SOFT, "DailySignInBalanceLabel"));

    std::string claim_text = "领取";
    if (repair_state) {
        claim_text = eng::Log::format("普通签到 +%lld", eng::lld(state.reward));
    } else if (!state.claimable) {
        claim_text = "已领取";
    }
    auto claim = LobbyHomeStyle::make_home_button(claim_text, PaperStyle::Tone::GOLD, 26, MODAL_BUTTON_SIZE);
    claim->set_name(DAILY_CLAIM_BUTTON_NAME);
    claim->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // Both conditions are needed: the day must be unclaimed and the delay after opening must be
    // over. The flag is read just once, while the button is built.
    claim->set_disabled(!(state.claimable && _daily_modal_input_armed));
    claim->pressed.connect(*this, [this] { _claim_daily_reward(); });
    column->add(std::move(claim));
    if (repair_state) {
        // Desktop wording speaks of a subsidy, the other layout of an advertisement. Both texts
        // take the same single number.
        const std::string text = eng::Log::format(desktop ? "补贴续签 +%lld" : "看广告续签 +%lld",
                                                  eng::lld(state.repair_reward));
        auto repair = LobbyHomeStyle::make_home_button(text, PaperStyle::Tone::PAPER, 24, MODAL_BUTTON_SIZE);
        repair->set_name(DAILY_REPAIR_BUTTON_NAME);
        repair->set_h_size_flags(eng::SIZE_EXPAND_FILL);
        repair->set_disabled(!_daily_modal_input_armed);
        repair->pressed.connect(*this, [this] { _repair_daily_login_streak(); });
        eng::Button* placed = column->add(std::move(repair));
        _attach_ad_badge(placed, !desktop);
    }

    // Ownership goes to the overlay and then to the screen, so the card is reached through the
    // returned pointer from here on.
    PopupCard* placed_card = overlay->add(std::move(card));
    placed_card->add(std::move(column));
    add(std::move(overlay));
    PopupStyle::add_corner_close(*placed_card, [this] { _close_daily_modal(); });
}

// ---- Opening, arming, closing -----------------------------------------------------------------------------

void LobbyScreen::_show_daily_if_claimable() {
    SaveService* saves = save_service();
    // The order of the tests matters: daily_login_on proves that saves is not null before it is
    // used. An open modal is left alone, as opening it again would restart the arming delay.
    if (!daily_login_on() || !is_inside_tree() || !saves->is_tutorial_completed() || _daily_modal_open) return;
    if (_daily_login_state().claimable) _open_daily_modal();
}

// Opens the modal even when today is already claimed, in which case it shows the streak and a
// disabled button.
void LobbyScreen::_open_daily_modal() {
    SaveService* saves = save_service();
    if (!daily_login_on() || !is_inside_tree() || !saves->is_tutorial_completed()) return;
    // Gives this opening its own number, which the delayed steps carry with them and compare
    // before they act.
    const int64_t token = ++_daily_modal_arm_token;
    // The buttons start disabled, so a press that lands just as the modal appears cannot claim
    // anything. The flags have to be set before _create_layout, because the modal is built from
    // them.
    _daily_modal_input_armed = false;
    _daily_modal_open = true;
    _create_layout();
    tree()->scheduler().call_deferred(*this, [this, token] { _arm_daily_modal_actions_later(token); });
}

void LobbyScreen::_arm_daily_modal_actions_later(int64_t arm_token) {
    // The modal may have been closed or opened again between the deferral and this call; an old
    // number then starts no timer.
    if (!is_inside_tree() || arm_token != _daily_modal_arm_token) return;
    const std::shared_ptr<eng::SceneTreeTimer> timer = tree()->create_timer(DAILY_MODAL_ARM_SECONDS);
    timer->timeout.connect(*this, [this, arm_token] {
        // Checked again because the same can happen while the timer runs. Opened as 1, closed as 2
        // and reopened as 3, the timer of the first opening still carries 1 and cannot arm the new
        // modal early.
        if (!is_inside_tree() || !_daily_modal_open || arm_token != _daily_modal_arm_token) return;
        _daily_modal_input_armed = true;
        // The buttons took their disabled state when they were built, so the layout is made again
        // to enable them.
        _create_layout();
    });
}

void LobbyScreen::_close_daily_modal() {
    // Changing the number here makes arming steps still under way drop out.
    ++_daily_modal_arm_token;
    _daily_modal_input_armed = false;
    _daily_modal_open = false;
    _create_layout();
}

// ---- Claim and repair ---------------------------------------------------------------------------------------

void LobbyScreen::_claim_daily_reward() {
    SaveService* saves = save_service();
    if (!daily_login_on() || !_daily_modal_input_armed) return;
    // Read again at the press and not taken from the modal, so a claim made or a date change since
    // it was built is noticed.
    const DailyLoginState state = _daily_login_state();
    if (!state.claimable) {
        _show_status("今日签到已领取");
        return;
    }
    // The day is marked before the payment, so another claim finds it taken. The amounts come from
    // the copy read before the mark.
    saves->mark_daily_login_claimed_with_streak(state.next_streak_count, FieldConfig::daily_login_grid_days());
    pay_daily_reward(state.reward, state.permanent_gold_reward);
    _finish_daily_claim(state.next_streak_count, state.reward, state.permanent_gold_reward, false);
}

void LobbyScreen::_repair_daily_login_streak() {
    // The tree is needed as well, because its scheduler runs the advertisement.
    if (!daily_login_on() || !_daily_modal_input_armed || !is_inside_tree()) return;
    const DailyLoginState state = _daily_login_state();
    if (!state.repair_available) {
        _show_status("当前不需要续签");
        return;
    }
    const std::string& placement = MonetizationConfig::DAILY_LOGIN_REPAIR_AD_ID;
    if (!MonetizationConfig::rewarded_enabled(placement)) {
        _show_status(_is_pc_landscape_viewport() ? "续签补贴未开放" : "续签广告未开放");
        return;
    }
    // The state is copied into the task, so the streak and the amounts are those of the press even
    // if midnight passes during the advertisement. The weak reference lets the task go on without
    // keeping the screen alive.
    tree()->scheduler().spawn(_await_daily_repair_ad(eng::WeakRef<LobbyScreen>(this), state,
                                                     MonetizationConfig::rewarded_placement_name(placement)));
}

// All parameters are taken by value, because the task outlives the call that started it and
// references to its locals would dangle.
eng::Task<> LobbyScreen::_await_daily_repair_ad(eng::WeakRef<LobbyScreen> self, DailyLoginState state,
                                                std::string placement_name) {
    // Without a platform service this empty object remains. It has no "ok" entry and so ends as a
    // failed advertisement.
    eng::Json result = eng::Json::object();
    if (auto* platform = eng::find_service<PlatformService>()) {
        result = co_await platform->show_rewarded_ad_by_name(placement_name);
    }
    // Resolved after the wait, since the screen may have gone meanwhile. There is no further wait
    // below, so the pointer is tested for null but not looked up again.
    LobbyScreen* lobby = eng::alive(self);
    SaveService* saves = save_service();
    if (!saves || !saves->daily_login_enabled()) co_return;
    const auto ok = result.find("ok");
    // Just a boolean true counts as success; a missing entry, a number or a text is treated as not
    // completed.
    if (ok == result.end() || !ok->is_boolean() || !ok->get<bool>()) {
        if (lobby) {
            lobby->_show_status(lobby->_is_pc_landscape_viewport() ? "补贴未完成，无法续签" : "广告未完成，无法续签");
        }
        co_return;
    }
    // Today was claimed while the advertisement ran (a second repair press, or a claim): pay it only once.
    if (saves->has_claimed_daily_login_today()) {
        if (lobby) lobby->_show_status("今日签到已领取");
        co_return;
    }
    saves->mark_daily_login_claimed_with_streak(state.repair_next_streak_count, FieldConfig::daily_login_grid_days());
    // The player watched the advertisement: the repair is paid even when the lobby left meanwhile.
    pay_daily_reward(state.repair_reward, state.repair_permanent_gold_reward);
    // Without a screen there is no modal to close and no message to show, but the mark and the
    // payment above have already been made.
    if (lobby) lobby->_finish_daily_claim(state.repair_next_streak_count, state.repair_reward,
                                          state.repair_permanent_gold_reward, true);
}

void LobbyScreen::_finish_daily_claim(int64_t streak, int64_t diamonds, int64_t gold, bool repaired) {
    // Closing lays out the screen again and disarms the buttons before the message is shown.
    _close_daily_modal();
    if (gold > 0) {
        // Each text must match its arguments: these two take streak, diamonds and gold, while the
        // pair below takes no gold.
        _show_status(eng::Log::format(repaired ? "续签到第 %lld 天 +%lld 钻 · +%lld 无限模式现金"
                                               : "第 %lld 天签到 +%lld 钻 · +%lld 无限模式现金",
                                      eng::lld(streak), eng::lld(diamonds), eng::lld(gold)));
    } else {
        _show_status(eng::Log::format(repaired ? "续签到第 %lld 天 +%lld 钻" : "第 %lld 天签到 +%lld 钻",
                                      eng::lld(streak), eng::lld(diamonds)));
    }
}

}  // namespace lm
