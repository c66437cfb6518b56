// The trading user folders the UI scripts start from are what the game itself writes. The sell day: a
// returning player on day 1 of the default field who bought what the cash allowed (up to four stones),
// opened them, cut every mould that fits and went to the stall. Set LUMATRA_WRITE_FIXTURES=1 to write the
// folders again after a save format change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "../main_screen_fixture.h"
#include "engine/core/file_system.h"
#include "trading_day_play.h"

namespace {

using main_screen_testing::MainScreenTest;

constexpr int64_t FIXTURE_SEED = 20261231;
constexpr int64_t LAST_DAY_CASH = 12000;

std::string base_name(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

class TradingFixtures : public MainScreenTest {
protected:
    // The saves just written match the folder's (or, with LUMATRA_WRITE_FIXTURES=1, become it).
    void expect_saves_match(const std::string& dir) {
        game().autosave_run();
        ASSERT_TRUE(saves().flush_writes());
        const std::string folder = testing_support::source_dir() + "/tests/fixtures/user_dirs/" + dir + "/";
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
    void returning_player(int64_t seed) { trading_testing::start_returning_run(game(), saves(), seed); }
};

TEST_F(TradingFixtures, SellDayIsWhatTheGameWritesAtTheStall) {
    returning_player(FIXTURE_SEED);
    trading_testing::play_to_the_stall(game());
    ASSERT_EQ(game().phase, lm::Phase::SELL);
    ASSERT_GE(game().state.display_jewelry.size(), 4u);
    ASSERT_GT(game().state.current_customer_offer, 0);
    expect_saves_match("sell_day_shelf");
}

// The last day of the default field at the stall with nothing on display, cash enough for its rent: a
// player who was given the cash up front and paid every day's rent before.
TEST_F(TradingFixtures, LastDayIsWhatTheGameWritesAfterFiveDaysOfRent) {
    returning_player(FIXTURE_SEED);
    game().state.cash = LAST_DAY_CASH;
    while (game().state.day < game().run_days()) {
        game().finish_processing();
        game().continue_phase();
        ASSERT_EQ(game().phase, lm::Phase::RENT);
        ASSERT_TRUE(game().pay_rent()) << "day " << game().state.day;
        ASSERT_EQ(game().phase, lm::Phase::ITEM_SHOP);
        game().continue_phase();
        ASSERT_EQ(game().phase, lm::Phase::BUY);
    }
    game().finish_processing();
    ASSERT_EQ(game().phase, lm::Phase::SELL);
    ASSERT_TRUE(game().is_last_day());
    ASSERT_GT(game().state.cash, game().rent_due_after_discount());
    expect_saves_match("last_day_stall");
}

}  // namespace
