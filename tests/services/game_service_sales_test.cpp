/*
 * Takes customers through a SELL phase: one offers for a piece on the shelf, and the player
 * counters, accepts or declines, or sells in bulk. The shelf and the visit counts have to be in
 * place before SELL begins, because the first customer is drawn from them. A counter changes the
 * offer without using a visit; accepting and declining each use one and bring the next customer
 * while visits and pieces last. The tests check the run state and also the journal, which holds
 * sounds, toasts and events as strings in the order they came.
 */
#include <gtest/gtest.h>

#include "services/trade_fixture.h"

namespace {

using lm::Phase;
using lm::testing_services::Journal;
using lm::testing_services::TradeTest;

class CustomerSales : public TradeTest {
protected:
    // The shelf and visits given, then into SELL, where the first customer comes at once.
    void open_shop(std::initializer_list<int64_t> prices, int64_t visits) {
        for (int64_t price : prices) shelve(price);
        game->state.customer_visits_remaining = visits;
        game->state.customer_visits_today = visits;
        game->finish_processing();
        // Dropping the entries of the set-up lets a test compare the whole journal with what its
        // own calls add.
        journal.clear();
    }
    // A customer offering `offer` for the first piece.
    void fix_offer(int64_t offer) {
        // Overwriting the drawn offer gives the counter known numbers. The countered flag is
        // cleared too, since a customer who has countered once refuses the next counter.
        game->state.current_customer_jewelry_index = 0;
        game->state.current_customer_offer = offer;
        game->state.current_customer_countered = false;
    }
};

TEST_F(CustomerSales, EnteringSellBringsTheFirstCustomerWithoutAToast) {
    open_shop({1000}, 3);
    EXPECT_EQ(game->phase, Phase::SELL);
    EXPECT_EQ(game->state.current_customer_jewelry_index, 0);
    const int64_t offer = game->state.current_customer_offer;
    // The offer lies between 0.85 and 1.15 of the price, so 850 to 1150 for a piece at 1000.
    EXPECT_GE(offer, 850);
    EXPECT_LE(offer, 1150);
    // The offer is a whole number, so its ratio to the price can differ from the stored multiplier
    // by a rounding step; at 1000 that is at most 0.0005.
    EXPECT_NEAR(static_cast<double>(offer) / 1000.0, game->state.current_customer_offer_multiplier, 0.001);
    EXPECT_TRUE(only("toast:").empty());
}

TEST_F(CustomerSales, CounterOffersAreHeldBetweenTheOfferAndThePrice) {
    struct Case {
        int64_t price;
        int64_t offer;
        bool accepted;
        int64_t counter;
        const char* toast;
    };
    const Case cases[] = {
        {1000, 900, true, 950, "toast:你把价格还到 950"},
        {1000, 999, true, 1000, "toast:你把价格还到 1000"},  // 999.5 rounds away from zero
        {1000, 1000, false, 1000, "toast:客人价已经贴近标价"},
        {1000, 1200, false, 1200, "toast:客人价已经贴近标价"},  // an offer above the price stays as it is
    };
    // One shop serves all the cases, because counters leave the shelf and the visits as they are.
    open_shop({1000}, 4);
    for (const Case& c : cases) {
        game->state.display_jewelry[0]->sell_price = c.price;
        fix_offer(c.offer);
        journal.clear();
        // A counter goes to the midpoint of offer and price: (900 + 1000) / 2 = 950. It is refused
        // once the offer has reached the price, since the midpoint would then bring no gain.
        EXPECT_EQ(game->counter_customer_offer(), c.accepted) << c.offer;
        EXPECT_EQ(game->state.current_customer_offer, c.counter) << c.offer;
        EXPECT_EQ(only("toast:"), (Journal{c.toast})) << c.offer;
    }
    fix_offer(900);
    ASSERT_TRUE(game->counter_customer_offer());
    // The offer now stands at 950, still below the price of 1000, so this refusal comes from the
    // countered flag and not from the amount.
    EXPECT_FALSE(game->counter_customer_offer());
    EXPECT_EQ(only("toast:").back(), "toast:这位客人已经还过价");
    EXPECT_EQ(game->state.customer_visits_remaining, 4);  // a counter uses no visit
}

TEST_F(CustomerSales, AcceptSellsAtTheOfferAndTheNextCustomerFollows) {
    open_shop({1000, 600}, 5);
    // Index, name and offer are read before the sale, because accepting removes the piece and the
    // next customer overwrites the index and the offer.
    const size_t index = static_cast<size_t>(game->state.current_customer_jewelry_index);
    const std::string name = game->state.display_jewelry[index]->jewelry_name;
    const int64_t offer = game->state.current_customer_offer;
    const int64_t cash = game->state.cash;
    ASSERT_TRUE(game->accept_customer_offer());
    EXPECT_EQ(game->state.cash, cash + offer);
    EXPECT_EQ(game->state.cash_earned_today, offer);
    EXPECT_EQ(game->state.display_jewelry.size(), 1u);
    EXPECT_EQ(game->state.customer_visits_remaining, 4);
    // The whole journal is compared, so the order counts: the income sound, the new cash total,
    // the sale toast, and run_changed last, after the next customer has come.
    EXPECT_EQ(journal, (Journal{"sfx:income", "cash_changed:" + std::to_string(cash + offer),
                                "toast:卖出 " + name + "，进账 " + std::to_string(offer), "sfx:talk", "sfx:talk",
                                "run_changed"}));
    EXPECT_EQ(game->state.current_customer_jewelry_index, 0);  // the one piece left
    EXPECT_GT(game->state.current_customer_offer, 0);

    // With two pieces and five visits the shelf runs out first: no offer although visits remain.
    ASSERT_TRUE(game->accept_customer_offer());
    EXPECT_TRUE(game->state.display_jewelry.empty());
    EXPECT_EQ(game->state.customer_visits_remaining, 3);
    EXPECT_EQ(game->state.current_customer_offer, 0);
    EXPECT_FALSE(game->accept_customer_offer());
    // Asking for a customer with an empty shelf gives 0, although three visits are left.
    EXPECT_EQ(game->request_customer_offer(), 0);
    EXPECT_EQ(only("toast:").back(), "toast:暂时没有客人");
}

TEST_F(CustomerSales, DeclineUsesAVisitAndTheLastVisitEndsTheDay) {
    open_shop({1000}, 2);
    game->decline_customer_offer();
    EXPECT_EQ(game->state.customer_visits_remaining, 1);
    EXPECT_EQ(only("toast:"), (Journal{"toast:婉拒客人，继续等下一位"}));
    // One visit is left, so the next customer has already made an offer for the same piece.
    EXPECT_GT(game->state.current_customer_offer, 0);
    game->decline_customer_offer();
    EXPECT_EQ(game->state.customer_visits_remaining, 0);
    EXPECT_EQ(game->state.current_customer_offer, 0);
    EXPECT_EQ(game->state.display_jewelry.size(), 1u);  // unsold pieces stay on the shelf
    journal.clear();
    // With no customer present a decline is silent: no toast, no event, and no visit count below
    // zero.
    game->decline_customer_offer();
    EXPECT_TRUE(journal.empty());
}

TEST_F(CustomerSales, TheSameSeedDayVisitsAndShelfBringTheSameCustomer) {
    open_shop({1000, 1500, 700}, 6);
    const int64_t index = game->state.current_customer_jewelry_index;
    const int64_t offer = game->state.current_customer_offer;
    const std::string character = game->state.current_customer_character_id;
    // With the customer cleared, the request has to find the same one again from the run state
    // alone. A draw from a running random stream would have moved on and given another.
    game->state._reset_current_customer();
    EXPECT_EQ(game->request_customer_offer(), offer);
    EXPECT_EQ(game->state.current_customer_jewelry_index, index);
    EXPECT_EQ(game->state.current_customer_character_id, character);
    // Two empty ids would also compare equal, so the id must be shown to hold something.
    EXPECT_FALSE(character.empty());
}

TEST_F(CustomerSales, TheOldCustomerRaisesTheOfferCeilingAndBringsLuckyDoubles) {
    write_config("item_config.json", eng::Json{{"max_level", 8}}.dump());
    give_item("old_customer", 8);  // lucky chance 0.3, offer ceiling 1.15 + 0.27
    EXPECT_NEAR(game->_customer_offer_max_multiplier(), 1.42, 1e-9);
    shelve(1000);
    bool lucky_seen = false;
    for (int64_t visits = 1; visits <= 40; ++visits) {
        game->state._reset_current_customer();
        // The visit count is part of what seeds the draw, so changing it gives forty different
        // customers on one day with one shelf.
        game->state.customer_visits_remaining = visits;
        const double m = static_cast<double>(game->request_customer_offer()) / 1000.0;
        EXPECT_GE(m, 0.849) << visits;
        // A lucky offer is doubled after the ceiling is applied, so the top is 2 × 1.42 = 2.84,
        // with 0.001 of room for rounding to whole money.
        EXPECT_LE(m, 2.0 * 1.42 + 0.001) << visits;
        // An offer that is not doubled stops at 1.42, so a ratio above 1.421 proves a lucky one.
        lucky_seen = lucky_seen || m > 1.421;
    }
    EXPECT_TRUE(lucky_seen);
}

TEST_F(CustomerSales, TutorialCustomersAlwaysOfferTheFixedPrice) {
    game->state.tutorial_run = true;
    auto cheap = shelve(900);
    auto dear = shelve(20000);
    game->state.customer_visits_remaining = 4;
    for (int64_t visits = 1; visits <= 4; ++visits) {
        game->state._reset_current_customer();
        game->state.customer_visits_remaining = visits;
        EXPECT_EQ(game->request_customer_offer(), 16666);
        // The multiplier is reported as 1.25 whatever the piece costs; it is not the ratio of
        // offer to price.
        EXPECT_DOUBLE_EQ(game->state.current_customer_offer_multiplier, 1.25);
    }
    // Whichever piece was asked for is priced at least the tutorial price and renamed.
    for (const auto& piece : {cheap, dear}) {
        if (piece->jewelry_name == "顶级满绿无事牌") {
            EXPECT_GE(piece->sell_price, 16666);
        }
    }
    // The tutorial price is a floor: a piece at 900 is raised to 16666 when asked for, but one at
    // 20000 is not lowered.
    EXPECT_EQ(dear->sell_price, 20000);
}

TEST_F(CustomerSales, BulkSaleSellsNothingWithTheDefaultSlots) {
    shelve(1000);
    const int64_t cash = game->state.cash;
    // With no free slots the sale still goes through and reports itself, with zero pieces and zero
    // income.
    EXPECT_EQ(game->sell_available_jewelry(), 0);
    EXPECT_EQ(game->state.cash, cash);
    EXPECT_EQ(game->state.display_jewelry.size(), 1u);
    EXPECT_EQ(only("toast:"), (Journal{"toast:卖出 0 件，进账 0"}));

    write_config("economy_config.json", eng::Json{{"customer", {{"auto_sell_base_slots", 5}}}}.dump());
    shelve(500);
    // Five slots cover both pieces, the one left from the first call and the new one, each at its
    // full price: 1000 + 500 = 1500.
    EXPECT_EQ(game->sell_available_jewelry(), 1500);
    EXPECT_TRUE(game->state.display_jewelry.empty());
    EXPECT_EQ(game->state.customer_visits_remaining, game->state.customer_visits_today);  // no visit used
}

}  // namespace
