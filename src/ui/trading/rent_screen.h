// The rent phase: the day's rent as an invoice of three fees with the cash before and after paying, a
// calendar badge and the day's takings sticker on it, and the one way on: pay, or, when the cash is
// short, give the run up (after a confirmation) or, on the endless field, go home.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/main_screen_part.h"
#include "ui/screen_context.h"

namespace eng {
class Control;
}

namespace lm {

struct RunState;

class RentScreen : public PhaseScreen {
public:
    // The three fee lines of the invoice; they always add up to the amount due.
    struct InvoiceSplit {
        int64_t stall = 0;
        int64_t utilities = 0;
        int64_t city = 0;
    };
    // due × the first two shares, rounded halves away from zero; the third line takes the rest (missing
    // shares count as 0).
    static InvoiceSplit invoice_split(int64_t due, const std::vector<double>& shares);
    // The "交租后" figure: "%d" at 0 or more, else U+2212 and the absolute value.
    static std::string cash_after_text(int64_t cash_after);

    explicit RentScreen(ScreenContext& context) : _context(context) {}

    void render(Phase phase) override;
    float bottom_min_height(Phase phase, bool landscape, eng::Vec2f viewport) const override;

private:
    // The tilted invoice with the badge and the sticker over it.
    std::unique_ptr<eng::Control> _build_invoice_holder(int64_t due, const RunState& state, bool pc) const;
    std::unique_ptr<eng::Control> _build_invoice(int64_t due, const RunState& state, bool pc) const;
    std::unique_ptr<eng::Control> _build_calc_panel(int64_t due, int64_t cash, bool pc) const;
    std::unique_ptr<eng::Control> _build_income_sticker(const RunState& state) const;
    std::unique_ptr<eng::Control> _build_pc_warning_card(int64_t due, int64_t cash) const;
    // The pay button, or "放弃这局" (the endless field: "回到主页").
    std::unique_ptr<eng::Control> _build_action(int64_t due, const RunState& state) const;

    ScreenContext& _context;
};

}  // namespace lm
