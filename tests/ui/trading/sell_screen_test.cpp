/*
 * Checks the selling stall from its small rules up to the whole screen. The first half calls
 * static functions of the shelf and the haggle panel with tables of inputs: thumbnail sizes,
 * marked quotes, the difference chip and the choice of a customer's line. The second half plays a
 * run to the stall, then presses buttons or edits the game state and looks at the controls that
 * result. A test that edits the state directly refreshes the screen and runs a frame before
 * looking, because controls are rebuilt from the state. A builder at the end registers the stall
 * with the English UI walker.
 */
#include "ui/trading/sell_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/jewelry_data.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/rich_text_label.h"
#include "trading_day_play.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "tests/ui/main_screen_fixture.h"
#include "ui/overlays/sale_coin_flight.h"
#include "ui/services/english_ui_walker.h"
#include "ui/common/jewelry_thumbnail_view.h"
#include "ui/trading/sell_haggle_panel.h"
#include "ui/trading/sell_shelf.h"

namespace {

using lm::Phase;
using lm::SellHagglePanel;
using lm::SellShelf;
using main_screen_testing::MainScreenTest;
using Mark = SellHagglePanel::QuoteSpan::Mark;

// ---- Thumbnail size ----------------------------------------------------------------------------------

struct AspectCase {
    // Width divided by height, so values above 1 are wide pictures.
    double aspect;
    float width;
    float height;
};

class ThumbForAspect : public ::testing::TestWithParam<AspectCase> {};

TEST_P(ThumbForAspect, FitsTheShelfLimits) {
    const AspectCase c = GetParam();
    const eng::Vec2f size = SellShelf::thumb_size_for_aspect(c.aspect, 132, 100);
    EXPECT_FLOAT_EQ(size.x, c.width) << c.aspect;
    EXPECT_FLOAT_EQ(size.y, c.height) << c.aspect;
}

// The longer side may reach 132 and the shorter side 100, and the tighter limit decides. Aspect
// 1.2 stops at height 100 and gets width 120, while aspect 2.0 would need width 200 there, so it
// is held to 132 and its height drops to 66. Tall pictures mirror this: 0.75 gives 99 by 132.
INSTANTIATE_TEST_SUITE_P(Shelf, ThumbForAspect,
                         ::testing::Values(AspectCase{1.0, 100, 100}, AspectCase{2.0, 132, 66},
                                           AspectCase{0.5, 66, 132}, AspectCase{1.2, 120, 100},
                                           AspectCase{0.75, 99, 132}, AspectCase{3.0, 132, 44}));

TEST(ThumbForJewelry, NoPictureAndTheHairpinAreSquare) {
    EXPECT_EQ(SellShelf::thumb_size_for_jewelry(nullptr, 132, 100), eng::Vec2f(100, 100));
    lm::JewelryData unknown;
    // An id meant to match no blueprint; like a null piece, it falls back to a square of the
    // smaller limit.
    unknown.blueprint_id = 987654;
    EXPECT_EQ(SellShelf::thumb_size_for_jewelry(&unknown, 132, 100), eng::Vec2f(100, 100));

    lm::JewelryData hairpin;
    for (const auto& blueprint : lm::CraftBlueprintLibrary::all_blueprints()) {
        // The hairpin is found by display name, so the test does not depend on its id.
        if (blueprint->display_name == lm::JewelryThumbnailView::HAIRPIN_DISPLAY_NAME) hairpin.blueprint_id = blueprint->id;
    }
    // Stops the test if the search above did not yield a piece that is shown diagonally, since the
    // square sizes below would then prove nothing about the hairpin.
    ASSERT_TRUE(lm::JewelryThumbnailView::uses_diagonal_product_display(&hairpin));
    EXPECT_EQ(SellShelf::thumb_size_for_jewelry(&hairpin, 132, 100), eng::Vec2f(100, 100));
    // Whatever the hairpin's picture is, it is turned, so it gets the smaller side both ways.
    EXPECT_EQ(SellShelf::thumb_size_for_jewelry(&hairpin, 90, 120.4), eng::Vec2f(90, 90));
}

// ---- Quote and difference chip -----------------------------------------------------------------------

struct QuoteCase {
    const char* quote;
    int64_t offer;
    const char* name;
    // The expected pieces in reading order. Joined together they give the quote back unchanged, so
    // marking never drops or alters text.
    std::vector<SellHagglePanel::QuoteSpan> spans;
};

class QuoteHighlight : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteHighlight, MarksTheOfferThenTheName) {
    const QuoteCase& c = GetParam();
    EXPECT_EQ(SellHagglePanel::highlight_offer_quote(c.quote, c.offer, c.name), c.spans) << c.quote;
}

// Matching is by plain substring, and both the offer and the name are marked at every occurrence:
// 玉镯 appears twice in the second case and is marked twice. A name that does not occur in the
// quote, such as [b] in the markup case, marks nothing.
INSTANTIATE_TEST_SUITE_P(
    Quotes, QuoteHighlight,
    ::testing::Values(
        // The digits inside a longer number are coloured too.
        QuoteCase{"150 还是 50？", 50, "", {{"1", Mark::PLAIN}, {"50", Mark::PRICE}, {" 还是 ", Mark::PLAIN}, {"50", Mark::PRICE}, {"？", Mark::PLAIN}}},
        QuoteCase{"这只玉镯 800 给我，玉镯归我", 800, "玉镯",
                  {{"这只", Mark::PLAIN}, {"玉镯", Mark::NAME}, {" ", Mark::PLAIN}, {"800", Mark::PRICE},
                   {" 给我，", Mark::PLAIN}, {"玉镯", Mark::NAME}, {"归我", Mark::PLAIN}}},
        // Markup is only text.
        QuoteCase{"[color=#ff0000]12[/color]", 12, "[b]",
                  {{"[color=#ff0000]", Mark::PLAIN}, {"12", Mark::PRICE}, {"[/color]", Mark::PLAIN}}},
        // The name wins where it holds the offer's digits.
        QuoteCase{"99号牌 99", 99, "99号牌", {{"99号牌", Mark::NAME}, {" ", Mark::PLAIN}, {"99", Mark::PRICE}}},
        QuoteCase{"", 10, "x", {}}));

// The label must not read brackets in a quote or a name as formatting. The full text has to come
// back with its tags intact, after the speaker's name and a full-width colon.
TEST(QuoteLabel, ShowsBracketsAndTagsAsTyped) {
    eng::RichTextLabel label;
    // Two colours that differ from each other, so the loop below can tell price items from name
    // items by colour alone.
    const eng::Color price(1, 0, 0);
    const eng::Color name(0, 1, 0);
    SellHagglePanel::fill_quote_label(label, "阿婆", "[b]150[/b] 买 [镯]", 50, "[镯]", price, name);
    EXPECT_EQ(label.get_parsed_text(), "阿婆：[b]150[/b] 买 [镯]");
    std::vector<std::string> priced;
    std::vector<std::string> named;
    for (const auto& item : label.items()) {
        if (item.color == price) priced.push_back(item.text);
        if (item.color == name) named.push_back(item.text);
    }
    // Of 150 only the 50 takes the price colour; the leading 1 stays plain.
    EXPECT_EQ(priced, std::vector<std::string>{"50"});
    // The speaker 阿婆 is not in this list: the name colour belongs to the piece, not to the
    // customer.
    EXPECT_EQ(named, std::vector<std::string>{"[镯]"});
}

struct ChipCase {
    int64_t list;
    int64_t offer;
    const char* text;
};

class DifferenceChip : public ::testing::TestWithParam<ChipCase> {};

TEST_P(DifferenceChip, ReadsRaiseOrCut) {
    const ChipCase c = GetParam();
    EXPECT_EQ(SellHagglePanel::difference_chip_text(c.list, c.offer), c.text) << c.list << " " << c.offer;
}

// The percentage is relative to the list price and rounded to a whole number, with halves going
// away from zero: 875 against 1000 is -12.5% and reads -13%, and 201 against 200 is 0.5% and reads
// +1%. The amount of a cut uses the minus sign U+2212 while its percentage uses a plain hyphen.
// The escape takes exactly four hex digits, so the digits after it are the amount.
INSTANTIATE_TEST_SUITE_P(Offers, DifferenceChip,
                         ::testing::Values(ChipCase{1000, 1120, "涨 +120 (+12%)"},
                                           ChipCase{1000, 875, "砍 \u2212125 (-13%)"},
                                           ChipCase{1000, 1000, ""}, ChipCase{0, 50, ""},
                                           ChipCase{3, 1, "砍 \u22122 (-67%)"}, ChipCase{200, 201, "涨 +1 (+1%)"}));

TEST(CustomerQuote, PicksTheLineByThePieceAndFillsIt) {
    // Each line carries a different first character, so the result shows which one was picked. The
    // premium list is present but empty, which is what the fallback below relies on.
    const eng::Json character = {
        {"name", "阿婆"},
        {"catchphrases", {{"first_offer", {"甲{price}", "乙{price}", "{jewelry_name}丙{price}"}}, {"premium", eng::Json::array()}}}};
    lm::JewelryData piece;
    piece.jewelry_name = "圆镯";
    // The blueprint id is part of the seed, so another id here can pick another line.
    piece.blueprint_id = 2;
    // Seed 300 × 19 + 2 × 7 = 5714, the third of three lines; the same piece always gets it.
    piece.sell_price = 300;
    // The list price of 300 chooses the line, while the offer of 450 is what fills {price}. Asking
    // twice shows that the choice does not change between calls.
    EXPECT_EQ(SellHagglePanel::quote_for(character, &piece, 450), "圆镯丙450");
    EXPECT_EQ(SellHagglePanel::quote_for(character, &piece, 450), "圆镯丙450");
    // An empty bucket falls back to the first-offer lines (seed 902 × 19 + 14 = 17152, the second).
    piece.sell_price = 902;
    EXPECT_EQ(SellHagglePanel::quote_for(character, &piece, 700), "乙700");
    // No lines at all: the offer and the plain question.
    EXPECT_EQ(SellHagglePanel::quote_for(eng::Json{{"name", "路人"}}, &piece, 700), "700 给我？");
    // A character without a name still gets something to be called.
    EXPECT_EQ(SellHagglePanel::customer_display_name(eng::Json::object()), "顾客");
}

TEST(QuoteBucket, FollowsTheListPrice) {
    lm::JewelryData piece;
    // Both edges of the middle bucket: 200 is still low, 201 to 799 is first_offer, and 800 is
    // already premium.
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {200, "low"}, {201, "first_offer"}, {799, "first_offer"}, {800, "premium"}};
    for (const auto& [price, bucket] : cases) {
        piece.sell_price = price;
        EXPECT_EQ(SellHagglePanel::quote_bucket_for(&piece), bucket) << price;
    }
    // With no piece there is no price to judge, so the middle bucket is used.
    EXPECT_EQ(SellHagglePanel::quote_bucket_for(nullptr), "first_offer");
}

// ---- The screen --------------------------------------------------------------------------------------

class SellScreenTest : public MainScreenTest {
protected:
    // Brings the game to an open offer with the screen built. The viewport is set before the run
    // is mounted so that the first layout already uses it. The helper returns void because the
    // ASSERT macros need that.
    void open_stall(eng::Vec2f viewport) {
        tree->set_viewport_size(viewport);
        start_run_into_view();
        trading_testing::play_to_the_stall(game());
        ASSERT_EQ(game().phase, Phase::SELL);
        // Two pieces are the least that the accept test can work with, as it makes two sales.
        ASSERT_GE(game().state.display_jewelry.size(), 2u);
        ASSERT_TRUE(game().customer_offer_open());
        frame();
    }
    template <typename T = eng::Control>
    T* named(const std::string& name) const {
        // Null stands for a missing control as well as for one of another type.
        return dynamic_cast<T*>(lm::ScreenContext::find_named(*screen, name));
    }
    // Looks the stamp up afresh on each call, so after a frame it can return the next customer's
    // button rather than the one pressed before.
    eng::Button* accept_stamp() const { return named<eng::Button>("TutorialTargetSellAccept"); }
    // The screen's coin layer, which takes every accepted sale.
    lm::SaleCoinFlight& coins() const {
        // The cast is unchecked: it holds only while the part that answers ON_SALE_PAID is the
        // SaleCoinFlight. If another part takes over that request, this line must change with it.
        return *static_cast<lm::SaleCoinFlight*>(screen->answerer(lm::PartRequest::ON_SALE_PAID));
    }
};

TEST_F(SellScreenTest, AcceptSellsOnceHoweverFastItIsPressed) {
    open_stall(eng::Vec2f(1280, 720));
    // Taken before the press, because a sale changes the display, the cash and the current offer
    // together.
    const size_t pieces = game().state.display_jewelry.size();
    const int64_t cash = game().state.cash;
    const int64_t offer = game().state.current_customer_offer;
    eng::Button* stamp = accept_stamp();
    ASSERT_NE(stamp, nullptr);
    const eng::Vec2f centre = stamp->global_rect().center();
    // The coins start from the middle of the stamp that was pressed.
    EXPECT_EQ(coins().sale_effect_origin(stamp), centre);

    stamp->pressed.emit();
    // No frame runs between the two presses, so both reach the same stamp; one piece gone and one
    // offer paid show that the second was ignored.
    stamp->pressed.emit();
    EXPECT_EQ(game().state.display_jewelry.size(), pieces - 1);
    EXPECT_EQ(game().state.cash, cash + offer);
    EXPECT_EQ(coins().active_count(), lm::SaleCoinFlight::sale_coin_flight_count(offer));
    // The pressed stamp stays, greyed, until the end of the frame.
    EXPECT_EQ(accept_stamp(), stamp);
    EXPECT_TRUE(stamp->is_disabled());

    // The next customer's stamp, pressed within 90 ms of the sale, does nothing.
    frame(40);
    ASSERT_TRUE(game().customer_offer_open());
    eng::Button* next = accept_stamp();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, stamp);
    next->pressed.emit();
    EXPECT_EQ(game().state.display_jewelry.size(), pieces - 1);
    // A refused press must not grey the stamp, or this customer could no longer be served.
    EXPECT_FALSE(next->is_disabled());
    // Now 100 ms have passed since the sale but only 60 ms since the refused press, so the wait
    // counts from the sale and a refused press does not start it again.
    frame(60);
    next->pressed.emit();
    EXPECT_EQ(game().state.display_jewelry.size(), pieces - 2);
}

TEST_F(SellScreenTest, AStampWhoseOfferNoLongerStandsSellsNothingAndStaysUsable) {
    open_stall(eng::Vec2f(1280, 720));
    const size_t pieces = game().state.display_jewelry.size();
    const int64_t offer = game().state.current_customer_offer;
    eng::Button* stamp = accept_stamp();
    ASSERT_NE(stamp, nullptr);
    // Withdraws the offer behind the screen's back, without a refresh, so the stamp on show is out
    // of date when pressed.
    game().state.current_customer_offer = 0;
    stamp->pressed.emit();
    EXPECT_EQ(game().state.display_jewelry.size(), pieces);
    EXPECT_EQ(coins().active_count(), 0);
    EXPECT_FALSE(stamp->is_disabled());

    // The same stamp takes the offer once it stands again (after the cooldown).
    game().state.current_customer_offer = offer;
    // Only the clock moves. Running a frame could replace the controls, and this test needs the
    // very same stamp.
    clock.advance_msec(100);
    stamp->pressed.emit();
    EXPECT_EQ(game().state.display_jewelry.size(), pieces - 1);
    EXPECT_GT(coins().active_count(), 0);
}

TEST_F(SellScreenTest, DeclineUsesTheVisitAndShowsTheNextCustomer) {
    open_stall(eng::Vec2f(1280, 720));
    const size_t pieces = game().state.display_jewelry.size();
    const int64_t visits = game().state.customer_visits_remaining;
    eng::Button* decline = named<eng::Button>("SellHaggleDecline");
    ASSERT_NE(decline, nullptr);
    decline->pressed.emit();
    frame();
    EXPECT_EQ(game().state.display_jewelry.size(), pieces);
    EXPECT_EQ(game().state.customer_visits_remaining, visits - 1);
    // No sale was made, yet the count is 1: sold_today_count counts customers served, including
    // those turned away.
    EXPECT_EQ(lm::SellScreen::sold_today_count(game().state), 1);
    EXPECT_EQ(coins().active_count(), 0);
}

struct LayoutCase {
    eng::Vec2f viewport;
    // True for the tall window, where the stamps sit in the bottom quarter and the side-by-side
    // haggle layout is absent.
    bool stamps_in_bottom;
    float tile_width;  // 0: tiles share the columns
};

// The fixture already derives from a gtest test class, so the parameter comes in through
// WithParamInterface instead of TestWithParam.
class SellLayout : public SellScreenTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(SellLayout, PlacesShelfCardAndStampsByLayout) {
    const LayoutCase c = GetParam();
    open_stall(c.viewport);
    EXPECT_NE(named("SellSectionBanner"), nullptr);
    EXPECT_EQ(named("SellPCHaggleLayout") != nullptr, !c.stamps_in_bottom);
    EXPECT_NE(named("SellHagglePanelCard"), nullptr);
    // The meta system is off in this build: no affinity row for anyone.
    EXPECT_EQ(named("SellHaggleAffinityRow"), nullptr);
    // While an offer stands there is no button for leaving the stall.
    EXPECT_EQ(named("TutorialTargetSellContinue"), nullptr);
    eng::Control* stamps = named("SellHaggleActions");
    ASSERT_NE(stamps, nullptr);
    const float bottom_edge = stamps->global_rect().end().y;
    EXPECT_LE(bottom_edge, c.viewport.y);
    if (c.stamps_in_bottom) {
        EXPECT_GT(stamps->global_rect().position.y, c.viewport.y * 0.75f);
    }

    // Exactly one tile is the wanted piece, and the tiles keep or share their width.
    const auto focused = named_with_prefix("SellShelfTileFocused");
    ASSERT_EQ(focused.size(), 1u);
    auto* tile = dynamic_cast<eng::Control*>(focused.front());
    if (c.tile_width > 0) {
        EXPECT_FLOAT_EQ(tile->size().x, c.tile_width);
    } else {
        // Shared columns have no fixed width, so only a range is checked: at 600 wide a tile must
        // lie between 100 and 200.
        EXPECT_GT(tile->size().x, 100.0f);
        EXPECT_LT(tile->size().x, c.viewport.x / 3.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SellLayout,
                         ::testing::Values(LayoutCase{eng::Vec2f(1280, 720), false, 176},
                                           LayoutCase{eng::Vec2f(600, 1067), true, 0}));

TEST_F(SellScreenTest, WithoutAnOfferThePiecesWaitForTheDaysOtherCustomers) {
    open_stall(eng::Vec2f(1280, 720));
    // An index past the display is no offer: nothing is focused and the stall waits.
    game().state.current_customer_jewelry_index = static_cast<int64_t>(game().state.display_jewelry.size());
    screen->refresh();
    frame();
    EXPECT_EQ(named("SellHagglePanelCard"), nullptr);
    EXPECT_NE(named("SellWoodShelf"), nullptr);
    EXPECT_TRUE(named_with_prefix("SellShelfTileFocused").empty());
    EXPECT_NE(named("TutorialTargetSellContinue"), nullptr);
    bool waiting = false;
    // The number of visits left is built into the expected text, so the note has to follow the
    // state.
    const std::string note =
        eng::Log::format("今天还会来 %lld 位客人 · 慢慢等", static_cast<long long>(game().state.customer_visits_remaining));
    // The note is looked for by its text, since the test knows no node name for it.
    for (eng::Node* n : named_with_prefix("")) {
        auto* label = dynamic_cast<eng::Label*>(n);
        waiting = waiting || (label && label->text() == note);
    }
    EXPECT_TRUE(waiting);
}

// Nothing made and nothing sold: the note over the empty shelf, and the way on stays inside the window.
class SellEmptyStall : public SellScreenTest, public ::testing::WithParamInterface<eng::Vec2f> {};

TEST_P(SellEmptyStall, ShowsTheNoteOverTheEmptyShelf) {
    const eng::Vec2f viewport = GetParam();
    open_stall(viewport);
    while (game().customer_offer_open()) game().decline_customer_offer();
    // The offers are closed first and the pieces removed after, so no customer is left bargaining
    // for a piece that is gone.
    game().state.display_jewelry.clear();
    game().state.cash_earned_today = 0;
    // Visits must remain: with none left the day is over and the receipt takes the place of the
    // shelf.
    game().state.customer_visits_remaining = 2;
    screen->refresh();
    frame();
    EXPECT_EQ(named("SellHagglePanelCard"), nullptr);
    eng::Control* note = nullptr;
    for (eng::Node* n : named_with_prefix("NoteCard")) {
        // The card is recognised by the text of a direct child label, as the name prefix alone
        // does not tell which note it holds.
        for (eng::Node* k : n->children()) {
            auto* label = dynamic_cast<eng::Label*>(k);
            if (label && label->text() == "今日没有成品，可以直接收摊交租。") note = static_cast<eng::Control*>(n);
        }
    }
    ASSERT_NE(note, nullptr);
    eng::Control* shelf = named("SellWoodShelf");
    ASSERT_NE(shelf, nullptr);
    // This prefix also covers the focused tile, so no tile of either kind may remain.
    EXPECT_TRUE(named_with_prefix("SellShelfTile").empty());
    EXPECT_LE(note->global_rect().end().y, shelf->global_rect().position.y);
    eng::Control* leave = named("TutorialTargetSellContinue");
    ASSERT_NE(leave, nullptr);
    EXPECT_LE(leave->global_rect().end().y, viewport.y);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SellEmptyStall, ::testing::Values(eng::Vec2f(1280, 720), eng::Vec2f(600, 1067)));

TEST_F(SellScreenTest, TheDayEndsWithTheReceiptAndTheWayToRent) {
    open_stall(eng::Vec2f(1280, 720));
    while (game().customer_offer_open()) game().decline_customer_offer();
    // Declining ends as soon as no offer is open, which need not mean that every visit is used, so
    // the end of the day is set outright.
    game().state.customer_visits_remaining = 0;
    screen->refresh();
    frame();
    ASSERT_NE(named("SellWrapReceipt"), nullptr);
    EXPECT_EQ(named("SellWoodShelf"), nullptr);
    const auto shown = [this](const std::string& text) {
        for (eng::Node* n : named_with_prefix("")) {
            auto* label = dynamic_cast<eng::Label*>(n);
            if (label && label->text() == text) return true;
        }
        return false;
    };
    // Declined pieces stay on display, so the leftover count is whatever the display still holds.
    EXPECT_TRUE(shown(eng::Log::format("余货 %lld 件 → 明日续摊", static_cast<long long>(game().state.display_jewelry.size()))));
    EXPECT_TRUE(shown(eng::Log::format("流量 %lld 人", static_cast<long long>(lm::SellScreen::sold_today_count(game().state)))));
    eng::Button* leave = named<eng::Button>("TutorialTargetSellContinue");
    ASSERT_NE(leave, nullptr);
    // Leaving the finished stall is what moves the game on to the rent phase.
    leave->pressed.emit();
    frame();
    EXPECT_EQ(game().phase, Phase::RENT);
}

}  // namespace

namespace {

// ---- The English check walks the stall with an offer open ---------------------------------------------

void build_sell_phase(eng::Node& root) {
    auto* game = eng::find_service<lm::GameService>();
    auto* saves = eng::find_service<lm::SaveService>();
    ASSERT_TRUE(game && saves);
    // The fixed seed gives the walker the same run each time. The run is played to the stall
    // before the view is mounted, so the view opens with the offer already there.
    trading_testing::start_returning_run(*game, *saves, 5);
    trading_testing::play_to_the_stall(*game);
    ASSERT_TRUE(game->customer_offer_open());
    trading_testing::mount_run_view(root);
}

// The registration happens while this constant is initialized, so no test in this file has to call
// the builder.
[[maybe_unused]] const int sell_phase_registered = presentation_testing::EnglishUiWalker::add("sell phase", build_sell_phase);

}  // namespace
