// The run intro: the card for the started field with its opening numbers, the loading of the first day
// behind its progress bar (shown at least 900 ms), and the lobby's start, endless and continue handlers,
// which decide whether it shows.
#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/ui/center_container.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scene_tree.h"
#include "services/game_service.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/permanent_mode_config.h"
#include "systems/runtime/rule_file.h"
#include "ui/main_screen.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_progress_bar.h"
#include "ui/visual/paper_style.h"

namespace lm {

namespace {

constexpr float INTRO_CARD_WIDTH = 540.0f;
constexpr float INTRO_CARD_EDGE = 24.0f;
constexpr float INTRO_BAR_HEIGHT = 16.0f;


}  // namespace

std::string MainScreen::_field_flavor(const std::string& field_id) {
    if (field_id == "1x") return "刚租了个小摊位 · 街上还没什么人 · 慢慢练手吧";
    if (field_id == "2x" || field_id == "old_street") return "老街口人来人往 · 熟客多 · 看你能不能压住价";
    return "开摊闯一闯 · 看本事吃饭";
}

std::unique_ptr<eng::Control> MainScreen::_intro_stat_chip(const std::string& caption, const std::string& value,
                                                           const eng::Color& value_color) {
    auto chip = std::make_unique<eng::PanelContainer>();
    chip->add_theme_stylebox_override("panel", eng::make_style_box(PaperStyle::chip_box(PaperStyle::Tone::PAPER_WARM)));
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

std::unique_ptr<eng::Control> MainScreen::_intro_dashed_hairline() {
    return PaperStyle::make_hairline(eng::Color(0, 0, 0, 0.28));
}

// ---- The intro card -----------------------------------------------------------------------------------------

void MainScreen::_mount_intro_screen() {
    GameService* game = _game_service();
    eng::Json field = game ? game->selected_field : eng::Json::object();
    if ((!field.is_object() || field.empty()) && game) field = game->state.field;
    if (!field.is_object()) field = eng::Json::object();
    const std::string name = RuleFile::value_text(field, "name").empty() ? "—" : RuleFile::value_text(field, "name");
    int64_t mult = 1;
    if (field.contains("mult") && field["mult"].is_number()) mult = eng::trunc_to_int64(field["mult"].get<double>());
    std::string id = RuleFile::value_text(field, "id");
    if (id.empty()) id = eng::Log::format("%lldx", static_cast<long long>(mult));
    const bool endless = PermanentModeConfig::is_permanent_field(field);

    auto intro = std::make_unique<eng::Control>("RunIntroScreen");
    intro->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    intro->set_theme(PaperStyle::create_default_theme());
    intro->add(LobbyHomeStyle::make_cutting_mat_background());
    auto* centre = intro->make_child<eng::CenterContainer>();
    centre->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    centre->set_mouse_filter(eng::MouseFilter::IGNORE);

    auto* card = centre->make_child<eng::PanelContainer>("RunIntroCard");
    eng::StyleBox card_box = PaperStyle::paper_box(PaperStyle::Tone::PAPER, 3, 10);
    card_box.set_content_margin_all(26);
    card->add_theme_stylebox_override("panel", eng::make_style_box(card_box));
    const float width = std::min(INTRO_CARD_WIDTH, std::max(200.0f, viewport_size().x - 2.0f * INTRO_CARD_EDGE));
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
    const int64_t days = tutorial ? game->run_days() : FieldConfig::max_days(field);
    const int64_t opening_cash = tutorial ? game->state.cash : FieldConfig::initial_cash(field);
    const int64_t opening_rent = tutorial ? game->rent_due_after_discount() : FieldConfig::rent_for_day(field, 1);
    const std::string day_line = endless ? std::string("第 1 天  ·  无限经营")
                                         : eng::Log::format("第 1 天  ·  共 %lld 天", static_cast<long long>(days));
    column->add(PaperLabel::make(day_line, 20, PaperStyle::INK_SOFT))->set_name("RunIntroDayLine");
    auto flavor = PaperLabel::make(_field_flavor(id), 18, PaperStyle::INK_SOFT);
    flavor->set_name("RunIntroFlavor");
    flavor->set_autowrap_mode(eng::Label::AutowrapMode::WORD_SMART);
    column->add(std::move(flavor));
    column->add(_intro_dashed_hairline());

    auto* chips = column->make_child<eng::HBoxContainer>("RunIntroChips");
    chips->set_separation(12);
    chips->add(_intro_stat_chip("开局现金", std::to_string(opening_cash), PaperStyle::INK));
    chips->add(_intro_stat_chip("今日租金", std::to_string(opening_rent), PaperStyle::WARM_RED_DEEP));

    auto* status_row = column->make_child<eng::HBoxContainer>("RunIntroStatusRow");
    auto status = PaperLabel::make(INTRO_LOADING_STATUS, 18, PaperStyle::INK);
    status->set_name("RunIntroStatus");
    status->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    status->set_text_overrun_behavior(eng::Label::OverrunBehavior::TRIM_ELLIPSIS);
    eng::Label* status_label = status_row->add(std::move(status));
    auto percent = PaperLabel::make("0%", 18, PaperStyle::GOLD_DEEP);
    percent->set_name("RunIntroPercent");
    percent->set_horizontal_alignment(eng::HorizontalAlignment::RIGHT);
    eng::Label* percent_label = status_row->add(std::move(percent));

    PaperProgressBar* bar = column->add(std::make_unique<PaperProgressBar>("RunIntroBar", INTRO_BAR_HEIGHT));

    eng::Control* mounted = add(std::move(intro));
    _intro_screen = eng::WeakRef<eng::Control>(mounted);

    // The load starts at the end of the frame, with the generation of this mount.
    const int64_t generation = _intro_loading_generation;
    const eng::WeakRef<MainScreen> self(this);
    const eng::WeakRef<PaperProgressBar> bar_ref(bar);
    const eng::WeakRef<eng::Label> percent_ref(percent_label);
    const eng::WeakRef<eng::Label> status_ref(status_label);
    if (eng::SceneTree* t = tree()) {
        eng::Scheduler& scheduler = t->scheduler();
        scheduler.call_deferred(*this, [self, generation, bar_ref, percent_ref, status_ref, &scheduler] {
            scheduler.spawn(_run_intro_loading(self, generation, bar_ref, percent_ref, status_ref));
        });
    }
    _after_view_mounted(false);
}

// ---- Loading ------------------------------------------------------------------------------------------------------

bool MainScreen::_is_intro_loading_current(int64_t generation, const eng::WeakRef<PaperProgressBar>& bar) const {
    return generation == _intro_loading_generation && eng::alive(_intro_screen) && eng::alive(bar);
}

void MainScreen::_update_intro_loading_progress(const eng::WeakRef<PaperProgressBar>& bar,
                                                const eng::WeakRef<eng::Label>& percent,
                                                const eng::WeakRef<eng::Label>& status, double progress,
                                                const std::string& message) {
    const double ratio = eng::clampf(std::isfinite(progress) ? progress : 0.0, 0.0, 1.0);
    if (PaperProgressBar* b = eng::alive(bar)) b->set_ratio(ratio);
    if (eng::Label* p = eng::alive(percent)) {
        p->set_text(eng::Log::format("%lld%%", static_cast<long long>(eng::round_half_away(ratio * 100.0))));
    }
    if (eng::Label* s = eng::alive(status); s && !message.empty()) s->set_text(message);
}

void MainScreen::_cancel_intro_loading() {
    ++_intro_loading_generation;
    if (_intro_progress_handler != 0) {
        if (GameService* game = _game_service()) game->day_assets_progress_changed.disconnect(_intro_progress_handler);
        _intro_progress_handler = 0;
    }
    _intro_loading_active = false;
}

void MainScreen::_finish_intro_loading(int64_t generation, eng::ConnectionId handler) {
    if (handler != 0) {
        if (GameService* game = _game_service()) game->day_assets_progress_changed.disconnect(handler);
    }
    if (generation != _intro_loading_generation) return;
    _intro_loading_active = false;
    if (_intro_progress_handler == handler) _intro_progress_handler = 0;
}

eng::Task<> MainScreen::_run_intro_loading(eng::WeakRef<MainScreen> self, int64_t generation,
                                           eng::WeakRef<PaperProgressBar> bar, eng::WeakRef<eng::Label> percent,
                                           eng::WeakRef<eng::Label> status) {
    MainScreen* screen = self.get();
    if (!screen || screen->_intro_loading_active || !screen->_is_intro_loading_current(generation, bar)) co_return;
    GameService* game = _game_service();
    if (!game || !screen->tree()) co_return;
    const eng::WeakRef<GameService> game_ref(game);
    eng::Scheduler& scheduler = screen->tree()->scheduler();

    screen->_intro_loading_active = true;
    const int64_t start_msec = eng::Clock::ticks_msec();
    // Reports reach the card only while this load is current.
    auto report = [self, generation, bar, percent, status](double progress, const std::string& message) {
        MainScreen* s = self.get();
        if (!s || !s->_is_intro_loading_current(generation, bar)) return;
        _update_intro_loading_progress(bar, percent, status, progress, message);
    };
    const eng::ConnectionId handler = game->day_assets_progress_changed.connect(*screen, report);
    screen->_intro_progress_handler = handler;
    // A day prepared before the card came up (a restart, the tutorial) fills the bar with the time held,
    // so the bar never reads full while the status still says loading.
    const bool ready_at_start = game->day_assets_are_ready;
    report(ready_at_start ? 0.0 : game->day_assets_progress, game->day_assets_status);

    if (!game->day_assets_are_ready) {
        co_await game->prepare_day_assets_incremental(INTRO_ASSET_FRAME_BUDGET_MSEC);
    }
    screen = self.get();
    if (!screen) co_return;
    if (!screen->_is_intro_loading_current(generation, bar)) {
        screen->_finish_intro_loading(generation, handler);
        co_return;
    }

    // The card stays up at least INTRO_MIN_LOADING_MSEC, counted from the start of the load.
    while (scheduler.loop_running()) {
        const int64_t elapsed = eng::Clock::ticks_msec() - start_msec;
        if (elapsed >= INTRO_MIN_LOADING_MSEC || !screen->_is_intro_loading_current(generation, bar)) break;
        const GameService* g = game_ref.get();
        const double service_progress = g && !ready_at_start ? g->day_assets_progress : 0.0;
        const double time_progress =
            eng::clampf(static_cast<double>(elapsed) / static_cast<double>(INTRO_MIN_LOADING_MSEC), 0.0, 1.0);
        report(std::max(service_progress, time_progress), INTRO_LOADING_STATUS);
        co_await scheduler.next_frame();
        screen = self.get();
        if (!screen) co_return;
    }

    screen->_finish_intro_loading(generation, handler);
    if (!screen->_is_intro_loading_current(generation, bar)) co_return;
    report(1.0, INTRO_READY_STATUS);
    co_await scheduler.next_frame();
    screen = self.get();
    if (!screen || !screen->_is_intro_loading_current(generation, bar)) co_return;

    game = game_ref.get();
    if (game) game->save_tutorial_day_state();
    screen->_dismiss_intro();
}

void MainScreen::_dismiss_intro() {
    _intro_shown_this_run = true;
    _route();
}

// ---- The lobby's run requests ---------------------------------------------------------------------------------------

void MainScreen::_on_lobby_start_requested(const eng::Json& field) {
    GameService* game = _game_service();
    if (!game) return;
    _intro_shown_this_run = false;
    game->begin_new_run_loading(next_run_seed(), field);
    _route();
}

void MainScreen::_on_lobby_permanent_requested() {
    GameService* game = _game_service();
    if (!game) return;
    _intro_shown_this_run = false;
    game->begin_permanent_mode_loading(next_run_seed());
    _route();
}

void MainScreen::_on_lobby_continue_requested() {
    GameService* game = _game_service();
    if (!game) return;
    _intro_shown_this_run = false;
    if (!game->continue_saved_run()) {
        _pending_lobby_note = "存档无法读取";
        _route();
        return;
    }
    _intro_shown_this_run = game->day_assets_are_ready;
    _route();
}

}  // namespace lm
