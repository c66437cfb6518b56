#include "ui/overlays/sale_coin_flight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "data/jewelry_data.h"
#include "engine/ui/button.h"
#include "ui/main_screen_fixture.h"

namespace {

using lm::SaleCoinFlight;
using main_screen_testing::MainScreenTest;

using Ticks = std::vector<std::pair<int64_t, int64_t>>;

class SaleCoinFlightTest : public MainScreenTest {
protected:
    // A run view with a flight of the test's own that records its ticks.
    void SetUp() override {
        MainScreenTest::SetUp();
        start_run_into_view();
        flight = std::make_unique<SaleCoinFlight>(*screen, [this](int64_t i, int64_t n) { ticks.emplace_back(i, n); });
    }
    void TearDown() override {
        flight.reset();
        MainScreenTest::TearDown();
    }
    // The sell phase with pieces on the shelf and a customer's offer open for the first one.
    void open_sell(int64_t offer, int pieces = 2) {
        game().continue_phase();
        for (int i = 0; i < pieces; ++i) {
            auto piece = std::make_shared<lm::JewelryData>();
            piece->sell_price = 1000;
            piece->jewelry_name = "件";
            game().state.display_jewelry.push_back(piece);
        }
        game().state.customer_visits_remaining = 5;
        game().state.customer_visits_today = 5;
        game().finish_processing();
        ASSERT_EQ(game().phase, lm::Phase::SELL);
        game().state.current_customer_jewelry_index = 0;
        game().state.current_customer_offer = offer;
        frame();
    }
    eng::Button* stamp(const std::string& name) {
        auto* b = screen->add(std::make_unique<eng::Button>(name));
        b->set_position(eng::Vec2f(300, 400));
        b->set_size(eng::Vec2f(120, 58));
        return b;
    }
    std::set<int64_t> tick_indices() const {
        std::set<int64_t> out;
        for (const auto& [i, n] : ticks) out.insert(i);
        return out;
    }
    eng::Control& target() { return screen->sale_coin_target(); }

    std::unique_ptr<SaleCoinFlight> flight;
    Ticks ticks;
};

TEST(SaleCoinFlightCount, GrowsWithTheSquareRootOfTheAmountBetweenFourAndEight) {
    const std::pair<int64_t, int> cases[] = {{-5, 0}, {0, 0},   {1, 4},   {40, 4},  {41, 5},     {60, 5},
                                             {61, 6}, {84, 6},  {85, 7},  {112, 7}, {113, 8},    {1000000, 8}};
    for (const auto& [amount, coins] : cases) EXPECT_EQ(SaleCoinFlight::sale_coin_flight_count(amount), coins) << amount;
}

TEST_F(SaleCoinFlightTest, CoinsFlyOnTheTopLayerToTheCashFigureTickAndReturnToThePool) {
    ASSERT_EQ(&target(), screen->cash_chip_value());
    EXPECT_FALSE(flight->spawn_sale_coin_flight(eng::Vec2f(300, 400), 0));
    EXPECT_EQ(flight->effect_layer(), nullptr);

    ASSERT_TRUE(flight->spawn_sale_coin_flight(eng::Vec2f(300, 400), 41));
    eng::Control* layer = flight->effect_layer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->name(), SaleCoinFlight::LAYER_NAME);
    EXPECT_EQ(layer->z_index(), lm::ScreenContext::LAYER_SALE_COINS);
    EXPECT_EQ(layer->mouse_filter(), eng::MouseFilter::IGNORE);
    EXPECT_EQ(screen->children().back(), layer);
    EXPECT_EQ(flight->active_count(), 5);
    EXPECT_EQ(layer->child_count(), 5);
    EXPECT_NE(layer->find_child("SaleCoinParticle_04"), nullptr);

    // The last coin lands by 0.22 + 0.18 + 0.65 s, its pulse is over 0.2 s later.
    frames_for(1400);
    EXPECT_EQ(flight->active_count(), 0);
    EXPECT_EQ(flight->pool_size(), 5u);
    EXPECT_EQ(tick_indices(), (std::set<int64_t>{0, 2, 4}));
    for (const auto& [i, n] : ticks) EXPECT_EQ(n, 5);
    EXPECT_EQ(flight->pulses_started(), 3);  // coins 0, 3 and the last
    // Every coin landed on the cash figure (hidden again in the pool).
    for (eng::Node* coin : layer->children()) EXPECT_FALSE(static_cast<eng::Control*>(coin)->is_visible());
    // The pulses are over: the figure is back at its own scale.
    EXPECT_FLOAT_EQ(target().scale().x, 1.0f);

    // The next flight reuses the pooled coins.
    ASSERT_TRUE(flight->spawn_sale_coin_flight(eng::Vec2f(300, 400), 20));
    EXPECT_EQ(layer->child_count(), 5);
    EXPECT_EQ(flight->pool_size(), 1u);
}

TEST_F(SaleCoinFlightTest, AnEightCoinBatchTicksOnEveryOtherCoinAndTheLastAndPulsesOnEveryThird) {
    ASSERT_TRUE(flight->spawn_sale_coin_flight(eng::Vec2f(300, 400), 5000));
    float peak = 0.0f;
    for (int t = 0; t < 90; ++t) {  // the last coin lands by 0.34 + 0.18 + 0.65 s
        frame();
        peak = std::max(peak, target().scale().x);
    }
    EXPECT_EQ(tick_indices(), (std::set<int64_t>{0, 2, 4, 6, 7}));
    EXPECT_EQ(ticks.size(), 5u);
    EXPECT_EQ(flight->pulses_started(), 4);  // coins 0, 3, 6 and 7
    // Overlapping pulses never grow the figure past 1.08 of its scale.
    EXPECT_GT(peak, 1.0f);
    EXPECT_LE(peak, 1.08f + 1e-4f);
}

TEST_F(SaleCoinFlightTest, QuickSalesAreThrottledAndAFullSkyOnlyPulsesAndTicksOnce) {
    ASSERT_TRUE(flight->spawn_sale_coin_flight(eng::Vec2f(300, 400), 5000));
    frame(16);
    // Within 120 ms of the last flight, while coins fly: four at most.
    ASSERT_TRUE(flight->spawn_sale_coin_flight(eng::Vec2f(300, 400), 5000));
    EXPECT_EQ(flight->active_count(), 12);
    frame(120);
    ASSERT_TRUE(flight->spawn_sale_coin_flight(eng::Vec2f(300, 400), 5000));
    EXPECT_EQ(flight->active_count(), 20);
    frame(120);
    // Room for four more only.
    ASSERT_TRUE(flight->spawn_sale_coin_flight(eng::Vec2f(300, 400), 5000));
    EXPECT_EQ(flight->active_count(), 24);
    const int pulses = flight->pulses_started();
    ticks.clear();
    EXPECT_FALSE(flight->spawn_sale_coin_flight(eng::Vec2f(300, 400), 5000));
    EXPECT_EQ(flight->active_count(), 24);
    EXPECT_EQ(flight->pulses_started(), pulses + 1);
    EXPECT_EQ(ticks, (Ticks{{0, 1}}));

    frames_for(1500);
    EXPECT_EQ(flight->active_count(), 0);
    EXPECT_EQ(flight->pool_size(), static_cast<size_t>(SaleCoinFlight::POOL_MAX_COUNT));
}

TEST_F(SaleCoinFlightTest, RoutingMidFlightDropsTheLayerAndTheCoinsSafely) {
    auto* own = dynamic_cast<SaleCoinFlight*>(screen->answerer(lm::PartRequest::ON_SALE_PAID));
    ASSERT_NE(own, nullptr);
    own->on_sale_paid(eng::Vec2f(300, 400), 5000);
    ASSERT_EQ(own->active_count(), 8);
    own->pulse_sale_coin_target(target());
    frames_for(300);  // coins in the air, the cash figure pulsing
    ASSERT_GT(own->active_count(), 0);
    screen->_return_to_lobby();
    EXPECT_EQ(own->active_count(), 0);
    EXPECT_EQ(own->effect_layer(), nullptr);
    frames_for(1500);  // the tweens find their coins and target gone
    EXPECT_EQ(own->active_count(), 0);
    EXPECT_EQ(screen->find_by_name(SaleCoinFlight::LAYER_NAME), nullptr);
}

TEST_F(SaleCoinFlightTest, TheAcceptStampSellsOnceHoweverFastItIsPressed) {
    open_sell(500);
    const int64_t cash = game().state.cash;
    eng::Button* first = stamp("AcceptA");
    EXPECT_TRUE(flight->accept_customer_offer_from_button(first));
    EXPECT_EQ(game().state.cash, cash + 500);
    EXPECT_TRUE(first->is_disabled());
    EXPECT_EQ(flight->active_count(), SaleCoinFlight::sale_coin_flight_count(500));
    // Another stamp within 90 ms, and the same stamp later, sell nothing.
    game().state.current_customer_jewelry_index = 0;
    game().state.current_customer_offer = 300;
    eng::Button* second = stamp("AcceptB");
    frame(40);
    EXPECT_FALSE(flight->accept_customer_offer_from_button(second));
    frame(100);
    EXPECT_FALSE(flight->accept_customer_offer_from_button(first));
    EXPECT_EQ(game().state.cash, cash + 500);
    EXPECT_TRUE(flight->accept_customer_offer_from_button(second));
    EXPECT_EQ(game().state.cash, cash + 800);
}

TEST_F(SaleCoinFlightTest, ARefusedAcceptLeavesTheStampUsable) {
    open_sell(500, 1);
    game().state.current_customer_offer = 0;  // the customer left
    eng::Button* b = stamp("Accept");
    const int64_t cash = game().state.cash;
    EXPECT_FALSE(flight->accept_customer_offer_from_button(b));
    EXPECT_FALSE(b->is_disabled());
    EXPECT_FALSE(b->has_meta(SaleCoinFlight::SOURCE_CONSUMED_MARK));
    EXPECT_EQ(flight->active_count(), 0);
    game().state.current_customer_jewelry_index = 0;
    game().state.current_customer_offer = 400;
    frame(100);
    // Through the screen, as the sell screen's stamp calls it.
    screen->accept_customer_offer(b);
    EXPECT_EQ(game().state.cash, cash + 400);
    EXPECT_TRUE(b->has_meta(SaleCoinFlight::SOURCE_CONSUMED_MARK));
}

}  // namespace
