/*
 * Checks how placed moulds on the selected stone become jewellery: the status shown to the player,
 * the production itself, and the two actions that alter a stone, moving a mould and repairing with
 * resin. Status and production are tested side by side because they must agree on when a stone is
 * ready and on the price. Prices are worked out again from the evaluated shapes instead of being
 * written as numbers, so they follow the test catalogue. Toasts, sounds and change signals are
 * read from a shared journal, which the stone helper clears, so expectations cover only what
 * happens after the stone is set up.
 */
#include <gtest/gtest.h>

#include <functional>

#include "data/craft_test_support.h"
#include "services/trade_fixture.h"

namespace {

using lm::testing_services::Journal;
using lm::testing_services::TradeTest;

class Crafting : public TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        // The base setup must run first, since it prepares the folder written here. The cache
        // reset then makes the library read this catalogue instead of one kept from an earlier
        // test.
        dir.write("config/craft_blueprints.json", craft_testing::test_catalogue());
        lm::CraftBlueprintLibrary::reset_cache();
    }
    // A fully opened owned stone, selected, with unit squares placed at these centres and fully evaluated.
    std::shared_ptr<lm::StoneData> stone_with_squares(std::initializer_list<eng::Vec2f> centres) {
        game->state.owned_stones.push_back(std::make_shared<lm::StoneData>(craft_testing::opened_stone()));
        auto stone = game->state.owned_stones.back();
        for (eng::Vec2f c : centres) stone->add_craft_shape(0, c);
        // Adding a mould leaves its value pending. Without this step the shapes would be valid but
        // worth nothing, and production would not be ready.
        stone->refresh_craft_shape_evaluations();
        game->selected_stone = stone;
        journal.clear();
        return stone;
    }
    static int64_t piece_price(const lm::CraftShapeData& shape, double extra) {
        // The extra factor multiplies the mould's own coefficient before pricing, as a bonus does
        // in production: 1.0 for no item, 1.28 for the craft bonus used below.
        const double coeff = lm::CraftBlueprintLibrary::get_blueprint(shape.blueprint_id)->workmanship_coeff;
        return lm::JewelryData::price_for(shape.region_value, coeff * extra, shape.crack_penalty);
    }
};

TEST_F(Crafting, StatusAndProductionRefuseAStoneThatIsNotReady) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* status_reason;
        const char* produce_toast;
    };
    // Each row pairs the short hint of the status with the toast of the production attempt, since
    // the two texts differ for the same refusal. At 0.999 the stone is still refused: the ratio is
    // not rounded up to open.
    const Case cases[] = {
        {"no stone", [this] { game->selected_stone.reset(); }, "没有可制作的原石", "没有可制作的原石"},
        {"processed", [this] { game->selected_stone->processed = true; }, "没有可制作的原石", "没有可制作的原石"},
        {"almost open", [this] { game->selected_stone->opened_ratio = 0.999; }, "先刮完整", "先完全开窗才能制作"},
        {"no moulds", [this] { game->selected_stone->clear_craft_shapes(); }, "选择一个模具", "先放个模具"},
    };
    for (const Case& c : cases) {
        stone_with_squares({{0.5f, 0.5f}});
        c.prepare();
        const lm::CraftStatus status = game->selected_stone_craft_status();
        EXPECT_FALSE(status.can_produce) << c.what;
        EXPECT_EQ(status.reason, c.status_reason) << c.what;
        // An empty optional means that no moulds were looked at. Once there are moulds on a usable
        // stone it holds true or false, as the next two tests show.
        EXPECT_FALSE(status.value_pending.has_value()) << c.what;
        EXPECT_TRUE(game->produce_selected_stone_shapes().empty()) << c.what;
        EXPECT_EQ(only("toast:"), (Journal{std::string("toast:") + c.produce_toast})) << c.what;
        EXPECT_TRUE(game->state.display_jewelry.empty()) << c.what;
    }
}

TEST_F(Crafting, OneInvalidMouldBlocksProductionAndCountsNothing) {
    auto stone = stone_with_squares({{0.5f, 0.5f}, {0.02f, 0.5f}});  // the second sticks out of the shell
    ASSERT_TRUE(stone->craft_shapes[0]->is_valid);
    ASSERT_FALSE(stone->craft_shapes[1]->is_valid);
    const lm::CraftStatus status = game->selected_stone_craft_status();
    EXPECT_FALSE(status.can_produce);
    EXPECT_EQ(status.shape_count, 2);
    EXPECT_EQ(status.valid_count, 1);
    // The total is a preview of the valid moulds alone, yet production makes none of them while
    // one is invalid: no piece is shelved and the stone stays unprocessed, so the player can still
    // move the bad mould.
    EXPECT_EQ(status.total_price, piece_price(*stone->craft_shapes[0], 1.0));
    EXPECT_EQ(status.reason, stone->craft_shapes[1]->invalid_reason);
    EXPECT_EQ(status.craft_vs_purchase, status.total_price - 1000);
    EXPECT_EQ(status.value_pending, false);

    EXPECT_TRUE(game->produce_selected_stone_shapes().empty());
    EXPECT_EQ(only("toast:"), (Journal{"toast:" + stone->craft_shapes[1]->invalid_reason}));
    EXPECT_FALSE(stone->processed);

    // With no reason of its own to show, an invalid mould gets the general hint about overlapping
    // moulds.
    stone->craft_shapes[1]->invalid_reason.clear();
    EXPECT_EQ(game->selected_stone_craft_status(false).reason, "挪开重叠的模具");
}

TEST_F(Crafting, APendingMouldCountsAsValidButAddsNothingYet) {
    auto stone = stone_with_squares({});
    stone->add_craft_shape(0, eng::Vec2f{0.5f, 0.5f});  // fit-only until evaluated
    ASSERT_TRUE(stone->craft_shapes[0]->value_pending);
    // The argument decides whether pending values are worked out first. With false the mould
    // counts as valid at price 0 and blocks production; with true the same call evaluates it and
    // returns a status that can produce.
    lm::CraftStatus status = game->selected_stone_craft_status(false);
    EXPECT_EQ(status.valid_count, 1);
    EXPECT_EQ(status.total_price, 0);
    EXPECT_EQ(status.value_pending, true);
    EXPECT_EQ(status.reason, "价值计算中…");
    EXPECT_FALSE(status.can_produce);

    status = game->selected_stone_craft_status(true);
    EXPECT_TRUE(status.can_produce);
    EXPECT_EQ(status.reason, "");
    EXPECT_EQ(status.total_price, piece_price(*stone->craft_shapes[0], 1.0));
}

TEST_F(Crafting, ProductionShelvesOnePiecePerMouldWithTheMasterCraftBonus) {
    give_item("master_craft", 2);
    own(lm::testing_services::plain_stone(3, 100));  // not opened: selected after production
    // The centres are 0.3 apart, far enough for the two squares to lie side by side. Overlapping
    // moulds would be invalid and block the whole batch.
    auto stone = stone_with_squares({{0.35f, 0.5f}, {0.65f, 0.5f}});
    const lm::CraftStatus status = game->selected_stone_craft_status();
    ASSERT_TRUE(status.can_produce);

    const auto pieces = game->produce_selected_stone_shapes();
    ASSERT_EQ(pieces.size(), 2u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_NEAR(pieces[i]->workmanship_multiplier,
                    lm::CraftBlueprintLibrary::get_blueprint(0)->workmanship_coeff * 1.28, 1e-9);
        EXPECT_EQ(pieces[i]->sell_price, piece_price(*stone->craft_shapes[i], 1.28));
        EXPECT_EQ(pieces[i]->shape_instance_id, stone->craft_shapes[i]->instance_id);
    }
    // The status was taken before production, so this holds the game to its word: the price shown
    // is the price the pieces get.
    EXPECT_EQ(status.total_price, pieces[0]->sell_price + pieces[1]->sell_price);
    EXPECT_EQ(game->state.display_jewelry, pieces);
    EXPECT_EQ(game->state.jewelry_produced_today, 2);
    EXPECT_TRUE(stone->processed);
    EXPECT_EQ(game->state.owned_stones.size(), 2u);  // it leaves the owned stones only at the next day
    // Selection skips the stone just processed and moves to the other owned one, recognised by its
    // seed 3.
    ASSERT_NE(game->selected_stone, nullptr);
    EXPECT_EQ(game->selected_stone->seed, 3);
    EXPECT_EQ(only("toast:"), (Journal{"toast:做好 2 件，进展柜"}));
    EXPECT_EQ(only("sfx:cut_stone").size(), 1u);
    EXPECT_TRUE(game->produce_selected_stone_shapes().empty());  // the next stone is not opened
}

TEST_F(Crafting, TutorialPiecesTakeTheTutorialFloorAndName) {
    game->state.tutorial_run = true;
    stone_with_squares({{0.5f, 0.5f}});
    const auto pieces = game->produce_selected_stone_shapes();
    ASSERT_EQ(pieces.size(), 1u);
    // The worked-out price of this small square is raised to a fixed minimum in the tutorial, so
    // the result does not depend on the stone's value.
    EXPECT_EQ(pieces[0]->sell_price, 16666);
    EXPECT_EQ(pieces[0]->jewelry_name, "顶级满绿无事牌");
}

TEST_F(Crafting, MouldUpdatesAnnounceTheStone) {
    auto stone = stone_with_squares({{0.5f, 0.5f}});
    const int64_t id = stone->craft_shapes[0]->instance_id;
    EXPECT_EQ(game->update_craft_shape(id, {0.45f, 0.5f}, 0.8, 0.0), stone->craft_shapes[0].get());
    EXPECT_FLOAT_EQ(stone->craft_shapes[0]->position_uv.x, 0.45f);
    EXPECT_EQ(game->update_craft_shape(999, {0.5f, 0.5f}, 0.8, 0.0), nullptr);
    // Two entries for two calls: the update with the unknown id 999 changes no mould and returns
    // null, but it still announces the stone.
    EXPECT_EQ(journal, (Journal{"stone_changed:77", "stone_changed:77"}));
    game->selected_stone.reset();
    EXPECT_EQ(game->update_craft_shape(id, {0.5f, 0.5f}, 0.8, 0.0), nullptr);
}

TEST_F(Crafting, ResinRepairsOncePerDayAndNeverTwice) {
    // Without a stone the call just returns false. Any toast it makes is gone once the next line
    // clears the journal, so the list at the end starts with the second call.
    EXPECT_FALSE(game->use_resin_on_selected_stone());
    auto stone = stone_with_squares({});
    EXPECT_FALSE(game->use_resin_on_selected_stone());
    give_item("resin", 1);
    ASSERT_TRUE(game->use_resin_on_selected_stone());
    EXPECT_TRUE(stone->repair_bonus);
    // The stone is already repaired here too, but the toast speaks of the daily limit, so that
    // check comes first. After the new day the limit is free again and the repaired stone itself
    // becomes the reason.
    EXPECT_FALSE(game->use_resin_on_selected_stone());
    game->state.start_new_day();
    EXPECT_FALSE(game->use_resin_on_selected_stone());
    EXPECT_EQ(game->state.item_used_today("resin"), 0);  // the repaired stone is refused before a use counts
    EXPECT_EQ(only("toast:"), (Journal{"toast:还没有魔法胶水", "toast:魔法胶水生效：这块原石的裂缝已修复",
                                       "toast:今日修复裂缝次数已用完", "toast:这块原石已经修复裂缝"}));
    EXPECT_EQ(only("stone_changed").size(), 1u);
}

}  // namespace
