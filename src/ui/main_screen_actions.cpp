// What the main screen does when the run changes (the event handlers and the toast line) and the run
// actions the screens' buttons call.
#include "engine/core/log.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/ui/scene_tree.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/save_service.h"
#include "systems/runtime/runtime_cache_release.h"
#include "ui/main_screen.h"
#include "ui/services/audio_sfx_service.h"

namespace lm {

namespace {

// Turns events of the run and button presses into changes of the screen. The handlers take what
// the event bus delivers; the actions call the game service first and then ask for a rebuild with
// _refresh or for another view with _route. Work that belongs to one part is passed on through
// answerer, which can give null, so a request without an answering part does nothing or returns
// its empty value. _show_toast stamps its text with a frame number, which the rebuild of that same
// frame reads to keep the text. Restarting and returning to the lobby release the texture caches
// last, after routing.
constexpr const char* TUTORIAL_QUICK_OPEN_STEP = "tutorial_quick_open_done";

}  // namespace

// ---- Event handlers ---------------------------------------------------------------------------------------

void MainScreen::_on_phase_changed(int64_t phase) {
    (void)phase;
    // The placement is dropped before the parts hear of the change and before the rebuild, so
    // neither works from a placement made in the phase just left. The number in the event is not
    // needed, because the rebuild reads the phase from the game service.
    _selection.reset_placement();
    // Every overlay bound to the phase closes (the item detail, confirmations, the processing-complete
    // prompt, the pause dialog, the bid card); the loupe card and the meta overlays stay.
    _for_parts([](MainScreenPart& part) { part.on_phase_changed(); });
    _refresh();
}

void MainScreen::_on_run_changed() {
    // Every rebuild waits for the end of the frame, so a sale from the accept stamp already finds its
    // source in place; the request is simply consumed.
    _defer_next_sell_refresh = false;
    // Several run changes in one frame still cost one rebuild, since _refresh queues at most one
    // while the screen is in the tree.
    _refresh();
}

// Gives nullopt while no cash chip is mounted, so the caller has to handle a missing position;
// sale_coin_target answers the same need with a fallback instead.
std::optional<eng::Vec2f> MainScreen::cash_chip_position() const {
    const eng::Label* chip = eng::alive(_cash_chip_value);
    if (!chip || !chip->is_inside_tree()) return std::nullopt;
    return chip->global_rect().center();
}

// Tries the cash figure, then the heads-up row, then the screen itself, so there is a target in
// any view. The reference is for use at once: routing can free the label and the row.
eng::Control& MainScreen::sale_coin_target() {
    if (eng::Label* chip = eng::alive(_cash_chip_value); chip && chip->is_inside_tree()) return *chip;
    if (eng::Control* row = eng::alive(_hud_row); row && row->is_inside_tree()) return *row;
    return *this;
}

void MainScreen::_on_cash_changed(int64_t cash) {
    // Writes the published figure straight into the chip without a rebuild; the next _update_hud
    // writes it again from the run's state.
    if (eng::Label* chip = eng::alive(_cash_chip_value)) chip->set_text(std::to_string(cash));
}

void MainScreen::_show_toast(const std::string& text) {
    // Without a run view (lobby, intro) toasts are dropped.
    eng::Label* toast = eng::alive(_toast_label);
    if (!toast) return;
    toast->set_text(text);
    // The text is kept beside the label because _rebuild_now blanks the label and can only put
    // back what is stored here.
    _toast_text = text;
    // Input read between frames belongs to the frame that comes next, where its rebuild runs.
    if (is_inside_tree()) {
        const eng::Scheduler& scheduler = tree()->scheduler();
        // With frame_count at 120, a toast shown inside the frame is stamped 120 and one caused by
        // input between frames is stamped 121. The rebuild that ends either frame then finds its
        // own number and keeps the text, while a later rebuild clears it.
        _toast_frame = scheduler.frame_count() + (scheduler.in_frame() ? 0 : 1);
    } else {
        // Outside the tree there is no scheduler to ask. The rebuild tests is_inside_tree before
        // it compares the stamp, so this value is not mistaken for a real frame.
        _toast_frame = 0;
    }
}

const std::string& MainScreen::toast_text() const {
    // The method returns a reference, so the case without a label needs a string that outlives the
    // call.
    static const std::string none;
    eng::Label* toast = eng::alive(_toast_label);
    return toast ? toast->text() : none;
}

void MainScreen::_on_collector_bid(int64_t price) {
    // The cast matches %lld, because int64_t is plain long on some platforms.
    _show_toast(eng::Log::format("藏家出价 %lld", static_cast<long long>(price)));
}

void MainScreen::_on_run_finished(int64_t score) {
    GameService* game = _game_service();
    // The reward is read from the run's state, not from the event, so it has to be in place before
    // the event is published. A score of 1200 with a reward of 30 shows both figures; a reward of
    // 0 or less, or no game service, shows the score alone.
    const int64_t reward = game ? game->state.settlement_permanent_gold_reward : 0;
    if (reward > 0) {
        _show_toast(eng::Log::format("结算分数 %lld · 带出 %lld 无限现金", static_cast<long long>(score),
                                     static_cast<long long>(reward)));
    } else {
        _show_toast(eng::Log::format("结算分数 %lld", static_cast<long long>(score)));
    }
}

// ---- Run actions -------------------------------------------------------------------------------------------

void MainScreen::_play_ui_click() {
    if (auto* sfx = eng::find_service<AudioSfxService>()) sfx->play_ui_click();
}

// ---- Requests answered by one part -------------------------------------------------------------------------

void MainScreen::_toggle_pause_overlay() {
    // The part is looked up at each press and no pointer is kept, so the frame needs no knowledge
    // of which part holds the dialog.
    if (MainScreenPart* part = answerer(PartRequest::TOGGLE_PAUSE_OVERLAY)) part->toggle_pause_overlay();
}

void MainScreen::open_rent_abandon_confirm() {
    if (MainScreenPart* part = answerer(PartRequest::OPEN_RENT_ABANDON_CONFIRM)) part->open_rent_abandon_confirm();
}

void MainScreen::open_craft_locked_reason() {
    if (MainScreenPart* part = answerer(PartRequest::OPEN_CRAFT_LOCKED_REASON)) part->open_craft_locked_reason();
}

void MainScreen::open_loupe_card(int64_t market_index) {
    if (MainScreenPart* part = answerer(PartRequest::OPEN_LOUPE_CARD)) part->open_loupe_card(market_index);
}

bool MainScreen::is_finish_processing_confirm_open() const {
    // The queries read as false when no part answers, so a caller can ask in any view without
    // checking first.
    const MainScreenPart* part = answerer(PartRequest::IS_FINISH_PROCESSING_CONFIRM_OPEN);
    return part && part->is_finish_processing_confirm_open();
}

bool MainScreen::is_bid_overlay_open() const {
    const MainScreenPart* part = answerer(PartRequest::IS_BID_OVERLAY_OPEN);
    return part && part->is_bid_overlay_open();
}

TutorialLoupeFlags MainScreen::tutorial_loupe_flags() const {
    const MainScreenPart* part = answerer(PartRequest::TUTORIAL_LOUPE_FLAGS);
    // Without an answering part the flags are value-initialised, the same result the hook gives
    // when a part does not override it.
    return part ? part->tutorial_loupe_flags() : TutorialLoupeFlags{};
}

bool MainScreen::is_brush_popover_open() const {
    const MainScreenPart* part = answerer(PartRequest::IS_BRUSH_POPOVER_OPEN);
    return part && part->is_brush_popover_open();
}

bool MainScreen::is_run_dialog_open() const {
    const MainScreenPart* part = answerer(PartRequest::IS_RUN_DIALOG_OPEN);
    return part && part->is_run_dialog_open();
}

void MainScreen::refresh_tutorial_guide_deferred() {
    if (MainScreenPart* part = answerer(PartRequest::REFRESH_TUTORIAL_GUIDE_DEFERRED)) {
        part->refresh_tutorial_guide_deferred();
    }
}

void MainScreen::_close_bid_overlay() {
    if (MainScreenPart* part = answerer(PartRequest::CLOSE_BID_OVERLAY)) part->close_bid_overlay();
}

// ---- Debug switches ----------------------------------------------------------------------------------------

void MainScreen::set_value_matrix_visible(bool visible) {
    // A repeated value is ignored, so only a real switch pays for a rebuild.
    if (visible == _value_matrix_on) return;
    _value_matrix_on = visible;
    _refresh();
}

void MainScreen::_restart_tutorial_from_debug() {
    // The saved run is given up before the tutorial starts, and routing comes last so that it
    // picks the view from the state the tutorial start leaves.
    if (GameService* game = _game_service()) game->abandon_saved_run();
    _start_tutorial_run(true);
    _route();
}

void MainScreen::_advance_phase() {
    GameService* game = _game_service();
    if (!game) return;
    // Read before continue_phase, because the step can change it; the phases before and after
    // together tell a new day from any other step.
    const Phase before = game->phase;
    game->continue_phase();
    _refresh();
    // Only the step from ITEM_SHOP to BUY counts as a new day. Any other pair, including a step
    // that stays in ITEM_SHOP, neither trims the caches nor asks for the interstitial.
    if (before == Phase::ITEM_SHOP && game->phase == Phase::BUY) {
        // A new day: the class-wide caches keep only what the day's stones draw with.
        _trim_run_texture_caches_to_the_day();
        game->maybe_show_daily_settlement_interstitial("next_day_buy");
    }
}

void MainScreen::_refresh_shop_by_cash() {
    GameService* game = _game_service();
    // When the game service returns false the action ends here, with the open detail and the view
    // untouched.
    if (!game || !game->cash_refresh_shop()) return;
    // Cleared before the rebuild, so the new offers are not drawn with the detail of an old one
    // still selected.
    if (MainScreenPart* part = answerer(PartRequest::CLEAR_ITEM_DETAIL_SELECTION)) part->clear_item_detail_selection();
    _refresh();
}

void MainScreen::_finish_processing() {
    GameService* game = _game_service();
    if (!game) return;
    // The confirmation is asked for only in CRAFT and with at least one owned stone. If the part
    // reports that it opened, this call ends and the phase stays as it is; if it did not open, or
    // no part answers, processing finishes at once.
    if (game->phase == Phase::CRAFT && !game->state.owned_stones.empty()) {
        MainScreenPart* part = answerer(PartRequest::OPEN_FINISH_PROCESSING_CONFIRM);
        if (part && part->open_finish_processing_confirm()) return;
    }
    game->finish_processing();
    _refresh();
}

void MainScreen::_decline_collector_bid() {
    GameService* game = _game_service();
    if (!game) return;
    game->decline_collector_bid();
    _close_bid_overlay();
    // The selected stone is tested after the decline, since the quick open needs a stone still
    // selected at this point. Outside the tutorial the decline goes on to the status update below.
    if (_tutorial_active() && game->selected_stone) {
        // The tutorial opens the stone at once, in the view, so the player can go on to the mould.
        if (MainScreenPart* part = answerer(PartRequest::TUTORIAL_FORCE_OPEN_SELECTED_STONE)) {
            part->tutorial_force_open_selected_stone();
        }
        // The step is marked after the stone was asked to open, so the save does not run ahead of
        // the view.
        if (auto* saves = eng::find_service<SaveService>()) saves->mark_tutorial_step_seen(TUTORIAL_QUICK_OPEN_STEP);
        if (auto* bus = eng::find_service<EventBus>()) bus->publish_toast("系统帮你快速开完整，继续学下模制作");
    }
    // A decline asks for no rebuild of its own: the parts update the live figures and the bottom
    // controls in place. Without a selected stone there is nothing to update.
    if (game->selected_stone) {
        _for_parts([](MainScreenPart& part) { part.on_scratch_status_changed(); });
    }
}

void MainScreen::_accept_collector_bid_from_overlay(eng::Control* source) {
    GameService* game = _game_service();
    if (!game) return;
    // Taken before the sale, so the amount does not depend on what accepting leaves in
    // last_bid_price. A price of 350 stays 350 and a negative one becomes 0.
    const int64_t amount = std::max<int64_t>(0, game->last_bid_price);
    const eng::WeakRef<eng::Control> source_ref(source);
    eng::Vec2f origin = viewport_size() * 0.5f;
    // The stamp is measured while it still exists, because closing the overlay and rebuilding can
    // free it. If it is already gone, the coins start from the middle of the viewport, which is
    // (640, 360) at 1280 by 720.
    if (eng::Control* s = eng::alive(source_ref)) origin = s->global_rect().center();
    // A sale that does not go through leaves the card open and sends no coins.
    if (!game->accept_collector_bid()) return;
    _close_bid_overlay();
    _refresh();
    // By now _refresh has written the new cash figure; inside the tree the areas themselves are
    // rebuilt later, at the end of the frame.
    sale_paid(origin, amount);
}

void MainScreen::sale_paid(eng::Vec2f origin, int64_t amount) {
    if (MainScreenPart* part = answerer(PartRequest::ON_SALE_PAID)) part->on_sale_paid(origin, amount);
}

void MainScreen::accept_customer_offer(eng::Control* source) {
    // Unlike the collector's bid above, the whole sale is the part's work here, and the frame only
    // hands over the stamp.
    if (MainScreenPart* part = answerer(PartRequest::ACCEPT_CUSTOMER_OFFER)) part->accept_customer_offer(source);
}

void MainScreen::_restart_run() {
    GameService* game = _game_service();
    if (!game) return;
    // The selection and the parts are reset before start_new_run, so nothing the new run publishes
    // meets choices made in the old one.
    _selection.selected_stone_index = 0;
    _selection.reset_placement();
    _for_parts([](MainScreenPart& part) { part.reset_for_run_restart(); });
    _intro_shown_this_run = false;
    // The phase is tested before the new run replaces it. A restart from the pause dialog in the
    // middle of a run does not pass this test.
    if (game->phase == Phase::RESULT) game->maybe_show_high_activity_interstitial("play_again");
    game->start_new_run(next_run_seed());
    _route();
    // Comes after routing, when the old run's views have been replaced and no longer draw from the
    // caches.
    _release_run_texture_caches();
}

void MainScreen::_return_to_lobby() {
    GameService* game = _game_service();
    if (!game) return;
    // Tested before enter_lobby for the same reason as in _restart_run: the result phase has to be
    // seen while it is still set.
    if (game->phase == Phase::RESULT) game->maybe_show_high_activity_interstitial("return_lobby");
    game->enter_lobby();
    _route();
    _release_run_texture_caches();
}

void MainScreen::_release_run_texture_caches() {
    // Nothing kept: the views routing just built draw again from empty caches.
    RuntimeCacheRelease::release();
}

void MainScreen::_trim_run_texture_caches_to_the_day() {
    GameService* game = _game_service();
    if (!game) return;
    // The list borrows plain pointers from the run's own lists and is used up within this call.
    // With 6 generated stones and 4 owned ones of which 1 is sold, it holds 6 + 3 = 9 entries.
    RuntimeCacheRelease::Keep keep;
    for (const auto& stone : game->state.generated_stones) {
        if (stone) keep.push_back(stone.get());
    }
    for (const auto& stone : game->state.owned_stones) {
        if (stone && !stone->sold) keep.push_back(stone.get());
    }
    // An empty list releases nothing; the full release is left to _release_run_texture_caches.
    if (!keep.empty()) RuntimeCacheRelease::release(keep);
}

void MainScreen::_select_stone(int64_t index) {
    GameService* game = _game_service();
    if (!game) return;
    _selection.selected_stone_index = index;
    // The shape picked for the previous stone is not carried over, and it is put back before the
    // game service and the rebuild see the new stone.
    _selection.selected_shape_id = -1;
    game->choose_owned_stone_for_processing(index);
    _refresh();
}

}  // namespace lm
