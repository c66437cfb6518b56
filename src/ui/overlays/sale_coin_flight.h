// Coins flying from a sale to the cash figure of the heads-up row: a batch of four to eight coins per
// sale (more for larger amounts), each bursting out of the pressed control, arcing to the cash figure,
// ticking with rising pitch and pulsing the figure as it lands. The coins live on one effect layer on
// top of the screen and are kept in a pool. A part of the main screen that answers its sale requests:
// the coins of a paid sale and the customer accept stamp's press (sold once however fast it is pressed).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/random_stream.h"
#include "engine/core/vec2f.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "engine/ui/texture_rect.h"
#include "ui/main_screen_part.h"

namespace lm {

class ScreenContext;

class SaleCoinFlight : public MainScreenPart {
public:
    static constexpr const char* COIN_TEXTURE_PATH = "assets/ui/currency/coin.png";
    static constexpr float COIN_SIZE = 30.0f;
    static constexpr int MIN_COUNT = 4;
    static constexpr int MAX_COUNT = 8;
    static constexpr int THROTTLED_COUNT = 4;
    static constexpr int MAX_ACTIVE_PARTICLES = 24;
    static constexpr int POOL_MAX_COUNT = 24;
    static constexpr int64_t BATCH_THROTTLE_MSEC = 120;
    static constexpr int TARGET_PULSE_INTERVAL = 3;
    static constexpr int SOUND_INTERVAL = 2;
    static constexpr int64_t SELL_CONFIRM_COOLDOWN_MSEC = 90;
    static constexpr int64_t NEVER_MSEC = -1000000;
    static constexpr const char* LAYER_NAME = "SaleRewardEffectLayer";
    static constexpr const char* FLIGHT_MARK = "coin_flight";
    static constexpr const char* BASE_SCALE_MARK = "sale_coin_base_scale";
    static constexpr const char* SOURCE_CONSUMED_MARK = "sale_source_consumed";

    // Plays the landing tick of coin index of a batch of total.
    using TickSound = std::function<void(int64_t index, int64_t total)>;

    // Without a tick sound the game's sound service plays it.
    explicit SaleCoinFlight(ScreenContext& context, TickSound tick_sound = {});

    // Part hooks.
    std::vector<PartRequest> answers() const override;
    void on_sale_paid(eng::Vec2f origin, int64_t amount) override;
    void accept_customer_offer(eng::Control* source) override { accept_customer_offer_from_button(source); }
    void reset_on_route() override;

    // The accept stamp's press: sells the current customer offer once, then flies its coins from the
    // stamp. Presses of a stamp that already sold, and presses within the cooldown of the last accepted
    // one, are ignored; a refused sale makes the stamp usable again. True when the sale was made.
    bool accept_customer_offer_from_button(eng::Control* source);
    // Where the coins start: the centre of the source while it is on screen, else of the screen.
    eng::Vec2f sale_effect_origin(eng::Control* source) const;

    // Flies coins for amount from origin (screen coordinates) to the cash figure; false when none fly.
    bool spawn_sale_coin_flight(eng::Vec2f origin, int64_t amount);
    bool spawn_sale_coin_flight_global(eng::Vec2f origin, eng::Control* target, int count);
    // 4 to 8 coins by the square root of half the amount; 0 for nothing.
    static int sale_coin_flight_count(int64_t amount);
    // Which coins of a batch of n tick and pulse on landing.
    static bool ticks_on_arrival(int index, int count) { return index == count - 1 || index % SOUND_INTERVAL == 0; }
    static bool pulses_on_arrival(int index, int count) {
        return index == count - 1 || index % TARGET_PULSE_INTERVAL == 0;
    }
    void pulse_sale_coin_target(eng::Control& target);

    // For tests.
    int active_count() const { return _active_count; }
    size_t pool_size() const { return _pool.size(); }
    eng::Control* effect_layer() const { return _layer.get(); }
    int pulses_started() const { return _pulses_started; }

private:
    eng::Control* _ensure_effect_layer();
    eng::TextureRect* _take_coin(eng::Control& layer);
    void _recycle_coin(eng::TextureRect* coin);
    void _on_arrival(int index, int count, const eng::WeakRef<eng::Control>& target, eng::TextureRect* coin);

    void _play_tick(int64_t index, int64_t total) const;

    ScreenContext& _context;
    TickSound _tick_sound;
    eng::WeakRef<eng::Control> _layer;
    std::vector<eng::WeakRef<eng::TextureRect>> _pool;
    int _active_count = 0;
    int _pulses_started = 0;
    int64_t _last_flight_msec = NEVER_MSEC;
    int64_t _last_sell_confirm_msec = NEVER_MSEC;
    eng::RandomStream _random;
};

}  // namespace lm
