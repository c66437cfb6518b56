/*
 * Builds the haggling view for one customer offer: portrait, spoken quote, price comparison,
 * affinity row and the two answer stamps. build_interaction_stack is the outermost builder; it
 * takes the offer from the run state and passes it to build_panel, which resolves the customer,
 * picks a line and has it coloured. The static helpers hold the text and selection rules and touch
 * no controls, apart from fill_quote_label. The controls show the offer as it was when they were
 * built, so a new offer needs a new stack. Declining goes straight to the game service, while
 * accepting is left to the handler this panel was given.
 */
#include "ui/trading/sell_haggle_panel.h"

#include <algorithm>
#include <cstdlib>

#include "data/character_db.h"
#include "data/jewelry_data.h"
#include "data/run_state.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/service_registry.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/rich_text_label.h"
#include "services/game_service.h"
#include "services/save_service.h"
#include "systems/runtime/pc_meta_config.h"
#include "ui/screen_context.h"
#include "ui/services/localization_service.h"
#include "ui/trading/sell_customer_portrait.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/screen_widgets.h"
#include "ui/visual/trading_widgets.h"

namespace lm {

namespace {

using eng::Color;
using eng::Vec2f;
using Mark = SellHagglePanel::QuoteSpan::Mark;

constexpr int64_t PREMIUM_LIST_PRICE = 800;
constexpr int64_t LOW_LIST_PRICE = 200;
// Doubles as the number of tiers: saved tiers are clamped to 0 to 4, and bead i stands for tier i.
constexpr int64_t AFFINITY_BEADS = 5;

// Centres the label vertically in its row, so texts of different sizes and the coin icons line up
// along the middle.
std::unique_ptr<eng::Label> text_label(const std::string& text, int size, const Color& color) {
    auto label = PaperLabel::make(text, size, color);
    label->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    return label;
}

std::unique_ptr<eng::Control> coin(int size) {
    auto icon = PaperStyle::make_coin_icon(size);
    icon->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    return icon;
}

bool is_core_character(const std::string& id) {
    return std::find(PcMetaConfig::CORE_CHARACTER_IDS.begin(), PcMetaConfig::CORE_CHARACTER_IDS.end(), id) !=
           PcMetaConfig::CORE_CHARACTER_IDS.end();
}

bool meta_system_on(const ScreenContext& context) { return context.is_pc_meta_system_visible(); }

// The character's affinity tier for its picture: 0 unless the meta system is on and it is a core one.
int64_t portrait_tier(const ScreenContext& context, const std::string& id) {
    if (!meta_system_on(context) || !is_core_character(id)) return 0;
    auto* saves = eng::find_service<SaveService>();
    // A saved tier outside the range is pulled in, so 7 counts as 4. Without a save service the
    // picture is that of tier 0.
    return saves ? std::clamp<int64_t>(saves->pc_affinity_tier(id), 0, AFFINITY_BEADS - 1) : 0;
}

// The full-width colon after the speaker's name; English takes a plain one.
std::string speaker_separator() {
    const LocalizationService* l10n = LocalizationService::find();
    // rfind with position 0 is a prefix test, so "en" and "en_US" both count as English. Without a
    // localization service the full-width colon is used.
    return l10n && l10n->get_locale().rfind("en", 0) == 0 ? ": " : "：";
}

}  // namespace

// Gives each byte of the quote a mark, then joins neighbouring bytes with the same mark into
// spans. With offer 120 and name "Jade", the quote "Jade for 120!" becomes NAME "Jade", PLAIN "
// for ", PRICE "120" and PLAIN "!". The spans joined in order give back the quote exactly, and an
// empty quote gives no spans.
std::vector<SellHagglePanel::QuoteSpan> SellHagglePanel::highlight_offer_quote(std::string_view quote, int64_t offer,
                                                                               std::string_view jewelry_name) {
    std::vector<Mark> marks(quote.size(), Mark::PLAIN);
    const auto mark_all = [&](std::string_view needle, Mark mark) {
        // An empty needle matches at every position and would advance the search by 0, so the loop
        // would never end.
        if (needle.empty()) return;
        for (size_t at = quote.find(needle); at != std::string_view::npos; at = quote.find(needle, at + needle.size())) {
            std::fill(marks.begin() + static_cast<std::ptrdiff_t>(at),
                      marks.begin() + static_cast<std::ptrdiff_t>(at + needle.size()), mark);
        }
    };
    mark_all(std::to_string(offer), Mark::PRICE);
    // The name is marked after the price and overwrites it where they overlap: with offer 88 and a
    // piece called "Ring 88", the whole name comes out as one NAME span.
    mark_all(jewelry_name, Mark::NAME);
    std::vector<QuoteSpan> spans;
    for (size_t i = 0; i < quote.size(); ++i) {
        if (spans.empty() || spans.back().mark != marks[i]) spans.push_back({"", marks[i]});
        spans.back().text.push_back(quote[i]);
    }
    return spans;
}

// Clears the label first, so it can be filled again for another quote. The speaker's name is added
// outside the highlighting, so digits or a piece name inside it stay uncoloured.
void SellHagglePanel::fill_quote_label(eng::RichTextLabel& label, const std::string& display_name, std::string_view quote,
                                       int64_t offer, std::string_view jewelry_name, const Color& price_color,
                                       const Color& name_color) {
    // Built from pieces, never parsed: brackets and tags in a line show as typed.
    label.clear();
    label.add_text(display_name + speaker_separator());
    for (const QuoteSpan& span : highlight_offer_quote(quote, offer, jewelry_name)) {
        if (span.mark == Mark::PLAIN) {
            label.add_text(span.text);
            continue;
        }
        // Each coloured span pushes and pops its own colour, so the plain text after it returns to
        // the label's default.
        label.push_color(span.mark == Mark::PRICE ? price_color : name_color);
        label.add_text(span.text);
        label.pop();
    }
}

// Compares the offer with the list price. List 300 and offer 345 give 45 and 15%, shown as a
// raise; offer 250 gives 50 and 16.67, rounded to 17%, shown as a cut. A small difference can
// round to 0% and still gets its text. In the cut text the amount carries U+2212 and the
// percentage a plain hyphen, which matters to code that compares the string.
std::string SellHagglePanel::difference_chip_text(int64_t list_price, int64_t offer) {
    // An empty result tells build_price_summary to leave the chip out. The test on the list price
    // also guards the division below.
    if (list_price <= 0 || offer == list_price) return "";
    const int64_t diff = offer - list_price;
    const int64_t amount = std::llabs(diff);
    const int64_t percent =
        eng::round_half_away(static_cast<double>(amount) * 100.0 / static_cast<double>(list_price));
    if (diff > 0) return eng::Log::format("涨 +%lld (+%lld%%)", eng::lld(amount), eng::lld(percent));
    return eng::Log::format("砍 −%lld (-%lld%%)", eng::lld(amount), eng::lld(percent));
}

// Prefers the character recorded in the state; an empty id or one without a record falls through
// to a pick based on the offer multiplier and the piece. Without a piece the result is an empty
// object, which the portrait shows as a question mark.
eng::Json SellHagglePanel::customer_character_for(const RunState& state, const JewelryData* jewelry) {
    if (!jewelry) return eng::Json::object();
    if (!state.current_customer_character_id.empty()) {
        eng::Json known = CharacterDb::character_by_id(state.current_customer_character_id);
        if (known.is_object() && !known.empty()) return known;
    }
    // A multiplier of 0 or less counts as not set and becomes the neutral 1.0.
    const double multiplier = state.current_customer_offer_multiplier > 0.0 ? state.current_customer_offer_multiplier : 1.0;
    // Derived from the piece alone, so rebuilding the panel for the same piece asks with the same
    // seed. Price 300 and blueprint 4 give 9300 + 68 = 9368. The wrapping helpers are used because
    // overflow of signed integers is undefined in C++.
    const int64_t seed = eng::wrap_add(eng::wrap_mul(jewelry->sell_price, 31), eng::wrap_mul(jewelry->blueprint_id, 17));
    return CharacterDb::pick_customer(multiplier, seed);
}

// Returns the untranslated name; build_panel translates it, the fallback included.
std::string SellHagglePanel::customer_display_name(const eng::Json& character) {
    const std::string name = eng::JsonReader::read_string(character, "name", "");
    return name.empty() ? "顾客" : name;
}

// Both limits are inclusive: 800 is already premium and 200 still low, while 201 to 799 use the
// ordinary first offer lines. The list price decides, not the customer's offer.
std::string SellHagglePanel::quote_bucket_for(const JewelryData* jewelry) {
    if (!jewelry) return "first_offer";
    if (jewelry->sell_price >= PREMIUM_LIST_PRICE) return "premium";
    if (jewelry->sell_price <= LOW_LIST_PRICE) return "low";
    return "first_offer";
}

// Picks the line from a seed with other factors than the customer pick: price 300 and blueprint 4
// give 5700 + 28 = 5728 here. Without a piece the seed is 0 and a general phrase stands in for the
// name.
std::string SellHagglePanel::quote_for(const eng::Json& character, const JewelryData* jewelry, int64_t offer) {
    const int64_t seed =
        jewelry ? eng::wrap_add(eng::wrap_mul(jewelry->sell_price, 19), eng::wrap_mul(jewelry->blueprint_id, 7)) : 0;
    // Translated in the same way as piece_name in build_panel. The two must stay alike, or the
    // highlighting will not find the name in the quote.
    const std::string name = jewelry ? LocalizationService::translate(jewelry->jewelry_name) : "这件货";
    std::string quote = CharacterDb::pick_catchphrase(character, quote_bucket_for(jewelry), offer, seed,
                                                      eng::Json{{"jewelry_name", name}});
    // The fallback still contains the offer as plain digits, so the price is highlighted in it
    // too.
    if (quote.empty()) quote = std::to_string(offer) + " " + LocalizationService::translate("给我？");
    return quote;
}

// Without a piece the list price is shown as 0, and difference_chip_text then returns an empty
// string, so the chip is absent.
std::unique_ptr<eng::Control> SellHagglePanel::build_price_summary(const JewelryData* jewelry, int64_t offer) const {
    const bool pc = _context.is_pc_landscape_viewport();
    const int64_t list = jewelry ? jewelry->sell_price : 0;
    auto card = std::make_unique<eng::PanelContainer>("SellHagglePriceSummary");
    eng::StyleBox box = eng::StyleBox::flat(PaperStyle::CREAM);
    box.border_color = Color(0, 0, 0, 0.28);
    box.set_border_width_all(2);
    box.set_corner_radius_all(8);
    box.set_content_margin_all(pc ? 10 : 8);
    card->add_theme_stylebox_override("panel", eng::make_style_box(box));
    card->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* row = card->make_child<eng::HBoxContainer>();
    row->set_alignment(eng::BoxContainer::Alignment::CENTER);
    row->set_separation(pc ? 6 : 4);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    row->add(text_label("标价", pc ? 18 : 16, PaperStyle::INK_SOFT));
    row->add(coin(pc ? 20 : 18));
    row->add(text_label(std::to_string(list), pc ? 24 : 20, PaperStyle::INK))->set_name("SellHaggleListPrice");
    row->add(text_label("→", pc ? 22 : 18, PaperStyle::INK_SOFT));
    row->add(text_label("客出", pc ? 18 : 16, PaperStyle::INK_SOFT));
    row->add(coin(pc ? 24 : 20));
    row->add(text_label(std::to_string(offer), pc ? 32 : 26, PaperStyle::WARM_RED_DEEP))->set_name("SellHaggleOffer");
    const std::string chip_text = difference_chip_text(list, offer);
    if (!chip_text.empty()) {
        // An offer equal to the list price does not get here, so anything that is not a raise is a
        // cut.
        const bool raise = offer > list;
        auto chip = std::make_unique<eng::PanelContainer>("SellHaggleDiffChip");
        // Works on a copy, so lowering the alpha leaves the shared palette colour unchanged.
        Color jade_wash = PaperStyle::JADE;
        jade_wash.a = 0.3;
        eng::StyleBox chip_box = eng::StyleBox::flat(raise ? jade_wash : PaperStyle::PAPER_PINK);
        chip_box.border_color = raise ? PaperStyle::JADE_DEEP : PaperStyle::WARM_RED;
        chip_box.set_border_width_all(2);
        chip_box.set_corner_radius_all(10);
        chip_box.set_content_margins(8, 2, 8, 2);
        chip->add_theme_stylebox_override("panel", eng::make_style_box(chip_box));
        chip->set_mouse_filter(eng::MouseFilter::IGNORE);
        chip->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
        chip->add(PaperLabel::make(chip_text, pc ? 16 : 14, raise ? PaperStyle::JADE_DEEP : PaperStyle::WARM_RED_DEEP))
            ->set_name("SellHaggleDiffText");
        row->add(std::move(chip));
    }
    return card;
}

// Resolves the customer once and uses that record for the portrait, the name and the quote, so the
// three belong together even when the state names no character.
std::unique_ptr<eng::Control> SellHagglePanel::build_panel(const JewelryData* jewelry, int64_t offer,
                                                           const RunState& state) const {
    const bool pc = _context.is_pc_landscape_viewport();
    const eng::Json character = customer_character_for(state, jewelry);
    const std::string id = eng::JsonReader::read_string(character, "id", "");
    const std::string display_name = LocalizationService::translate(customer_display_name(character));

    auto card = std::make_unique<eng::PanelContainer>("SellHagglePanelCard");
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER, 3, 10);
    box.set_content_margin_all(pc ? 14 : 10);
    card->add_theme_stylebox_override("panel", eng::make_style_box(box));
    card->set_mouse_filter(eng::MouseFilter::IGNORE);
    card->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    auto* column = card->make_child<eng::VBoxContainer>();
    column->set_separation(pc ? 12 : 8);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);

    auto* top = column->make_child<eng::HBoxContainer>("SellHaggleTopRow");
    top->set_separation(pc ? 14 : 10);
    top->set_mouse_filter(eng::MouseFilter::IGNORE);
    top->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    eng::Control* portrait = top->add(SellCustomerPortrait::build(character, display_name, portrait_tier(_context, id), pc));
    // Holds the portrait at the top at its own height; the row itself expands and would otherwise
    // stretch it.
    portrait->set_v_size_flags(eng::SIZE_SHRINK_BEGIN);

    auto bubble = std::make_unique<eng::PanelContainer>("SellHaggleBubble");
    eng::StyleBox bubble_box = eng::StyleBox::flat(PaperStyle::CREAM);
    bubble_box.border_color = PaperStyle::INK;
    bubble_box.set_border_width_all(2);
    bubble_box.set_corner_radius_all(12);
    bubble_box.set_content_margin_all(pc ? 14 : 10);
    bubble->add_theme_stylebox_override("panel", eng::make_style_box(bubble_box));
    bubble->set_mouse_filter(eng::MouseFilter::IGNORE);
    bubble->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    bubble->set_v_size_flags(eng::SIZE_SHRINK_BEGIN);
    auto quote = std::make_unique<eng::RichTextLabel>("SellHaggleQuote");
    quote->set_bbcode_enabled(false);
    quote->set_fit_content(true);
    quote->set_autowrap(true);
    quote->set_mouse_filter(eng::MouseFilter::IGNORE);
    quote->add_theme_font_size_override("normal_font_size", pc ? 24 : 20);
    quote->add_theme_color_override("default_color", PaperStyle::INK);
    // An empty name is skipped by the highlighting, so without a piece just the price is coloured.
    const std::string piece_name = jewelry ? LocalizationService::translate(jewelry->jewelry_name) : "";
    fill_quote_label(*quote, display_name, quote_for(character, jewelry, offer), offer, piece_name,
                     PaperStyle::WARM_RED_DEEP, PaperStyle::JADE_DEEP);
    bubble->add(std::move(quote));
    top->add(std::move(bubble));

    column->add(build_price_summary(jewelry, offer));
    return card;
}

// The callbacks capture the context pointer and a copy of the handler, not this panel, so the
// buttons do not depend on the panel object; the context has to outlive them.
std::unique_ptr<eng::Control> SellHagglePanel::build_action_stamps(const RunState& state) const {
    auto row = std::make_unique<eng::HBoxContainer>("SellHaggleActions");
    row->set_separation(14);
    row->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    ScreenContext* context = &_context;
    auto decline = TradingWidgets::make_stamp_button(
        "拒", PaperStyle::PAPER_PINK, PaperStyle::WARM_RED_DEEP,
        [context] {
            context->play_ui_click();
            if (GameService* game = context->game()) game->decline_customer_offer();
        },
        1.0f, 26, -2.5f);
    decline->set_name("SellHaggleDecline");
    row->add(std::move(decline));
    // Created without a callback because the handler wants the button itself, which exists only
    // after this call; the signal is connected below.
    auto accept = TradingWidgets::make_stamp_button(
        eng::Log::format("成交 +%lld", eng::lld(state.current_customer_offer)), PaperStyle::JADE, PaperStyle::INK, {},
        1.8f, 22, -1.5f);
    accept->set_name("TutorialTargetSellAccept");
    ScreenWidgets::apply_coin_button_icon(*accept);
    eng::Button* stamp = accept.get();
    // Read when the stamp is built: a handler set later does not reach buttons that already exist.
    const AcceptHandler handler = _on_accept;
    accept->pressed.connect(*accept, [context, handler, stamp] {
        context->play_ui_click();
        if (handler) handler(*stamp);
    });
    row->add(std::move(accept));
    return row;
}

// Returns null when the meta system is hidden or the recorded customer is not a core character, so
// callers must test the result. It looks at the id in the state, not at the fallback pick that
// build_panel may show.
std::unique_ptr<eng::Control> SellHagglePanel::build_affinity_row(const RunState& state) const {
    const std::string& id = state.current_customer_character_id;
    if (!meta_system_on(_context) || id.empty() || !is_core_character(id)) return nullptr;
    auto* saves = eng::find_service<SaveService>();
    const bool met = saves && saves->pc_character_met(id);
    // Without a save service the row still appears, as a character not yet met at tier 0.
    const int64_t tier = saves ? std::clamp<int64_t>(saves->pc_affinity_tier(id), 0, AFFINITY_BEADS - 1) : 0;

    auto chip = std::make_unique<eng::PanelContainer>("SellHaggleAffinityRow");
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER_WARM, 2, 8);
    box.set_content_margin_all(8);
    chip->add_theme_stylebox_override("panel", eng::make_style_box(box));
    auto* column = chip->make_child<eng::VBoxContainer>();
    column->set_separation(4);
    auto* row = column->make_child<eng::HBoxContainer>();
    row->set_separation(8);
    row->add(text_label("缘分", 18, PaperStyle::INK));
    auto* beads = row->make_child<eng::HBoxContainer>("SellHaggleAffinityBeads");
    beads->set_separation(4);
    beads->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    for (int64_t i = 0; i < AFFINITY_BEADS; ++i) {
        // Tiers count from 0, so a met character has at least one gold bead; tier 2 lights beads
        // 0, 1 and 2 and the chip reads L3. A character not yet met has no gold beads, whatever
        // the tier.
        const bool gold = met && i <= tier;
        auto bead = std::make_unique<eng::Panel>(gold ? "AffinityBeadGold" : "AffinityBead");
        eng::StyleBox b = eng::StyleBox::flat(gold ? PaperStyle::GOLD : PaperStyle::PAPER);
        b.border_color = PaperStyle::INK;
        b.set_border_width_all(2);
        b.set_corner_radius_all(8);
        bead->add_theme_stylebox_override("panel", eng::make_style_box(b));
        bead->set_custom_minimum_size(Vec2f(16, 16));
        bead->set_mouse_filter(eng::MouseFilter::IGNORE);
        beads->add(std::move(bead));
    }
    auto tier_chip = std::make_unique<eng::PanelContainer>("SellHaggleTierChip");
    tier_chip->add_theme_stylebox_override(
        "panel", eng::make_style_box(PaperStyle::chip_box(met ? PaperStyle::Tone::GOLD : PaperStyle::Tone::PAPER)));
    tier_chip->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    tier_chip->add(PaperLabel::make(eng::Log::format("L%lld · %s", eng::lld(tier + 1),
                                                     PcMetaConfig::affinity_tier_name(tier).c_str()),
                                    15, met ? PaperStyle::INK : PaperStyle::INK_SOFT));
    row->add(std::move(tier_chip));
    // An empty expanding control takes up the spare width and pushes the gift button to the right
    // end of the row.
    row->make_child<eng::Control>()->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // The gift has no action yet beyond its click.
    row->add(_context.widgets().small_button("送礼", {}));
    column->add(PaperLabel::make("成交 +1 缘 · 升满解锁角色结局", 14, PaperStyle::INK_SOFT));
    return chip;
}

// Puts the card on top, then the affinity row and the stamps where they apply. The card and the
// accept stamp both read the offer from the same state, so their amounts agree.
std::unique_ptr<eng::Control> SellHagglePanel::build_interaction_stack(const JewelryData* jewelry, const RunState& state,
                                                                       bool with_stamps) const {
    auto stack = std::make_unique<eng::VBoxContainer>("SellHagglePanel");
    stack->set_separation(0);
    stack->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    stack->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    stack->add(build_panel(jewelry, state.current_customer_offer, state));
    if (_context.is_pc_landscape_viewport()) {
        // The null check matters here: an ordinary customer has no affinity row, and the stack
        // then holds the card alone.
        if (auto row = build_affinity_row(state)) stack->add(std::move(row));
    }
    // Lets a caller have the card and affinity row without the answer buttons.
    if (!with_stamps) return stack;
    auto stamps = build_action_stamps(state);
    // The stamps sit a little below the card, clear of its edge.
    stack->add(ScreenWidgets::with_top_margin(std::move(stamps), 14, "SellHaggleActionsMargin"));
    return stack;
}

}  // namespace lm
