// The customer's offer while it is open: who is buying and what they say (the offer and the piece's
// name coloured in the quote, which is shown exactly as written), the list price against the offer with
// the raise or cut, the two answer stamps, and on the desktop with the meta system the customer's
// affinity. Builds controls that keep no state; the accept press goes to the handler the sell screen
// gives, which owns the once-only rule.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/json_reader.h"

namespace eng {
class Button;
class Control;
class RichTextLabel;
}  // namespace eng

namespace lm {

class JewelryData;
class ScreenContext;
struct RunState;

class SellHagglePanel {
public:
    // A run of the quote and how it is coloured.
    struct QuoteSpan {
        enum class Mark { PLAIN, PRICE, NAME };
        std::string text;
        Mark mark = Mark::PLAIN;
        bool operator==(const QuoteSpan&) const = default;
    };
    // Every occurrence of the offer's digits is marked PRICE, then every occurrence of the name (when
    // not empty) NAME, found by plain search; the text itself is kept as it is.
    static std::vector<QuoteSpan> highlight_offer_quote(std::string_view quote, int64_t offer, std::string_view jewelry_name);
    // Puts "name：quote" into the label as literal text with the quote's colours.
    static void fill_quote_label(eng::RichTextLabel& label, const std::string& display_name, std::string_view quote,
                                 int64_t offer, std::string_view jewelry_name, const eng::Color& price_color,
                                 const eng::Color& name_color);
    // "涨 +%d (+%d%%)" or "砍 −%d (-%d%%)"; "" when the offer equals the list price or there is no list price.
    static std::string difference_chip_text(int64_t list_price, int64_t offer);

    // The run's current customer when the roster knows it, else the customer picked for the offer's
    // multiplier and the piece; empty without a piece.
    static eng::Json customer_character_for(const RunState& state, const JewelryData* jewelry);
    // The character's "name", "顾客" without one.
    static std::string customer_display_name(const eng::Json& character);
    // "premium" from a list price of 800, "low" up to 200, else "first_offer".
    static std::string quote_bucket_for(const JewelryData* jewelry);
    // The character's line for the piece and offer, or "<offer> 给我？" when it has none.
    static std::string quote_for(const eng::Json& character, const JewelryData* jewelry, int64_t offer);

    using AcceptHandler = std::function<void(eng::Button& stamp)>;
    SellHagglePanel(ScreenContext& context, AcceptHandler on_accept)
        : _context(context), _on_accept(std::move(on_accept)) {}

    // The card, the affinity row (desktop with the meta system) and the stamps, in one column; portrait
    // leaves the stamps out for the bottom area.
    std::unique_ptr<eng::Control> build_interaction_stack(const JewelryData* jewelry, const RunState& state,
                                                          bool with_stamps = true) const;
    std::unique_ptr<eng::Control> build_panel(const JewelryData* jewelry, int64_t offer, const RunState& state) const;
    std::unique_ptr<eng::Control> build_price_summary(const JewelryData* jewelry, int64_t offer) const;
    std::unique_ptr<eng::Control> build_action_stamps(const RunState& state) const;
    // nullptr unless the meta system is on and the customer is a core character.
    std::unique_ptr<eng::Control> build_affinity_row(const RunState& state) const;

private:
    ScreenContext& _context;
    AcceptHandler _on_accept;
};

}  // namespace lm
