/*
 * Builds the loading card once in _ready, then runs preparation attempts, each with a
 * ContentPackLoader child of its own. Progress signals move _target and the status text, while
 * _process eases the drawn bar toward that target frame by frame. When the content is ready, a
 * coroutine kept in _entering warms the lobby and opens the main scene; it carries the number of
 * its attempt and stops when a newer one has begun. Failures of the loader and of the opener both
 * end in _show_failure, and its retry button leads back to _start_attempt.
 */
#include "platform/lumatra_loading_screen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/scheduler.h"
#include "engine/ui/box_container.h"
#include "engine/ui/center_container.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/style_box.h"
#include "engine/ui/text_measure.h"
#include "engine/ui/texture_prefetch.h"
#include "engine/ui/theme.h"
#include "platform/content_pack_loader.h"
#include "ui/lobby/lobby_screen.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/tilted_frame.h"

namespace lm {

namespace {

constexpr float COLUMN_WIDTH = 420.0f;
constexpr float BAR_HEIGHT = 16.0f;
constexpr float SEAL_SIZE = 92.0f;

eng::StyleBox round_box(const eng::Color& fill, const eng::Color& border, float border_width, float radius) {
    eng::StyleBox box = eng::StyleBox::flat(fill);
    box.border_color = border;
    box.set_border_width_all(border_width);
    box.set_corner_radius_all(radius);
    return box;
}

// The red seal with "玉" inside an outer and an inner ring, a little tilted; the pointer passes.
std::unique_ptr<eng::Control> make_seal() {
    auto frame = std::make_unique<TiltedFrame>("LoadingSeal");
    frame->set_tilt_degrees(-6.0f);
    frame->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* outer = frame->make_child<eng::PanelContainer>("LoadingSealOuter");
    outer->set_mouse_filter(eng::MouseFilter::IGNORE);
    // A radius of half the side, 92 / 2 = 46, turns the square panel into a disc.
    eng::StyleBox outer_box = round_box(PaperStyle::WARM_RED, PaperStyle::CREAM, 3.0f, SEAL_SIZE / 2.0f);
    outer_box.set_content_margin_all(7.0f);
    outer->add_theme_stylebox_override("panel", eng::make_style_box(outer_box));
    outer->set_custom_minimum_size(eng::Vec2f(SEAL_SIZE, SEAL_SIZE));
    auto* inner = outer->make_child<eng::PanelContainer>("LoadingSealInner");
    inner->set_mouse_filter(eng::MouseFilter::IGNORE);
    // The inner radius is smaller by the outer panel's content margin, 46 - 7 = 39, so the two
    // rings stay concentric. Change both sevens together.
    eng::StyleBox inner_box = round_box(PaperStyle::WARM_RED_DEEP, PaperStyle::CREAM, 1.5f, SEAL_SIZE / 2.0f - 7.0f);
    inner->add_theme_stylebox_override("panel", eng::make_style_box(inner_box));
    auto glyph = PaperLabel::make("玉", 44, PaperStyle::CREAM, PaperLabel::Layout::CENTRED);
    // Without a display font the glyph keeps the font its theme gives it.
    if (const std::optional<eng::Font> display = PaperStyle::font_display()) glyph->add_theme_font_override("font", *display);
    inner->add(std::move(glyph));
    return frame;
}

}  // namespace

LumatraLoadingScreen::LumatraLoadingScreen(PlatformEnvironment& environment, MainSceneOpener open_main_scene)
    : eng::Control("LumatraLoadingScreen"), _env(environment), _open_main_scene(std::move(open_main_scene)) {
    set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
}

void LumatraLoadingScreen::_ready() {
    // A second call would add a second card and schedule a second attempt.
    if (_built) return;
    _built = true;
    // The lobby's pictures decode on a worker while the content is prepared.
    eng::TexturePrefetch::start(LobbyScreen::warm_up_picture_paths());
    // Filled before processing is switched on, since an empty list counts as fully warmed.
    _font_sizes = LobbyScreen::warm_up_font_sizes();
    _build();
    set_process(true);
    // The first attempt starts at the end of the frame the screen was built in.
    if (eng::SceneTree* t = tree()) {
        t->scheduler().call_deferred(*this, [this] { _start_attempt(); });
    }
}

void LumatraLoadingScreen::_build() {
    set_theme(PaperStyle::create_default_theme());
    add(LobbyHomeStyle::make_cutting_mat_background());
    auto* center = make_child<eng::CenterContainer>("LoadingCenter");
    center->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    center->set_mouse_filter(eng::MouseFilter::IGNORE);
    // On a paper card, like the run intro, so the status reads on any mat.
    auto* card = center->make_child<eng::PanelContainer>("LoadingCard");
    eng::StyleBox card_box = PaperStyle::paper_box(PaperStyle::Tone::PAPER, 3, 10);
    card_box.set_content_margin_all(26);
    card->add_theme_stylebox_override("panel", eng::make_style_box(card_box));
    card->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* column = card->make_child<eng::VBoxContainer>("LoadingColumn");
    column->set_separation(12);
    column->set_custom_minimum_size(eng::Vec2f(COLUMN_WIDTH, 0.0f));

    auto* seal_row = column->make_child<eng::CenterContainer>("LoadingSealRow");
    seal_row->set_mouse_filter(eng::MouseFilter::IGNORE);
    seal_row->add(make_seal());

    auto title = PaperLabel::make(TITLE, 56, PaperStyle::INK, PaperLabel::Layout::CENTRED);
    title->set_name("LoadingTitle");
    if (const std::optional<eng::Font> display = PaperStyle::font_display()) title->add_theme_font_override("font", *display);
    column->add(std::move(title));
    auto subtitle = PaperLabel::make(SUBTITLE, 20, PaperStyle::INK_SOFT, PaperLabel::Layout::CENTRED);
    subtitle->set_name("LoadingSubtitle");
    column->add(std::move(subtitle));
    column->make_child<eng::Control>("LoadingGap")->set_custom_minimum_size(eng::Vec2f(0.0f, 18.0f));

    auto* status_row = column->make_child<eng::HBoxContainer>("LoadingStatusRow");
    auto status = PaperLabel::make(FIRST_STATUS, 18, PaperStyle::INK_SOFT);
    status->set_name("LoadingStatus");
    status->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    status->set_text_overrun_behavior(eng::Label::OverrunBehavior::TRIM_ELLIPSIS);
    // The tree owns the labels, the bar and the button; this class holds weak references to them,
    // so each use checks for null first.
    _status = eng::WeakRef<eng::Label>(status_row->add(std::move(status)));
    auto percent = PaperLabel::make("0%", 18, PaperStyle::GOLD_DEEP);
    percent->set_name("LoadingPercent");
    percent->set_horizontal_alignment(eng::HorizontalAlignment::RIGHT);
    _percent = eng::WeakRef<eng::Label>(status_row->add(std::move(percent)));

    auto* trough = column->make_child<eng::PanelContainer>("LoadingBar");
    eng::StyleBox trough_box = round_box(PaperStyle::CREAM, PaperStyle::INK, 2.0f, 8.0f);
    trough_box.set_content_margin_all(3.0f);
    trough->add_theme_stylebox_override("panel", eng::make_style_box(trough_box));
    trough->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* track = trough->make_child<eng::Control>("LoadingBarTrack");
    track->set_custom_minimum_size(eng::Vec2f(0.0f, BAR_HEIGHT));
    track->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* fill = track->make_child<eng::Panel>("LoadingBarFill");
    fill->add_theme_stylebox_override("panel", eng::make_style_box(round_box(PaperStyle::GOLD, PaperStyle::GOLD, 0.0f, 5.0f)));
    // The fill has the full height of the track and starts with no width. _process moves only its
    // right anchor, so 0.5 covers half of the track at whatever width the layout gives it.
    fill->set_anchor(eng::SIDE_BOTTOM, 1.0f, true);
    fill->set_anchor(eng::SIDE_RIGHT, 0.0f, true);
    fill->set_mouse_filter(eng::MouseFilter::IGNORE);
    _bar_fill = eng::WeakRef<eng::Control>(fill);

    auto* retry_row = column->make_child<eng::CenterContainer>("LoadingRetryRow");
    retry_row->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto retry = PaperStyle::make_button("重 试", PaperStyle::Tone::WARM_RED);
    retry->set_name("LoadingRetryButton");
    retry->set_custom_minimum_size(eng::Vec2f(180.0f, 50.0f));
    retry->pressed.connect(*this, [this] { _start_attempt(); });
    retry->set_visible(false);
    _retry = eng::WeakRef<eng::Button>(retry_row->add(std::move(retry)));
}

const std::string& LumatraLoadingScreen::status_text() const {
    // The method returns a reference, so the answer for a missing label has to outlive the call.
    static const std::string none;
    const eng::Label* status = _status.get();
    return status ? status->text() : none;
}

std::string LumatraLoadingScreen::percent_text() const {
    const eng::Label* percent = _percent.get();
    return percent ? percent->text() : std::string();
}

bool LumatraLoadingScreen::retry_visible() const {
    const eng::Button* retry = _retry.get();
    return retry && retry->is_visible();
}

void LumatraLoadingScreen::_set_status(const std::string& text) {
    if (eng::Label* status = _status.get()) status->set_text(text);
}

void LumatraLoadingScreen::_process(double) {
    _warm_next_font_sizes();
    // The creep depends on the time since the attempt began: 1200 ms give 0.5, and from 1728 ms on
    // it stays at 0.72, so waiting alone cannot fill the bar.
    const double idle = eng::clampf(static_cast<double>(eng::Clock::ticks_msec() - _start_msec) / IDLE_CREEP_MSEC, 0.0,
                                    IDLE_CREEP_LIMIT);
    // The larger value wins, so slow early progress does not hold the bar back: with _target at
    // 0.02 the creep leads. After a failure the bar heads for full whatever the progress was.
    const double wanted = _failed ? 1.0 : std::max(_target, idle);
    // Each frame covers 14 percent of the remaining way: from 0 toward 0.5 it goes to 0.07, then
    // about 0.13. The step counts frames, not seconds.
    _displayed += (wanted - _displayed) * EASING;
    const double shown = eng::clampf(_displayed, 0.0, 1.0);
    if (eng::Control* fill = _bar_fill.get()) fill->set_anchor(eng::SIDE_RIGHT, static_cast<float>(shown), true);
    if (eng::Label* percent = _percent.get()) {
        // The percentage is rounded, so 0.724 shows 72% and 0.996 already shows 100%.
        percent->set_text(eng::Log::format("%lld%%", eng::lld(eng::round_half_away(shown * 100.0))));
    }
}

// Loading a font at a new size is slow the first time (the font set is sorted); the main menu's sizes are
// loaded here a few a frame, in the theme's font and in the one a label uses before it has a parent.
void LumatraLoadingScreen::_warm_next_font_sizes() {
    // Not in the frame this screen is built in.
    if (_fonts_warmed_all() || !_first_frame_passed) {
        _first_frame_passed = true;
        return;
    }
    const eng::Font themed = get_theme_font("font", "Label");
    const eng::Font plain = eng::Theme::engine_default().default_font().value_or(eng::Font());
    eng::TextMeasure& measure = eng::TextMeasure::current();
    // Eight sizes, for example, take three frames: three, three and two. The second condition ends
    // the last batch before the index passes the list.
    for (size_t n = 0; n < FONT_SIZES_PER_FRAME && !_fonts_warmed_all(); ++n) {
        const int size = _font_sizes[_fonts_warmed++];
        // The measured values are dropped; the call is made so that the font is loaded at this
        // size.
        measure.metrics(themed, size);
        // When both names lead to the same font, one call per size is enough.
        if (plain.id() != themed.id()) measure.metrics(plain, size);
    }
}

void LumatraLoadingScreen::_start_attempt() {
    // Raised first, so that a _warm_and_enter still waiting for an earlier attempt finds a
    // different number at its next check and leaves without opening the main scene.
    ++_attempt;
    _failed = false;
    // The creep is measured from here, so a retry starts it from zero again along with the bar.
    _start_msec = eng::Clock::ticks_msec();
    _target = 0.02;
    _displayed = 0.0;
    if (eng::Button* retry = _retry.get()) retry->set_visible(false);
    // The old loader stays until a retry replaces it, because _show_failure reads the failure code
    // from it.
    if (ContentPackLoader* previous = _loader.get()) previous->queue_free();
    _entering = eng::Task<void>();
    ContentPackLoader* loader = add(std::make_unique<ContentPackLoader>(_env));
    _loader = eng::WeakRef<ContentPackLoader>(loader);
    // All three signals are connected before start(), so one emitted during that call is not lost.
    loader->progress_changed.connect(*this, [this](double fraction, const std::string& text) { _on_progress(fraction, text); });
    loader->failed.connect(*this, [this](const std::string& message) { _on_failed(message); });
    loader->content_ready.connect(*this, [this] { _on_content_ready(); });
    loader->start();
}

void LumatraLoadingScreen::_on_progress(double fraction, const std::string& text) {
    // A NaN would pass through std::max into _displayed, and the easing would then keep it there
    // until the next attempt. Any fraction that is not finite, infinity included, counts as 0.
    _target = eng::clampf(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    // An empty text leaves the last status standing, so a loader can report progress alone.
    if (!text.empty()) _set_status(text);
}

void LumatraLoadingScreen::_show_failure(const std::string& message) {
    _failed = true;
    const ContentPackLoader* loader = _loader.get();
    const std::string code = loader ? loader->get_last_failure_code() : std::string();
    // Message "X" with code "E1" reads "X [E1]"; without a code the message stands alone.
    _set_status(code.empty() ? message : message + " [" + code + "]");
    if (eng::Button* retry = _retry.get()) retry->set_visible(true);
}

void LumatraLoadingScreen::_on_failed(const std::string& message) { _show_failure(message); }

void LumatraLoadingScreen::_on_content_ready() {
    _set_status(WARMING_STATUS);
    // The rest of the bar is left for the warm-up and the entry, even if the loader has already
    // reported 1.0.
    _target = 0.95;
    _entering = _warm_and_enter(_attempt);
}

eng::Task<void> LumatraLoadingScreen::_warm_and_enter(int64_t attempt) {
    // The screen can be freed while the coroutine waits, so after a wait this reference is asked
    // before any member is touched.
    const eng::WeakRef<LumatraLoadingScreen> self(this);
    co_await LobbyScreen::preload_lobby_assets_async(
        WARMUP_FRAME_BUDGET_MSEC, [self](int64_t done, int64_t total, const std::string& label) {
            LumatraLoadingScreen* screen = self.get();
            // A total of zero would divide by zero below, and the callback may run after the
            // screen has gone.
            if (!screen || total <= 0) return;
            // The warm-up fills 0.95 to 0.99: 5 of 10 gives 0.97. The last hundredth waits until
            // the surfaces are made.
            screen->_target = 0.95 + 0.04 * static_cast<double>(done) / static_cast<double>(total);
            if (!label.empty()) screen->_set_status(label);
        });
    // The order matters: _attempt is a member and may be read only once the screen is known to be
    // alive.
    if (!self.get() || attempt != _attempt) co_return;
    // The menu's pictures become surfaces while this screen shows, not in the menu's first draw.
    co_await LobbyScreen::warm_first_drawn_surfaces_async();
    if (!self.get() || attempt != _attempt) co_return;
    _target = 1.0;
    _set_status(ENTERING_STATUS);
    // One frame with "开摊" and the full target on screen.
    co_await eng::Scheduler::main().next_frame();
    if (!self.get() || attempt != _attempt) co_return;
    std::string error;
    // An empty opener counts as a failure too, and the log then says "no main scene".
    if (_open_main_scene && _open_main_scene(&error)) {
        // With a shower set, this screen covers the hidden main scene for one more frame; without
        // one it queues its own removal at once.
        if (_show_main_scene) {
            co_await eng::Scheduler::main().next_frame();
            if (!self.get()) co_return;
            _show_main_scene();
        }
        queue_free();
        co_return;
    }
    eng::Log::error(eng::Log::format("[LumatraLoading] Failed to enter main scene: %s",
                                     error.empty() ? "no main scene" : error.c_str()));
    // The opener's error text goes to the log, while the player sees the fixed message and the
    // retry button.
    _show_failure(OPEN_FAILED_MESSAGE);
}

}  // namespace lm
