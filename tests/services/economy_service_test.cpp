/*
 * Pins down how cash, diamonds and rent move, by comparing the exact sequence of sounds, saves and
 * bus events that a call leaves in the shared journal. Most tests use the fixture's ready service
 * on the run state of `game`; the start-up tests build a new service after setting what the save
 * store or the config will give it. The journal keeps growing through a test, so it is cleared
 * wherever a comparison must see just the latest call. A refusal shows as an unchanged balance
 * together with silence.
 */
#include "services/economy_service.h"

#include <gtest/gtest.h>

#include "services/service_fixture.h"

namespace {

using lm::testing_services::Journal;
using lm::testing_services::ServiceTest;

class EconomyServiceTest : public ServiceTest {
protected:
    lm::RunState& run() { return game->state; }
};

// A spend of 0 succeeds and still plays the sound and announces the unchanged 500, unlike a
// diamond spend of 0, which is silent. Spending exactly all the cash is allowed and leaves 0.
TEST_F(EconomyServiceTest, SpendTakesCashThenPaysThenAnnounces) {
    run().cash = 500;
    EXPECT_TRUE(economy->spend(&run(), 0));
    EXPECT_EQ(journal, (Journal{"sfx:pay", "cash_changed:500"}));
    journal.clear();
    EXPECT_TRUE(economy->spend(&run(), 500));
    EXPECT_EQ(run().cash, 0);
    EXPECT_EQ(journal, (Journal{"sfx:pay", "cash_changed:0"}));
}

// A negative amount is refused instead of adding cash, and 501 out of 500 is refused whole, with
// no part payment. A null run cannot afford even 0, so the amount alone does not decide the
// answer.
TEST_F(EconomyServiceTest, RefusedSpendsChangeNothingAndStaySilent) {
    run().cash = 500;
    EXPECT_FALSE(economy->spend(&run(), -5));
    EXPECT_FALSE(economy->spend(&run(), 501));
    EXPECT_FALSE(economy->spend(nullptr, 1));
    EXPECT_EQ(run().cash, 500);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(economy->can_afford(&run(), 500));
    EXPECT_FALSE(economy->can_afford(&run(), 501));
    EXPECT_FALSE(economy->can_afford(nullptr, 0));
}

TEST_F(EconomyServiceTest, EarnOfNothingIsSilent) {
    run().cash = 10;
    economy->earn(&run(), 0);
    economy->earn(&run(), -3);
    economy->earn(nullptr, 5);
    EXPECT_TRUE(journal.empty());
    economy->earn(&run(), 15);
    EXPECT_EQ(run().cash, 25);
    EXPECT_EQ(journal, (Journal{"sfx:income", "cash_changed:25"}));
}

TEST_F(EconomyServiceTest, RentAfterTheCouponIsRoundedAndNeverBelowTheMinimum) {
    struct Case {
        int64_t rent;
        int64_t coupon_level;
        int64_t expected;
    } cases[] = {
        {1000, 0, 1000}, {1000, 1, 900}, {1000, 3, 750},
        {1000, 20, 550},  // beyond the list: its last discount (0.45)
        {1, 3, 1},        // the minimum rent due
        {5, 1, 5},        // 4.5 rounds half away from zero
    };
    for (const Case& c : cases) {
        lm::RunState s;
        s.rent_due = c.rent;
        // Level 0 is set up as no coupon at all, not as a coupon of level 0. The coupon takes 10%
        // off at level 1 and 25% at level 3, so 1000 becomes 900 and 750.
        if (c.coupon_level > 0) {
            lm::RogueItemState coupon;
            coupon.item_id = "rent_coupon";
            coupon.level = c.coupon_level;
            s.rogue_items.push_back(coupon);
        }
        EXPECT_EQ(economy->rent_after_discount(&s), c.expected) << c.rent << " at " << c.coupon_level;
    }
    EXPECT_EQ(economy->rent_after_discount(nullptr), 0);
}

TEST_F(EconomyServiceTest, FirstStartWritesTheInitialBalanceAndAnnouncesBoth) {
    lm::EconomyService fresh;
    // A stored balance of -1 counts as never saved, so start() writes the initial 0 through the
    // save store before announcing it. The stored 42 further down is taken as it is, which is why
    // that journal has no "diamonds:" entry.
    saves.persisted_diamonds = -1;
    fresh.start();
    EXPECT_EQ(fresh.diamond_balance, 0);
    EXPECT_EQ(journal, (Journal{"diamonds:0", "diamonds_changed:0", "permanent_gold_changed:0"}));

    journal.clear();
    saves.persisted_diamonds = 42;
    lm::EconomyService later;
    later.start();
    EXPECT_EQ(later.diamond_balance, 42);
    EXPECT_EQ(journal, (Journal{"diamonds_changed:42", "permanent_gold_changed:0"}));
}

TEST_F(EconomyServiceTest, StartsWithoutASaveServiceOnTheConfiguredBalance) {
    write_config("economy_config.json", R"({"diamonds": {"initial_balance": 30}})");
    // The store is removed before the service is built and started, so the 30 can only come from
    // the config.
    eng::ServiceRegistry::main().remove(lm::SaveStore::SERVICE_NAME);
    lm::EconomyService fresh;
    fresh.start();
    EXPECT_EQ(fresh.diamond_balance, 30);
    EXPECT_EQ(fresh.permanent_gold_balance(), 0);
}

TEST_F(EconomyServiceTest, DiamondSpendsPersistAtOnceOrWaitForTheFlush) {
    economy->diamond_balance = 100;
    EXPECT_TRUE(economy->spend_diamonds(0));
    EXPECT_TRUE(journal.empty());  // nothing to pay, nothing to tell
    EXPECT_FALSE(economy->spend_diamonds(-1));
    EXPECT_FALSE(economy->spend_diamonds(101));
    EXPECT_TRUE(journal.empty());

    // With both flags false neither the save nor the pay sound happens. The change is still
    // announced, and the balance stays marked dirty until it is flushed.
    EXPECT_TRUE(economy->spend_diamonds(10, false, false));
    EXPECT_EQ(journal, (Journal{"diamonds_changed:90"}));
    EXPECT_TRUE(economy->diamond_balance_dirty());
    journal.clear();
    economy->flush_diamond_balance();
    // The first flush wrote 90 and cleared the mark, so this second one finds nothing to write.
    economy->flush_diamond_balance();
    EXPECT_EQ(journal, (Journal{"diamonds:90"}));

    journal.clear();
    // With the default flags the save comes first, so listeners to the change run after 70 has
    // gone to the store.
    EXPECT_TRUE(economy->spend_diamonds(20));
    EXPECT_EQ(journal, (Journal{"diamonds:70", "sfx:pay", "diamonds_changed:70"}));
    journal.clear();
    economy->earn_diamonds(5);
    EXPECT_EQ(journal, (Journal{"diamonds:75", "sfx:income", "diamonds_changed:75"}));
    EXPECT_FALSE(economy->diamond_balance_dirty());
}

TEST_F(EconomyServiceTest, EndlessModeGoldStaysClosedInThisBuild) {
    economy->diamond_balance = 10;
    // The 10 diamonds would cover the 5 asked for, so this refusal is not for lack of funds.
    EXPECT_FALSE(economy->convert_diamonds_to_permanent_gold(5, &run()));
    EXPECT_EQ(economy->diamond_balance, 10);
    EXPECT_FALSE(economy->spend_permanent_gold(5));
    EXPECT_TRUE(journal.empty());
}

TEST_F(EconomyServiceTest, NestedPublishesCompleteBeforeTheOuterOneReturns) {
    Journal order;
    // Publishing runs the listeners at once, in the order they were connected. The toast raised in
    // here reaches its own listener before this one goes on; a queue would put "toast:inner"
    // behind "cash:second".
    bus->cash_changed.connect([&](int64_t) {
        order.push_back("cash:first");
        bus->publish_toast("inner");
        order.push_back("cash:after-inner");
    });
    bus->toast_requested.connect([&](const std::string& t) { order.push_back("toast:" + t); });
    bus->cash_changed.connect([&](int64_t) { order.push_back("cash:second"); });
    economy->earn(&run(), 1);
    EXPECT_EQ(order, (Journal{"cash:first", "toast:inner", "cash:after-inner", "cash:second"}));
}

}  // namespace
