// The sell-day user folder the UI scripts start from is what the game itself writes: a returning player
// on day 1 of the default field who bought what the cash allowed (up to four stones), opened them, cut every mould that fits and went
// to the stall. Set LUMATRA_WRITE_FIXTURES=1 to write the folder again after a save format change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "../main_screen_fixture.h"
#include "engine/core/file_system.h"
#include "sell_day_play.h"

namespace {

using main_screen_testing::MainScreenTest;

constexpr int64_t FIXTURE_SEED = 20261231;
constexpr const char* FIXTURE_DIR = "/tests/fixtures/user_dirs/sell_day_shelf/";

std::string base_name(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

TEST_F(MainScreenTest, SellDayFixtureIsWhatTheGameWritesAtTheStall) {
    complete_tutorial();
    game().start_new_run(FIXTURE_SEED);
    sell_day_testing::play_to_the_stall(game());
    ASSERT_EQ(game().phase, lm::Phase::SELL);
    ASSERT_GE(game().state.display_jewelry.size(), 4u);
    ASSERT_GT(game().state.current_customer_offer, 0);
    game().autosave_run();
    ASSERT_TRUE(saves().flush_writes());

    const std::string folder = testing_support::source_dir() + FIXTURE_DIR;
    for (const std::string& written : {lm::SaveService::run_save_file(), lm::SaveService::meta_save_file()}) {
        const auto text = eng::FileSystem::read_file(written);
        ASSERT_TRUE(text.has_value()) << written;
        const std::string fixture = folder + base_name(written);
        const char* write = std::getenv("LUMATRA_WRITE_FIXTURES");
        if (write && std::string(write) == "1") {
            ASSERT_TRUE(eng::FileSystem::make_dirs(folder));
            std::ofstream(fixture, std::ios::binary) << *text;
            continue;
        }
        const auto stored = eng::FileSystem::read_file(fixture);
        ASSERT_TRUE(stored.has_value()) << fixture;
        EXPECT_EQ(*stored, *text) << fixture << " is stale: run with LUMATRA_WRITE_FIXTURES=1";
    }
}

}  // namespace
