/*
 * Pays out a sale on screen: it works out how many coins an amount is worth, launches them from a
 * start point and lets each pulse the cash figure, tick and return to the pool as it lands. Both
 * ways in, a paid sale and the accept stamp's press, meet in spawn_sale_coin_flight, which picks
 * the count and passes it to spawn_sale_coin_flight_global. There the layer is checked before a
 * coin is taken, because the pool and the active count belong to the current layer. _take_coin
 * raises that count and _recycle_coin lowers it, so each coin taken has to come back through the
 * landing callback.
 */
#include "ui/overlays/sale_coin_flight.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/service_registry.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/tween.h"
#include "services/game_service.h"
#include "ui/screen_context.h"
#include "ui/services/audio_sfx_service.h"

namespace lm {

namespace {

using eng::Tween;
using eng::Vec2f;

// Loaded on the first call and kept in a function static, so all coins share one texture.
const eng::Texture& coin_texture() {
    static const eng::Texture texture = eng::Texture::load(SaleCoinFlight::COIN_TEXTURE_PATH);
    return texture;
}

// A point on the screen in the layer's own coordinates.
Vec2f to_layer(const eng::Control& layer, Vec2f global) { return layer.get_global_transform().affine_inverse().xform(global); }

// Each flight scatters its coins from a fresh, unseeded draw.
uint64_t fresh_seed() {
    // One 32-bit draw fills the high half of the seed; a second draw mixed with the microsecond
    // clock fills the low half.
    static std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ static_cast<uint64_t>(device()) ^
           static_cast<uint64_t>(eng::Clock::ticks_usec());
}

}  // namespace

SaleCoinFlight::SaleCoinFlight(ScreenContext& context, TickSound tick_sound)
    : _context(context), _tick_sound(std::move(tick_sound)) {}

// Both requests listed here have their override in this class: on_sale_paid and
// accept_customer_offer.
std::vector<PartRequest> SaleCoinFlight::answers() const {
    return {PartRequest::ON_SALE_PAID, PartRequest::ACCEPT_CUSTOMER_OFFER};
}

void SaleCoinFlight::on_sale_paid(Vec2f origin, int64_t amount) { spawn_sale_coin_flight(origin, amount); }

void SaleCoinFlight::reset_on_route() {
    // Routing freed the layer with every child of the screen; tweens on its coins died with them.
    _layer.reset();
    _pool.clear();
    // No landing callback will lower the count for coins that went with the old screen. Left at
    // 24, it would keep the capacity at zero and no coin would fly again.
    _active_count = 0;
    // NEVER_MSEC lies far enough back that the first check passes even just after start: at clock
    // 50 the gap is 1000050 ms, well over the 90 ms cooldown.
    _last_flight_msec = NEVER_MSEC;
    _last_sell_confirm_msec = NEVER_MSEC;
}

// A tick sound given to the constructor replaces the sound service; with neither present the coin
// lands silently.
void SaleCoinFlight::_play_tick(int64_t index, int64_t total) const {
    if (_tick_sound) {
        _tick_sound(index, total);
    } else if (AudioSfxService* sfx = eng::find_service<AudioSfxService>()) {
        sfx->play_coin_tick(index, total);
    }
}

// A null, detached or dying source has no usable place on screen, so the middle of the viewport
// stands in for it.
Vec2f SaleCoinFlight::sale_effect_origin(eng::Control* source) const {
    if (source && source->is_inside_tree() && !source->is_queued_for_deletion()) return source->global_rect().center();
    return _context.viewport_size() * 0.5f;
}

// Two guards keep a sale single. The mark on the source stops a second press of the same stamp for
// as long as that control lives, and the cooldown stops a quick press of another control, or one
// with no source at all.
bool SaleCoinFlight::accept_customer_offer_from_button(eng::Control* source) {
    if (source && (source->is_queued_for_deletion() || source->has_meta(SOURCE_CONSUMED_MARK))) return false;
    const int64_t now = eng::Clock::ticks_msec();
    if (now - _last_sell_confirm_msec < SELL_CONFIRM_COOLDOWN_MSEC) return false;
    // Stamped before the outcome is known, so a refused press starts the cooldown too: the stamp
    // is enabled again at once, but a press within 90 ms is still ignored.
    _last_sell_confirm_msec = now;
    if (source) source->set_meta(SOURCE_CONSUMED_MARK, true);

    GameService* game = _context.game();
    // Offer and start point are read before the sale, since the sale can change the current offer
    // and remove the stamp. A negative offer counts as 0 and flies no coins.
    const int64_t amount = game ? std::max<int64_t>(0, game->state.current_customer_offer) : 0;
    const Vec2f origin = sale_effect_origin(source);
    // The stamp may be freed while the sale runs, so after the call it is reached only through
    // this weak reference, never through source.
    const eng::WeakRef<eng::Control> source_ref(source);
    auto* button = dynamic_cast<eng::Button*>(source);
    if (button) button->set_disabled(true);

    // Set ahead of the sale so that it already holds while accept_customer_offer runs. A refusal,
    // or no game at all, takes it back below.
    _context.set_defer_next_sell_refresh(true);
    if (game && game->accept_customer_offer()) {
        spawn_sale_coin_flight(origin, amount);
        return true;
    }
    // Refused (no offer open any more): the stamp can be pressed again.
    _context.set_defer_next_sell_refresh(false);
    if (eng::Control* s = source_ref.get()) {
        s->remove_meta(SOURCE_CONSUMED_MARK);
        if (auto* b = dynamic_cast<eng::Button*>(s)) b->set_disabled(false);
    }
    return false;
}

// The square root makes the count grow slowly: 40 gives 4.47, so 4 coins; 72 gives 6; from 113 on
// the result is 8. Small amounts are raised to 4, so any positive sale shows a batch.
int SaleCoinFlight::sale_coin_flight_count(int64_t amount) {
    if (amount <= 0) return 0;
    const double coins = eng::round_half_away(std::sqrt(static_cast<double>(amount) * 0.5));
    return static_cast<int>(eng::clampf(coins, static_cast<double>(MIN_COUNT), static_cast<double>(MAX_COUNT)));
}

bool SaleCoinFlight::spawn_sale_coin_flight(Vec2f origin, int64_t amount) {
    const int count = sale_coin_flight_count(amount);
    if (count <= 0) return false;
    return spawn_sale_coin_flight_global(origin, &_context.sale_coin_target(), count);
}

// Answers the layer the coins fly on, finding or building it when the held one is gone, dying or
// under another parent. Null while the screen is outside the tree.
eng::Control* SaleCoinFlight::_ensure_effect_layer() {
    eng::Control& screen = _context.screen();
    if (!screen.is_inside_tree()) return nullptr;
    eng::Control* layer = _layer.get();
    if (!layer || layer->is_queued_for_deletion() || layer->parent() != &screen) {
        // Pooled coins and the active count describe the old layer, so they are dropped along with
        // it.
        _layer.reset();
        _pool.clear();
        _active_count = 0;
        layer = nullptr;
        // A living layer of that name already on the screen is adopted as it is, which avoids a
        // second one beside it.
        if (auto* named = dynamic_cast<eng::Control*>(screen.find_child(LAYER_NAME));
            named && !named->is_queued_for_deletion()) {
            layer = named;
        } else {
            layer = screen.make_child<eng::Control>(LAYER_NAME);
            layer->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
            layer->set_mouse_filter(eng::MouseFilter::IGNORE);
            layer->set_z_index(ScreenContext::LAYER_SALE_COINS);
        }
        _layer = eng::WeakRef<eng::Control>(layer);
    }
    // Done on each call, because children added to the screen since the last flight would
    // otherwise come after the layer.
    screen.move_child(layer, screen.child_count() - 1);
    return layer;
}

// Takes the newest usable coin from the pool or builds one, then marks it as flying and counts it.
// Dead entries are skipped, and a living coin under another parent is freed instead of reused.
eng::TextureRect* SaleCoinFlight::_take_coin(eng::Control& layer) {
    eng::TextureRect* coin = nullptr;
    while (!_pool.empty() && !coin) {
        eng::TextureRect* candidate = _pool.back().get();
        _pool.pop_back();
        if (!candidate || candidate->is_queued_for_deletion()) continue;
        if (candidate->parent() != &layer) {
            candidate->queue_free();
            continue;
        }
        coin = candidate;
    }
    if (!coin) {
        coin = layer.make_child<eng::TextureRect>("SaleCoinParticle");
        coin->set_mouse_filter(eng::MouseFilter::IGNORE);
        coin->set_texture(coin_texture());
        coin->set_texture_filter(eng::TextureFilter::NEAREST);
        coin->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
        coin->set_stretch_mode(eng::TextureRect::StretchMode::KEEP_ASPECT_CENTERED);
    } else {
        // A reused coin moves to the last place among the layer's children, where a newly built
        // one would be.
        layer.move_child(coin, layer.child_count() - 1);
    }
    coin->set_visible(true);
    coin->set_meta(FLIGHT_MARK, true);
    ++_active_count;
    return coin;
}

void SaleCoinFlight::_recycle_coin(eng::TextureRect* coin) {
    // The mark makes recycling happen once per flight: a second call finds it gone and returns, so
    // a coin can't enter the pool twice or be counted down twice.
    if (!coin || !coin->has_meta(FLIGHT_MARK)) return;
    // Held at 0 because _ensure_effect_layer may have reset the count while coins of an older
    // layer were still flying.
    _active_count = std::max(0, _active_count - 1);
    coin->remove_meta(FLIGHT_MARK);
    eng::Control* layer = _layer.get();
    if (coin->is_queued_for_deletion() || !layer || coin->parent() != layer) {
        if (!coin->is_queued_for_deletion()) coin->queue_free();
        return;
    }
    coin->set_visible(false);
    coin->set_modulate(eng::Color(1, 1, 1, 0));
    coin->set_scale(Vec2f(1.0f, 1.0f));
    // The spawn loop sets position, scale and colour again but not rotation, so without this a
    // reused coin would start at the angle it landed with.
    coin->set_rotation(0.0f);
    if (static_cast<int>(_pool.size()) < POOL_MAX_COUNT) {
        _pool.emplace_back(coin);
    } else {
        coin->queue_free();
    }
}

// Launches up to count coins towards target. False means none was launched, which includes the
// full case where the target still pulses and ticks once.
bool SaleCoinFlight::spawn_sale_coin_flight_global(Vec2f origin, eng::Control* target, int count) {
    eng::Control* layer = _ensure_effect_layer();
    if (!layer || !target || !target->is_inside_tree()) return false;
    eng::SceneTree* tree = layer->tree();
    if (!tree) return false;
    // Both ends are converted once, at launch; coins already in the air keep heading for the old
    // spot if the target moves.
    const Vec2f start_point = to_layer(*layer, origin);
    const Vec2f target_point = to_layer(*layer, target->global_rect().center());

    int n = std::clamp(count, MIN_COUNT, MAX_COUNT);
    const int64_t now = eng::Clock::ticks_msec();
    // A batch that follows another within 120 ms while coins are still flying is cut to 4, so
    // quick sales don't flood the screen.
    if (_active_count > 0 && now - _last_flight_msec < BATCH_THROTTLE_MSEC) n = std::min(n, THROTTLED_COUNT);
    // The room left under the limit of 24 can push a batch below the usual minimum: with 22 coins
    // flying, a batch of 8 becomes 2.
    const int capacity = std::max(0, MAX_ACTIVE_PARTICLES - _active_count);
    if (capacity == 0) {
        pulse_sale_coin_target(*target);
        _play_tick(0, 1);
        return false;
    }
    n = std::min(n, capacity);
    _last_flight_msec = now;
    _random.seed(fresh_seed());

    const Vec2f half(COIN_SIZE / 2.0f, COIN_SIZE / 2.0f);
    const eng::WeakRef<eng::Control> target_ref(target);
    eng::Control& owner = _context.screen();
    for (int i = 0; i < n; ++i) {
        eng::TextureRect* coin = _take_coin(*layer);
        char name[32];
        std::snprintf(name, sizeof name, "SaleCoinParticle_%02d", i);
        coin->set_name(name);
        coin->set_size(Vec2f(COIN_SIZE, COIN_SIZE));
        coin->set_pivot_offset(half);
        const Vec2f scatter(static_cast<float>(_random.next_real(-30, 30)), static_cast<float>(_random.next_real(-20, 20)));
        const Vec2f start = start_point - half + scatter;
        coin->set_position(start);
        coin->set_scale(Vec2f(0.6f, 0.6f));
        coin->set_modulate(eng::Color(1, 1, 1, 0));
        // Coins leave about 0.04 s apart; as the random part reaches 0.06 s, neighbours can swap
        // order. The last of 8 starts after 0.28 to 0.34 s.
        const double stagger = 0.04 * i + _random.next_real(0.0, 0.06);
        const Vec2f burst = start + Vec2f(static_cast<float>(_random.next_real(-50, 50)), static_cast<float>(_random.next_real(-60, -10)));
        const Vec2f dest = target_point - half;
        // Control point of the arc, 90 to 120 above the midpoint between burst and destination.
        // The curve is pulled only halfway to it, so the coin passes 45 to 60 above that midpoint.
        const Vec2f apex = (burst + dest) * 0.5f +
                           Vec2f(static_cast<float>(_random.next_real(-40, 40)), static_cast<float>(-90.0 + _random.next_real(-30, 0)));
        const double duration = _random.next_real(0.45, 0.65);
        const double spin = _random.next_real(-180.0, 180.0) * eng::PI / 180.0;

        std::shared_ptr<Tween> tween = tree->create_tween(owner);
        tween->tween_interval(stagger);
        tween->tween_property(*coin, "modulate:a", 1.0, 0.1);
        tween->parallel();
        tween->tween_property(*coin, "scale", Vec2f(1.0f, 1.0f), 0.16).set_trans(Tween::Trans::BACK).set_ease(Tween::Ease::OUT);
        tween->parallel();
        tween->tween_property(*coin, "position", burst, 0.18).set_trans(Tween::Trans::QUAD).set_ease(Tween::Ease::OUT);
        tween->chain();
        const eng::WeakRef<eng::TextureRect> coin_ref(coin);
        // Moves the coin along a quadratic Bezier curve. At t = 0.5 the weights are a quarter
        // burst, half apex and a quarter destination; they add up to 1 throughout, so the coin
        // starts exactly at burst and ends exactly at dest.
        tween->tween_method(coin, [coin_ref, burst, apex, dest](double t) {
                 eng::TextureRect* c = coin_ref.get();
                 if (!c) return;
                 const float u = static_cast<float>(t);
                 const float v = 1.0f - u;
                 c->set_position(burst * (v * v) + apex * (2.0f * v * u) + dest * (u * u));
             }, 0.0, 1.0, duration)
            .set_trans(Tween::Trans::QUAD)
            .set_ease(Tween::Ease::IN_OUT);
        tween->parallel();
        tween->tween_property(*coin, "scale", Vec2f(0.7f, 0.7f), duration).set_trans(Tween::Trans::QUAD).set_ease(Tween::Ease::IN);
        tween->parallel();
        tween->tween_property(*coin, "rotation", spin, duration);
        tween->parallel();
        // The fade takes the last 0.1 s of the flight: with a duration of 0.5 it waits 0.4 s
        // first.
        tween->tween_property(*coin, "modulate:a", 0.0, 0.1).set_delay(std::max(0.0, duration - 0.1));
        tween->chain();
        tween->tween_callback(coin, [this, i, n, target_ref, coin_ref] { _on_arrival(i, n, target_ref, coin_ref.get()); });
    }
    return true;
}

// In a batch of 8, coins 0, 2, 4, 6 and 7 tick and coins 0, 3, 6 and 7 pulse. The coin is recycled
// even when the target is gone, or the active count would never come down.
void SaleCoinFlight::_on_arrival(int index, int count, const eng::WeakRef<eng::Control>& target, eng::TextureRect* coin) {
    if (eng::Control* t = target.get()) {
        if (pulses_on_arrival(index, count)) pulse_sale_coin_target(*t);
        if (ticks_on_arrival(index, count)) _play_tick(index, count);
    }
    _recycle_coin(coin);
}

void SaleCoinFlight::pulse_sale_coin_target(eng::Control& target) {
    if (!target.is_inside_tree()) return;
    eng::SceneTree* tree = target.tree();
    if (!tree) return;
    Vec2f base = target.scale();
    // The resting scale is stored on the target at its first pulse. A pulse that starts during
    // another would otherwise read a half-grown scale, say 1.05, as the resting one and leave the
    // figure enlarged.
    if (const auto* stored = std::get_if<eng::Vec2f>(&target.get_meta(BASE_SCALE_MARK))) {
        base = *stored;
    } else {
        target.set_meta(BASE_SCALE_MARK, base);
    }
    target.set_pivot_offset(target.size() * 0.5f);
    target.set_scale(base);
    ++_pulses_started;
    std::shared_ptr<Tween> tween = tree->create_tween(_context.screen());
    tween->tween_property(target, "scale", base * 1.08f, 0.08).set_trans(Tween::Trans::QUAD).set_ease(Tween::Ease::OUT);
    tween->tween_property(target, "scale", base, 0.12).set_trans(Tween::Trans::QUAD).set_ease(Tween::Ease::IN);
}

}  // namespace lm
