/*
 * Drives the item shop inside a full main screen, from offers and rerolls to the detail overlay
 * and the strip of owned items. Tests walk the run's phases to the shop, change game state
 * directly where that is shorter, rebuild so the view follows, and then read nodes by name. Button
 * presses are emitted as signals, while card taps and strip drags go through the tree's pointer
 * input. Timing depends on a hand-moved clock, so gesture steps use zero-length frames. Level
 * chips, icons and the tutorial's shop advice are covered as well, and the end registers a
 * populated shop with the English text walker.
 */
#include "ui/trading/item_shop_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "systems/runtime/item_config.h"
#include "systems/runtime/permanent_mode_config.h"
#include "tests/ui/main_screen_fixture.h"
#include "ui/services/english_ui_walker.h"
#include "engine/ui/texture_rect.h"
#include "ui/trading/item_detail_overlay.h"
#include "ui/trading/item_icons.h"
#include "ui/visual/icon_svg.h"

namespace {

using eng::Vec2f;
using lm::Phase;
using main_screen_testing::MainScreenTest;

class ItemShop : public MainScreenTest {
protected:
    // A returning player's first day walked into its item shop at the viewport size.
    void to_item_shop(Vec2f viewport) {
        // The viewport is set before the run starts, so the view is laid out at the tested size
        // from the beginning.
        tree->set_viewport_size(viewport);
        saves().mark_tutorial_help_popup_seen();  // the rules help would open over the view
        start_run_into_view();
        walk_to_item_shop();
    }
    // Steps through the phases until the shop is reached; rent has to be paid, the other phases
    // are advanced by the screen. A failed ASSERT in a helper returns from the helper and not from
    // the test that called it.
    void walk_to_item_shop() {
        // The limit of 12 steps turns a phase cycle that never reaches the shop into a failed
        // assertion instead of an endless loop.
        for (int step = 0; step < 12 && game().phase != Phase::ITEM_SHOP; ++step) {
            if (game().phase == Phase::RENT) {
                ASSERT_TRUE(game().pay_rent());
            } else {
                screen->advance_phase();
            }
            frame();
        }
        ASSERT_EQ(game().phase, Phase::ITEM_SHOP);
        frame();
        frame();
    }
    lm::ItemShopScreen& shop() const {
        return *dynamic_cast<lm::ItemShopScreen*>(screen->phase_screen(Phase::ITEM_SHOP));
    }
    // Null means that no such node exists or that it isn't a Control. Tests compare with null to
    // show that something is absent from the view.
    eng::Control* named(const std::string& name) const {
        return dynamic_cast<eng::Control*>(lm::ScreenContext::find_named(*screen, name));
    }
    std::string text_of(const std::string& name) const {
        if (auto* label = dynamic_cast<eng::Label*>(named(name))) return label->text();
        if (auto* button = dynamic_cast<eng::Button*>(named(name))) return button->text();
        // A missing node, or one that is neither label nor button, gives this marker, so a text
        // comparison fails with a readable message instead of dereferencing null.
        return "<none>";
    }
    // Puts one level of the item straight into the run without spending cash. A second call
    // upgrades the same item, so the owned count stays at one. The view follows after rebuild().
    void own(const std::string& item_id) {
        for (const lm::RogueItemDef& def : lm::ItemConfig::rogue_item_defs())
            if (def.item_id == item_id) game().state.add_or_upgrade_item(def);
    }
    void rebuild() {
        screen->refresh();
        frame();
        frame();
    }
    void press(const std::string& button) {
        auto* b = dynamic_cast<eng::Button*>(named(button));
        ASSERT_NE(b, nullptr) << button;
        // Emits the signal itself, so neither the button's position nor anything drawn over it
        // plays a part; pointer behaviour is tested through the mouse helpers.
        b->pressed.emit();
        frame();
    }

    // Pointer input at viewport positions; input frames leave the clock alone.
    void mouse_down(Vec2f at) {
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, at, eng::MOUSE_MASK_LEFT));
        frame(0);
    }
    void mouse_to(Vec2f at, Vec2f step) {
        tree->push_input(eng::InputEvent::mouse_motion(at, step, eng::MOUSE_MASK_LEFT));
        frame(0);
    }
    void mouse_up(Vec2f at) {
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, at));
        frame(0);
    }
    // Press on the owned slot, move by each step in turn, release where the pointer ended.
    void drag_on_slot(const std::string& item_id, std::initializer_list<Vec2f> steps) {
        eng::Control* slot = named(std::string(lm::ItemShopScreen::OWNED_SLOT_PREFIX) + item_id);
        ASSERT_NE(slot, nullptr) << item_id;
        // The centre is read once, before the press. The slot moves along with the strip during a
        // drag, so the later positions are summed from the steps instead of being read from it
        // again.
        Vec2f at = slot->global_rect().center();
        mouse_down(at);
        // An empty list of steps makes this a plain tap: press and release at the same point.
        for (Vec2f step : steps) {
            at = at + step;
            mouse_to(at, step);
        }
        mouse_up(at);
    }
    eng::ScrollContainer* strip() const { return shop().inventory_area(); }
    void close_detail() {
        shop().close_item_detail();
        // A zero-length frame lets the overlay go without using up any of the time the gesture
        // tests measure.
        frame(0);
    }
};

TEST_F(ItemShop, OffersFillTheSlotsAndTheStripCountsNothingOwned) {
    to_item_shop(Vec2f(1280, 720));
    ASSERT_EQ(game().state.shop_items.size(), 4u);
    // Dropping the fourth offer leaves card indices 0 to 2, and an empty slot has to take the
    // place of index 3.
    game().state.shop_items.resize(3);
    rebuild();
    EXPECT_NE(named("ItemShopCard_2"), nullptr);
    EXPECT_EQ(named("ItemShopCard_3"), nullptr);
    EXPECT_NE(named(lm::ItemShopScreen::EMPTY_SLOT_NAME), nullptr);
    EXPECT_EQ(text_of(lm::ItemShopScreen::INVENTORY_COUNT_NAME), "本场 · 0/8");
    EXPECT_EQ(text_of("ItemShopBannerSub"), "每日 4 件 · 重复购买可升级");
    // A loupe costs its base price whatever level is owned (level prices are off).
    const auto loupe = std::find_if(game().state.shop_items.begin(), game().state.shop_items.end(),
                                    [](const lm::RogueItemDef& d) { return d.item_id == "loupe"; });
    ASSERT_NE(loupe, game().state.shop_items.end());
    // Buy buttons are named by offer index, so the loupe's position in the list gives its button
    // name.
    const std::string loupe_buy = lm::ItemShopScreen::BUY_PREFIX + std::to_string(loupe - game().state.shop_items.begin());
    EXPECT_EQ(text_of(loupe_buy), "360 买入");
    // Owned twice means level 2 of one item: the price must stay 360 and the count below reads 1,
    // not 2.
    own("loupe");
    own("loupe");
    rebuild();
    EXPECT_EQ(text_of(loupe_buy), "360 买入");
    EXPECT_EQ(text_of(lm::ItemShopScreen::INVENTORY_COUNT_NAME), "本场 · 1/8");
    // An endless-mode field: twelve slots and its own subtitle.
    game().state.field["permanent_mode"] = true;
    rebuild();
    EXPECT_EQ(text_of(lm::ItemShopScreen::INVENTORY_COUNT_NAME), "本场 · 1/12");
    EXPECT_EQ(text_of("ItemShopBannerSub"), lm::ItemShopScreen::BANNER_SUB_PERMANENT);
}

TEST_F(ItemShop, LevelChipReadsLevelAndMaximumOrTheLevelAloneAboveNinetyNine) {
    const struct {
        int64_t level;
        int64_t maximum;
        const char* text;
    } cases[] = {{0, 3, "Lv 0/3"}, {2, 3, "Lv 2/3"}, {-1, 0, "Lv 0/1"}, {7, 99, "Lv 7/99"}, {7, 100, "Lv 7"}};
    for (const auto& c : cases) {
        auto chip = lm::ItemShopScreen::item_card_level_chip(c.level, c.maximum);
        auto* label = dynamic_cast<eng::Label*>(chip->find_by_name("ItemLevelChipText"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.text);
    }
}

TEST_F(ItemShop, RerollsCostNothingThenAHundredMoreEachAndStartAgainNextDay) {
    to_item_shop(Vec2f(1280, 720));
    for (int64_t cost : {0, 100, 200}) {
        SCOPED_TRACE(cost);
        EXPECT_EQ(text_of(lm::ItemShopScreen::REROLL_NAME), "刷新 " + std::to_string(cost));
        // Read again on each pass, so each difference is the cost of one reroll and not the
        // running total.
        const int64_t cash = game().state.cash;
        press(lm::ItemShopScreen::REROLL_NAME);
        frame();
        EXPECT_EQ(game().state.cash, cash - cost);
    }
    // A reroll leaves an open detail away.
    shop().show_item_detail(1);
    frame();
    ASSERT_NE(shop().item_detail_overlay(), nullptr);
    press(lm::ItemShopScreen::REROLL_NAME);
    frame();
    EXPECT_EQ(shop().item_detail_overlay(), nullptr);
    EXPECT_EQ(shop().shop_detail_item_index(), -1);

    press(lm::ItemShopScreen::CONTINUE_TARGET);
    ASSERT_EQ(game().state.day, 2);
    // Day 2 is walked through its phases like day 1, rent included, so the cost is read in a shop
    // reached by normal play.
    walk_to_item_shop();
    EXPECT_EQ(text_of(lm::ItemShopScreen::REROLL_NAME), "刷新 0");
}

TEST_F(ItemShop, TheDetailBuysItsOfferAndADeclinedPurchaseKeepsItOpen) {
    to_item_shop(Vec2f(1280, 720));
    // A copy, so that the price and id stay those of the offer first seen, whatever the purchase
    // does to the list.
    const lm::RogueItemDef offer = game().state.shop_items[0];
    const int64_t price = lm::ItemConfig::purchase_price(&offer, nullptr);
    // A press on the card (not its button) opens the detail of that offer.
    mouse_down(named("ItemShopCard_0")->global_rect().position + Vec2f(40, 12));
    mouse_up(named("ItemShopCard_0")->global_rect().position + Vec2f(40, 12));
    frame();
    ASSERT_NE(shop().item_detail_overlay(), nullptr);
    // Nothing is owned yet, so the level reads 0 and, as the next check shows, no row of the
    // ladder is marked current.
    EXPECT_EQ(text_of("ItemDetailLevel"), "0/" + std::to_string(lm::ItemConfig::item_max_level(offer.item_id)) + " 级");
    EXPECT_EQ(named("ItemEffectCurrent"), nullptr);
    EXPECT_EQ(text_of(lm::ItemDetailOverlay::BUY_NAME), "现金买入 " + std::to_string(price));

    // Too little cash: refused, the detail shows again after the rebuild.
    const int64_t cash = game().state.cash;
    // One short of the price is the smallest shortage that must be refused.
    game().state.cash = price - 1;
    press(lm::ItemDetailOverlay::BUY_NAME);
    frame();
    EXPECT_NE(shop().item_detail_overlay(), nullptr);
    EXPECT_TRUE(game().state.rogue_items.empty());

    // The original cash is put back so that the deduction below is exactly the price.
    game().state.cash = cash;
    press(lm::ItemDetailOverlay::BUY_NAME);
    frame();
    EXPECT_EQ(game().state.cash, cash - price);
    EXPECT_EQ(shop().item_detail_overlay(), nullptr);
    // A completed purchase clears the stored index as well as the overlay; if it stayed, a later
    // rebuild could open the detail again.
    EXPECT_EQ(shop().shop_detail_item_index(), -1);
    EXPECT_EQ(text_of(lm::ItemShopScreen::INVENTORY_COUNT_NAME), "本场 · 1/8");
    EXPECT_EQ(text_of("ItemShopBoughtButton_0"), "已购买");
    EXPECT_TRUE(dynamic_cast<eng::Button*>(named("ItemShopBoughtButton_0"))->is_disabled());
    // The bought card takes no tap.
    mouse_down(named("ItemShopCard_0")->global_rect().position + Vec2f(40, 12));
    frame();
    EXPECT_EQ(shop().item_detail_overlay(), nullptr);
}

TEST_F(ItemShop, StaleSelectionsCloseAndThePhaseChangeDropsTheDetail) {
    to_item_shop(Vec2f(1280, 720));
    // Resin has a single level, so owning it once already reads 1/1.
    own("resin");
    shop().show_owned_item_detail("resin");
    frame();
    ASSERT_NE(shop().item_detail_overlay(), nullptr);
    EXPECT_EQ(text_of("ItemDetailLevel"), "1/1 级");
    EXPECT_NE(named("ItemEffectCurrent"), nullptr);
    // The detail of an owned item offers no purchase, unlike the detail opened from an offer.
    EXPECT_EQ(named(lm::ItemDetailOverlay::BUY_NAME), nullptr);
    // The item gone from the run: the next rebuild shows nothing and forgets it.
    game().state.rogue_items.clear();
    rebuild();
    EXPECT_EQ(shop().item_detail_overlay(), nullptr);
    EXPECT_TRUE(shop().owned_item_detail_id().empty());
    // Index 9 lies past the day's offers. It must end as no selection (-1) and not remain as a
    // number that later lists might reach.
    shop().show_item_detail(9);
    frame();
    EXPECT_EQ(shop().item_detail_overlay(), nullptr);
    EXPECT_EQ(shop().shop_detail_item_index(), -1);

    shop().show_item_detail(0);
    frame();
    ASSERT_NE(shop().item_detail_overlay(), nullptr);
    EXPECT_EQ(shop().item_detail_overlay()->z_index(), lm::ScreenContext::LAYER_ITEM_DETAIL);
    // Leaving the shop with the detail open must reset the selection too, or it would still be set
    // when the shop is next shown.
    press(lm::ItemShopScreen::CONTINUE_TARGET);
    frame();
    EXPECT_EQ(game().phase, Phase::BUY);
    EXPECT_EQ(shop().item_detail_overlay(), nullptr);
    EXPECT_EQ(shop().shop_detail_item_index(), -1);
}

// The portrait strip: eight slots of 72 in a narrower area, so it scrolls a little.
TEST_F(ItemShop, StripDragsAfterEightPixelsAlongAndOnlyATapOpensTheDetail) {
    to_item_shop(Vec2f(600, 1067));
    own("loupe");
    own("resin");
    rebuild();
    ASSERT_GE(shop().inventory_scroll().max_offset(*strip()), 8);
    const struct {
        const char* what;
        std::initializer_list<Vec2f> steps;
        int offset;
        bool opens;
    } cases[] = {
        {"7 px along", {{-7, 0}}, 0, true},
        {"8 px along", {{-8, 0}}, 8, false},
        {"mostly across", {{-6, 10}, {-3, 2}}, 0, true},
        {"across first, then along dominates", {{-4, 9}, {-10, 0}}, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        strip()->set_h_scroll(0);
        frame(0);
        // Moves past the 180 ms in which taps after a drag are ignored; without it a tap case that
        // follows a drag case would not open the detail.
        clock.advance_msec(1000);
        drag_on_slot("loupe", c.steps);
        EXPECT_EQ(strip()->h_scroll(), c.offset);
        frame();
        EXPECT_EQ(shop().owned_item_detail_id(), c.opens ? "loupe" : "");
        EXPECT_EQ(shop().item_detail_overlay() != nullptr, c.opens);
        // The cases share one screen, so an overlay left open would cover the strip and spoil the
        // next case's checks.
        close_detail();
    }
}

TEST_F(ItemShop, TapsRightAfterADragAreIgnoredFor180Milliseconds) {
    to_item_shop(Vec2f(600, 1067));
    own("loupe");
    rebuild();
    drag_on_slot("loupe", {{-10, 0}});
    // Proves that the gesture really was a drag; otherwise no ignore period would have started and
    // the checks below would mean little.
    ASSERT_GT(strip()->h_scroll(), 0);
    // Gesture frames take no time, so the next tap falls at exactly 180 ms and is still ignored.
    // One more millisecond is enough, which also shows that an ignored tap doesn't start the
    // period again.
    clock.advance_msec(180);
    drag_on_slot("loupe", {});
    frame(0);
    EXPECT_EQ(shop().item_detail_overlay(), nullptr);
    clock.advance_msec(1);
    drag_on_slot("loupe", {});
    frame(0);
    EXPECT_NE(shop().item_detail_overlay(), nullptr);
    EXPECT_EQ(shop().owned_item_detail_id(), "loupe");
}

TEST_F(ItemShop, ARememberedOffsetIsClampedOnceFewerSlotsAreLaidOut) {
    tree->set_viewport_size(Vec2f(600, 1067));
    saves().mark_tutorial_help_popup_seen();  // the rules help would open over the view
    start_run_into_view();
    // The setup is written out here because the mode has to be set between starting the run and
    // reaching the shop, so that the strip is first laid out with twelve slots.
    game().state.field["permanent_mode"] = true;
    walk_to_item_shop();
    own("loupe");
    rebuild();
    const int64_t wide = shop().inventory_scroll().max_offset(*strip());
    ASSERT_GT(wide, 200);
    // Drag to the far end in long steps.
    drag_on_slot("loupe", {{-10, 0}, {-150, 0}, {-150, 0}, {-150, 0}});
    ASSERT_EQ(strip()->h_scroll(), wide);
    EXPECT_EQ(shop().inventory_scroll().remembered_offset(), wide);

    // Back to eight slots the content is shorter, so the remembered offset now lies beyond the end
    // and has to come down to the new maximum.
    game().state.field["permanent_mode"] = false;
    rebuild();
    frame();
    const int64_t narrow = shop().inventory_scroll().max_offset(*strip());
    ASSERT_LT(narrow, wide);
    EXPECT_EQ(strip()->h_scroll(), narrow);
}

TEST_F(ItemShop, TheTutorialNamesTheAffordableLoupeOffer) {
    to_item_shop(Vec2f(1280, 720));
    // A reference to the live list: the advice is computed from the same offers the test compares
    // with.
    auto& offers = game().state.shop_items;
    const auto loupe = std::find_if(offers.begin(), offers.end(), [](const lm::RogueItemDef& d) { return d.item_id == "loupe"; });
    ASSERT_NE(loupe, offers.end());
    EXPECT_EQ(game().tutorial_recommended_shop_index(), loupe - offers.begin());
    // The loupe out of reach: the first offer the cash covers.
    game().state.cash = lm::ItemConfig::purchase_price(&*loupe, nullptr) - 1;
    int64_t first_affordable = -1;
    for (size_t i = 0; i < offers.size() && first_affordable < 0; ++i)
        if (lm::ItemConfig::purchase_price(&offers[i], nullptr) <= game().state.cash) first_affordable = static_cast<int64_t>(i);
    ASSERT_GE(first_affordable, 0);
    EXPECT_EQ(game().tutorial_recommended_shop_index(), first_affordable);
    // A bought loupe is passed over.
    game().state.cash = 100000;
    // A purchase is recorded by offer index and the offer stays in the list, so the other indices
    // don't shift.
    game().state.shop_purchased_indices.push_back(loupe - offers.begin());
    // With ample cash the first unbought offer is named: index 0, or 1 when the bought loupe
    // itself is at 0.
    EXPECT_EQ(game().tutorial_recommended_shop_index(), loupe == offers.begin() ? 1 : 0);
    game().state.shop_purchased_indices.clear();
    game().state.cash = 0;
    // With nothing affordable the result is -1, so callers have to test it before using it as an
    // index.
    EXPECT_EQ(game().tutorial_recommended_shop_index(), -1);
    // The top-up covers the cheapest offer exactly, once.
    int64_t cheapest = INT64_MAX;
    for (const auto& offer : offers) cheapest = std::min(cheapest, lm::ItemConfig::purchase_price(&offer, nullptr));
    game().ensure_tutorial_shop_cash();
    EXPECT_EQ(game().state.cash, cheapest);
    game().ensure_tutorial_shop_cash();
    EXPECT_EQ(game().state.cash, cheapest);
}

TEST(ItemIcon, BuiltInItemsShowTheirPictureAndAnyOtherTheDrawnScroll) {
    for (const std::string& id : lm::ItemIcons::PICTURE_IDS) {
        SCOPED_TRACE(id);
        auto icon = lm::ItemIcons::make(id, 40);
        // The cast identifies which kind of node was made. The pointer is borrowed; icon keeps the
        // node alive.
        auto* picture = dynamic_cast<eng::TextureRect*>(icon.get());
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->texture().is_null());
        EXPECT_EQ(icon->custom_minimum_size(), Vec2f(40, 40));
    }
    // Ids without a picture, the empty one included, must still give a node of the requested size,
    // so that a slot never lacks an icon.
    for (const char* id : {"permanent_rent_shield", ""}) {
        auto icon = lm::ItemIcons::make(id, 56);
        auto* drawn = dynamic_cast<lm::IconSvg*>(icon.get());
        ASSERT_NE(drawn, nullptr) << id;
        EXPECT_EQ(drawn->kind(), lm::IconSvg::Kind::ITEM_SCROLL);
        EXPECT_EQ(icon->custom_minimum_size(), Vec2f(56, 56));
    }
}

// ---- The English check walks the item shop with an owned item and an offer's detail ---------------

void build_item_shop(eng::Node& root) {
    // Builds its own screen without the fixture, so the game and save services must already be
    // registered when the walker calls it.
    auto* game = eng::find_service<lm::GameService>();
    auto* saves = eng::find_service<lm::SaveService>();
    ASSERT_TRUE(game && saves);
    saves->set_tutorial_completed_for_tests(true);
    game->start_tutorial_run(5);
    // Phase, offers and the owned item are set before the screen is created, so no refresh is
    // called afterwards.
    game->phase = Phase::ITEM_SHOP;
    for (const lm::RogueItemDef& def : lm::ItemConfig::rogue_item_defs()) {
        // Takes the first definitions until there are three offers, while the loop goes on to find
        // the item to own.
        if (game->state.shop_items.size() < 3) game->state.shop_items.push_back(def);
        if (def.item_id == "supplier_contract") game->state.add_or_upgrade_item(def);
    }
    lm::MainScreenOptions options;
    options.layout_follows_viewport = true;
    // The root takes over ownership; the returned pointer is used just to reach the screen's
    // parts.
    auto* screen = root.add(std::make_unique<lm::MainScreen>(options));
    screen->_dismiss_intro();
    dynamic_cast<lm::ItemShopScreen*>(screen->phase_screen(Phase::ITEM_SHOP))->show_owned_item_detail("supplier_contract");
}

// The call runs during static initialisation, which is how the builder gets registered without a
// test naming it. The stored value is never read, hence the attribute.
[[maybe_unused]] const int item_shop_registered = presentation_testing::EnglishUiWalker::add("item shop", build_item_shop);

}  // namespace
