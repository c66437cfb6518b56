/*
 * Builds the controls that show market stones for sale, in two layouts: a compact paper card and a
 * taller stall column with a framed preview. Both share the top row, the thumbnail, the price
 * figures and the buy button, so a change to those parts shows in both. Values are read from the
 * game once, while a card is built, and nothing here refreshes them later. Clicks go the other
 * way, through the screen context to the game or to a callback. The tutorial's recommended index
 * decides which card gets the badge and the special button names.
 */
#include "ui/trading/buy_market_cards.h"

#include "data/stone_data.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "services/game_service.h"
#include "systems/runtime/item_config.h"
#include "ui/common/stone_thumbnail_view.h"
#include "ui/screen_context.h"
#include "ui/stone_market_preview_texture.h"
#include "ui/trading/buy_market_figures.h"
#include "ui/visual/screen_widgets.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"

namespace lm {

using eng::Color;
using eng::StyleBox;
using eng::Vec2f;

namespace {

// The frame's fill and its faint border are used by the stall layout only; the compact card takes
// its box from PaperStyle.
constexpr Color PREVIEW_FRAME_FILL = color8(250, 243, 224);
constexpr Color PREVIEW_FRAME_BORDER{0.0, 0.0, 0.0, 0.14};

// The index counts from 0 and the tag from 1, padded to two digits: index 0 shows "No.01", index
// 11 "No.12" and index 99 "No.100".
std::unique_ptr<eng::Control> number_tag(int64_t index) {
    auto tag = std::make_unique<eng::PanelContainer>("StoneMarketNumberTag");
    StyleBox box = StyleBox::flat(PaperStyle::INK);
    box.set_corner_radius_all(5);
    box.set_content_margins(8, 2, 8, 2);
    tag->add_theme_stylebox_override("panel", eng::make_style_box(box));
    tag->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    tag->add(PaperLabel::make(eng::Log::format("No.%02lld", eng::lld(index + 1)), 14, PaperStyle::CREAM));
    return tag;
}

// Both layouts get their picture here, so they cannot differ in how the stone is shown. A null
// stone is handed on as it is.
std::unique_ptr<StoneThumbnailView> closed_thumbnail(const std::shared_ptr<StoneData>& stone) {
    auto view = std::make_unique<StoneThumbnailView>();
    view->set_stone(stone, false);
    return view;
}

}  // namespace

// ---- Tutorial ----------------------------------------------------------------------------------------------

int64_t BuyMarketCards::tutorial_recommended_stone_index() const {
    // Answers -1 when there is nothing to recommend: no game, no tutorial, two stones owned
    // already or none on sale. Otherwise it is the first stone. With one stone owned and three on
    // sale the answer is 0; after the next purchase it is -1, and a rebuilt card loses its badge.
    const GameService* game = _context.game();
    if (!game || !_context.tutorial_active()) return -1;
    if (game->state.owned_stones.size() >= 2 || game->state.generated_stones.empty()) return -1;
    return 0;
}

bool BuyMarketCards::_is_tutorial_target(int64_t index) const {
    // The first test matters because -1 also means "no recommendation": without it an index of -1
    // would count as the target.
    return index >= 0 && index == tutorial_recommended_stone_index();
}

// ---- Pill buttons --------------------------------------------------------------------------------------------

StyleBox BuyMarketCards::market_compact_button_box(int tone, bool pressed) {
    // The tone picks only the fill; the ink border and the shape are the same for every tone.
    StyleBox b = StyleBox::flat(PaperStyle::color_for_tone(tone));
    b.border_color = PaperStyle::INK;
    b.set_border_width_all(2);
    // The lower edge thins from 4 to 2 pixels on a press, as if the button were pushed down. The
    // vertical margins below add up to 14 either way, 6 + 8 released and 8 + 6 pressed.
    b.border_width[eng::SIDE_BOTTOM] = pressed ? 2 : 4;
    // A radius far beyond half the button's height asks for fully rounded ends.
    b.set_corner_radius_all(999);
    // The label sits two pixels lower while pressed; the box keeps its height.
    b.set_content_margins(12, pressed ? 8 : 6, 12, pressed ? 6 : 8);
    // Only the released look casts a shadow, so a pressed button seems to lie flat on the paper.
    if (!pressed) {
        b.shadow_color = Color(0, 0, 0, 0.2);
        b.shadow_size = 3;
        b.shadow_offset = Vec2f(0, 2);
    }
    return b;
}

void BuyMarketCards::set_market_compact_button_tone(eng::Button& button, int tone) {
    // Boxes and font colour both depend on the tone and have to change together; with new boxes
    // alone, the text would keep the colour chosen for the old tone.
    PaperStyle::set_button_looks(button, market_compact_button_box(tone, false), market_compact_button_box(tone, true),
                                 nullptr);
    ScreenWidgets::force_button_font_color(button, ScreenWidgets::button_font_color_for_tone(tone));
}

// The common base of the loupe and buy buttons. It sets a stretching width, a fixed minimum height
// and the click handling; callers adjust the result afterwards, as the loupe button does with its
// width.
std::unique_ptr<eng::Button> BuyMarketCards::make_market_cta(const std::string& text, int tone,
                                                             std::function<void()> action) const {
    auto button = PaperStyle::make_button(text, tone, MARKET_CTA_FONT_SIZE);
    button->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    button->set_custom_minimum_size(Vec2f(0, MARKET_CTA_HEIGHT));
    button->set_focus_mode(eng::FocusMode::NONE);
    // Comes after make_button so that the pill looks replace the ones the button was created with.
    set_market_compact_button_tone(*button, tone);
    // The handler captures the context and not this object, so it does not need the card builder
    // after the button is made. The context itself must outlive the button.
    ScreenContext* context = &_context;
    button->pressed.connect(*button, [context, action = std::move(action)] {
        // The sound comes before the action, and an empty action leaves a button that only clicks.
        context->play_ui_click();
        if (action) action();
    });
    return button;
}

// ---- Buttons on the cards --------------------------------------------------------------------------------------

std::unique_ptr<eng::Button> BuyMarketCards::market_loupe_button(int64_t index) const {
    const GameService* game = _context.game();
    // Without a game the level counts as 0. The text is fixed when the button is built, so a later
    // upgrade shows only on a newly built one.
    const int64_t level =
        BuyMarketFigures::shown_loupe_level(game ? game->state.item_level("loupe") : 0, ItemConfig::max_level());
    ScreenContext* context = &_context;
    auto button = make_market_cta(eng::Log::format("打灯 %lld级", eng::lld(level)), PaperStyle::Tone::BUTTON_BLUE,
                                  [context, index] { context->open_loupe_card(index); });
    // Overrides the stretching width from make_market_cta; the button keeps its own width, and the
    // spacer in the top row pushes it to the right.
    button->set_h_size_flags(eng::SIZE_SHRINK_END);
    // The recommended index is a single number, so within one set of cards with distinct indices
    // at most one loupe button gets this name.
    if (_is_tutorial_target(index)) button->set_name(LOUPE_TARGET);
    return button;
}

std::unique_ptr<eng::Button> BuyMarketCards::market_buy_button(const std::shared_ptr<StoneData>& stone,
                                                               int64_t index) const {
    // A plain pointer does not keep the stone alive. The handler never reads through it and only
    // passes it on with the index.
    const StoneData* shown = stone.get();
    ScreenContext* context = &_context;
    auto button = make_market_cta("买入", PaperStyle::Tone::GOLD, [context, index, shown] {
        // The game is looked up at the click, not when the card is built; if there is none by
        // then, only the sound plays.
        if (GameService* game = context->game()) game->buy_stone(index, shown);
    });
    ScreenWidgets::apply_coin_button_icon(*button);
    // The tutorial's name replaces the numbered one, so the target cannot be found as
    // "MarketCashBuyButton_0". The number is the index from 0: the stone tagged "No.03" has
    // "MarketCashBuyButton_2".
    button->set_name(_is_tutorial_target(index) ? std::string(BUY_TARGET)
                                                : eng::Log::format("MarketCashBuyButton_%lld", eng::lld(index)));
    return button;
}

// Built without make_market_cta because it wears the icon button's box instead of the pill, so it
// connects its own click sound and callback.
std::unique_ptr<eng::Button> BuyMarketCards::stone_loupe_review_button(int64_t index,
                                                                       std::function<void(int64_t)> review) const {
    auto button = PaperStyle::make_button("看记录", PaperStyle::Tone::BUTTON_BLUE, 14);
    button->set_name(eng::Log::format("StoneLoupeReviewButton_%lld", eng::lld(index)));
    button->set_focus_mode(eng::FocusMode::NONE);
    // One box serves all six looks, so the button does not change on hover or press. It is shared
    // by reference, and a change to it would show in every look.
    const eng::StyleBoxRef box = eng::make_style_box(PaperStyle::icon_btn_box(PaperStyle::Tone::BUTTON_BLUE));
    for (const char* look : {"normal", "hover", "pressed", "hover_pressed", "focus", "disabled"}) {
        button->add_theme_stylebox_override(look, box);
    }
    ScreenWidgets::force_button_font_color(*button, PaperStyle::INK);
    ScreenContext* context = &_context;
    button->pressed.connect(*button, [context, index, review = std::move(review)] {
        context->play_ui_click();
        // The index given at creation is handed back, so one callback can serve all cards.
        if (review) review(index);
    });
    return button;
}

// ---- Cards -------------------------------------------------------------------------------------------------------

std::unique_ptr<eng::Control> BuyMarketCards::_top_row(int64_t index) const {
    // Children are laid out in the order they are added: the number, the badge on the tutorial's
    // target, the spacer, the loupe button.
    auto row = std::make_unique<eng::HBoxContainer>("StoneMarketTopRow");
    row->set_separation(6);
    row->set_mouse_filter(eng::MouseFilter::PASS);
    row->add(number_tag(index));
    if (_is_tutorial_target(index)) {
        auto badge = LobbyHomeStyle::make_badge(TUTORIAL_BADGE, PaperStyle::Tone::JADE, 13);
        badge->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
        row->add(std::move(badge));
    }
    // An empty control that takes all the spare width, which keeps the number at the left and the
    // loupe button at the right however wide the card is.
    auto spacer = std::make_unique<eng::Control>();
    spacer->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    spacer->set_mouse_filter(eng::MouseFilter::PASS);
    row->add(std::move(spacer));
    row->add(market_loupe_button(index));
    return row;
}

std::unique_ptr<eng::Control> BuyMarketCards::stone_market_card(const std::shared_ptr<StoneData>& stone,
                                                                int64_t index) const {
    // Game and stone may each be missing. Without a stone the card still builds, with an empty
    // name, zero prices passed in and no appraisal line.
    const GameService* game = _context.game();
    auto card = std::make_unique<eng::PanelContainer>(eng::Log::format("StoneMarketCard_%lld", eng::lld(index)));
    StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER, 2, 10);
    box.set_content_margin_all(10);
    card->add_theme_stylebox_override("panel", eng::make_style_box(box));
    card->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    card->set_v_size_flags(eng::SIZE_SHRINK_BEGIN);
    // make_child answers a plain pointer to a child the card already owns, so it can still be
    // filled. Parts made with make_unique are set up first and then moved in; their local pointer
    // is empty afterwards.
    auto* column = card->make_child<eng::VBoxContainer>();
    column->set_separation(8);
    column->set_mouse_filter(eng::MouseFilter::PASS);
    column->add(_top_row(index));

    auto thumbnail = closed_thumbnail(stone);
    thumbnail->set_name("StoneMarketStonePreview");
    // A minimum width of 0 leaves the width to the card; only the height is fixed.
    thumbnail->set_custom_minimum_size(Vec2f(0, PORTRAIT_THUMBNAIL_HEIGHT));
    thumbnail->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    column->add(std::move(thumbnail));

    auto* bottom = column->make_child<eng::VBoxContainer>("MarketBottomStack");
    bottom->set_separation(4);
    bottom->set_mouse_filter(eng::MouseFilter::PASS);
    // The charged price needs both game and stone, as the game works it out; the list price comes
    // from the stone alone. The same call in stall_stone keeps the two layouts in agreement.
    const auto price = BuyMarketFigures::price(game && stone ? game->effective_stone_price(stone.get()) : 0,
                                               stone ? stone->purchase_price : 0);
    auto* price_row = bottom->make_child<eng::HBoxContainer>("MarketCashPriceRow");
    price_row->set_separation(4);
    price_row->set_mouse_filter(eng::MouseFilter::PASS);
    price_row->add(PaperStyle::make_coin_icon(20));
    price_row->add(PaperLabel::make(std::to_string(price.charged), 22,
                                    price.discounted ? PaperStyle::JADE_DEEP : PaperStyle::INK,
                                    PaperLabel::Layout::LINE, "MarketCashPriceLabel"));
    // This card shows the original price only beside a discounted one, while the stall layout
    // always shows it.
    if (price.discounted) {
        price_row->add(PaperLabel::make(eng::Log::format("原价 %lld", eng::lld(price.list)), 13, PaperStyle::INK_SOFT,
                                        PaperLabel::Layout::LINE, "MarketOriginalPriceLabel"));
    }
    // The bounds are read only once the stone is appraised, and a single midpoint stands for the
    // range.
    if (stone && stone->appraised) {
        const int64_t mid = BuyMarketFigures::appraisal_midpoint(stone->appraisal_min_value, stone->appraisal_max_value);
        bottom->add(PaperLabel::make(eng::Log::format("原石估价 %lld", eng::lld(mid)), 15, PaperStyle::JADE_DEEP,
                                     PaperLabel::Layout::LINE, "MarketAppraisalLabel"));
    }
    auto name = PaperLabel::make(stone ? stone->display_name : std::string(), 14, PaperStyle::INK_SOFT,
                                 PaperLabel::Layout::LINE, "MarketStoneNameLabel");
    // Together with the stretching width this cuts a long name short with an ellipsis instead of
    // letting it widen the card.
    name->set_text_overrun_behavior(eng::Label::OverrunBehavior::TRIM_ELLIPSIS);
    name->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    bottom->add(std::move(name));
    auto* actions = bottom->make_child<eng::HBoxContainer>("MarketActionRow");
    actions->set_mouse_filter(eng::MouseFilter::PASS);
    // The button is alone in its row and stretches, so it spans the full width of the card.
    actions->add(market_buy_button(stone, index));
    return card;
}

std::unique_ptr<eng::Control> BuyMarketCards::stall_stone(const std::shared_ptr<StoneData>& stone, int64_t index,
                                                          float card_width) const {
    const GameService* game = _context.game();
    auto card = std::make_unique<eng::VBoxContainer>(eng::Log::format("StoneMarketStallStone_%lld", eng::lld(index)));
    // The width comes from the caller as a minimum, and the shrink flag below keeps the row from
    // stretching the column beyond it. The height is left open and filled by the parent.
    card->set_custom_minimum_size(Vec2f(card_width, 0));
    card->set_h_size_flags(eng::SIZE_SHRINK_BEGIN);
    card->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    card->set_separation(8);
    card->add(_top_row(index));

    auto frame = std::make_unique<eng::PanelContainer>("StoneMarketPreviewFrame");
    StyleBox frame_box = StyleBox::flat(PREVIEW_FRAME_FILL);
    frame_box.border_color = PREVIEW_FRAME_BORDER;
    frame_box.set_border_width_all(1);
    frame_box.set_corner_radius_all(8);
    frame_box.set_content_margin_all(6);
    frame_box.shadow_color = Color(0, 0, 0, 0.18);
    frame_box.shadow_size = 5;
    frame_box.shadow_offset = Vec2f(0, 3);
    frame->add_theme_stylebox_override("panel", eng::make_style_box(frame_box));
    frame->set_clip_contents(true);
    // Of the parts set up here only the frame expands vertically, so it takes the height that the
    // top row, price, name and button leave over.
    frame->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    // A plain control does not arrange its children, which lets the backdrop and the thumbnail lie
    // on top of each other; each one therefore needs the full-rectangle anchors.
    auto* stack = frame->make_child<eng::Control>("StoneMarketPreviewStack");
    stack->set_clip_contents(true);
    stack->set_mouse_filter(eng::MouseFilter::PASS);
    // Added before the thumbnail so that it is drawn beneath it. The preset is applied through
    // what add returns, because the pointer has been moved away.
    stack->add(std::make_unique<StoneMarketPreviewTexture>())->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    auto thumbnail = closed_thumbnail(stone);
    thumbnail->set_name("StoneMarketStonePreview");
    stack->add(std::move(thumbnail))->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    card->add(std::move(frame));

    const auto price = BuyMarketFigures::price(game && stone ? game->effective_stone_price(stone.get()) : 0,
                                               stone ? stone->purchase_price : 0);
    auto* price_row = card->make_child<eng::HBoxContainer>("StoneMarketPriceRow");
    price_row->set_alignment(eng::BoxContainer::Alignment::CENTER);
    price_row->set_separation(6);
    price_row->set_mouse_filter(eng::MouseFilter::PASS);
    price_row->add(PaperStyle::make_coin_icon(26));
    price_row->add(PaperLabel::make(std::to_string(price.charged), 30,
                                    price.discounted ? PaperStyle::JADE_DEEP : PaperStyle::INK,
                                    PaperLabel::Layout::LINE, "StoneMarketPriceLabel"));
    // Added whether or not there is a discount, so the price row has the same parts on each stall
    // stone; a discount changes only the colour of the main price.
    price_row->add(PaperLabel::make(eng::Log::format("原价 %lld", eng::lld(price.list)), 14, PaperStyle::INK_SOFT,
                                    PaperLabel::Layout::LINE, "StoneMarketOriginalPriceLabel"));

    auto name_tag = std::make_unique<eng::PanelContainer>("StoneMarketNameTag");
    StyleBox tag_box = PaperStyle::paper_box(PaperStyle::Tone::PAPER_WARM, 2, 6);
    tag_box.set_content_margins(10, 4, 10, 4);
    name_tag->add_theme_stylebox_override("panel", eng::make_style_box(tag_box));
    name_tag->set_mouse_filter(eng::MouseFilter::PASS);
    auto* name_row = name_tag->make_child<eng::HBoxContainer>("StoneMarketNamePriceRow");
    name_row->set_mouse_filter(eng::MouseFilter::PASS);
    auto name = PaperLabel::make(stone ? stone->display_name : std::string(), 17, PaperStyle::INK,
                                 PaperLabel::Layout::LINE, "StoneMarketNameLabel");
    // The label fills the whole tag, so centring it here centres the name in the tag; a name too
    // long for it ends in an ellipsis.
    name->set_horizontal_alignment(eng::HorizontalAlignment::CENTER);
    name->set_text_overrun_behavior(eng::Label::OverrunBehavior::TRIM_ELLIPSIS);
    name->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    name_row->add(std::move(name));
    card->add(std::move(name_tag));

    // The same button as on the compact card, with the same names, so a lookup by name works in
    // either layout.
    card->add(market_buy_button(stone, index));
    return card;
}

}  // namespace lm
