/*
 * Draws a simple screen for a phase: a paper panel with a title and a few status lines, plus a row
 * of action buttons. render reads the run's state once, collects lines and buttons for the phase,
 * then adds the panel to the centre and passes the buttons to _add_buttons. Presses go to the game
 * service or back through the screen context. Many buttons carry the node names the tutorial guide
 * searches for, so renaming one leaves its step without a target.
 */
#include "ui/plain_phase_screen.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/service_registry.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "services/game_service.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/screen_widgets.h"

namespace lm {

namespace {

// The title the panel names its phase with.
std::string body_title(Phase phase) {
    // No default case, so a compiler that checks enum switches can point out a newly added phase.
    switch (phase) {
        case Phase::BUY: return "买石";
        case Phase::SCRATCH: return "刮石";
        case Phase::CRAFT: return "下模";
        case Phase::SELL: return "出售";
        case Phase::RENT: return "缴租";
        case Phase::ITEM_SHOP: return "道具铺";
        case Phase::RESULT: return "结算";
    }
    return "";
}

// A portrait viewport this much wider than high keeps the buy bar as low as the desktop's.
constexpr float WIDE_BOTTOM_RATIO = 1.25f;

}  // namespace

// Height to reserve for the bottom bar, with 0 asking for none. In portrait, a 1000 by 800
// viewport meets 800 * 1.25 = 1000 and gets 42 while buying; 900 by 800 gets 112.
float PlainPhaseScreen::bottom_min_height(Phase phase, bool landscape, eng::Vec2f viewport) const {
    if (landscape) return phase == Phase::BUY ? 42.0f : 0.0f;
    switch (phase) {
        case Phase::BUY: return viewport.x >= viewport.y * WIDE_BOTTOM_RATIO ? 42.0f : 112.0f;
        case Phase::RENT:
        case Phase::RESULT: return 220.0f;
        default: return 0.0f;
    }
}

// Takes ownership of the buttons and puts them under the panel in landscape or in the bottom bar
// otherwise. The tutorial guide searches both places for the names concerned.
void PlainPhaseScreen::_add_buttons(std::vector<std::unique_ptr<eng::Control>> buttons) {
    eng::VBoxContainer* target = _context.is_pc_landscape_viewport() ? _context.center() : _context.bottom();
    // Phases without buttons leave no empty row behind. If the area is missing, the buttons are
    // destroyed with the vector.
    if (!target || buttons.empty()) return;
    auto row = ScreenWidgets::button_row(std::move(buttons), 12);
    row->set_name("PlainPhaseActions");
    target->add(std::move(row));
}

void PlainPhaseScreen::render(Phase phase) {
    auto* game = eng::find_service<GameService>();
    eng::VBoxContainer* center = _context.center();
    if (!game || !center) return;
    const RunState& run = game->state;
    const ScreenWidgets& widgets = _context.widgets();

    auto panel = std::make_unique<eng::PanelContainer>("PlainPhaseBody");
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER, 3, 8);
    box.set_content_margin_all(22);
    panel->add_theme_stylebox_override("panel", eng::make_style_box(box));
    // Panel and column only show text, so they let the mouse through.
    panel->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* column = panel->make_child<eng::VBoxContainer>();
    column->set_separation(10);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    column->add(PaperLabel::make(body_title(phase), 30, PaperStyle::INK, PaperLabel::Layout::WRAPPED))
        ->set_name("PlainPhaseTitle");

    // Filled by the switch and turned into controls after it, so each phase only has to say what
    // it shows.
    std::vector<std::string> lines;
    std::vector<std::unique_ptr<eng::Control>> buttons;
    switch (phase) {
        case Phase::BUY: {
            lines.push_back(eng::Log::format("今日市场 %lld 块原石", eng::lld(run.generated_stones.size())));
            lines.push_back(eng::Log::format("手上已有 %lld 块原石", eng::lld(run.owned_stones.size())));
            // The list can be empty and its first entry can be null; in both cases only the button
            // for moving on is offered.
            if (!run.generated_stones.empty() && run.generated_stones.front()) {
                const StoneData* first = run.generated_stones.front().get();
                const std::string text = eng::Log::format("买入 %s · %lld", first->display_name.c_str(),
                                                          eng::lld(game->effective_stone_price(first)));
                // The card names the stone it shows, so a second press never buys the next one.
                buttons.push_back(widgets.make_tutorial_named_cta(
                    text, PaperStyle::Tone::GOLD, [game, first] { game->buy_stone(0, first); }, "TutorialTargetBuyStone"));
            }
            buttons.push_back(widgets.make_tutorial_named_cta("买完了，去加工 →", PaperStyle::Tone::GOLD,
                                                              [this] { _context.advance_phase(); }, "TutorialTargetBuyContinue"));
            break;
        }
        // The processing workspace's.
        case Phase::SCRATCH:
        // No lines or buttons are added here, so the panel shows just its title.
        case Phase::CRAFT: break;
        case Phase::SELL: {
            lines.push_back(eng::Log::format("货架 %lld 件 · 今日进账 %lld", eng::lld(run.display_jewelry.size()),
                                             eng::lld(run.cash_earned_today)));
            if (game->customer_offer_open()) {
                // Made with an empty handler because the real one needs the button's own pointer,
                // which exists only after this call.
                auto accept = widgets.make_tutorial_named_cta(
                    eng::Log::format("成交 %lld", eng::lld(run.current_customer_offer)), PaperStyle::Tone::JADE, {},
                    "TutorialTargetSellAccept");
                // The raw pointer stays valid after the move below, since moving the unique_ptr
                // hands over ownership and leaves the button where it is.
                eng::Button* stamp = accept.get();
                stamp->pressed.connect(*stamp, [this, stamp] { _context.accept_customer_offer(stamp); });
                buttons.push_back(std::move(accept));
            } else {
                buttons.push_back(widgets.make_tutorial_named_cta("收摊交租  →", PaperStyle::Tone::GOLD,
                                                                  [this] { _context.advance_phase(); }, "TutorialTargetSellContinue"));
            }
            break;
        }
        case Phase::RENT: {
            const int64_t due = game->rent_due_after_discount();
            lines.push_back(eng::Log::format("今日租金 %lld · 现金 %lld", eng::lld(due), eng::lld(run.cash)));
            // Having exactly the rent is enough: with 120 due and 120 in cash the pay button
            // appears.
            if (run.cash >= due) {
                // Only the label depends on the last day; the press calls pay_rent either way.
                const bool last = game->is_last_day();
                buttons.push_back(widgets.make_tutorial_named_cta(last ? "付清 · 结算 →" : "付清 · 去道具铺 →",
                                                                  PaperStyle::Tone::GOLD, [game] { game->pay_rent(); }, "TutorialTargetRentPay"));
            } else {
                lines.push_back("现金不足，只能放弃这局。");
                // Giving up settles the run (or ends the tutorial) once the player confirms it.
                auto forfeit = widgets.make_cta("放弃这局", PaperStyle::Tone::WARM_RED,
                                                [this] { _context.open_rent_abandon_confirm(); });
                // This name is not a tutorial target. While it replaces the pay button, the
                // guide's rent step finds nothing to point at and no overlay is shown.
                forfeit->set_name("PlainRentForfeit");
                buttons.push_back(std::move(forfeit));
            }
            break;
        }
        case Phase::ITEM_SHOP: {
            lines.push_back(eng::Log::format("今日道具 %lld 件", eng::lld(run.shop_items.size())));
            buttons.push_back(widgets.make_tutorial_named_cta(
                _context.is_pc_landscape_viewport() ? "下一天" : "下一天进货  →", PaperStyle::Tone::GOLD,
                [this] { _context.advance_phase(); }, "TutorialTargetShopContinue"));
            break;
        }
        case Phase::RESULT: {
            lines.push_back(eng::Log::format("结算分数 %lld · 现金 %lld", eng::lld(run.final_score), eng::lld(run.cash)));
            // Plain buttons without tutorial names, as the tutorial has no step for RESULT.
            buttons.push_back(widgets.make_cta("再开一摊", PaperStyle::Tone::GOLD, [this] { _context.restart_run(); }));
            buttons.push_back(widgets.make_cta("回大厅", PaperStyle::Tone::PAPER, [this] { _context.return_to_lobby(); }));
            break;
        }
    }
    for (const std::string& line : lines) {
        column->add(PaperLabel::make(line, 20, PaperStyle::INK_SOFT, PaperLabel::Layout::WRAPPED));
    }
    // The panel goes in before the buttons, because in landscape both land in the centre column
    // and the row belongs below the text.
    center->add(std::move(panel));
    _add_buttons(std::move(buttons));
}

}  // namespace lm
