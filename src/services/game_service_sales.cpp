// Customer sales: each visiting customer picks a piece of the display and offers for it; the player
// accepts or declines (a visit is used either way), may counter once, and the next offer follows at once.
#include <algorithm>

#include "data/character_db.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/random_stream.h"
#include "services/economy_service.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/sfx_service.h"
#include "systems/runtime/economy_config.h"
#include "systems/runtime/item_config.h"

namespace lm {

namespace {

// The log format uses %lld, and int64_t is a different type from long long on some platforms.
long long as_ll(int64_t v) { return static_cast<long long>(v); }

}  // namespace

// Never below the minimum, so the range handed to the random draw can't be upside down.
double GameService::_customer_offer_max_multiplier() const {
    const double min = EconomyConfig::customer_offer_min_multiplier();
    const double max = EconomyConfig::customer_offer_max_multiplier() +
                       ItemConfig::old_customer_offer_max_bonus(state.item_level("old_customer"));
    return std::max(min, max);
}

// The pick depends only on the piece and the multiplier, so the same pair gives the same inputs. A
// price of 100 with blueprint 3 yields 3100 + 51 = 3151. Wrapping arithmetic keeps very large
// prices well defined.
std::string GameService::_customer_character_id_for(const JewelryData* jewelry, double multiplier) const {
    if (!jewelry) return "";
    const int64_t stable = eng::wrap_add(eng::wrap_mul(jewelry->sell_price, 31), eng::wrap_mul(jewelry->blueprint_id, 17));
    return _character_id_from_dict(CharacterDb::pick_customer(multiplier, stable));
}

// Both parts are needed: the offer must be positive and its index must still point into the
// display, since callers use that index without checking again.
bool GameService::_has_active_customer_offer() const {
    const int64_t index = state.current_customer_jewelry_index;
    return state.current_customer_offer > 0 && index >= 0 &&
           index < static_cast<int64_t>(state.display_jewelry.size());
}

// Clearing the customer matters as much as the count: while an offer stays active, the next
// request would hand back the same one.
void GameService::_consume_customer_visit() {
    state.customer_visits_remaining = std::max<int64_t>(0, state.customer_visits_remaining - 1);
    state._reset_current_customer();
}

// ---- Offers --------------------------------------------------------------------------------------

int64_t GameService::_request_customer_offer(bool show_empty_toast, bool show_offer_toast) {
    // With an empty shelf or no visits left, the leftover customer details are cleared and 0 is
    // returned, which callers can read as no offer.
    if (state.display_jewelry.empty() || state.customer_visits_remaining <= 0) {
        state.current_customer_countered = false;
        state.current_customer_offer_multiplier = 1.0;
        state.current_customer_character_id.clear();
        if (show_empty_toast) _toast("暂时没有客人");
        return 0;
    }
    // Asking again doesn't redraw, so a player can't fish for a better price, and a countered
    // offer keeps its raised value.
    if (_has_active_customer_offer()) return state.current_customer_offer;

    // The same day, visits left and shelf always bring the same customer.
    eng::RandomStream rng(eng::wrap_add(state.run_seed, eng::wrap_add(eng::wrap_mul(state.day, 997),
                                                                      eng::wrap_mul(state.customer_visits_remaining, 131))));
    // The draws come from one stream in a fixed order: piece, multiplier, then luck. Adding or
    // moving a draw would change every later result for the same seed.
    const int64_t index = rng.next_int(0, static_cast<int64_t>(state.display_jewelry.size()) - 1);
    state.current_customer_jewelry_index = index;
    JewelryData* piece = state.display_jewelry[static_cast<size_t>(index)].get();

    // The tutorial uses fixed figures so that its sale always goes the same way. The piece's price
    // is only ever raised to the tutorial price, never lowered.
    if (tutorial_run_active || state.tutorial_run) {
        if (piece) {
            piece->sell_price = std::max(piece->sell_price, TUTORIAL_JEWELRY_SELL_PRICE);
            piece->jewelry_name = TUTORIAL_JEWELRY_NAME;
        }
        state.current_customer_offer = TUTORIAL_CUSTOMER_OFFER;
        state.current_customer_offer_multiplier = TUTORIAL_CUSTOMER_OFFER_MULTIPLIER;
        state.current_customer_character_id = _customer_character_id_for(piece, TUTORIAL_CUSTOMER_OFFER_MULTIPLIER);
        state.current_customer_countered = false;
    } else {
        double multiplier = rng.next_real(EconomyConfig::customer_offer_min_multiplier(), _customer_offer_max_multiplier());
        const int64_t old_customer = state.item_level("old_customer");
        const double lucky = ItemConfig::old_customer_lucky_chance(old_customer);
        // Drawn only when luck is possible, so owning the item at low levels keeps the same customers.
        if (lucky > 0.0 && rng.next_u01() < lucky) multiplier *= ItemConfig::old_customer_lucky_offer_multiplier();
        multiplier *= _permanent_infinite_item_multiplier("permanent_customer_mult");
        // The character is picked from the multiplier before the trade bonus, because the bonus
        // depends on who the character is.
        state.current_customer_character_id = _customer_character_id_for(piece, multiplier);
        const double bonus = _pc_trade_bonus_for_character(state.current_customer_character_id);
        // The bonus scales the multiplier: 1.2 with a bonus of 0.1 becomes 1.32, so a piece priced
        // at 500 draws an offer of 660.
        if (bonus > 0.0) multiplier *= 1.0 + bonus;
        _mark_pc_character_seen(state.current_customer_character_id);
        const double price = piece ? static_cast<double>(piece->sell_price) : 0.0;
        // At least 1, because an offer of 0 would not count as active and could be neither
        // accepted nor declined.
        state.current_customer_offer = std::max<int64_t>(1, eng::round_half_away(price * multiplier));
        state.current_customer_offer_multiplier = multiplier;
        state.current_customer_countered = false;
    }

    if (show_offer_toast) {
        _toast(eng::Log::format("客人看中 %s，出价 %lld", piece ? piece->jewelry_name.c_str() : "",
                                as_ll(state.current_customer_offer)));
    }
    if (SfxService* sfx = _sfx()) sfx->play_talk();
    return state.current_customer_offer;
}

// Listeners are told even when no customer came, since the request may have cleared old customer
// details.
int64_t GameService::request_customer_offer() {
    const int64_t offer = _request_customer_offer(true, true);
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    return offer;
}

// ---- Accept, decline and counter -----------------------------------------------------------------

bool GameService::accept_customer_offer() {
    // The piece, offer and customer are copied out first, because erasing the piece and using up
    // the visit wipe the state they are read from.
    if (!_has_active_customer_offer()) return false;
    const size_t index = static_cast<size_t>(state.current_customer_jewelry_index);
    const std::shared_ptr<JewelryData> piece = state.display_jewelry[index];
    const int64_t offer = state.current_customer_offer;
    // If the offer carries no character id, it is worked out again from the piece and the stored
    // multiplier.
    const std::string customer = state.current_customer_character_id.empty()
                                     ? _customer_character_id_for(piece.get(), state.current_customer_offer_multiplier)
                                     : state.current_customer_character_id;

    // Erased while the index is still valid. The shared pointer held above keeps the piece alive
    // for the message below.
    state.display_jewelry.erase(state.display_jewelry.begin() + static_cast<std::ptrdiff_t>(index));
    _consume_customer_visit();
    if (EconomyService* economy = _economy()) economy->earn(&state, offer);
    // Saturating addition stops the day's total at the limit instead of overflowing.
    state.cash_earned_today = eng::sat_add(state.cash_earned_today, offer);

    const std::string affinity = _record_pc_character_trade(customer);
    _toast(eng::Log::format("卖出 %s，进账 %lld", piece ? piece->jewelry_name.c_str() : "", as_ll(offer)) +
           (affinity.empty() ? "" : "；" + affinity));
    if (SfxService* sfx = _sfx()) sfx->play_talk();
    // Comes after the piece is gone and the visit is spent, so the new offer is drawn from what is
    // left on the shelf and with a different seed.
    _request_customer_offer(false, false);
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    return true;
}

// The piece stays on display and may be chosen again by the next customer.
void GameService::decline_customer_offer() {
    if (!_has_active_customer_offer()) return;
    _consume_customer_visit();
    _toast("婉拒客人，继续等下一位");
    if (SfxService* sfx = _sfx()) sfx->play_talk();
    _request_customer_offer(false, false);
    if (EventBus* bus = _bus()) bus->publish_run_changed();
}

// A counter raises the current offer but doesn't accept it or use up the visit; the player still
// has to accept or decline.
bool GameService::counter_customer_offer() {
    if (!_has_active_customer_offer()) return false;
    if (state.current_customer_countered) {
        _toast("这位客人已经还过价");
        return false;
    }
    const JewelryData* piece = state.display_jewelry[static_cast<size_t>(state.current_customer_jewelry_index)].get();
    const int64_t offer = state.current_customer_offer;
    const int64_t sell_price = piece ? piece->sell_price : 0;
    // Held between the offer and the price; an offer above the price holds at the offer, so it is refused.
    const int64_t counter =
        eng::clampi(eng::round_half_away((static_cast<double>(sell_price) + static_cast<double>(offer)) * 0.5), offer,
                    sell_price);
    // A price of 1000 and an offer of 800 meet at 900. When the offer already equals the price
    // there is nothing to gain, so it is refused and the one counter isn't used up.
    if (counter <= offer) {
        _toast("客人价已经贴近标价");
        return false;
    }
    state.current_customer_offer = counter;
    state.current_customer_countered = true;
    _toast(eng::Log::format("你把价格还到 %lld", as_ll(counter)));
    if (SfxService* sfx = _sfx()) sfx->play_talk();
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    return true;
}

// ---- Bulk sale -----------------------------------------------------------------------------------

int64_t GameService::sell_available_jewelry() {
    // Sells from the front of the display at full sell price, with no customer involved and no
    // visit used. With 3 slots and 5 pieces, the first 3 go and 2 remain. An empty entry adds
    // nothing to the sum but still takes a slot and is removed.
    const int64_t slots = EconomyConfig::customer_auto_sell_base_slots();
    const int64_t count = std::min<int64_t>(slots, static_cast<int64_t>(state.display_jewelry.size()));
    int64_t sum = 0;
    for (int64_t i = 0; i < count; ++i) {
        if (const auto& piece = state.display_jewelry[static_cast<size_t>(i)]) sum = eng::sat_add(sum, piece->sell_price);
    }
    state.display_jewelry.erase(state.display_jewelry.begin(),
                                state.display_jewelry.begin() + static_cast<std::ptrdiff_t>(count));
    // Removing pieces from the front shifts the rest, so the waiting customer's index would point
    // at a different piece or past the end.
    state._reset_current_customer();
    if (EconomyService* economy = _economy()) economy->earn(&state, sum);
    state.cash_earned_today = eng::sat_add(state.cash_earned_today, sum);
    _toast(eng::Log::format("卖出 %lld 件，进账 %lld", as_ll(count), as_ll(sum)));
    if (SfxService* sfx = _sfx()) sfx->play_open_store();
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    return sum;
}

}  // namespace lm
