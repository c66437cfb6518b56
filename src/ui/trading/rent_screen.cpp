/*
 * Draws the rent phase from the run state: a tilted invoice with the rent's split and the cash
 * left after paying, a day badge and an income sticker on its corners, and the button that leads
 * on. The render method reads the discounted rent once and hands it to the builders, so the lines,
 * the total, the shortage and the button agree on one amount. Desktop landscape stacks the whole
 * view in the centre column; portrait puts the invoice in the centre and the warning and button in
 * the bottom area. Nothing is stored between renders; the buttons act through the game service or
 * the screen context.
 */
#include "ui/trading/rent_screen.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/ui/box_container.h"
#include "engine/ui/center_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "services/game_service.h"
#include "systems/runtime/economy_config.h"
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

// Width of the desktop column that holds the invoice, the warning and the button.
constexpr float PC_COLUMN_WIDTH = 470.0f;
constexpr float INVOICE_TILT_DEG = -1.2f;
constexpr float STICKER_TILT_DEG = -4.0f;

}  // namespace

// Rounds the first two shares and gives the third line the remainder, so the three lines always
// add up to the due amount. With 101 due and shares 0.5 and 0.3, stall is 51 (from 50.5),
// utilities 30 (from 30.3) and city 20. Rounding the city line by itself could leave the sum off
// by one. A missing share counts as 0, so an empty list puts the whole rent on the city line.
RentScreen::InvoiceSplit RentScreen::invoice_split(int64_t due, const std::vector<double>& shares) {
    const double s0 = shares.size() > 0 ? shares[0] : 0.0;
    const double s1 = shares.size() > 1 ? shares[1] : 0.0;
    InvoiceSplit split;
    split.stall = eng::round_half_away(static_cast<double>(due) * s0);
    split.utilities = eng::round_half_away(static_cast<double>(due) * s1);
    split.city = due - split.stall - split.utilities;
    return split;
}

// Writes a negative amount with the widgets' own minus sign: -40 becomes that sign followed by 40,
// in place of the hyphen that to_string would put there.
std::string RentScreen::cash_after_text(int64_t cash_after) {
    if (cash_after >= 0) return std::to_string(cash_after);
    return std::string(ScreenWidgets::MINUS) + std::to_string(-cash_after);
}

// Landscape reserves nothing, since render leaves the bottom area empty there. Portrait keeps 220
// for the button and, when cash is short, the warning and note above it.
float RentScreen::bottom_min_height(Phase phase, bool landscape, eng::Vec2f viewport) const {
    (void)phase;
    (void)viewport;
    return landscape ? 0.0f : 220.0f;
}

// The sum under the invoice: cash, minus rent, and what remains. It takes the discounted rent, the
// same figure as the invoice total.
std::unique_ptr<eng::Control> RentScreen::_build_calc_panel(int64_t due, int64_t cash, bool pc) const {
    const ScreenWidgets& widgets = _context.widgets();
    auto panel = std::make_unique<eng::PanelContainer>("RentCalcPanel");
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER, 2, 6);
    box.bg_color = PaperStyle::CREAM;
    box.border_color = PaperStyle::INK;
    box.set_content_margin_all(pc ? 10 : 14);
    panel->add_theme_stylebox_override("panel", eng::make_style_box(box));
    panel->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* column = panel->make_child<eng::VBoxContainer>();
    column->set_separation(2);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    column->add(widgets.invoice_line("当前现金", cash));
    column->add(widgets.invoice_line_minus("租金", due));
    column->add(ScreenWidgets::dashed_hairline());
    // May be negative: 80 cash against 120 rent gives -40, shown in red. Exactly 0 counts as
    // affordable and stays jade, matching the test that offers the pay button.
    const int64_t after = cash - due;
    auto row = std::make_unique<eng::HBoxContainer>("RentCashAfter");
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    eng::Label* title = row->add(PaperLabel::make(
        "交租后", pc ? ScreenWidgets::INVOICE_LABEL_PC : ScreenWidgets::INVOICE_LABEL, PaperStyle::INK));
    title->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    title->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    auto coin = PaperStyle::make_coin_icon(pc ? ScreenWidgets::INVOICE_COIN_PC : ScreenWidgets::INVOICE_COIN);
    coin->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    row->add(std::move(coin));
    row->add(PaperLabel::make(cash_after_text(after),
                              pc ? ScreenWidgets::INVOICE_AMOUNT_PC + 4 : ScreenWidgets::INVOICE_AMOUNT + 4,
                              after >= 0 ? PaperStyle::JADE_DEEP : PaperStyle::WARM_RED))
        ->set_name("RentCashAfterValue");
    column->add(std::move(row));
    return panel;
}

// Builds the paper from top to bottom in one column and wraps it at the end, so the calculation
// panel lies on the same tilted sheet as the lines above it.
std::unique_ptr<eng::Control> RentScreen::_build_invoice(int64_t due, const RunState& state, bool pc) const {
    const ScreenWidgets& widgets = _context.widgets();
    auto column = std::make_unique<eng::VBoxContainer>("RentInvoiceColumn");
    column->set_separation(pc ? 2 : 4);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);

    auto header = std::make_unique<eng::HBoxContainer>("RentInvoiceHeader");
    header->set_mouse_filter(eng::MouseFilter::IGNORE);
    header->set_separation(12);
    header->add(PaperLabel::make("租金单", pc ? 26 : 34, PaperStyle::INK));
    auto stamp = PaperStyle::make_stamp("催", PaperStyle::WARM_RED, -8);
    stamp->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    header->add(std::move(stamp));
    column->add(std::move(header));
    column->add(PaperLabel::make(eng::Log::format("市集摊位费 · 第 %lld 天", eng::lld(state.day)), pc ? 15 : 20,
                                 PaperStyle::INK_SOFT));

    column->add(ScreenWidgets::dashed_hairline());
    // Splits the rent after the discount, not the original price, so the three lines add up to the
    // total printed below them.
    const InvoiceSplit split = invoice_split(due, EconomyConfig::rent_invoice_split());
    column->add(widgets.invoice_line("摊位日租", split.stall));
    column->add(widgets.invoice_line("水电杂费", split.utilities));
    column->add(widgets.invoice_line("城管费", split.city));
    column->add(ScreenWidgets::solid_hairline());

    // A coupon that lowered the rent shows the price before it, and the total turns jade.
    const bool lowered = state.rent_due > due;
    auto total = std::make_unique<eng::HBoxContainer>("RentTotalRow");
    total->set_mouse_filter(eng::MouseFilter::IGNORE);
    total->set_separation(8);
    eng::Label* sum = total->add(PaperLabel::make("合计", pc ? 22 : 30, PaperStyle::INK));
    sum->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    sum->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    // With a rent of 120 lowered to 90, the row reads the original 120 in soft ink and then 90 in
    // jade. Without a reduction there is only the total, in red.
    if (lowered) {
        auto original = PaperLabel::make(eng::Log::format("原价 %lld", eng::lld(state.rent_due)), pc ? 15 : 20,
                                         PaperStyle::INK_SOFT);
        original->set_name("RentOriginalPrice");
        original->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
        total->add(std::move(original));
    }
    auto coin = PaperStyle::make_coin_icon(pc ? 22 : 30);
    coin->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    total->add(std::move(coin));
    total
        ->add(
            PaperLabel::make(std::to_string(due), pc ? 30 : 40, lowered ? PaperStyle::JADE_DEEP : PaperStyle::WARM_RED))
        ->set_name("RentTotalValue");
    column->add(std::move(total));
    column->add(_build_calc_panel(due, state.cash, pc));

    auto paper = TradingWidgets::padded(std::move(column), pc ? 18 : 24, pc ? 10 : 16, pc ? 12 : 18);
    auto invoice = LobbyHomeStyle::make_note_panel(std::move(paper), PaperStyle::Tone::PAPER, {}, false, false,
                                                   INVOICE_TILT_DEG);
    invoice->set_name("RentInvoice");
    invoice->set_mouse_filter(eng::MouseFilter::IGNORE);
    return invoice;
}

// Shows today's earnings on a small note with a tilt of its own, apart from the invoice's.
std::unique_ptr<eng::Control> RentScreen::_build_income_sticker(const RunState& state) const {
    auto row = std::make_unique<eng::HBoxContainer>();
    row->set_separation(6);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    row->add(PaperLabel::make("今日入账", 16, PaperStyle::INK_SOFT))->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    auto coin = PaperStyle::make_coin_icon(20);
    coin->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    row->add(std::move(coin));
    // The plus sign is fixed text, so a negative figure is clamped to 0 and reads "+0" rather than
    // a plus followed by a minus.
    row->add(PaperLabel::make("+" + std::to_string(std::max<int64_t>(0, state.cash_earned_today)), 22,
                              PaperStyle::JADE_DEEP))
        ->set_name("RentIncomeValue");
    auto sticker = LobbyHomeStyle::make_note_panel(TradingWidgets::padded(std::move(row), 10, 4, 4),
                                                   PaperStyle::Tone::PAPER_WARM, {}, false, false, STICKER_TILT_DEG);
    sticker->set_name("RentIncomeSticker");
    sticker->set_mouse_filter(eng::MouseFilter::IGNORE);
    return sticker;
}

// Joins the invoice and its two overhanging ornaments in one frame, so that both layouts can place
// them as a single control.
std::unique_ptr<eng::Control> RentScreen::_build_invoice_holder(int64_t due, const RunState& state, bool pc) const {
    // The invoice fills the holder; the badge and the sticker hang over its corners, in front of it.
    auto holder = std::make_unique<TiltedFrame>("RentInvoiceHolder");
    holder->set_mouse_filter(eng::MouseFilter::IGNORE);
    // Added first: the badge and sticker that follow are drawn over it.
    holder->add(_build_invoice(due, state, pc));
    auto badge = PaperStyle::make_calendar_badge(state.day, "日");
    badge->set_name("RentCalendarBadge");
    badge->set_mouse_filter(eng::MouseFilter::IGNORE);
    eng::Control* badge_ptr = holder->add(std::move(badge));
    TradingWidgets::pin_at(*badge_ptr, 1.0f, 0.0f, Vec2f(-68.0f, -14.0f));
    eng::Control* sticker = holder->add(_build_income_sticker(state));
    // The sticker has not been laid out yet, so its minimum size stands in for the real one. At
    // 120 by 40 the desktop offset is (-96, -60), leaving 24 of its width over the invoice, and
    // the portrait offset is (-6, -20), half its height below the bottom edge.
    const Vec2f sticker_size = sticker->combined_minimum_size();
    // Outside the left edge on the desktop (a corner still on the invoice), over the bottom-left corner
    // in portrait. On the desktop its right edge is what is placed: a translated caption, wider than the
    // one measured here, makes it grow to the left, off the invoice's lines.
    TradingWidgets::pin_at(*sticker, 0.0f, 1.0f,
           pc ? Vec2f(-sticker_size.x + 24.0f, -sticker_size.y - 20.0f) : Vec2f(-6.0f, -sticker_size.y * 0.5f));
    if (pc) sticker->set_h_grow_direction(eng::GrowDirection::BEGIN);
    // The ornaments reach outside the holder's own rectangle; the raised index keeps them in front
    // of neighbours added after it.
    holder->set_z_index(1);
    return holder;
}

// Expects cash below the rent, as render ensures: 120 due and 80 in hand report 40 missing.
std::unique_ptr<eng::Control> RentScreen::_build_pc_warning_card(int64_t due, int64_t cash) const {
    auto card = std::make_unique<eng::PanelContainer>("RentPCWarningCard");
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::WARM_RED, 3, 8);
    box.set_content_margin_all(12);
    card->add_theme_stylebox_override("panel", eng::make_style_box(box));
    card->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto label = PaperLabel::make(eng::Log::format("现金不足 %lld · 房东在敲门", eng::lld(due - cash)), 22,
                                  PaperStyle::CREAM, PaperLabel::Layout::CENTRED);
    card->add(std::move(label));
    return card;
}

// Chooses the single way out of the phase. Enough cash offers payment, with cash equal to the rent
// included; otherwise a permanent-mode field leads back to the lobby, and other fields open the
// abandon confirmation.
std::unique_ptr<eng::Control> RentScreen::_build_action(int64_t due, const RunState& state) const {
    GameService* game = _context.game();
    const ScreenWidgets& widgets = _context.widgets();
    if (state.cash >= due) {
        // Changes the caption only: a tutorial run or the last day announces the settlement, other
        // days the item shop. Both captions call the same pay_rent, so the game service decides
        // what really follows.
        const bool settle = game && (game->tutorial_run_active || game->is_last_day());
        return widgets.make_tutorial_named_cta(settle ? "付清 · 结算 →" : "付清 · 去道具铺 →", PaperStyle::Tone::GOLD,
                                               [game] {
                                                   if (game) game->pay_rent();
                                               },
                                               "TutorialTargetRentPay");
    }
    if (PermanentModeConfig::is_permanent_field(state.field)) {
        // This button and the one below capture the screen itself, which must therefore outlive
        // them.
        auto home = widgets.make_cta("回到主页", PaperStyle::Tone::PAPER, [this] { _context.return_to_lobby(); });
        home->set_name("RentReturnHomeButton");
        return home;
    }
    auto give_up = widgets.make_cta("放弃这局", PaperStyle::Tone::PAPER, [this] { _context.open_rent_abandon_confirm(); });
    give_up->set_name("RentAbandonButton");
    return give_up;
}

// Without a game or a centre column there is nothing to draw on, and it returns early. A missing
// bottom area matters in portrait alone.
void RentScreen::render(Phase phase) {
    (void)phase;
    GameService* game = _context.game();
    eng::VBoxContainer* center = _context.center();
    eng::VBoxContainer* bottom = _context.bottom();
    if (!game || !center) return;
    const RunState& state = game->state;
    // The amount to pay, which a coupon may have put below the state's rent_due. Comparing cash
    // with rent_due instead would report a shortage to a player who can pay the reduced rent.
    const int64_t due = game->rent_due_after_discount();
    const bool short_of_cash = state.cash < due;
    // Positive only when cash is short; it is used solely after the affordable case has returned.
    const int64_t shortage = due - state.cash;

    if (_context.is_pc_landscape_viewport()) {
        // Filled in by centred_column with the inner column, which belongs to the layout. The
        // pointer stays usable until the layout is handed to the centre at the end of this branch.
        eng::VBoxContainer* column = nullptr;
        auto layout =
            TradingWidgets::centred_column("RentPCLandscapeLayout", "RentPCInvoiceColumn", PC_COLUMN_WIDTH, 12, column);
        column->add(_build_invoice_holder(due, state, true));
        if (short_of_cash) {
            column->add(_build_pc_warning_card(due, state.cash));
            column->add(TradingWidgets::note_card("现金不足，只能放弃这局。"));
        }
        column->add(_build_action(due, state));
        center->add(std::move(layout));
        return;
    }

    center->add(TradingWidgets::padded(_build_invoice_holder(due, state, false), 14, 18, 0))->set_name("RentInvoiceArea");
    // The invoice is already in place at this point; without a bottom area the button and warning
    // are left out.
    if (!bottom) return;
    // The exact opposite of the shortage, so _build_action returns the pay button here and a
    // leaving button in the code below.
    if (!short_of_cash) {
        bottom->add(_build_action(due, state));
        return;
    }
    // Portrait has its own warning panel, with tighter margins than the desktop card and a warning
    // sign before the same message.
    auto warning = std::make_unique<eng::PanelContainer>("RentShortWarning");
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::WARM_RED, 3, 8);
    box.set_content_margin_all(10);
    warning->add_theme_stylebox_override("panel", eng::make_style_box(box));
    warning->set_mouse_filter(eng::MouseFilter::IGNORE);
    warning->add(PaperLabel::make(eng::Log::format("⚠ 现金不足 %lld · 房东在敲门", eng::lld(shortage)), 22,
                                  PaperStyle::CREAM, PaperLabel::Layout::CENTRED));
    bottom->add(std::move(warning));
    bottom->add(TradingWidgets::note_card("现金不足，只能放弃这局。"));
    // Filled with push_back because a vector of unique_ptr can't be built from an initializer
    // list, which would have to copy its elements.
    std::vector<std::unique_ptr<eng::Control>> buttons;
    buttons.push_back(_build_action(due, state));
    bottom->add(ScreenWidgets::button_row(std::move(buttons), 12));
}

}  // namespace lm
