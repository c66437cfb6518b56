// Fixture for the trade actions of the run controller: the service fixture with a run started on the
// default field, plus stones, jewelry and shipped rule files on demand.
#pragma once

#include <memory>
#include <string>

#include "data/character_db.h"
#include "data/jewelry_data.h"
#include "data/stone_data.h"
#include "engine/core/file_system.h"
#include "services/service_fixture.h"
#include "support/test_support.h"
#include "systems/runtime/craft_blueprint_library.h"

namespace lm::testing_services {

class TradeTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        pack.prices = {400, 900};
        game->set_pack_market_source(&pack);
        game->start_new_run(7, eng::Json{{"id", "old_street"}});
        journal.clear();
    }
    void TearDown() override {
        CharacterDb::reset_for_tests();
        CraftBlueprintLibrary::reset_cache();
        ServiceTest::TearDown();
    }

    // Copies the shipped config/<name> into the test root and drops the caches that read it.
    void use_shipped_config(const std::string& name) {
        const auto text = eng::FileSystem::read_file(testing_support::source_dir() + "/config/" + name);
        ASSERT_TRUE(text.has_value()) << name;
        write_config(name, *text);
        CharacterDb::reset_for_tests();
        CraftBlueprintLibrary::reset_cache();
    }

    // An owned stone, selected, at this opened ratio (a plain stone: no layers or blocks).
    std::shared_ptr<StoneData> own_selected(int64_t seed, int64_t price, double opened_ratio = 0.0) {
        own(plain_stone(seed, price));
        auto stone = game->state.owned_stones.back();
        stone->opened_ratio = opened_ratio;
        game->selected_stone = stone;
        return stone;
    }
    // A piece on the display shelf.
    std::shared_ptr<JewelryData> shelve(int64_t sell_price, int64_t blueprint_id = 0, const std::string& name = "") {
        auto piece = std::make_shared<JewelryData>();
        piece->sell_price = sell_price;
        piece->blueprint_id = blueprint_id;
        piece->jewelry_name = name.empty() ? "件" + std::to_string(sell_price) : name;
        game->state.display_jewelry.push_back(piece);
        return piece;
    }

    FakePackSource pack;
};

}  // namespace lm::testing_services
