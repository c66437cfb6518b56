/*
 * Shows the opening card of a run, with the field's name, day line, cash and rent, and fills a bar
 * while the day's assets are prepared. The constructor builds the card once from the game's state,
 * and _ready then schedules a single coroutine that does the loading. Progress comes from the
 * service's signal and from the time elapsed against a minimum, and both reach the bar through
 * _report. The coroutine holds the screen weakly and looks it up again after each wait, ending
 * quietly if the card has gone. When all is done it disconnects from the signal and runs the ready
 * callback once.
 */
#include "ui/run_intro_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/ui/box_container.h"
#include "engine/ui/center_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scene_tree.h"
#include "services/game_service.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/permanent_mode_config.h"
#include "systems/runtime/rule_file.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_progress_bar.h"
#include "ui/visual/paper_style.h"

namespace lm {

// Looks the service up afresh on each call and may return null, which the callers here test for.
GameService* RunIntroScreen::_game() { return eng::find_service<GameService>(); }

// Besides real ids, this is given the "1x" or "2x" form that _build_card makes from the multiplier
// when a field has no id. Unknown ids get the general line.
std::string RunIntroScreen::field_flavor(const std::string& field_id) {
    if (field_id == "1x") return "刚租了个小摊位 · 街上还没什么人 · 慢慢练手吧";
    if (field_id == "2x" || field_id == "old_street") return "老街口人来人往 · 熟客多 · 看你能不能压住价";
    return "开摊闯一闯 · 看本事吃饭";
}

RunIntroScreen::RunIntroScreen(float viewport_width, std::function<void()> on_ready)
    : eng::Control("RunIntroScreen"), _on_ready(std::move(on_ready)) {
    set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    set_theme(PaperStyle::create_default_theme());
    _build_card(viewport_width);
}

// A screen destroyed without being queued for deletion still drops its signal handler here. After
// an earlier stop this does nothing.
RunIntroScreen::~RunIntroScreen() { _stop_listening(); }

std::unique_ptr<eng::Control> RunIntroScreen::_stat_chip(const std::string& caption, const std::string& value,
                                                         const eng::Color& value_color) {
    auto chip = std::make_unique<eng::PanelContainer>();
    chip->add_theme_stylebox_override("panel", eng::make_style_box(PaperStyle::chip_box(PaperStyle::Tone::PAPER_WARM)));
    // Each chip expands, so chips placed in one row share its width.
    chip->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    chip->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* column = chip->make_child<eng::VBoxContainer>();
    column->set_separation(2);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    column->add(PaperLabel::make(caption, 15, PaperStyle::INK_SOFT));
    auto* line = column->make_child<eng::HBoxContainer>();
    line->set_separation(6);
    line->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto coin = PaperStyle::make_coin_icon(22);
    coin->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    line->add(std::move(coin));
    line->add(PaperLabel::make(value, 26, value_color));
    return chip;
}

void RunIntroScreen::_build_card(float viewport_width) {
    GameService* game = _game();
    // This is a copy, so the fallbacks below don't alter the game's data. The selected field comes
    // first, then the field in the saved state if the first is empty or no object, and last an
    // empty object. With that last one the name becomes a dash and the multiplier 1.
    eng::Json field = game ? game->selected_field : eng::Json::object();
    if ((!field.is_object() || field.empty()) && game) field = game->state.field;
    if (!field.is_object()) field = eng::Json::object();
    const std::string name = RuleFile::value_text(field, "name").empty() ? "—" : RuleFile::value_text(field, "name");
    int64_t mult = 1;
    if (field.contains("mult") && field["mult"].is_number()) mult = eng::trunc_to_int64(field["mult"].get<double>());
    std::string id = RuleFile::value_text(field, "id");
    // The id puts the number first and the badge puts it last: a multiplier of 2 without an id
    // gives "2x" here, which picks the old street line, and "x2" on the badge.
    if (id.empty()) id = eng::Log::format("%lldx", static_cast<long long>(mult));
    const bool endless = PermanentModeConfig::is_permanent_field(field);

    add(LobbyHomeStyle::make_cutting_mat_background());
    auto* centre = make_child<eng::CenterContainer>();
    centre->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    centre->set_mouse_filter(eng::MouseFilter::IGNORE);

    auto* card = centre->make_child<eng::PanelContainer>("RunIntroCard");
    eng::StyleBox card_box = PaperStyle::paper_box(PaperStyle::Tone::PAPER, 3, 10);
    card_box.set_content_margin_all(26);
    card->add_theme_stylebox_override("panel", eng::make_style_box(card_box));
    // The space between the edges is raised to at least 200 and then capped at CARD_WIDTH. The cap
    // is applied last, so it wins if the two ever conflict.
    const float width = std::min(CARD_WIDTH, std::max(200.0f, viewport_width - 2.0f * CARD_EDGE));
    card->set_custom_minimum_size(eng::Vec2f(width, 0.0f));
    auto* column = card->make_child<eng::VBoxContainer>();
    column->set_separation(14);

    auto* title_row = column->make_child<eng::HBoxContainer>("RunIntroTitleRow");
    title_row->set_separation(12);
    auto title = PaperLabel::make(name, 40, PaperStyle::INK);
    title->set_name("RunIntroFieldName");
    title->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    title_row->add(std::move(title));
    auto badge = LobbyHomeStyle::make_badge(eng::Log::format("x%lld", static_cast<long long>(mult)));
    badge->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    title_row->add(std::move(badge));

    // The tutorial day has its own figures (one day, its own cash and rent); a field run opens with the
    // field's.
    const bool tutorial = game && game->tutorial_run_active && !game->in_lobby;
    // All three figures switch source together on the same flag, so the card never mixes tutorial
    // values with those of the field.
    const int64_t days = tutorial ? game->run_days() : FieldConfig::max_days(field);
    const int64_t opening_cash = tutorial ? game->state.cash : FieldConfig::initial_cash(field);
    // The tutorial shows the rent due after its discount, while a field run shows the field's rent
    // for day 1.
    const int64_t opening_rent = tutorial ? game->rent_due_after_discount() : FieldConfig::rent_for_day(field, 1);
    // An endless field has no total to show, so the day count is left out of its line.
    const std::string day_line = endless ? std::string("第 1 天  ·  无限经营")
                                         : eng::Log::format("第 1 天  ·  共 %lld 天", static_cast<long long>(days));
    column->add(PaperLabel::make(day_line, 20, PaperStyle::INK_SOFT))->set_name("RunIntroDayLine");
    auto flavor = PaperLabel::make(field_flavor(id), 18, PaperStyle::INK_SOFT);
    flavor->set_name("RunIntroFlavor");
    flavor->set_autowrap_mode(eng::Label::AutowrapMode::WORD_SMART);
    column->add(std::move(flavor));
    column->add(PaperStyle::make_hairline(eng::Color(0, 0, 0, 0.28)));

    auto* chips = column->make_child<eng::HBoxContainer>("RunIntroChips");
    chips->set_separation(12);
    chips->add(_stat_chip("开局现金", std::to_string(opening_cash), PaperStyle::INK));
    chips->add(_stat_chip("今日租金", std::to_string(opening_rent), PaperStyle::WARM_RED_DEEP));

    auto* status_row = column->make_child<eng::HBoxContainer>("RunIntroStatusRow");
    auto status = PaperLabel::make(LOADING_STATUS, 18, PaperStyle::INK);
    status->set_name("RunIntroStatus");
    // The status takes all spare width, which pushes the percentage to the right end. A message
    // too long for the row is cut with an ellipsis.
    status->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    status->set_text_overrun_behavior(eng::Label::OverrunBehavior::TRIM_ELLIPSIS);
    // The row owns the label; the screen keeps weak references to status, percentage and bar, so
    // later updates must test them.
    _status = eng::WeakRef<eng::Label>(status_row->add(std::move(status)));
    auto percent = PaperLabel::make("0%", 18, PaperStyle::GOLD_DEEP);
    percent->set_name("RunIntroPercent");
    percent->set_horizontal_alignment(eng::HorizontalAlignment::RIGHT);
    _percent = eng::WeakRef<eng::Label>(status_row->add(std::move(percent)));

    // The bar also tells _current whether the card still stands. Without it, reports are dropped
    // and the loading ends.
    _bar = eng::WeakRef<PaperProgressBar>(column->add(std::make_unique<PaperProgressBar>("RunIntroBar", BAR_HEIGHT)));
}

// ---- Loading ------------------------------------------------------------------------------------------------------

void RunIntroScreen::_ready() {
    // The load starts at the end of the frame that mounted the card.
    if (_loading_started || !tree()) return;
    // Set before the deferred call, so that mounting the screen again can't start a second load.
    _loading_started = true;
    const eng::WeakRef<RunIntroScreen> self(this);
    eng::Scheduler& scheduler = tree()->scheduler();
    // The callback captures the weak reference and not this, so the coroutine can find out for
    // itself that the screen has gone.
    scheduler.call_deferred(*this, [self, &scheduler] { scheduler.spawn(_run_loading(self)); });
}

// Listening ends as soon as deletion is queued and doesn't wait for the destructor.
void RunIntroScreen::_on_queued_for_deletion() {
    _stop_listening();
    _loading_active = false;
}

PaperProgressBar* RunIntroScreen::bar() const { return _bar.get(); }

bool RunIntroScreen::_current() const { return !is_queued_for_deletion() && _bar.get() != nullptr; }

void RunIntroScreen::_stop_listening() {
    // A handler id of zero means not connected, which makes repeated calls harmless.
    if (_progress_handler == 0) return;
    if (GameService* game = _game()) game->day_assets_progress_changed.disconnect(_progress_handler);
    // The id is cleared even when the service is gone and there was nothing left to disconnect
    // from.
    _progress_handler = 0;
}

void RunIntroScreen::_report(double progress, const std::string& message) {
    if (!_current()) return;
    // NaN and infinity become 0 before the clamp, and a value of 1.7 is held at 1.
    const double ratio = eng::clampf(std::isfinite(progress) ? progress : 0.0, 0.0, 1.0);
    if (PaperProgressBar* b = _bar.get()) b->set_ratio(ratio);
    if (eng::Label* p = _percent.get()) {
        // The percentage is rounded, not cut off: a ratio of 0.456 shows as 46%.
        p->set_text(eng::Log::format("%lld%%", static_cast<long long>(eng::round_half_away(ratio * 100.0))));
    }
    // An empty message leaves the previous status text in place.
    if (eng::Label* s = _status.get(); s && !message.empty()) s->set_text(message);
}

eng::Task<> RunIntroScreen::_run_loading(eng::WeakRef<RunIntroScreen> self) {
    RunIntroScreen* screen = self.get();
    GameService* game = _game();
    if (!screen || !screen->_current() || !game || !screen->tree()) co_return;
    // The service is held weakly too, since it may go away during one of the waits below.
    const eng::WeakRef<GameService> game_ref(game);
    eng::Scheduler& scheduler = screen->tree()->scheduler();

    screen->_loading_active = true;
    // The clock starts before the preparation, so time spent preparing counts towards the minimum.
    // Only what remains of it is waited out in the loop.
    const int64_t start_msec = eng::Clock::ticks_msec();
    // Reports reach the card only while it is current.
    auto report = [self](double progress, const std::string& message) {
        if (RunIntroScreen* s = self.get()) s->_report(progress, message);
    };
    // The handler is connected before the preparation starts, so that progress reported during it
    // reaches the bar.
    screen->_progress_handler = game->day_assets_progress_changed.connect(*screen, report);
    // A day prepared before the card came up (a restart, the tutorial) fills the bar with the time held,
    // so the bar never reads full while the status still says loading.
    const bool ready_at_start = game->day_assets_are_ready;
    report(ready_at_start ? 0.0 : game->day_assets_progress, game->day_assets_status);

    // Assets that are already prepared skip this wait, and the loop below then supplies the whole
    // delay.
    if (!game->day_assets_are_ready) co_await game->prepare_day_assets_incremental(ASSET_FRAME_BUDGET_MSEC);
    // The pointer from before the wait may be dangling, so it is read again from the weak
    // reference before any use.
    screen = self.get();
    if (!screen || !screen->_current()) co_return;

    // Holds the card until the minimum time is up. The loop also ends when the scheduler stops
    // running, since no further frame may come then.
    while (scheduler.loop_running()) {
        const int64_t elapsed = eng::Clock::ticks_msec() - start_msec;
        if (elapsed >= MIN_LOADING_MSEC) break;
        const GameService* g = game_ref.get();
        // A service that has gone, or one that was ready from the start, counts as 0 and leaves
        // the bar to the clock alone.
        const double service_progress = g && !ready_at_start ? g->day_assets_progress : 0.0;
        const double time_progress =
            eng::clampf(static_cast<double>(elapsed) / static_cast<double>(MIN_LOADING_MSEC), 0.0, 1.0);
        // The larger of the two wins: with the service at 0.8 and half the time gone, the bar
        // stays at 80% until the clock passes it.
        report(std::max(service_progress, time_progress), LOADING_STATUS);
        co_await scheduler.next_frame();
        screen = self.get();
        if (!screen || !screen->_current()) co_return;
    }

    // Disconnecting comes before the last report, so a late signal from the service can't replace
    // the ready text.
    screen->_stop_listening();
    screen->_loading_active = false;
    report(1.0, READY_STATUS);
    // One more frame lets the full bar and the ready text be seen before the callback may leave
    // the screen.
    co_await scheduler.next_frame();
    screen = self.get();
    if (!screen || !screen->_current()) co_return;

    // The state is saved before the callback, which may already route away from this card.
    if (GameService* g = game_ref.get()) g->save_tutorial_day_state();
    if (screen->_on_ready) {
        // Once: the callback may route, which queues this card for deletion.
        std::function<void()> on_ready = std::move(screen->_on_ready);
        // A moved-from std::function has no specified content, so it is emptied outright.
        screen->_on_ready = nullptr;
        // The callable now lives in the coroutine's frame, not in the screen, so it stays valid if
        // the screen goes while it runs. The screen must not be touched after this call.
        on_ready();
    }
}

}  // namespace lm
