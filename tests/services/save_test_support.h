// Test fixture for the save files: built-in rules, a private user data folder, a fresh SaveService per
// simulated process, a counter of the files written, and a run state with something in every part.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "data/jewelry_data.h"
#include "data/run_state.h"
#include "data/stone_data.h"
#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "services/save_service.h"
#include "support/test_support.h"
#include "systems/runtime/item_config.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/baked_stone_fixture.h"
#include "systems/runtime/rule_files_fixture.h"
#include "systems/runtime/stone_generator.h"

namespace lm::save_testing {

// The save service a simulated process registered, once its background writer is idle.
inline SaveService* settled_save_service() {
    SaveService* saves = eng::find_service<SaveService>();
    if (saves) saves->wait_for_writes();
    return saves;
}

// Counts the temporary files opened, one per save written. Counted on whichever thread writes; read
// once the registered save service has written what it was handed.
class WriteCount {
public:
    void add() { ++_count; }
    operator int() const {
        settled_save_service();
        return _count.load();
    }
    friend std::ostream& operator<<(std::ostream& out, const WriteCount& count) { return out << int(count); }

private:
    std::atomic<int> _count{0};
};

// A step of the atomic write made to fail ("" none); set by the test while the writer's thread reads it.
class FailStep {
public:
    FailStep& operator=(const std::string& step) {
        const std::lock_guard<std::mutex> lock(_mutex);
        _step = step;
        return *this;
    }
    void clear() { *this = std::string(); }
    bool fails(const std::string& step) const {
        const std::lock_guard<std::mutex> lock(_mutex);
        return !_step.empty() && step == _step;
    }

private:
    mutable std::mutex _mutex;
    std::string _step;
};

class SaveTest : public RuleFilesTest {
protected:
    void SetUp() override {
        RuleFilesTest::SetUp();
        // Stones are made without baked data; the libraries forget that when the test ends.
        _baked_scope = std::make_unique<testing_fixture::ResourceRootScope>(dir.path());
        _previous_user_dir = eng::FileSystem::user_data_dir();
        eng::FileSystem::set_user_data_dir_for_tests(user.path());
        // Counts the temporary files opened, one per save written.
        eng::FileSystem::set_write_fault_for_tests([this](const std::string& step) {
            if (step == "open") writes.add();
            return !fail_step.fails(step);
        });
    }
    void TearDown() override {
        settled_save_service();
        eng::FileSystem::set_write_fault_for_tests(nullptr);
        eng::FileSystem::set_user_data_dir_for_tests(_previous_user_dir);
        _baked_scope.reset();
        RuleFilesTest::TearDown();
    }

    // What a new process would find: a service that has read nothing yet.
    std::unique_ptr<SaveService> fresh() const { return std::make_unique<SaveService>(); }

    std::string path(const std::string& name) const { return user.file(name); }
    // Files as the registered save service leaves them once it has written what it was handed.
    std::string read(const std::string& name) const {
        settled_save_service();
        return eng::FileSystem::read_file(path(name)).value_or("");
    }
    bool exists(const std::string& name) const {
        settled_save_service();
        return eng::FileSystem::exists(path(name));
    }
    void put(const std::string& name, const std::string& text) const { user.write(name, text); }
    eng::Json read_json(const std::string& name) const { return eng::JsonReader::parse(read(name)); }

    static eng::Json field(const std::string& id = "old_street") { return FieldConfig::field_by_id(id); }

    // A run on day 2 of the default field with a market, owned stones (one partly opened, one fully),
    // jewelry on the shelf and pending, owned and offered items, counters and a current customer.
    static std::unique_ptr<RunState> rich_state() {
        auto state = std::make_unique<RunState>();
        state->reset(777, field());
        state->day = 2;
        state->start_new_day();
        state->cash = 4321;
        for (int64_t i = 0; i < 3; ++i) {
            state->generated_stones.push_back(std::make_shared<StoneData>(StoneGenerator::generate_stone(900 + i, i)));
        }
        state->generated_stones[1]->prebaked_lite_preview = true;
        state->generated_stones[1]->prebaked_pack_path = "data/stone_packs/jade.lmpack";
        state->generated_stones[1]->prebaked_stone_id = 41;
        for (int64_t i = 0; i < 2; ++i) {
            auto stone = std::make_shared<StoneData>(StoneGenerator::generate_stone(500 + i, i));
            stone->display_order = i + 1;
            state->owned_stones.push_back(stone);
        }
        state->owned_stones[0]->stamp_scratch_at({0.5f, 0.5f}, 0.08);
        state->owned_stones[0]->stamp_scratch_at({0.45f, 0.55f}, 0.08);
        state->owned_stones[1]->force_open();
        state->next_stone_display_order = 3;
        state->display_jewelry.push_back(std::make_shared<JewelryData>(piece(*state->owned_stones[1], 1, 1200)));
        state->display_jewelry.push_back(std::make_shared<JewelryData>(piece(*state->owned_stones[1], 2, 800)));
        state->pending_jewelry.push_back(std::make_shared<JewelryData>(piece(*state->owned_stones[1], 3, 300)));
        for (const RogueItemDef& def : ItemConfig::rogue_item_defs()) {
            if (def.item_id == "loupe" || def.item_id == "bargain") state->add_or_upgrade_item(def);
            if (state->shop_items.size() < 3) state->shop_items.push_back(def);
        }
        state->add_or_upgrade_item(loupe());  // level 2
        state->shop_purchased_indices = {1};
        state->item_daily_uses = {{"collector_card", 1}, {"resin", 2}};
        state->ad_run_uses = {{"shop_refresh", 1}};
        state->collector_entry_offer_stone_seeds = {500};
        state->current_customer_jewelry_index = 1;
        state->current_customer_offer = 999;
        state->current_customer_countered = true;
        state->current_customer_offer_multiplier = 1.125;
        state->current_customer_character_id = "customer_ji_sha";
        state->cash_earned_today = 640;
        state->cash_earned_yesterday = 310;
        state->jewelry_produced_today = 2;
        state->pending_next_day_cash_bonus = 50;
        state->reward_diamonds = 3;
        return state;
    }

    static RogueItemDef loupe() {
        for (const RogueItemDef& def : ItemConfig::rogue_item_defs())
            if (def.item_id == "loupe") return def;
        return RogueItemDef();
    }

    static JewelryData piece(const StoneData& stone, int64_t shape_id, int64_t price) {
        JewelryData j;
        j.jewelry_type = shape_id % 6;
        j.blueprint_id = j.jewelry_type;
        j.shape_instance_id = shape_id;
        j.source_seed = stone.seed;
        j.source_color_profile_id = stone.resolved_color_profile_id();
        j.shape_position = {0.3f + 0.1f * static_cast<float>(shape_id), 0.5f};
        j.region_value = static_cast<double>(price) * 0.75;
        j.sell_price = price;
        j.jewelry_name = JewelryData::generate_display_name(stone.seed, j.jewelry_type, shape_id, j.shape_position, 1.0,
                                                            0.0, j.source_color_profile_id);
        j.source_stone_dict = stone.to_jewelry_dict();
        return j;
    }

    testing_support::TempDir user;
    WriteCount writes;
    FailStep fail_step;

private:
    std::string _previous_user_dir;
    std::unique_ptr<testing_fixture::ResourceRootScope> _baked_scope;
};

}  // namespace lm::save_testing
