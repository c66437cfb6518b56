/*
 * Turns the end of a run into a hero card, a score card and the buttons that lead on. render works
 * out the outcome and the field line once from the game's state and hands them to the hero
 * builder; the score card reads the state and the field record itself. The desktop layout stacks
 * the buttons under the cards, the other one puts them in the bottom area. A finished tutorial
 * branches off before the run is judged. The button callbacks capture this screen, so it has to
 * outlive the controls it adds.
 */
#include "ui/trading/result_screen.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/ui/box_container.h"
#include "engine/ui/center_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "services/game_service.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/permanent_mode_config.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/screen_widgets.h"
#include "ui/visual/tilted_frame.h"
#include "ui/visual/trading_widgets.h"

namespace lm {

namespace {

using eng::Vec2f;

// Shared by the desktop result column and the tutorial card, so the two keep the same width there.
constexpr float PC_COLUMN_WIDTH = 520.0f;
constexpr float HERO_TILT_DEG = -1.0f;

// The selected field's record, or an empty object.
const eng::Json& selected_field(const GameService& game) {
    // Static because the function returns a reference: a local fallback object would be gone by
    // the time the caller reads it.
    static const eng::Json none = eng::Json::object();
    return game.selected_field.is_object() ? game.selected_field : none;
}

}  // namespace

// Cash of exactly 0 still wins and -1 does not. A run that finished before the field's last day is
// a loss however much cash is left.
bool ResultScreen::is_win(const RunState& state) {
    return state.is_finished && state.day >= FieldConfig::max_days(state.field) && state.cash >= 0;
}

std::string ResultScreen::field_line(const RunState& state, const eng::Json& field, bool win) {
    const std::string name = eng::JsonReader::read_string(field, "name", "");
    if (name.empty()) return "";
    // The value is used as a whole multiplier, undivided, and is raised to at least 1: 3 prints as
    // x3, while 0 or a negative value prints as x1.
    const int64_t m = std::max<int64_t>(1, ScreenContext::_field_win_rate_percent(field));
    if (win) return eng::Log::format("%s x%lld · 第 %lld 天 安全交租", name.c_str(), eng::lld(m), eng::lld(state.day));
    return eng::Log::format("%s x%lld · 走完 %s 天", name.c_str(), eng::lld(m),
                            ScreenContext::_day_progress_text(state.day, state.field).c_str());
}

// Portrait reserves room for the buttons that render puts into the bottom area. Landscape reserves
// none, since the desktop layout keeps its buttons in the centre column.
float ResultScreen::bottom_min_height(Phase phase, bool landscape, eng::Vec2f viewport) const {
    (void)phase;
    (void)viewport;
    return landscape ? 0.0f : 220.0f;
}

// Stacks the title and the optional field line on a tilted note panel, then adds the stamp to the
// panel itself and not to the column, so the stamp can overlap the text's area without pushing it
// down.
std::unique_ptr<eng::Control> ResultScreen::_build_hero(bool win, const std::string& line) const {
    auto column = std::make_unique<eng::VBoxContainer>("ResultHeroColumn");
    column->set_separation(6);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    column->add(PaperLabel::make(win ? "收摊大吉 !" : "暂时收手 .", 46, win ? PaperStyle::INK : PaperStyle::WARM_RED_DEEP,
                                 PaperLabel::Layout::CENTRED))
        ->set_name("ResultHeroTitle");
    // field_line returns an empty string for a field without a name; skipping the label also
    // avoids the column's separation around an empty row.
    if (!line.empty()) {
        column->add(PaperLabel::make(line, 20, PaperStyle::INK_SOFT, PaperLabel::Layout::WRAPPED_CENTRED))
            ->set_name("ResultFieldLine");
    }
    auto hero = LobbyHomeStyle::make_note_panel(TradingWidgets::padded(std::move(column), 24, 22, 22),
                                                win ? PaperStyle::Tone::PAPER_WARM : PaperStyle::Tone::PAPER_PINK, {},
                                                true, false, HERO_TILT_DEG);
    hero->set_name(win ? "ResultHeroWon" : "ResultHeroLost");
    hero->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto stamp = PaperStyle::make_stamp(win ? "圆满" : "认输", win ? PaperStyle::JADE_SHADOW : PaperStyle::WARM_RED_DEEP, 12);
    stamp->set_name("ResultHeroStamp");
    // Measured before the stamp is moved into the hero, because the moved-from pointer is null
    // afterwards.
    const Vec2f size = stamp->combined_minimum_size();
    eng::Control* placed = hero->add(std::move(stamp));
    // Both side anchors sit on the card's right edge, so the offsets alone set the width and
    // position. A stamp measuring 80 by 40 gets -90 and -10 sideways, 6 and 46 downwards: its full
    // size, 10 in from the right and 6 from the top.
    placed->set_anchor(eng::SIDE_LEFT, 1.0f);
    placed->set_anchor(eng::SIDE_RIGHT, 1.0f);
    // Over the top-right corner, kept on the card: the run view clips above the centre area.
    placed->set_offset(eng::SIDE_LEFT, -size.x - 10.0f);
    placed->set_offset(eng::SIDE_RIGHT, -10.0f);
    placed->set_offset(eng::SIDE_TOP, 6.0f);
    placed->set_offset(eng::SIDE_BOTTOM, size.y + 6.0f);
    return hero;
}

// Shows the score as the state holds it, without recomputing it, followed by the cash line and two
// lines that depend on the run and the field.
std::unique_ptr<eng::Control> ResultScreen::_build_score_card(const RunState& state, const eng::Json& field) const {
    const ScreenWidgets& widgets = _context.widgets();
    auto card = std::make_unique<eng::PanelContainer>("ResultScoreCard");
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER, 3, 8);
    box.set_content_margin_all(20);
    card->add_theme_stylebox_override("panel", eng::make_style_box(box));
    card->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* column = card->make_child<eng::VBoxContainer>();
    column->set_separation(6);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    column->add(PaperLabel::make("最终得分", 18, PaperStyle::INK_SOFT, PaperLabel::Layout::CENTRED));
    column->add(PaperLabel::make(std::to_string(state.final_score), 60, PaperStyle::GOLD_DEEP, PaperLabel::Layout::CENTRED))
        ->set_name("ResultFinalScore");
    column->add(ScreenWidgets::dashed_hairline());
    // The permanent field is labelled with the day reached, counted from 1 at least, so day 0
    // reads as day 1. Other fields are labelled with their full length in days.
    const std::string cash_label =
        PermanentModeConfig::is_permanent_field(state.field)
            ? eng::Log::format("第 %lld 日剩余现金", eng::lld(std::max<int64_t>(1, state.day)))
            : eng::Log::format("%lld 日剩余现金", eng::lld(FieldConfig::max_days(state.field)));
    column->add(widgets.invoice_line(cash_label, state.cash))->set_name("ResultCashLine");
    if (state.settlement_permanent_gold_reward > 0) {
        column->add(widgets.invoice_line("带出无限现金", state.settlement_permanent_gold_reward));
    }
    // selected_field gives an empty object when no field is chosen, and the line is then left out.
    // The multiplier has the same lower bound of 1 as in field_line, so the hero and this card
    // show the same number.
    if (!field.empty()) {
        const int64_t m = std::max<int64_t>(1, ScreenContext::_field_win_rate_percent(field));
        column->add(ScreenWidgets::invoice_line_value("计分倍率", eng::Log::format("x%lld", eng::lld(m))))
            ->set_name("ResultMultiplierLine");
    }
    return card;
}

// Called from render after its null checks, which is why the centre is used here without another
// test.
void ResultScreen::_render_tutorial_result() {
    eng::VBoxContainer* center = _context.center();
    const bool pc = _context.is_pc_landscape_viewport();
    auto column = std::make_unique<eng::VBoxContainer>();
    column->set_separation(12);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    column->add(PaperLabel::make("新手引导完成", 40, PaperStyle::INK, PaperLabel::Layout::CENTRED));
    column->add(PaperLabel::make("今天的生意做完了。之后可以自由开摊。", 22, PaperStyle::INK_SOFT,
                                 PaperLabel::Layout::WRAPPED_CENTRED));
    auto card = LobbyHomeStyle::make_note_panel(TradingWidgets::padded(std::move(column), 28, 30, 30),
                                                PaperStyle::Tone::PAPER_WARM, {}, true, false, HERO_TILT_DEG);
    card->set_name("ResultTutorialCard");
    card->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto lobby = _context.widgets().make_cta("回大厅", PaperStyle::Tone::GOLD, [this] { _context.return_to_lobby(); });
    lobby->set_name("ResultTutorialLobbyButton");

    eng::VBoxContainer* inner = nullptr;
    // centred_column sets inner to the column to fill. Off the desktop the width leaves 60 of the
    // viewport free, up to 520: a viewport 390 wide gives 330, one 700 wide gives 520.
    auto layout = TradingWidgets::centred_column(
        "ResultTutorialLayout", "ResultTutorialColumn",
        pc ? PC_COLUMN_WIDTH : std::min(520.0f, _context.viewport_size().x - 60.0f), 18, inner);
    inner->add(std::move(card));
    eng::VBoxContainer* bottom = _context.bottom();
    // The button falls back to the card's column when there is no bottom area, so the tutorial's
    // end keeps its way to the lobby.
    if (pc || !bottom) {
        inner->add(std::move(lobby));
    } else {
        bottom->add(std::move(lobby));
    }
    center->add(std::move(layout));
}

void ResultScreen::render(Phase phase) {
    (void)phase;
    GameService* game = _context.game();
    eng::VBoxContainer* center = _context.center();
    if (!game || !center) return;
    // Tested before the state is read: the tutorial's end is neither won nor lost and shows no
    // score.
    if (game->tutorial_result_active) {
        _render_tutorial_result();
        return;
    }
    const RunState& state = game->state;
    const eng::Json& field = selected_field(*game);
    const bool win = is_win(state);
    const std::string line = field_line(state, field, win);
    const ScreenWidgets& widgets = _context.widgets();

    // Both buttons are made before the layout is chosen, as both layouts use them; each layout
    // gives them its own names.
    auto restart = widgets.make_cta("再开一摊", PaperStyle::Tone::GOLD, [this] { _context.restart_run(); });
    auto lobby = widgets.make_cta("回大厅  · 换个场地", PaperStyle::Tone::PAPER, [this] { _context.return_to_lobby(); });

    if (_context.is_pc_landscape_viewport()) {
        eng::VBoxContainer* column = nullptr;
        auto layout =
            TradingWidgets::centred_column("ResultPCLandscapeLayout", "ResultPCScoreColumn", PC_COLUMN_WIDTH, 14, column);
        column->add(_build_hero(win, line));
        column->add(_build_score_card(state, field));
        auto* actions = column->make_child<eng::VBoxContainer>("ResultPCActionColumn");
        actions->set_separation(8);
        actions->set_h_size_flags(eng::SIZE_SHRINK_CENTER);
        actions->set_custom_minimum_size(Vec2f(340.0f, 0.0f));
        // The two gallery buttons come first in the column and appear just when the meta system is
        // visible; restart and lobby follow in either case.
        if (_context.is_pc_meta_system_visible()) {
            auto endings = widgets.make_cta("结局图鉴", PaperStyle::Tone::PAPER_COOL,
                                            [this] { _context.open_pc_meta_screen("endings"); });
            endings->set_name("ResultPCEndingsButton");
            actions->add(std::move(endings));
            auto cg = widgets.make_cta("CG 图鉴", PaperStyle::Tone::PAPER_COOL, [this] { _context.open_pc_meta_screen("cg"); });
            cg->set_name("ResultPCCGButton");
            actions->add(std::move(cg));
        }
        restart->set_name("ResultPCRestartButton");
        lobby->set_name("ResultPCReturnLobbyButton");
        actions->add(std::move(restart));
        actions->add(std::move(lobby));
        center->add(std::move(layout));
        // Leaving here is required: restart and lobby were moved into the column, so both pointers
        // are null and the code below would dereference them.
        return;
    }

    auto column = std::make_unique<eng::VBoxContainer>("ResultColumn");
    column->set_separation(16);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    column->add(_build_hero(win, line));
    column->add(_build_score_card(state, field));
    center->add(TradingWidgets::padded(std::move(column), 14, 16, 16));
    eng::VBoxContainer* bottom = _context.bottom();
    // The cards are already in the centre at this point, so the result is shown even without a
    // bottom area.
    if (!bottom) return;
    restart->set_name("ResultRestartButton");
    lobby->set_name("ResultReturnLobbyButton");
    bottom->add(std::move(restart));
    bottom->add(std::move(lobby));
}

}  // namespace lm
