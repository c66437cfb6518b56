// Affinity and collection hooks of the run controller, with the shipped roster and the real meta save.
#include <gtest/gtest.h>

#include "data/character_db.h"
#include "saved_run_fixture.h"
#include "services/build_profile_switches.h"
#include "systems/runtime/pc_meta_config.h"

namespace lm::save_testing {
namespace {

using eng::Json;

// Answers true for every key except PC_META_SYSTEM, which follows the flag, so a test can turn off
// that one system and leave the rest on.
class FakeBuildProfile : public BuildProfileSwitches {
public:
    bool is_public_surface_enabled(const std::string& key) const override {
        return key != BuildProfileSwitches::PC_META_SYSTEM || pc_meta_system;
    }
    bool pc_meta_system = true;
};

// Starts with no build profile registered, which the hooks treat as switched off. A test that
// expects marks, bonuses or unlocks has to call switch_on() first.
class AffinityHooks : public SavedRunTest {
protected:
    void SetUp() override {
        SavedRunTest::SetUp();
        // Both roster files must be in the test's config directory before reload() below, which
        // takes the characters from there.
        for (const char* name : {"character_db.json", "character_db_affinity_pack.json"}) {
            dir.write(std::string("config/") + name,
                      eng::FileSystem::read_file(testing_support::source_dir() + "/config/" + name).value_or(""));
        }
        CharacterDb::reload();
    }
    void TearDown() override {
        // The registry refers to the `profile` member, so the entry has to go before the fixture
        // is destroyed. The roster outlives the fixture as well, and the last reload() replaces
        // the one loaded for this test.
        eng::ServiceRegistry::main().remove(BuildProfileSwitches::SERVICE_NAME);
        SavedRunTest::TearDown();
        CharacterDb::reload();
    }
    void switch_on() { eng::ServiceRegistry::main().add_external(BuildProfileSwitches::SERVICE_NAME, profile); }

    // A stone whose collector at this multiplier is one of the core characters.
    std::pair<StoneData, std::string> stone_with_core_collector(double multiplier) {
        // The collector follows from the stone and the multiplier, so trying seeds in order finds
        // the same stone on each run. Callers must pass the same multiplier to the bid, or another
        // collector may answer.
        for (int64_t seed = 1; seed < 5000; ++seed) {
            StoneData stone;
            stone.seed = seed;
            stone.purchase_price = 1000;
            stone.true_value = 5000.0;
            const std::string id = game->_collector_character_id_for(&stone, multiplier);
            if (GameService::_is_pc_core_character(id)) return {std::move(stone), id};
        }
        // A fatal ASSERT cannot be used in a function that returns a value, so the failure is
        // recorded and an empty pair returned.
        ADD_FAILURE() << "no core collector found";
        return {StoneData(), ""};
    }

    FakeBuildProfile profile;
};

// Covers both ways of being off: no profile registered, and a registered one with the system
// disabled.
TEST_F(AffinityHooks, SwitchedOffNothingIsMarkedRaisedOrUnlocked) {
    auto [stone, collector] = stone_with_core_collector(1.2);
    EXPECT_EQ(game->_pc_collector_bid_with_trade_bonus(&stone, 1.2, 1000), 1000);
    EXPECT_EQ(game->_record_pc_character_trade("customer_ji_sha"), "");
    // A win with this score would unlock an ending and pictures if the system were on.
    game->state.final_score = 300000;
    game->_unlock_pc_run_result(true);
    EXPECT_EQ(game->_pc_trade_bonus_for_character("customer_ji_sha"), 0.0);
    const Json meta = saves->meta_cache_for_tests();
    for (const char* key : {"pc_character_affinity", "pc_characters_met", "pc_endings_unlocked", "pc_cg_unlocked"}) {
        // The keys must be absent, not just empty: a hook that is switched off may not even create
        // them.
        EXPECT_FALSE(meta.contains(key)) << key;
    }
    profile.pc_meta_system = false;
    switch_on();
    EXPECT_EQ(game->_record_pc_character_trade("customer_ji_sha"), "");
    EXPECT_FALSE(saves->pc_character_met(collector));
}

TEST_F(AffinityHooks, CoreCollectorsBidRisesWithTheirTier) {
    switch_on();
    auto [stone, collector] = stone_with_core_collector(1.2);
    // The first bid marks the collector as met and unlocks the picture of tier 0, but that tier
    // adds nothing to the price.
    EXPECT_EQ(game->_pc_collector_bid_with_trade_bonus(&stone, 1.2, 1000), 1000);
    EXPECT_TRUE(saves->pc_character_met(collector));
    EXPECT_TRUE(saves->pc_cg_unlocked(PcMetaConfig::character_cg_id(collector, 0)));
    saves->pc_add_character_affinity(collector, 6);
    // Six points reach a tier that pays 12% more: 1000 × 1.12 = 1120. A price of 0 stays 0, and
    // without a stone the price comes back unchanged.
    EXPECT_EQ(game->_pc_collector_bid_with_trade_bonus(&stone, 1.2, 1000), 1120);
    EXPECT_EQ(game->_pc_collector_bid_with_trade_bonus(&stone, 1.2, 0), 0);
    EXPECT_EQ(game->_pc_collector_bid_with_trade_bonus(nullptr, 1.2, 1000), 1000);
}

TEST_F(AffinityHooks, FourDealsRaiseACharacterToTheTopAndUnlockItsEnding) {
    switch_on();
    const std::string id = "customer_ji_sha";
    const std::string name = GameService::_pc_character_name(id);
    // The texts below are built from `name`, so they would also match if the lookup gave the
    // generic 熟客. This check makes sure a real name was found.
    ASSERT_NE(name, "熟客");
    EXPECT_EQ(game->_record_pc_character_trade(id), name + " 好感升至 眼熟");
    EXPECT_TRUE(saves->pc_cg_unlocked(PcMetaConfig::character_cg_id(id, 0)));
    EXPECT_TRUE(saves->pc_cg_unlocked("cg_story_first_trade"));
    EXPECT_EQ(game->_record_pc_character_trade(id), name + " 好感升至 熟客");
    EXPECT_TRUE(saves->pc_cg_unlocked(PcMetaConfig::character_cg_id(id, 2)));
    EXPECT_EQ(game->_record_pc_character_trade(id), name + " 好感升至 偏爱");
    // Three deals are not enough for the ending; it comes with the fourth and highest tier,
    // together with the picture of tier 4.
    EXPECT_FALSE(saves->pc_ending_unlocked(PcMetaConfig::character_ending_id(id)));
    EXPECT_EQ(game->_record_pc_character_trade(id), name + " 好感升至 私藏");
    EXPECT_TRUE(saves->pc_cg_unlocked(PcMetaConfig::character_cg_id(id, 4)));
    EXPECT_TRUE(saves->pc_ending_unlocked(PcMetaConfig::character_ending_id(id)));
    EXPECT_TRUE(saves->pc_cg_unlocked("cg_story_private_collection"));
    const int before = writes;
    EXPECT_EQ(game->_record_pc_character_trade(id), "");
    EXPECT_EQ(writes, before + 1);  // the unchanged points are still written
    // Someone outside the core characters gets the same empty text, but returns before anything is
    // written.
    EXPECT_EQ(game->_record_pc_character_trade("passerby_nobody"), "");
    EXPECT_EQ(writes, before + 1);
}

TEST_F(AffinityHooks, RunEndsUnlockTheirEndingAndPictures) {
    struct Case {
        bool win;
        int64_t score;
        const char* ending;
        const char* picture;  // "" for none
    };
    // A loss gives the bust ending even at 500000. For wins, 99999 is still a clear, 100000 is
    // already king and 250000 is legend.
    const Case cases[] = {{false, 500000, "ending_bust", ""},
                          {true, 99999, "ending_clear", "cg_milestone_clear"},
                          {true, 100000, "ending_king", "cg_milestone_king"},
                          {true, 250000, "ending_legend", "cg_milestone_legend"}};
    switch_on();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        // Unlocks last across runs, so the collection is emptied for each case; otherwise the
        // exact counts below would add up.
        saves->pc_reset_collection_for_tests();
        game->state.final_score = c.score;
        game->_unlock_pc_run_result(c.win);
        EXPECT_TRUE(saves->pc_ending_unlocked(c.ending));
        EXPECT_EQ(saves->pc_unlocked_ending_count(), 1);
        EXPECT_EQ(saves->pc_cg_unlocked("cg_story_market_night"), c.win);
        // A win brings the market night picture and the one for its ending, hence 2. A loss brings
        // none.
        EXPECT_EQ(saves->pc_unlocked_cg_count(), c.win ? 2 : 0);
        if (c.win) {
            EXPECT_TRUE(saves->pc_cg_unlocked(c.picture));
        }
    }
}

TEST_F(AffinityHooks, SaleToACoreCustomerEndsItsToastWithTheAffinity) {
    switch_on();
    game->start_new_run(3, field());
    auto piece = std::make_shared<JewelryData>();
    piece->jewelry_name = "翠镯";
    piece->sell_price = 800;
    game->state.display_jewelry = {piece};
    game->state.customer_visits_remaining = 1;
    game->state.current_customer_jewelry_index = 0;
    // The offer differs from the piece's price of 800, so the 900 in the toast shows that the
    // offer is what gets paid.
    game->state.current_customer_offer = 900;
    game->state.current_customer_character_id = "customer_bai_zhi";
    game->phase = Phase::SELL;
    toasts.clear();
    ASSERT_TRUE(game->accept_customer_offer());
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.front(), "卖出 翠镯，进账 900；" + GameService::_pc_character_name("customer_bai_zhi") + " 好感升至 眼熟");
    // One sale is worth 3 points, which is already enough for the first rise named in the toast.
    EXPECT_EQ(saves->pc_affinity_points("customer_bai_zhi"), 3);
}

}  // namespace
}  // namespace lm::save_testing
