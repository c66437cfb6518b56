// The endless milestones: every five endless days reached pay diamonds once, through the reward modal
// the endless board's reward button opens. The modal is rebuilt from the save at every rebuild.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/service_registry.h"
#include "services/economy_service.h"
#include "services/save_service.h"
#include "systems/runtime/permanent_mode_config.h"
#include "ui/lobby/lobby_screen.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/popup_style.h"

namespace lm {

namespace {

constexpr const char* MILESTONES_OFF_TEXT = "PC版不提供局外奖励";
constexpr const char* NOTHING_TO_CLAIM_TEXT = "暂无可领取奖励";
constexpr float MODAL_TOP = 0.18f;
constexpr float MODAL_BOTTOM = 0.45f;
constexpr float SUMMARY_MIN_HEIGHT = 96;
constexpr float SUMMARY_TILT = -0.4f;
constexpr float CLAIM_BUTTON_HEIGHT = 60;
constexpr eng::Color CLAIM_TEXT{1.0, 1.0, 1.0, 1.0};

// May be null when no save service is registered. Callers either test the pointer or first rely on
// _permanent_milestones_on(), which has tested it.
SaveService* save_service() { return eng::find_service<SaveService>(); }

// Takes ownership of value. Its size flag is set before std::move, since the pointer is empty
// afterwards. The caption is the part that expands, so values of different widths all end at the
// right edge of the row.
std::unique_ptr<eng::HBoxContainer> summary_row(const char* name, const std::string& label,
                                                std::unique_ptr<eng::Control> value) {
    auto row = std::make_unique<eng::HBoxContainer>(name);
    row->set_separation(10);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    eng::Label* caption = row->add(PaperLabel::make(label, 21, PaperStyle::INK));
    caption->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    value->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    row->add(std::move(value));
    return row;
}

}  // namespace

// True needs both a registered save service and its milestone switch. Callers in this file use a
// true result as proof that save_service() is not null and dereference it without a second test,
// so the null check has to stay here.
bool LobbyScreen::_permanent_milestones_on() {
    SaveService* saves = save_service();
    return saves && saves->milestone_rewards_enabled();
}

// ---- Opening and closing --------------------------------------------------------------------------------

void LobbyScreen::_open_permanent_reward_modal() {
    // Fetched before the guard but dereferenced only after it: a null service makes
    // _permanent_milestones_on() false and leaves through the first return. The off switch is
    // judged before the lock, so a player with rewards switched off is not told to unlock
    // something that would pay nothing.
    SaveService* saves = save_service();
    if (!_permanent_milestones_on()) {
        _show_status(MILESTONES_OFF_TEXT);
        return;
    }
    if (!saves->permanent_mode_unlocked()) {
        _show_status(PermanentModeConfig::UNLOCK_COPY);
        return;
    }
    // The modal is not built directly here. Only the flag is changed, so it has to be set before
    // the rebuild that follows.
    _permanent_reward_modal_open = true;
    _create_layout();
}

void LobbyScreen::_close_permanent_reward_modal() {
    _permanent_reward_modal_open = false;
    _create_layout();
}

// ---- The modal ----------------------------------------------------------------------------------------------

int64_t LobbyScreen::_permanent_unclaimed_reward_total() const {
    // Rewards switched off read as a total of 0, the same result as having nothing to claim, so
    // the callers need no separate case for it.
    if (!_permanent_milestones_on()) return 0;
    int64_t total = 0;
    for (int64_t milestone : save_service()->permanent_claimable_milestones()) {
        // The claimable entries are milestone indexes, not days, and each one is priced on its
        // own. The saturating add keeps a very large sum from overflowing a signed integer, which
        // would be undefined behaviour.
        total = eng::sat_add(total, PermanentModeConfig::diamond_reward(milestone));
    }
    return total;
}

void LobbyScreen::_build_permanent_reward_modal() {
    auto overlay = PopupStyle::make_overlay(LAYER_PERMANENT_REWARD);
    overlay->set_name("PermanentRewardModal");
    auto card = PopupStyle::make_card(PaperStyle::Tone::PAPER, PopupStyle::DEFAULT_ANCHOR_LEFT,
                                      PopupStyle::DEFAULT_ANCHOR_RIGHT, MODAL_TOP, MODAL_BOTTOM);
    card->set_name("PermanentRewardCard");
    PopupStyle::add_tape_strips(*card);

    auto column = PopupStyle::make_column(9);
    eng::Label* title = column->add(PopupStyle::make_title("无限模式奖励"));
    title->set_name("PermanentRewardTitle");
    column->add(PopupStyle::make_body("每坚持5天可获得一定奖励"));
    column->add(_build_permanent_reward_summary());

    // The same calculation feeds the summary's unclaimed row, so the amount shown there and the
    // state of the button agree within one build. It only previews the payout: the claim adds up
    // what the save service really pays.
    const int64_t total = _permanent_unclaimed_reward_total();
    auto claim = LobbyHomeStyle::make_home_button(total > 0 ? "一键领取" : "暂无可领取", PaperStyle::Tone::JADE, 26,
                                                  eng::Vec2f(0.0f, CLAIM_BUTTON_HEIGHT));
    claim->set_name("PermanentRewardClaimAllButton");
    claim->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // Disabled keeps the jade look; only the text fades.
    const eng::StyleBox jade = LobbyHomeStyle::button_box(PaperStyle::Tone::JADE, false);
    PaperStyle::set_button_looks(*claim, jade, LobbyHomeStyle::button_box(PaperStyle::Tone::JADE, true), &jade);
    PaperStyle::set_button_font_colors(*claim, CLAIM_TEXT, 0.7);
    // The handler is connected only when there is something to collect; otherwise the button is
    // disabled and has no handler at all. After a claim the layout is rebuilt, so the button never
    // has to switch between the two states.
    if (total > 0) {
        claim->set_default_cursor_shape(eng::CursorShape::POINTING_HAND);
        claim->pressed.connect(*this, [this] { _claim_all_permanent_rewards(); });
    } else {
        claim->set_disabled(true);
    }
    column->add(std::move(claim));

    // add() takes ownership and hands back a plain pointer. The card passes to the overlay and the
    // overlay to the screen, so placed_card stays usable for the close button after both moves.
    PopupCard* placed_card = overlay->add(std::move(card));
    placed_card->add(std::move(column));
    add(std::move(overlay));
    PopupStyle::add_corner_close(*placed_card, [this] { _close_permanent_reward_modal(); });
}

std::unique_ptr<eng::Control> LobbyScreen::_build_permanent_reward_summary() {
    SaveService* saves = save_service();
    // This is a milestone index, not a day; without a save service it is worked out for day 0.
    // Multiplying by 5 turns it back into a day: index 3 prints as "15 天里程碑", while index 0 prints
    // "尚未完成".
    const int64_t reached =
        PermanentModeConfig::milestone_index_for_day(saves ? saves->permanent_highest_day() : 0);
    const int64_t total = _permanent_unclaimed_reward_total();

    auto rows = std::make_unique<eng::VBoxContainer>("PermanentRewardSummaryRows");
    rows->set_alignment(eng::BoxContainer::Alignment::CENTER);
    rows->set_separation(8);
    rows->set_mouse_filter(eng::MouseFilter::IGNORE);
    const std::string last_text =
        reached > 0 ? eng::Log::format("%lld 天里程碑", eng::lld(reached * 5)) : std::string("尚未完成");
    rows->add(summary_row("PermanentRewardLastMilestone", "最近完成的里程碑",
                          PaperLabel::make(last_text, 24, reached > 0 ? PaperStyle::JADE_DEEP : PaperStyle::INK_SOFT)));
    // Declared as the base control because the two branches build different things: an icon with
    // an amount, or a plain label.
    std::unique_ptr<eng::Control> value;
    if (total > 0) {
        auto diamonds = std::make_unique<eng::HBoxContainer>();
        diamonds->set_separation(6);
        diamonds->set_mouse_filter(eng::MouseFilter::IGNORE);
        diamonds->add(PaperStyle::make_diamond_icon(26))->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
        diamonds->add(PaperLabel::make(eng::Log::format("+%lld", eng::lld(total)), 26, PaperStyle::INK));
        value = std::move(diamonds);
    } else {
        value = PaperLabel::make("无局外奖励", 22, PaperStyle::INK_SOFT);
    }
    rows->add(summary_row("PermanentRewardUnclaimed", "当前未领取的累计奖励", std::move(value)));

    auto note = LobbyHomeStyle::make_note_panel(std::move(rows), PaperStyle::Tone::PAPER_WARM,
                                                eng::Vec2f(0.0f, SUMMARY_MIN_HEIGHT), false, false, SUMMARY_TILT);
    note->set_name("PermanentRewardSummary");
    note->set_mouse_filter(eng::MouseFilter::IGNORE);
    return note;
}

// ---- Claim all ------------------------------------------------------------------------------------------

void LobbyScreen::_claim_all_permanent_rewards() {
    // Tested again because the switch may have changed since the button was built. The exits of
    // this method rebuild the layout first and show their status last, so the message is put on
    // the new layout.
    if (!_permanent_milestones_on()) {
        _create_layout();
        _show_status(MILESTONES_OFF_TEXT);
        return;
    }
    SaveService* saves = save_service();
    // Without the wallet nothing is claimed, so no milestone is marked paid without its diamonds.
    auto* economy = eng::find_service<EconomyService>();
    // The list is held in a local vector, so claiming milestones inside the loop cannot disturb
    // the sequence being walked.
    const std::vector<int64_t> claimable = economy ? saves->permanent_claimable_milestones() : std::vector<int64_t>();
    int64_t total = 0;
    int64_t last_claimed = 0;
    for (int64_t milestone : claimable) {
        const int64_t paid = saves->claim_permanent_milestone(milestone);
        // A milestone that pays nothing counts neither towards the total nor towards the day in
        // the message. If milestones 1, 2 and 3 pay 10, 0 and 20, the total is 30 and last_claimed
        // is 3, reported as day 15. The maximum is taken so the result does not depend on the
        // order of the list.
        if (paid <= 0) continue;
        total = eng::sat_add(total, paid);
        last_claimed = std::max(last_claimed, milestone);
    }
    // This return also covers a missing wallet: the list is then empty and the total stays 0.
    // Beyond this point economy is therefore known not to be null.
    if (total <= 0) {
        _create_layout();
        _show_status(NOTHING_TO_CLAIM_TEXT);
        return;
    }
    // The wallet gets one deposit for the whole batch, made before the rebuild so that the new
    // layout is built with the diamonds already credited.
    economy->earn_diamonds(total);
    _close_permanent_reward_modal();
    _show_status(eng::Log::format("已领取 %lld 天内里程碑 +%lld 钻", eng::lld(last_claimed * 5), eng::lld(total)));
}

}  // namespace lm
