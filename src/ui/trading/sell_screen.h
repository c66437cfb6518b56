// The sell phase: the banner with the day's takings, the display shelf, the open customer offer (beside
// the shelf on the desktop, under it in portrait with the stamps in the bottom bar), the day's receipt
// once every customer has come, and the way on to the rent. It owns the accept stamp's once-only rule.
#pragma once

#include <cstdint>
#include <utility>
#include <memory>
#include <optional>

#include "engine/core/weak_ref.h"
#include "engine/ui/button.h"
#include "ui/main_screen_part.h"
#include "ui/screen_context.h"
#include "ui/trading/sell_haggle_panel.h"

namespace eng {
class Control;
}

namespace lm {

class JewelryData;
struct RunState;

class SellScreen : public PhaseScreen {
public:
    // Customer visits used today, accepted or declined; at least 0.
    static int64_t sold_today_count(const RunState& state);
    // The piece an open offer is for, or nullptr when no offer is open.
    static const JewelryData* offered_piece(const RunState& state);

    explicit SellScreen(ScreenContext& context);

    void render(Phase phase) override;

    // The accept stamp's press, handed to the screen's one accept (the coin flight's): a stamp already
    // used or a press within its cooldown is ignored; a sale sends coins from the stamp, a refusal makes
    // the stamp usable again.
    void accept_from_stamp(eng::Button& stamp);

private:
    std::unique_ptr<eng::Control> _build_banner(bool haggling, int64_t sold_total, const RunState& state) const;
    std::unique_ptr<eng::Control> _build_receipt(const RunState& state, int64_t sold_total) const;
    std::unique_ptr<eng::Control> _build_pc_haggle_layout(const JewelryData* jewelry, const RunState& state) const;

    ScreenContext& _context;
    SellHagglePanel _haggle;
    // The run (its seed) and day whose first sell build decoded the pieces' product pictures.
    std::pair<int64_t, int64_t> _pictures_warmed_for{0, -1};
};

}  // namespace lm
