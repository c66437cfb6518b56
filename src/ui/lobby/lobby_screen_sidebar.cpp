// The host sidebar reward: its side entry and modal, the navigation to the host's sidebar that arms the
// lobby, and the judgement of the return that pays the one-time reward.
#include <string>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/service_registry.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/panel_container.h"
#include "platform/platform_service.h"
#include "services/economy_service.h"
#include "services/save_service.h"
#include "ui/lobby/lobby_screen.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/popup_style.h"

namespace lm {

namespace {

constexpr int ENTRY_ICON_SIZE = 82;
constexpr eng::Vec2f GUIDE_SIZE{456, 216};
constexpr eng::Vec2f ACTION_SIZE{0, 60};

// May be null when no save service is registered; the callers in this file test it before use.
SaveService* save_service() { return eng::find_service<SaveService>(); }

std::unique_ptr<eng::TextureRect> picture(const eng::Texture& texture, const char* name, const eng::Vec2f& size) {
    auto rect = std::make_unique<eng::TextureRect>(name);
    rect->set_texture(texture);
    // The texture's own size is ignored, so the minimum size below decides the layout. The picture
    // is then fitted into that space with its proportions kept, which lets the artwork change
    // resolution without moving its neighbours.
    rect->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
    rect->set_stretch_mode(eng::TextureRect::StretchMode::KEEP_ASPECT_CENTERED);
    rect->set_custom_minimum_size(size);
    rect->set_h_size_flags(eng::SIZE_SHRINK_CENTER);
    rect->set_mouse_filter(eng::MouseFilter::IGNORE);
    return rect;
}

// A centred row of a diamond icon and a label.
std::unique_ptr<eng::HBoxContainer> diamond_row(const char* name, int icon_size, const char* label_name,
                                                const std::string& text, int font_size, const eng::Color& color) {
    auto row = std::make_unique<eng::HBoxContainer>(name);
    // The gap grows with the icon, in integer arithmetic: an icon of 16 gives 6 and an icon of 28
    // gives 9.
    row->set_separation(icon_size / 4 + 2);
    row->set_alignment(eng::BoxContainer::Alignment::CENTER);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    row->add(PaperStyle::make_diamond_icon(icon_size))->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    row->add(PaperLabel::make(text, font_size, color))->set_name(label_name);
    return row;
}

}  // namespace

// ---- The claim ------------------------------------------------------------------------------------------

bool LobbyScreen::_can_claim_sidebar_reward_on_current_platform() {
    // A missing platform service counts as the wrong platform, so nothing is paid and nothing is
    // shown as claimed.
    const auto* platform = eng::find_service<PlatformService>();
    return platform && platform->platform_id() == PlatformService::DOUYIN;
}

// Both the claim mark and its recorded source must match. A claim stored under a different source
// does not count, so such a save can still be paid once through _try_claim_sidebar_reward(), which
// then records this source.
bool LobbyScreen::_sidebar_reward_claim_is_verified() {
    SaveService* saves = save_service();
    return saves && saves->has_claimed_one_time_reward(SIDEBAR_REWARD_ID) &&
           saves->one_time_reward_claim_source(SIDEBAR_REWARD_ID) == SIDEBAR_REWARD_SOURCE;
}

// Used for display only. On another platform it is false even if the save holds a verified claim,
// so the entry and the modal show the reward amount there.
bool LobbyScreen::_sidebar_reward_claimed_for_display() {
    return _can_claim_sidebar_reward_on_current_platform() && _sidebar_reward_claim_is_verified();
}

// ---- Side entry and modal ---------------------------------------------------------------------------------

void LobbyScreen::_build_sidebar_entry() {
    const bool claimed = _sidebar_reward_claimed_for_display();
    auto lines = std::make_unique<eng::VBoxContainer>();
    lines->set_separation(0);
    lines->add(PaperLabel::make("侧边栏", 15, PaperStyle::INK, PaperLabel::Layout::CENTRED))->set_name("SidebarNameLabel");
    const std::string reward = claimed ? "已领" : eng::Log::format("+%lld", eng::lld(SIDEBAR_REWARD_DIAMONDS));
    lines->add(diamond_row("SidebarRewardRow", 16, "SidebarRewardLabel", reward, 14,
                           claimed ? PaperStyle::INK_SOFT : PaperStyle::DIAMOND_CYAN));
    auto entry = _make_side_entry("DouyinSidebarEntry", LAYER_SIDEBAR_ENTRY, sidebar_reward_icon_texture(),
                                  "SidebarIcon", ENTRY_ICON_SIZE, std::move(lines));
    entry->pressed.connect(*this, [this] { _open_sidebar_modal(); });
    eng::Button* placed = add(std::move(entry));
    _place_side_entry(*placed, 0, eng::Vec2f(SIDE_ENTRY_WIDTH, SIDE_ENTRY_HEIGHT));
}

void LobbyScreen::_open_sidebar_modal() {
    // As with the other modals, only the flag changes here, and it must change before the rebuild.
    _sidebar_modal_open = true;
    _create_layout();
}

void LobbyScreen::_close_sidebar_modal() {
    _sidebar_modal_open = false;
    _create_layout();
}

void LobbyScreen::_build_sidebar_modal() {
    // Worked out once per build and used for the amount, its colour and the body text, so these
    // cannot contradict each other. The navigation button is offered in both cases; a repeated
    // trip is refused later, when the return is judged.
    const bool claimed = _sidebar_reward_claimed_for_display();
    auto overlay = PopupStyle::make_overlay(LAYER_MODAL);
    overlay->set_name("SidebarRewardModal");
    auto card = PopupStyle::make_card(PaperStyle::Tone::PAPER, PopupStyle::DEFAULT_ANCHOR_LEFT,
                                      PopupStyle::DEFAULT_ANCHOR_RIGHT, 0.16f, 0.74f);
    card->set_name("SidebarRewardCard");
    PopupStyle::add_tape_strips(*card);

    auto column = PopupStyle::make_column(12);
    column->add(PopupStyle::make_title("侧边栏福利"))->set_name("SidebarRewardTitle");
    column->add(picture(sidebar_guide_texture(), "SidebarGuidePicture", GUIDE_SIZE));
    const std::string amount = claimed ? "已领取" : eng::Log::format("+%lld 钻石", eng::lld(SIDEBAR_REWARD_DIAMONDS));
    column->add(diamond_row("SidebarRewardAmountRow", 28, "SidebarRewardAmountLabel", amount, 26,
                            claimed ? PaperStyle::INK_SOFT : PaperStyle::JADE_DEEP));
    column->add(PopupStyle::make_body_panel(claimed ? "奖励已领取，再次前往不会重复发放。"
                                                    : "从抖音首页侧边栏进入游戏，即可领取一次性奖励。"))
        ->set_name("SidebarRewardBody");
    column->add(PopupStyle::make_dashed_divider());
    auto actions = std::make_unique<eng::HBoxContainer>("SidebarRewardActions");
    actions->set_separation(14);
    // The tone does double duty: it sets the look of the button and, in the loop, tells the
    // navigating button from the cancelling one. Giving the second entry another tone without
    // changing that test would turn both into cancel buttons.
    const std::pair<const char*, int> choices[] = {{"取消", PaperStyle::Tone::PAPER}, {"去侧边栏", PaperStyle::Tone::GOLD}};
    for (const auto& [text, tone] : choices) {
        const bool go = tone == PaperStyle::Tone::GOLD;
        auto button = LobbyHomeStyle::make_home_button(text, tone, 24, ACTION_SIZE);
        button->set_name(go ? "SidebarNavigateButton" : "SidebarCancelButton");
        button->set_h_size_flags(eng::SIZE_EXPAND_FILL);
        if (go) {
            button->pressed.connect(*this, [this] { _on_sidebar_navigate_pressed(); });
        } else {
            button->pressed.connect(*this, [this] { _close_sidebar_modal(); });
        }
        actions->add(std::move(button));
    }
    column->add(std::move(actions));

    // Ownership moves from card to overlay to screen, while placed_card stays a plain pointer to
    // the card for the calls that follow.
    PopupCard* placed_card = overlay->add(std::move(card));
    placed_card->add(std::move(column));
    add(std::move(overlay));
    PopupStyle::add_corner_close(*placed_card, [this] { _close_sidebar_modal(); });
}

// ---- Navigation and return ------------------------------------------------------------------------------

void LobbyScreen::_on_sidebar_navigate_pressed() {
    _close_sidebar_modal();
    // Armed before the host is asked: a return reported while the request still runs counts.
    _arm_sidebar_reward_return();
    auto* platform = eng::find_service<PlatformService>();
    // The host may answer after the lobby has been destroyed. The callback therefore holds a weak
    // reference instead of this, and does nothing once the lobby is gone.
    const eng::WeakRef<LobbyScreen> self(this);
    const auto failed = [self] {
        LobbyScreen* lobby = eng::alive(self);
        if (!lobby) return;
        // Disarming matters as much as the message: if the sidebar did not open, a later return
        // must not be taken for the end of this trip and paid.
        lobby->_sidebar_reward_return_armed = false;
        lobby->_show_status("侧边栏暂时打不开");
    };
    if (!platform) {
        failed();
        return;
    }
    platform->navigate_to_sidebar([failed](const eng::Json& result) {
        // Only a boolean true counts as success. A missing field, false or a number such as 1 all
        // go to failed(). Success itself does nothing here: the lobby simply stays armed until a
        // return is reported.
        const auto success = result.find("success");
        if (success == result.end() || !success->is_boolean() || !success->get<bool>()) failed();
    });
}

void LobbyScreen::_on_sidebar_returned(const eng::Json& info) { _try_claim_sidebar_reward(info); }

// Returns true only when this call has recorded the claim. Every refusal is silent, so an ordinary
// return to the game shows the player no message.
bool LobbyScreen::_try_claim_sidebar_reward(const eng::Json& info) {
    // One return is judged per navigation, whatever its outcome.
    const bool armed = _sidebar_reward_return_armed;
    // Cleared before the first early return, so a refused return uses up the navigation as well. A
    // second report of the same return finds the flag down and is turned away by the next test.
    _sidebar_reward_return_armed = false;
    SaveService* saves = save_service();
    if (!saves || !saves->daily_login_enabled() || !armed) return false;
    if (!info.is_object() || info.empty()) return false;
    if (!_can_claim_sidebar_reward_on_current_platform()) return false;
    // Keeps the reward to one payment: a player who navigates again after a verified claim arms
    // the lobby again but stops here.
    if (_sidebar_reward_claim_is_verified()) return false;
    if (!PlatformService::is_sidebar_return_info(info)) return false;
    // Recorded before _close_sidebar_modal() rebuilds the layout, so the side entry is rebuilt
    // from the new claim state and reads "已领" instead of the amount.
    saves->mark_one_time_reward_claimed_with_source(SIDEBAR_REWARD_ID, SIDEBAR_REWARD_SOURCE);
    if (auto* economy = eng::find_service<EconomyService>()) economy->earn_diamonds(SIDEBAR_REWARD_DIAMONDS);
    _close_sidebar_modal();
    _show_status(eng::Log::format("侧边栏回流 +%lld 钻", eng::lld(SIDEBAR_REWARD_DIAMONDS)));
    return true;
}

}  // namespace lm
