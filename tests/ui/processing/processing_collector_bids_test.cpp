/*
 * Checks the collector's bid from its printed figures up to the run that raises it. The first
 * tests call static functions of the card and the character chooser with plain values and mount no
 * screen. The fixtures then bring a bought stone to the scratch phase and drive it by pointer
 * events, by stone_ops() signals or by writing last_bid_price, through which game and card share
 * the pending bid; zero there means no bid. A bid raised by a signal needs frames before its card
 * shows, so the position of each frame() call matters. Last, a card builder is registered for the
 * English walker.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/character_db.h"
#include "data/stone_data.h"
#include "engine/core/image.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/screen_renderer.h"
#include "engine/ui/slider.h"
#include "services/save_service.h"
#include "systems/runtime/tutorial_stones.h"
#include "ui/common/stone_operation_controller.h"
#include "ui/common/stone_view.h"
#include "ui/main_screen_fixture.h"
#include "ui/processing/collector_bid_card.h"
#include "ui/processing/collector_bid_characters.h"
#include "ui/processing/processing_collector_bids.h"
#include "ui/processing/processing_stone_tools.h"
#include "ui/processing/processing_workspace.h"
#include "ui/screen_context.h"
#include "ui/services/english_ui_walker.h"
#include "ui/visual/paper_style.h"

namespace {

using lm::CollectorBidCard;
using lm::CollectorBidCharacters;
using lm::PaperStyle;
using main_screen_testing::MainScreenTest;

// Gives "" for a record that is not an object or has no id, so two failed lookups compare as
// equal. A test comparing ids therefore also has to check that the expected one is not empty.
std::string id_of(const eng::Json& record) {
    return record.is_object() && record.contains("id") ? record["id"].get<std::string>() : "";
}

// ---- The card's figures ----------------------------------------------------------------------------

TEST(CollectorBidCardFigures, MarginChipIsSignedWithTheTrueMinusAndColouredBySide) {
    struct Case {
        int64_t bid, purchase;
        const char* text;
        eng::Color color;
    };
    // A margin of zero belongs to the gain side: 500 against 500 prints "+0" in jade. 465 against
    // 500 gives 35 with U+2212 in front, not the ASCII hyphen, so a plain "-35" would fail.
    for (const Case& c : {Case{500, 500, "+0", PaperStyle::JADE_DEEP}, Case{465, 500, "\u221235", PaperStyle::WARM_RED},
                          Case{1500, 500, "+1000", PaperStyle::JADE_DEEP}, Case{0, 1, "\u22121", PaperStyle::WARM_RED}}) {
        EXPECT_EQ(CollectorBidCard::margin_text(c.bid, c.purchase), c.text) << c.bid << " " << c.purchase;
        // The INT64_MIN check after this loop matters because the size of that margin,
        // 9223372036854775808, is one more than int64_t can hold; negating the value before
        // printing would overflow.
        EXPECT_EQ(CollectorBidCard::margin_color(c.bid, c.purchase), c.color) << c.bid << " " << c.purchase;
    }
    // The lowest margin a saturated subtraction gives still prints as its size.
    EXPECT_EQ(CollectorBidCard::margin_text(INT64_MIN, 0), "\u22129223372036854775808");
}

TEST(CollectorBidCardFigures, ChipValuesLongerThanFiveCharactersAreSetSmaller) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"480-530", 15}, {"123456", 15}, {"12345", 18}, {"\u221235", 18}, {"+0", 18}, {"\u221212345", 15}};
    for (const auto& [text, size] : cases) EXPECT_EQ(CollectorBidCard::chip_value_font_size(text), size) << text;
}

TEST(CollectorBidCardFigures, NamePlateFontAndHeightFollowThePortraitWidth) {
    struct Case {
        float width;
        int font;
        float plate;
    };
    // Widths 120 and 119 pin the step in plate height from 34 to 25, while the font stays at 15 on
    // both sides. The font grows separately, to 17 at 170 and 18 at 206.
    for (const Case& c : {Case{206, 18, 34}, Case{120, 15, 34}, Case{119, 15, 25}, Case{86, 15, 25}, Case{170, 17, 34}}) {
        EXPECT_EQ(CollectorBidCard::name_plate_font_size(c.width), c.font) << c.width;
        EXPECT_EQ(CollectorBidCard::name_plate_height(c.width), c.plate) << c.width;
    }
}

TEST(CollectorBidCardFigures, StandingArtShowsBetweenOneAndAHalfAndTwoStageHeights) {
    const eng::Vec2f stage(198, 246);
    // A tall figure takes 1.92 stage heights; a wide picture is held to 1.52 stage widths unless that
    // makes it shorter than 1.58 heights.
    EXPECT_FLOAT_EQ(CollectorBidCard::portrait_art_scale({400, 1000}, stage), 1.92f * 246 / 1000);
    // The square picture's width limit would be 1.52 * 198 / 1000 = 0.301, less than the height
    // floor of 1.58 * 246 / 1000 = 0.389, so the floor wins.
    EXPECT_FLOAT_EQ(CollectorBidCard::portrait_art_scale({1000, 1000}, stage), 1.58f * 246 / 1000);
    // Here the width limit decides: 1.52 * 198 / 640 = 0.4703 lies just under the tall figure's
    // 1.92 * 246 / 1000 = 0.4723 and above the 0.389 floor. A narrower picture would meet the
    // height limit first.
    EXPECT_FLOAT_EQ(CollectorBidCard::portrait_art_scale({640, 1000}, stage), 1.52f * 198 / 640);
}

TEST(CollectorBidCardFigures, PortraitWithoutArtShowsTheQuestionMarkOnItsStage) {
    // The empty texture selects the branch without art. The width of 120 is the smallest tested
    // above that still gets the 34 high plate, which the position check below depends on.
    auto portrait = CollectorBidCard::build_character_portrait(eng::Texture(), "藏家", {120, 150}, PaperStyle::WARM_RED, false);
    auto* mark = dynamic_cast<eng::Label*>(portrait->find_by_name(CollectorBidCard::PORTRAIT_MISSING_NAME));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->text(), "?");
    auto* name = dynamic_cast<eng::Label*>(portrait->find_by_name("CharacterPortraitName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "藏家");
    auto* plate = dynamic_cast<eng::Control*>(portrait->find_by_name("CharacterPortraitNamePlate"));
    // The plate keeps 4 units from the left, right and bottom edges: y is 150 - 34 - 4 = 112 and
    // the width is 120 - 2 * 4 = 112.
    EXPECT_EQ(plate->position(), eng::Vec2f(4, 150 - 34 - 4));
    EXPECT_EQ(plate->size(), eng::Vec2f(112, 34));
}

TEST(CollectorBidCardFigures, CardKeepsItsSpanAndMovesUpIntoALowViewport) {
    // One control serves all cases, so place_offer_card has to overwrite the offsets left by the
    // previous layout.
    eng::Control card;
    struct Case {
        bool desktop;
        eng::Vec2f viewport;
        float top, bottom;
    };
    // Offsets count from the vertical centre. The two non-desktop cases both span 392: 78 to 470,
    // and -130 to 262. In the 540 high viewport the unshifted bottom would be 270 + 470 = 740, so
    // the card moves up by 208 and ends at 532, inside the screen.
    for (const Case& c : {Case{true, {1280, 720}, -190, 220}, Case{false, {600, 1067}, 78, 470},
                          Case{false, {960, 540}, -130, 262}}) {
        CollectorBidCard::place_offer_card(card, c.desktop, c.viewport);
        EXPECT_EQ(card.offset(eng::SIDE_TOP), c.top) << c.viewport.x;
        EXPECT_EQ(card.offset(eng::SIDE_BOTTOM), c.bottom) << c.viewport.x;
        // The anchor is taken as half the viewport height, so centre plus offset is the edge on
        // screen. These two checks hold the whole card inside the viewport whatever the exact
        // figures are.
        EXPECT_LE(c.viewport.y * 0.5f + card.offset(eng::SIDE_BOTTOM), c.viewport.y);
        EXPECT_GE(c.viewport.y * 0.5f + card.offset(eng::SIDE_TOP), 0.0f);
    }
}

// ---- Who bids and what they say ----------------------------------------------------------------------

lm::StoneData appraised_stone(int64_t appraisal, double opened = 0.0) {
    // The seed is fixed because the character picks depend on it; the expected and the tested pick
    // must use the same one.
    lm::StoneData stone;  // no blocks: unopened, its appraisal is its purchase price
    stone.seed = 77;
    stone.purchase_price = appraisal;
    stone.opened_ratio = opened;
    stone.display_name = "老坑料";
    return stone;
}

TEST(CollectorBidCharacterChoice, MultiplierThenLowValueThenAppraisalPickTheBuyerAndTheBucket) {
    struct Case {
        double multiplier;
        int64_t appraisal;
        double opened;  // fully open without jade: a low-value stone
        const char* bucket;
        const char* role;  // "" : the collector bin of the multiplier
    };
    // The pairs sit on the edges of each rule. 5.0 beats a low-value stone but 4.99 does not; 800
    // is premium and 799 is not; 200 is low and 201 is not. The order matters as well: the fully
    // opened stone at 5.0 still gets the lucky buyer because the multiplier is looked at first.
    for (const Case& c : {Case{100.0, 500, 0, "chosen_one", "chosen_one_buyer"},
                          Case{5.0, 500, 0, "lucky_buyer", "lucky_buyer"},
                          Case{5.0, 500, 1.0, "lucky_buyer", "lucky_buyer"},
                          Case{4.99, 500, 1.0, "stone_lover", "stone_lover"},
                          Case{4.99, 500, 0, "first_offer", ""}, Case{1.0, 800, 0, "premium", ""},
                          Case{1.0, 799, 0, "first_offer", ""}, Case{1.0, 201, 0, "first_offer", ""},
                          Case{1.0, 200, 0, "low", ""}, Case{0.0, 500, 0, "first_offer", ""}}) {
        const lm::StoneData stone = appraised_stone(c.appraisal, c.opened);
        const std::string label = std::to_string(c.multiplier) + " / " + std::to_string(c.appraisal);
        EXPECT_EQ(CollectorBidCharacters::collector_quote_bucket_for(&stone, c.multiplier), c.bucket) << label;
        const eng::Json record = CollectorBidCharacters::collector_character_for(&stone, c.multiplier);
        // The expected id comes from the roster itself, by role where the case names one and
        // otherwise by multiplier. A multiplier of 0 is looked up as 1.0, so a stone without a
        // rolled multiplier still finds a collector.
        const std::string expected =
            *c.role ? id_of(lm::CharacterDb::pick_by_role(lm::CharacterDb::FACTION_COLLECTOR, c.role, stone.seed))
                    : id_of(lm::CharacterDb::pick_collector(c.multiplier > 0 ? c.multiplier : 1.0, stone.seed));
        EXPECT_EQ(id_of(record), expected) << label;
        // Without this, a role missing from the roster would give "" on both sides and the
        // comparison above would pass.
        EXPECT_FALSE(expected.empty()) << label;
    }
    // The missing stone is tested before the multiplier: even 100.0, which picks the chosen one
    // for a real stone, falls back to the first offer here.
    EXPECT_EQ(CollectorBidCharacters::collector_quote_bucket_for(nullptr, 100.0), "first_offer");
    EXPECT_TRUE(CollectorBidCharacters::collector_character_for(nullptr, 1.0).empty());
    EXPECT_EQ(CollectorBidCharacters::display_name(eng::Json::object()), "藏家");
}

TEST(CollectorBidCharacterChoice, AStoneNameHoldingMarkupShowsLiterally) {
    lm::StoneData stone = appraised_stone(500);
    stone.display_name = "[color=#ff0000]红[/color][b]料";
    // The line is rich text, so the name has to be escaped before it goes in. Otherwise its tags
    // would colour the label and vanish from the parsed text checked below.
    const std::string line = CollectorBidCharacters::collector_description_for(&stone, 900, 100.0);
    eng::RichTextLabel label;
    label.set_text(line);
    const std::string shown = label.get_parsed_text();
    // Whatever line the chosen one says, no colour came from the name and the price shows.
    for (const auto& item : label.items()) {
        // Only items holding the character from the name are checked, since the line may colour
        // other parts, such as the price, on its own account.
        if (item.text.find("红") != std::string::npos) {
            EXPECT_FALSE(item.color.has_value()) << item.text;
        }
    }
    EXPECT_NE(shown.find("900"), std::string::npos) << shown;
    // The line without a name slot still shows the price; with one the name shows as written.
    if (line.find("[lb]") != std::string::npos) {
        // An escaped bracket "[lb]" in the raw line shows that the name was put in; the parsed
        // text must then give back every tag character as typed. Lines without that escape skip
        // this check.
        EXPECT_NE(shown.find("[color=#ff0000]红[/color][b]料"), std::string::npos) << shown;
    }
    // No roster line at all: the fallback.
    EXPECT_EQ(CollectorBidCharacters::collector_description_for(nullptr, 465, 1.0).empty(), false);
}

// ---- In a run ------------------------------------------------------------------------------------------

class CollectorBidsTest : public MainScreenTest {
protected:
    // An ASSERT that fails in here ends this helper, not the test that called it, so later steps
    // in the test would still run. The phase change needs the frame() before the phase is checked.
    void scratch_one_stone() {
        saves().mark_tutorial_help_popup_seen();
        start_run_into_view();
        ASSERT_TRUE(game().buy_stone(0, game().state.generated_stones[0].get()));
        game().continue_phase();
        frame();
        ASSERT_EQ(game().phase, lm::Phase::SCRATCH);
        ASSERT_TRUE(game().selected_stone);
    }
    lm::ProcessingCollectorBids& bids() {
        return *dynamic_cast<lm::ProcessingCollectorBids*>(screen->answerer(lm::PartRequest::CLOSE_BID_OVERLAY));
    }
    lm::ProcessingWorkspace& workspace() {
        return *dynamic_cast<lm::ProcessingWorkspace*>(screen->phase_screen(lm::Phase::SCRATCH));
    }
    // The first checkpoint index that bids for the selected stone with this seed when opened to ratio
    // (-1: none); the stone is put back as it was.
    int64_t first_bidding_checkpoint(int64_t seed, double ratio) {
        // The probe works on the live selected stone, so it saves the seed, the ratio and the
        // evaluated list first and puts them back at the end.
        lm::StoneData& stone = *game().selected_stone;
        const int64_t seed_before = stone.seed;
        const double ratio_before = stone.opened_ratio;
        const std::vector<int64_t> evaluated_before = stone.evaluated_bid_indices;
        stone.seed = seed;
        stone.opened_ratio = ratio;
        stone.evaluated_bid_indices.clear();
        int64_t found = -1;
        // The index is read before the evaluation because evaluating records the checkpoint and
        // the next query moves past it. The loop relies on that record to end: it stops at the
        // first bid or when no reachable checkpoint is left.
        while (found < 0 && stone.next_bid_checkpoint_index() >= 0) {
            const int64_t index = stone.next_bid_checkpoint_index();
            if (game().evaluate_collector_bid() > 0) found = index;
        }
        // The price is cleared rather than restored, so a bid pending before the call is lost.
        // Callers set up their own bid afterwards.
        game().last_bid_price = 0;
        stone.seed = seed_before;
        stone.opened_ratio = ratio_before;
        stone.evaluated_bid_indices = evaluated_before;
        return found;
    }
    // Tries seeds 1 to 1999 and gives -1 when none fits. The answer holds for the purchase price
    // the stone has now, so set that price before searching.
    int64_t seed_bidding_first_at(int64_t index, double ratio) {
        for (int64_t seed = 1; seed < 2000; ++seed) {
            if (first_bidding_checkpoint(seed, ratio) == index) return seed;
        }
        return -1;
    }
};

TEST_F(CollectorBidsTest, AJumpOverSeveralCheckpointsAsksThemInOrderAndStopsAtTheFirstBid) {
    scratch_one_stone();
    // 0.18 to 0.37 passes 0.2, 0.25 and 0.35: a bid at the first or the third of them.
    for (const auto& [bidding, asked] : std::vector<std::pair<int64_t, std::vector<int64_t>>>{
             {2, {0, 1, 2}}, {0, {0}}}) {
        // Clears what the previous case left behind: its card, its pending bid and the bottom bar
        // built for that bid. With a bid still pending, the next stroke would ask no checkpoint.
        bids().close_bid_card();
        game().last_bid_price = 0;
        workspace().refresh_scratch_bottom();

        // A stroke in progress on the view.
        lm::StoneView* view = workspace().stone_view();
        ASSERT_NE(view, nullptr);
        int ended = 0;
        // Counts strokes that end in the normal way. A bid has to cancel the stroke without this
        // signal, so the count must still be 0 after the button is released.
        const eng::ConnectionId counting = screen->stone_ops().scratch_ended.connect([&](auto) { ++ended; });
        const eng::Vec2f centre = view->global_rect().center();
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, centre));
        frame();
        ASSERT_TRUE(view->is_scratching());

        // Bought for next to nothing, so every roll that bids shows its bid.
        game().selected_stone->purchase_price = 1;
        // The search comes before the stone is set up, since it borrows the same stone and
        // restores the old values when it finishes.
        const int64_t seed = seed_bidding_first_at(bidding, 0.37);
        ASSERT_GT(seed, 0) << "no seed bids first at checkpoint " << bidding;
        lm::StoneData& stone = *game().selected_stone;
        stone.seed = seed;
        stone.evaluated_bid_indices.clear();
        stone.opened_ratio = 0.18;

        stone.opened_ratio = 0.37;
        screen->stone_ops().scratched.emit(game().selected_stone);
        // With the bid at index 2, the refused checkpoints 0 and 1 are recorded too; with the bid
        // at index 0, the later two stay unasked although 0.37 has passed them.
        EXPECT_EQ(stone.evaluated_bid_indices, asked) << bidding;
        EXPECT_GT(game().last_bid_price, 0);
        EXPECT_FALSE(view->is_scratching());
        ASSERT_NE(bids().bid_overlay(), nullptr);
        EXPECT_EQ(bids().bid_overlay()->z_index(), lm::ScreenContext::LAYER_BID_CARD);
        EXPECT_EQ(bids().bid_overlay_price(), game().last_bid_price);

        // With the bid pending further events ask nothing; the release ends no stroke.
        stone.opened_ratio = 0.5;
        screen->stone_ops().scratched.emit(game().selected_stone);
        EXPECT_EQ(stone.evaluated_bid_indices, asked);
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, centre));
        frame();
        EXPECT_EQ(ended, 0);
        // The handler holds a reference to this iteration's counter, so it must not stay connected
        // once the iteration is over.
        screen->stone_ops().scratch_ended.disconnect(counting);
    }
}

TEST_F(CollectorBidsTest, OpeningAgainAtTheSamePriceKeepsTheCardButStillStopsTheStroke) {
    scratch_one_stone();
    game().last_bid_price = 1234;
    game().last_bid_multiplier = 1.0;
    // Refreshing the bottom bar while a bid is pending opens the card at once, with no stroke and
    // no frames to wait for.
    workspace().refresh_scratch_bottom();
    eng::Control* card = bids().bid_overlay();
    ASSERT_NE(card, nullptr);
    // A stroke that began before (the card takes every press while it is up).
    card->set_visible(false);
    lm::StoneView* view = workspace().stone_view();
    tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, view->global_rect().center()));
    frame();
    ASSERT_TRUE(view->is_scratching());
    card->set_visible(true);
    // The price has not changed, so the open card stays, yet the call must still cancel the
    // stroke: both results are checked, so an early return on an equal price may not skip the
    // view.
    bids().open_bid_card(game().selected_stone);
    EXPECT_EQ(bids().bid_overlay(), card);
    EXPECT_FALSE(view->is_scratching());
    // A new price builds a new card; no bid closes it; a phase change closes it.
    game().last_bid_price = 2000;
    bids().open_bid_card(game().selected_stone);
    EXPECT_NE(bids().bid_overlay(), card);
    EXPECT_EQ(bids().bid_overlay_price(), 2000);
    // Zero is the state of having no bid, and opening then means closing. The overlay price turns
    // to -1, which no pending bid can equal.
    game().last_bid_price = 0;
    bids().open_bid_card(game().selected_stone);
    EXPECT_EQ(bids().bid_overlay(), nullptr);
    EXPECT_EQ(bids().bid_overlay_price(), -1);
    game().last_bid_price = 2000;
    bids().open_bid_card(game().selected_stone);
    // The bid is still 2000 here, so it is the phase change itself that takes the card down, not a
    // cleared price.
    bids().on_phase_changed();
    EXPECT_EQ(bids().bid_overlay(), nullptr);
}

TEST_F(CollectorBidsTest, StampsAnswerOncePerCardAndAcceptPaysTheBid) {
    scratch_one_stone();
    game().last_bid_price = 1500;
    workspace().refresh_scratch_bottom();
    eng::Control* overlay = bids().bid_overlay();
    ASSERT_NE(overlay, nullptr);
    auto* accept = dynamic_cast<eng::Button*>(overlay->find_by_name(CollectorBidCard::ACCEPT_NAME));
    ASSERT_NE(accept, nullptr);
    EXPECT_EQ(accept->text(), "收下 1500");
    const int64_t cash = game().state.cash;
    accept->pressed.emit();
    // No frame runs between the two presses, so the second comes after the bid was already
    // answered. Cash must rise by 1500 once, not by 3000.
    accept->pressed.emit();
    EXPECT_EQ(game().state.cash, cash + 1500);
    EXPECT_EQ(bids().bid_overlay(), nullptr);
    EXPECT_TRUE(game().state.owned_stones.empty());
}

TEST_F(CollectorBidsTest, ABrushChangedOnTheViewMovesTheOpenSliderWithoutSettingTheBrushTwice) {
    scratch_one_stone();
    dynamic_cast<eng::Button*>(lm::ScreenContext::find_named(*screen, "TutorialTargetBrushTool"))->pressed.emit();
    eng::Slider* slider = workspace().stone_tools().brush_slider();
    ASSERT_NE(slider, nullptr);
    int announced = 0;
    const eng::ConnectionId counting = screen->stone_ops().brush_radius_changed.connect([&](double) { ++announced; });
    // 0.0533 sits between two slider steps: an echo of the stepped slider would move the brush to 0.0536.
    screen->stone_ops().set_brush_radius(0.0533);
    // One announcement means the slider followed the brush without sending its own stepped value
    // back; an echo would add a second.
    EXPECT_EQ(announced, 1);
    EXPECT_NEAR(slider->value(), 0.42, 1e-6);
    EXPECT_NEAR(screen->stone_ops().brush_radius, 0.0533, 1e-12);
    // The player's own move still sets the brush.
    slider->set_value(0.5);
    EXPECT_NEAR(screen->stone_ops().brush_radius, 0.06, 1e-9);
    screen->stone_ops().brush_radius_changed.disconnect(counting);
}

// A stroke's bid: the layer takes the presses at once, the card is made a frame later and shown
// (with the bar's bid note) the frame after that.
class StrokeBidTest : public CollectorBidsTest {
protected:
    // A stroke in progress on the view reaches the first checkpoint, which bids; false when no seed bids.
    bool stroke_brings_a_bid() {
        lm::StoneView* view = workspace().stone_view();
        // ASSERT macros need a function returning void, so each failed precondition returns false
        // here and the caller asserts on the result.
        if (!view) return false;
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, view->global_rect().center()));
        frame();
        if (!view->is_scratching()) return false;
        game().selected_stone->purchase_price = 1;
        const int64_t seed = seed_bidding_first_at(0, 0.37);
        if (seed <= 0) return false;
        lm::StoneData& stone = *game().selected_stone;
        stone.seed = seed;
        stone.evaluated_bid_indices.clear();
        stone.opened_ratio = 0.37;
        // Between frames, as pointer input comes.
        screen->stone_ops().scratched.emit(game().selected_stone);
        // Releases the button before any frame has run, so the caller starts with the pointer up
        // and the card not yet made.
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, view->global_rect().center()));
        return game().last_bid_price > 0;
    }
    // This is the card inside the layer. It is null until the card is made, while bid_overlay()
    // already gives the layer, so tests can tell the two stages apart.
    eng::Control* card() const {
        return dynamic_cast<eng::Control*>(lm::ScreenContext::find_named(*screen, CollectorBidCard::CARD_NAME));
    }
    bool bid_note_shown() const { return lm::ScreenContext::find_named(*screen, "ProcessingBidPendingNote") != nullptr; }
};

TEST_F(StrokeBidTest, TheLayerTakesPressesAtOnceAndTheCardAndNoteShowTogetherTwoFramesLater) {
    scratch_one_stone();
    eng::ScreenRenderer renderer(*tree);
    // Draws the whole screen before the bid, so that the later render() calls build on a kept
    // picture and can be compared with a fresh one at the end.
    renderer.render(true);
    ASSERT_TRUE(stroke_brings_a_bid());
    lm::StoneView* view = workspace().stone_view();
    ASSERT_NE(bids().bid_overlay(), nullptr);
    EXPECT_EQ(bids().bid_overlay()->z_index(), lm::ScreenContext::LAYER_BID_CARD);
    EXPECT_EQ(bids().bid_overlay_price(), game().last_bid_price);
    EXPECT_TRUE(bids().is_bid_overlay_open());

    // The stroke's own frame: a new press on the stone meets the layer and scratches nothing.
    const double opened = game().selected_stone->opened_ratio;
    // The card does not exist yet, so this press can only be held back by the layer. The unchanged
    // ratio shows that the stone was not reached.
    tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, view->global_rect().center()));
    frame();
    renderer.render();
    EXPECT_FALSE(view->is_scratching());
    EXPECT_EQ(game().selected_stone->opened_ratio, opened);
    EXPECT_EQ(card(), nullptr);
    EXPECT_FALSE(bid_note_shown());
    tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, view->global_rect().center()));

    frame();
    renderer.render();
    ASSERT_NE(card(), nullptr);
    // The card is made but hidden in this frame, and the note in the bar waits with it. Showing
    // either of them early would break the rule that they appear together.
    EXPECT_FALSE(card()->is_visible_in_tree());
    EXPECT_FALSE(bid_note_shown());

    frame();
    renderer.render();
    ASSERT_NE(card(), nullptr);
    EXPECT_TRUE(card()->is_visible_in_tree());
    EXPECT_TRUE(bid_note_shown());
    EXPECT_EQ(named_with_prefix(CollectorBidCard::CARD_NAME).size(), 1u);
    // The frames drawn part by part end on the picture a whole draw makes.
    const eng::Image kept = renderer.image();
    const eng::Image whole = eng::ScreenRenderer::render_to_image(*tree);
    ASSERT_EQ(kept.width(), whole.width());
    ASSERT_EQ(kept.height(), whole.height());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both pixel buffers; the sizes
    // were asserted first.
    EXPECT_TRUE(kept.bytes() == whole.bytes());

    // The stamps answer as on a card opened at once.
    auto* decline = dynamic_cast<eng::Button*>(bids().bid_overlay()->find_by_name(CollectorBidCard::DECLINE_NAME));
    ASSERT_NE(decline, nullptr);
    decline->pressed.emit();
    EXPECT_EQ(bids().bid_overlay(), nullptr);
    EXPECT_EQ(game().last_bid_price, 0);
}

TEST_F(StrokeBidTest, ACardStillBeingMadeGoesWithItsBidAndSurvivesARebuild) {
    struct Case {
        const char* what;
        // Runs after the bid and before any frame, when the layer is up but its card is still to
        // be made.
        std::function<void()> meanwhile;
        bool card_stays;
    };
    const std::vector<Case> cases = {
        {"closed", [this] { bids().close_bid_card(); }, false},
        {"phase changed", [this] { bids().on_phase_changed(); }, false},
        {"declined", [this] { screen->decline_collector_bid(); }, false},
        {"rebuilt", [this] { screen->refresh(); }, true},
    };
    scratch_one_stone();
    for (const Case& c : cases) {
        ASSERT_TRUE(stroke_brings_a_bid()) << c.what;
        c.meanwhile();
        frames_for(5 * 16);
        // Counting by name also catches a second card, which could appear if the rebuild made one
        // and the earlier pending work made another.
        EXPECT_EQ(named_with_prefix(CollectorBidCard::CARD_NAME).size(), c.card_stays ? 1u : 0u) << c.what;
        EXPECT_EQ(bids().bid_overlay() != nullptr, c.card_stays) << c.what;
        if (c.card_stays) {
            ASSERT_NE(card(), nullptr) << c.what;
            EXPECT_TRUE(card()->is_visible_in_tree()) << c.what;
            EXPECT_TRUE(bid_note_shown()) << c.what;
        }
        // Back to a scratch without a bid for the next case.
        bids().close_bid_card();
        // Closing the card is not taken to settle the bid, so the price is cleared too; refreshing
        // the bar with a price left over would open a card again.
        game().last_bid_price = 0;
        frame();
    }
}

// The tutorial: the collector stone's forced bid and the quick open after declining it.
class TutorialCollectorBidTest : public CollectorBidsTest {
protected:
    // Unlike scratch_one_stone, this leaves the tutorial's help popup unmarked and waits for the
    // run screen by itself. The seed check makes sure that the first stone on offer is the
    // collector stone, on which the forced bid depends.
    void tutorial_scratch() {
        mount();
        ASSERT_TRUE(frames_until_screen("run"));
        ASSERT_TRUE(game().buy_stone(0, game().state.generated_stones[0].get()));
        game().continue_phase();
        frame();
        ASSERT_EQ(game().phase, lm::Phase::SCRATCH);
        ASSERT_EQ(game().selected_stone->seed, lm::TutorialStones::COLLECTOR_STONE_SEED);
        game().last_bid_price = 0;
    }
};

TEST_F(TutorialCollectorBidTest, TheForcedBidComesOnceAtTwentyTwoPercentAndItsDeclineOpensTheStoneInTheView) {
    tutorial_scratch();
    lm::StoneData& stone = *game().selected_stone;
    // Both ratios are past the ordinary 0.2 checkpoint but short of 0.22, and neither may bring a
    // bid. 0.2199 also rules out rounding up to the mark.
    for (const double ratio : {0.21, 0.2199}) {
        stone.opened_ratio = ratio;
        screen->stone_ops().scratched.emit(game().selected_stone);
        EXPECT_EQ(game().last_bid_price, 0) << ratio;
    }
    stone.opened_ratio = 0.22;
    // The forced bid comes from the end of a stroke here, while the ratios below the mark were
    // sent as strokes in progress.
    screen->stone_ops().scratch_ended.emit(game().selected_stone);
    EXPECT_EQ(game().last_bid_price, lm::GameService::TUTORIAL_COLLECTOR_BID);
    EXPECT_TRUE(saves().tutorial_step_seen(lm::ProcessingCollectorBids::TUTORIAL_FORCED_COLLECTOR_STEP));
    // The stroke's frame, then the one that makes the card.
    frame();
    frame();
    ASSERT_NE(bids().bid_overlay(), nullptr);
    EXPECT_NE(bids().bid_overlay()->find_by_name(CollectorBidCard::ACCEPT_NAME), nullptr);

    // Declined: the stone opens whole in the bound view, and the bid is never forced again.
    lm::StoneView* view = workspace().stone_view();
    ASSERT_NE(view, nullptr);
    // The quick open after declining has to reach the view on screen, so the operations must be
    // bound to this very view before the button is pressed.
    ASSERT_EQ(screen->stone_ops().view(), view);
    auto* decline = dynamic_cast<eng::Button*>(bids().bid_overlay()->find_by_name(CollectorBidCard::DECLINE_NAME));
    ASSERT_NE(decline, nullptr);
    decline->pressed.emit();
    EXPECT_EQ(bids().bid_overlay(), nullptr);
    EXPECT_DOUBLE_EQ(stone.opened_ratio, 1.0);
    EXPECT_FALSE(view->logic_mask_texture().is_null());  // the view shows the whole opened mask
    EXPECT_EQ(screen->toast_text(), "系统帮你快速开完整，继续学下模制作");
    // Puts the stone back above 0.22, where the bid would be due again if the saved tutorial step
    // did not count.
    stone.opened_ratio = 0.5;
    screen->stone_ops().scratched.emit(game().selected_stone);
    EXPECT_EQ(game().last_bid_price, 0);
}

TEST_F(TutorialCollectorBidTest, TheBrushStepRebuildsTheViewOnlyFromItsMarkUp) {
    tutorial_scratch();
    dynamic_cast<eng::Button*>(lm::ScreenContext::find_named(*screen, "TutorialTargetBrushTool"))->pressed.emit();
    struct Case {
        double value;
        bool rebuilds;
    };
    for (const Case& c : {Case{0.85, false}, Case{0.86, true}, Case{0.9, true}}) {
        // The slider is fetched anew for each value, because a rebuild in the previous round may
        // have removed it; pressing the brush tool opens it again.
        eng::Slider* slider = workspace().stone_tools().brush_slider();
        if (!slider) {
            dynamic_cast<eng::Button*>(lm::ScreenContext::find_named(*screen, "TutorialTargetBrushTool"))->pressed.emit();
            slider = workspace().stone_tools().brush_slider();
        }
        ASSERT_NE(slider, nullptr) << c.value;
        // Read after the slider has been reopened, so that a rebuild caused by that press is not
        // counted as the effect of the new value.
        const uint64_t generation = workspace().rebuild_generation();
        slider->set_value(c.value);
        frame();
        EXPECT_NEAR(screen->stone_ops().brush_slider_value(), c.value, 1e-6);
        EXPECT_EQ(workspace().rebuild_generation() != generation, c.rebuilds) << c.value;
    }
}

// ---- The English check walks the bid card --------------------------------------------------------------

void build_collector_bid_card(eng::Node& root) {
    // The scratch view comes first because the bid is written into the game service, which is
    // looked up afterwards.
    lm::MainScreen* run_view = main_screen_testing::scratch_run_view(root, 61, 1);
    ASSERT_NE(run_view, nullptr);
    auto* game = eng::find_service<lm::GameService>();
    game->last_bid_price = 1200;
    game->last_bid_multiplier = 1.0;
    // The bid is set directly and no signal tells the screen, so the rebuild is called by hand to
    // put the card into the tree before the walker reads it.
    run_view->_rebuild_now();
}

// The variable exists for the call that initialises it: the builder is registered during static
// initialisation, before any test runs.
[[maybe_unused]] const int bid_card_registered =
    presentation_testing::EnglishUiWalker::add("collector bid card", build_collector_bid_card);

}  // namespace
