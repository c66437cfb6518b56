/*
 * Checks when an interstitial ad may be shown and how the rewarded ad actions answer, using an ad
 * platform that records requests and a clock moved by hand. The pacing tests set thresholds
 * through the config file, start or fail runs, and compare the answer with the recorded requests,
 * the session count and the toasts. The rewarded tests first run a table of refused actions that
 * must leave the run untouched. They then call the grant functions directly, because none of the
 * actions in the table gets as far as a grant.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "services/ad_platform.h"
#include "services/trade_fixture.h"
#include "systems/runtime/field_config.h"

namespace {

using eng::Json;
using lm::Phase;
using lm::testing_services::Journal;
using lm::testing_services::TradeTest;

// Answers every interstitial with the configured "ok" and records the placement names asked for.
class RecordingAdPlatform : public lm::AdPlatform {
public:
    // The name is recorded before the answer is built, so a refused ad leaves a request too. Tests
    // can thus tell "asked and refused" from "not asked".
    Json show_interstitial_ad_by_name(const std::string& placement_name) override {
        requests.push_back(placement_name);
        return Json{{"ok", answer_ok}, {"placement", placement_name}, {"mock", true}};
    }
    int64_t last_rewarded_ad_msec() const override { return last_rewarded; }

    std::vector<std::string> requests;
    bool answer_ok = true;
    // Compared with eng::Clock::ticks_msec(), so a test sets it to the present minus an age. The
    // default is old enough to keep the rewarded cooldown out of tests that do not set it.
    int64_t last_rewarded = LONG_AGO_MSEC;
};

class AdPacing : public TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        // The registry works with this very member, so requests made by the game appear in the
        // `platform.requests` that the tests read.
        eng::ServiceRegistry::main().add_external(lm::AdPlatform::SERVICE_NAME, platform);
    }
    // The high-activity placement on, with these pacing numbers over the built-in ones.
    void enable_high_activity(const std::string& extra = "") {
        // `extra` lands directly behind "enabled": true inside the high_activity object, so it has
        // to start with a comma. A second call replaces the whole file, so numbers from an earlier
        // call do not carry over. The daily placement is switched on as well.
        write_config("monetization_config.json",
                     R"({"interstitial_ads": {"high_activity": {"enabled": true)" + extra +
                         R"(}, "daily_settlement": {"enabled": true}}})");
    }
    // Seed and field are the same at every start, so the counters for repeated starts and clears
    // of one field can build up.
    void next_run() { game->start_new_run(7, Json{{"id", "old_street"}}); }
    int64_t toasts_of(const std::string& text) const {
        int64_t count = 0;
        // Matches the whole entry, not a part of it, and sees just what was added since the
        // journal was last cleared.
        for (const std::string& e : journal) count += e == "toast:" + text ? 1 : 0;
        return count;
    }

    // Time stands still until a test advances it. The start of 10,000,000 ms leaves room to
    // subtract ages such as 120,000 ms without going below zero.
    eng::ManualClock clock{10'000'000};
    RecordingAdPlatform platform;
};

TEST_F(AdPacing, WithThePlacementsOffNeitherInterstitialShowsOrCounts) {
    // Six more starts and day 3 would be enough for both placements if they were on, so the
    // switches are what holds them back. The -1 below means that no day has been shown yet.
    for (int i = 0; i < 6; ++i) next_run();
    game->state.day = 3;
    EXPECT_FALSE(game->maybe_show_high_activity_interstitial("play_again"));
    EXPECT_FALSE(game->maybe_show_daily_settlement_interstitial("next_day_buy"));
    EXPECT_TRUE(platform.requests.empty());
    EXPECT_EQ(game->_session_interstitial_count_for_tests(), 0);
    EXPECT_EQ(game->_daily_settlement_day_shown_for_tests(), -1);
}

TEST_F(AdPacing, TheFourthRunStartReachesTheThresholdOnceTheCooldownsAllow) {
    enable_high_activity();
    // The fixture has already started one run. The loop asks before it starts the next one, so
    // starts 1, 2 and 3 are refused and it ends on start 4, which has not been asked about yet.
    ASSERT_EQ(game->session_run_starts, 1);
    for (int start = 1; start <= 3; ++start) {
        EXPECT_FALSE(game->maybe_show_high_activity_interstitial("play_again")) << "start " << start;
        next_run();
    }
    ASSERT_EQ(game->session_run_starts, 4);
    journal.clear();
    EXPECT_TRUE(game->maybe_show_high_activity_interstitial("play_again"));
    EXPECT_EQ(platform.requests, (std::vector<std::string>{"HIGH_ACTIVITY"}));
    EXPECT_EQ(toasts_of("稍作休息，马上回来"), 1);
    // Once per run, and then not within the 180 s cooldown.
    EXPECT_FALSE(game->maybe_show_high_activity_interstitial("play_again"));
    // A new run lifts the once-per-run limit, which leaves the cooldown to refuse at 179 s.
    next_run();
    clock.advance_msec(179'000);
    EXPECT_FALSE(game->maybe_show_high_activity_interstitial("play_again"));
    // The cooldown is over at exactly 180 s, so the next refusal comes from the rewarded request
    // 60 s ago. An age of exactly 120 s then passes; both limits include their end point.
    clock.advance_msec(1'000);
    // A rewarded request a minute ago holds it back for two.
    platform.last_rewarded = eng::Clock::ticks_msec() - 60'000;
    EXPECT_FALSE(game->maybe_show_high_activity_interstitial());
    platform.last_rewarded = eng::Clock::ticks_msec() - 120'000;
    journal.clear();
    // Without a reason argument the ad shows but no toast is sent, whereas "play_again" brought
    // one above.
    EXPECT_TRUE(game->maybe_show_high_activity_interstitial());
    EXPECT_EQ(toasts_of("稍作休息，马上回来"), 0);
    EXPECT_EQ(game->_session_interstitial_count_for_tests(), 2);
}

// Timeline: the rent fails at 0 s and again at 60 s, the request is refused at 119.999 s and
// granted at 120 s. If the second failure restarted the block, it would last until 180 s.
TEST_F(AdPacing, AFailedRentBlocksTheInterstitialForTwoMinutesOncePerRun) {
    // With no shield for new players and one start being enough, the failed rent is the thing left
    // to refuse the ad.
    enable_high_activity(R"(, "new_player_run_shield": 0, "min_session_starts": 1)");
    // The two clears are recorded so that the failed payment has a streak to reset to 0.
    game->_record_run_clear();
    game->_record_run_clear();
    ASSERT_EQ(game->consecutive_same_field_clears, 2);
    game->state.cash = 0;
    game->_set_phase(Phase::RENT);
    EXPECT_FALSE(game->pay_rent());
    EXPECT_EQ(game->consecutive_same_field_clears, 0);
    EXPECT_FALSE(game->maybe_show_high_activity_interstitial());
    clock.advance_msec(60'000);
    EXPECT_FALSE(game->pay_rent());  // the second failure of the run is not counted again
    clock.advance_msec(59'999);
    EXPECT_FALSE(game->maybe_show_high_activity_interstitial());
    clock.advance_msec(1);
    EXPECT_TRUE(game->maybe_show_high_activity_interstitial());
}

TEST_F(AdPacing, AThresholdOfZeroNeverCounts) {
    // A threshold of 0 switches its rule off instead of being met by any count. With all four at
    // 0, nine starts and eight clears qualify for nothing.
    enable_high_activity(R"(, "new_player_run_shield": 0, "min_completed_runs": 0, "min_session_starts": 0,
                            "min_same_field_starts": 0, "min_same_field_clears": 0)");
    for (int i = 0; i < 8; ++i) {
        next_run();
        game->_record_run_clear();
    }
    EXPECT_FALSE(game->maybe_show_high_activity_interstitial());
    // The rewritten config applies to the session already under way: its eight clears now meet a
    // threshold of 8 without another run.
    enable_high_activity(R"(, "new_player_run_shield": 0, "min_completed_runs": 0, "min_session_starts": 0,
                            "min_same_field_starts": 0, "min_same_field_clears": 8)");
    EXPECT_TRUE(game->maybe_show_high_activity_interstitial());
}

TEST_F(AdPacing, ARefusedInterstitialChangesNothing) {
    enable_high_activity(R"(, "new_player_run_shield": 0, "min_session_starts": 1)");
    platform.answer_ok = false;
    // The platform is asked, but its refusal uses up neither the run's one showing nor the
    // cooldown. The same request therefore succeeds below with the clock unmoved.
    EXPECT_FALSE(game->maybe_show_high_activity_interstitial("return_lobby"));
    EXPECT_EQ(platform.requests.size(), 1u);
    EXPECT_EQ(game->_session_interstitial_count_for_tests(), 0);
    EXPECT_EQ(toasts_of("稍作休息，马上回来"), 0);
    platform.answer_ok = true;
    EXPECT_TRUE(game->maybe_show_high_activity_interstitial("return_lobby"));
}

TEST_F(AdPacing, PlayingAgainFromTheResultAsksForTheInterstitialFirst) {
    // One start is enough here, so the ad may already show at the result of the first run.
    // continue_phase() then goes straight on to run 2 in BUY, with no second press.
    enable_high_activity(R"(, "new_player_run_shield": 0, "min_session_starts": 1)");
    game->_set_phase(Phase::RESULT);
    journal.clear();
    game->continue_phase();
    EXPECT_EQ(platform.requests, (std::vector<std::string>{"HIGH_ACTIVITY"}));
    EXPECT_EQ(toasts_of("稍作休息，马上回来"), 1);
    EXPECT_EQ(game->phase, Phase::BUY);
    EXPECT_EQ(game->session_run_starts, 2);
}

TEST_F(AdPacing, TheDailySettlementInterstitialShowsOncePerRunDayAfterTheFirst) {
    enable_high_activity();
    game->_set_phase(Phase::BUY);
    EXPECT_FALSE(game->maybe_show_daily_settlement_interstitial());  // day 1
    game->state.day = 2;
    game->_set_phase(Phase::SELL);
    EXPECT_FALSE(game->maybe_show_daily_settlement_interstitial());  // not the buy phase
    game->_set_phase(Phase::BUY);
    // The shield and the limit do not hold it back, and it counts towards them.
    ASSERT_EQ(game->session_run_starts, 1);
    EXPECT_TRUE(game->maybe_show_daily_settlement_interstitial("next_day_buy"));
    EXPECT_EQ(platform.requests, (std::vector<std::string>{"DAILY_SETTLEMENT"}));
    EXPECT_EQ(toasts_of("稍作休息，马上回来"), 0);
    EXPECT_FALSE(game->maybe_show_daily_settlement_interstitial());
    EXPECT_EQ(game->_session_interstitial_count_for_tests(), 1);

    // The shown day belongs to a run, so starting any run, even a tutorial, sets it back to -1.
    // Day 2 of the next normal run can then show the ad again. The clock has not moved since the
    // first showing, so the 180 s cooldown does not hold this placement back.
    game->start_tutorial_run(3);
    EXPECT_EQ(game->_daily_settlement_day_shown_for_tests(), -1);
    game->state.day = 2;
    EXPECT_FALSE(game->maybe_show_daily_settlement_interstitial());  // tutorial
    next_run();
    game->state.day = 2;
    EXPECT_TRUE(game->maybe_show_daily_settlement_interstitial());
}

// ---- Rewarded actions ----------------------------------------------------------------------------

using RewardedAds = AdPacing;

// One action that has to answer false: `arrange` brings a newly started run into the wanted state,
// `act` starts the action and returns its task, and `toast` is the single message expected.
struct RewardedRow {
    const char* name;
    std::function<void(lm::GameService&, TradeTest&)> arrange;
    std::function<eng::Task<bool>(lm::GameService&)> act;
    const char* toast;  // nullptr: none at all
};

// A row with its own toast, or with none, stops at a condition of the action itself, while a
// `refusal` row meets those conditions and stops where an ad would be offered. Together the rows
// show that the conditions are checked first: a player without a stone hears about the stone, not
// about ads.
TEST_F(RewardedAds, EveryActionAnswersFalseWithItsOwnToastOrTheRefusal) {
    const char* refusal = "PC版不提供广告入口";
    auto none = [](lm::GameService&, TradeTest&) {};
    const RewardedRow rows[] = {
        {"stone outside the market", none, [](lm::GameService& g) { return g.ad_buy_stone(9); }, nullptr},
        {"stone", none, [](lm::GameService& g) { return g.ad_buy_stone(0); }, refusal},
        {"stone whose preview cannot be made whole",
         [](lm::GameService& g, TradeTest&) {
             // A lite preview has to be filled in before the stone can be handed over, and the
             // flag below makes that step fail.
             g.state.generated_stones[0]->prebaked_lite_preview = true;
             // The cast relies on the game's source being the fixture's fake one. The flag lives
             // there and not in the run.
             static_cast<lm::testing_services::FakePackSource*>(g.pack_market_source())->fail_materialize = true;
         },
         [](lm::GameService& g) { return g.ad_buy_stone(0); }, "货源数据异常，请重新进货"},
        {"shop item already bought",
         [](lm::GameService& g, TradeTest&) { g.state.shop_purchased_indices = {0}; },
         [](lm::GameService& g) { return g.ad_buy_shop_item(0); }, "该道具已购买"},
        {"shop item", none, [](lm::GameService& g) { return g.ad_buy_shop_item(0); }, refusal},
        {"shop item outside the offer", none, [](lm::GameService& g) { return g.ad_buy_shop_item(-1); }, nullptr},
        {"shop refresh", none, [](lm::GameService& g) { return g.ad_refresh_shop(); }, refusal},
        {"appraisal outside the market", none, [](lm::GameService& g) { return g.ad_appraise_stone(5); }, nullptr},
        {"appraisal", none, [](lm::GameService& g) { return g.ad_appraise_stone(1); }, refusal},
        {"collector without a stone", none, [](lm::GameService& g) { return g.ad_call_collector(); },
         "没有能出价的原石"},
        {"collector while a bid is pending",
         [](lm::GameService& g, TradeTest&) {
             // The stone alone would lead to the refusal text. The pending price of 300 is what
             // makes the action answer earlier.
             g.selected_stone = g.state.generated_stones[0];
             g.last_bid_price = 300;
         },
         [](lm::GameService& g) { return g.ad_call_collector(); }, "藏家已经在出价"},
        {"collector", [](lm::GameService& g, TradeTest&) { g.selected_stone = g.state.generated_stones[0]; },
         [](lm::GameService& g) { return g.ad_call_collector(); }, refusal},
        {"repair without a stone", none, [](lm::GameService& g) { return g.ad_repair_selected_stone(); }, nullptr},
        {"repair", [](lm::GameService& g, TradeTest&) { g.selected_stone = g.state.generated_stones[0]; },
         [](lm::GameService& g) { return g.ad_repair_selected_stone(); }, refusal},
        {"clearance with an empty shelf", none, [](lm::GameService& g) { return g.ad_clearance_sale(); },
         "展柜没有可甩卖的首饰"},
        {"clearance",
         [](lm::GameService& g, TradeTest&) { g.state.display_jewelry.push_back(std::make_shared<lm::JewelryData>()); },
         [](lm::GameService& g) { return g.ad_clearance_sale(); }, refusal},
        {"rent rescue with enough cash", none, [](lm::GameService& g) { return g.ad_rent_rescue_and_pay_rent(); },
         "现金足够，不需要租金救急"},
        {"rent rescue", [](lm::GameService& g, TradeTest&) { g.state.cash = 0; },
         [](lm::GameService& g) { return g.ad_rent_rescue_and_pay_rent(); }, refusal},
        {"revive", [](lm::GameService& g, TradeTest&) { g.state.cash = 0; },
         [](lm::GameService& g) { return g.ad_revive_and_pay_rent(); }, refusal},
    };
    for (const RewardedRow& row : rows) {
        // A new run for each row drops what the row before arranged, such as zero cash or a
        // selected stone. The rows use indices 0 and 1, hence the size checks that follow.
        next_run();
        ASSERT_GE(game->state.generated_stones.size(), 2u);
        ASSERT_FALSE(game->state.shop_items.empty());
        row.arrange(*game, *this);
        // These values are taken after `arrange`, so the row's own changes are not mistaken for
        // effects of the action.
        const int64_t cash = game->state.cash;
        const size_t market = game->state.generated_stones.size();
        const size_t shelf = game->state.display_jewelry.size();
        journal.clear();
        eng::Task<bool> action = row.act(*game);
        // Nothing here would resume a suspended task, so it must have finished at once before
        // result() can be read.
        ASSERT_TRUE(action.done()) << row.name;
        EXPECT_FALSE(action.result()) << row.name;
        // The whole journal is compared, so an extra sound or event beside the toast fails the row
        // too.
        EXPECT_EQ(journal, row.toast ? Journal{std::string("toast:") + row.toast} : Journal{}) << row.name;
        EXPECT_EQ(game->state.cash, cash) << row.name;
        EXPECT_EQ(game->state.generated_stones.size(), market) << row.name;
        EXPECT_EQ(game->state.display_jewelry.size(), shelf) << row.name;
        EXPECT_TRUE(game->state.owned_stones.empty()) << row.name;
        EXPECT_TRUE(game->state.ad_daily_uses.empty() && game->state.ad_run_uses.empty()) << row.name;
        // next_run() does not reset the pack source, so without this line the failure would carry
        // over into the rows that follow.
        pack.fail_materialize = false;
    }
    EXPECT_TRUE(platform.requests.empty());
}

TEST_F(RewardedAds, GrantsGiveWhatTheirPlacementPromises) {
    // The stone leaves the market for the owned stones and is selected.
    auto stone = game->state.generated_stones[1];
    // `stone` was fetched before the grant because index 1 is gone afterwards. The same object,
    // not a copy, must arrive among the owned stones.
    ASSERT_TRUE(game->_grant_ad_stone(1));
    EXPECT_EQ(game->state.owned_stones.back(), stone);
    EXPECT_EQ(game->selected_stone, stone);
    EXPECT_EQ(game->state.generated_stones.size(), 1u);
    EXPECT_EQ(only("toast:"), (Journal{"toast:看广告白拿了 " + stone->display_name}));

    // Every shelf piece goes at its price, at least 1 each.
    shelve(250);
    // A piece priced 0 still brings 1, so the sale below earns 250 + 1 = 251.
    shelve(0);
    const int64_t cash = game->state.cash;
    journal.clear();
    ASSERT_TRUE(game->_grant_ad_clearance_sale());
    EXPECT_TRUE(game->state.display_jewelry.empty());
    EXPECT_EQ(game->state.cash, cash + 251);
    EXPECT_EQ(game->state.cash_earned_today, 251);
    EXPECT_EQ(only("toast:"), (Journal{"toast:大甩卖 2 件首饰，进账 251"}));

    // The shortage and the next day's starting cash are earned, then the rent is paid.
    game->state.cash = 100;
    game->_set_phase(Phase::RENT);
    const int64_t rent = economy->rent_after_discount(&game->state);
    // Without a shortage there would be nothing to rescue, and the action would not be tested.
    ASSERT_GT(rent, 100);
    ASSERT_TRUE(game->_grant_ad_rent_rescue());
    // With rent R and starting cash S, the grant earns (R - 100) + S. Added to the 100 in hand and
    // less the rent R, exactly S is left.
    EXPECT_EQ(game->state.cash, lm::FieldConfig::initial_cash(game->state.field));
    EXPECT_EQ(game->phase, Phase::ITEM_SHOP);
}

}  // namespace
