// The run controller on the real stone pack loader: the first day under the run intro comes from the
// default pack as lite previews, a bought preview is made whole, and without a pack the generator
// supplies the day.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/game_service.h"
#include "services/service_fixture.h"
#include "services/stone_pack_market_source.h"
#include "systems/runtime/stone_generator_test_support.h"
#include "systems/runtime/stone_pack_fixture.h"
#include "systems/runtime/stone_pack_loader.h"

namespace {

using lm::StonePackLoader;
using lm::testing_generator::drive_to_end;
using lm::testing_services::ServiceTest;
namespace fx = lm::pack_fixture;

// Swaps the fake pack source for the real loader, reading from the fixture's temporary resource
// root. A test decides the source by calling ship_default_pack() before load_first_day(), or
// leaving it out.
class PackLoaderService : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The loader's cache is static, so a pack read by an earlier test could hide that this
        // root has a different one or none.
        StonePackLoader::clear_cache();
        // Has to follow the base SetUp, which resets this same scheduler.
        eng::Scheduler::main().set_loop_running(true);
        game->set_pack_market_source(&lm::StonePackMarketSource::shared());
    }
    void TearDown() override {
        StonePackLoader::clear_cache();
        ServiceTest::TearDown();
    }
    void ship_default_pack() {
        stones = fx::make_stones(9);
        std::vector<lm::StoneRecord> records;
        // Stone k is stored under id k, which lets a test use a bought stone's prebaked_stone_id
        // as an index into `stones`.
        for (size_t k = 0; k < stones.size(); ++k) records.push_back(fx::record_of(stones[k], static_cast<int64_t>(k)));
        fx::Tables t = fx::tables_for(fx::iota_ids(9));
        // The context names the same field that load_first_day() starts the run on.
        t.contexts.push_back({"old_street", 1, 1, {{0, 1}}});
        const auto bytes =
            lm::StonePackCodec::_build_direct_sections(t.keys, t.ids, t.contexts, t.templates, records).bytes;
        // Built from the iterator range, so zero bytes inside the binary pack do not cut the
        // string short.
        dir.write(StonePackLoader::DEFAULT_PACK_PATH, std::string(bytes.begin(), bytes.end()));
    }
    const eng::Json& market_record() const {
        for (const eng::Json& r : game->day_asset_loading_telemetry)
            if (r.value("stage", "") == "market_ready") return r;
        // Static, so the returned reference stays valid when no market record exists.
        static const eng::Json none = eng::Json::object();
        return none;
    }
    void load_first_day() {
        game->begin_new_run_loading(21, eng::Json{{"id", "old_street"}});
        eng::Task<> task = game->prepare_day_assets_incremental(8);
        drive_to_end(task);
        // A fatal assertion leaves only this helper, not the calling test, and needs a function
        // that returns void.
        ASSERT_TRUE(task.done());
    }
    std::vector<lm::StoneData> stones;
};

TEST_F(PackLoaderService, FirstDayComesFromThePackAndABoughtPreviewIsMadeWhole) {
    ship_default_pack();
    load_first_day();
    EXPECT_EQ(market_record()["source"], "lmpack");
    EXPECT_EQ(market_record()["pack_path"], StonePackLoader::DEFAULT_PACK_PATH);
    EXPECT_EQ(market_record()["pack_format"], 3);
    ASSERT_EQ(game->state.generated_stones.size(), 5u);
    for (const auto& stone : game->state.generated_stones) EXPECT_TRUE(stone->prebaked_lite_preview);

    // Ample cash keeps the price from deciding whether the purchase succeeds.
    game->state.cash = 1000000;
    lm::StoneData* card = game->state.generated_stones[0].get();
    // Copied before buying, because the purchase may take the card out of the market.
    const std::string name = card->display_name;
    ASSERT_TRUE(game->buy_stone(0, card));
    ASSERT_EQ(game->state.owned_stones.size(), 1u);
    const lm::StoneData& bought = *game->state.owned_stones[0];
    EXPECT_FALSE(bought.prebaked_lite_preview);
    EXPECT_EQ(bought.display_name, name);
    // Comparing with the stone that went into the pack shows that the layers were really decoded,
    // not just the flag cleared.
    const lm::StoneData& source = stones[static_cast<size_t>(bought.prebaked_stone_id)];
    EXPECT_EQ(bought.seed, source.seed);
    EXPECT_EQ(bought.layers.size(), source.layers.size());
}

// Nothing is written to the default path, so the loader fails, its message lands in the telemetry,
// and the day is still filled.
TEST_F(PackLoaderService, WithoutAPackTheGeneratorSuppliesTheDay) {
    load_first_day();
    EXPECT_EQ(market_record()["source"], "generator");
    EXPECT_EQ(market_record()["pack_error"],
              std::string("pack missing: ") + StonePackLoader::DEFAULT_PACK_PATH);
    EXPECT_FALSE(game->state.generated_stones.empty());
}

}  // namespace
