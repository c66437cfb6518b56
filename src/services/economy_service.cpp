/*
 * Moves money in and out of three wallets, and after an accepted change usually plays a sound and
 * announces the new balance on the bus. Run cash sits in the RunState the caller passes in,
 * diamonds in a member copied to the save store, and endless-mode gold is read from the store each
 * time. Services are looked up at each use and checked, so a missing bus or sound service just
 * skips that step. Run start before other diamond calls, since it overwrites the balance and
 * clears the unsaved mark.
 */
#include "services/economy_service.h"

#include "data/build_switches.h"
#include "engine/core/numbers.h"
#include "services/event_bus.h"
#include "services/save_store.h"
#include "services/sfx_service.h"
#include "systems/runtime/economy_config.h"
#include "systems/runtime/item_config.h"
#include "systems/runtime/permanent_mode_config.h"

namespace lm {

namespace {

void play_pay() {
    if (auto* sfx = eng::find_service<SfxService>()) sfx->play_pay();
}

void play_income() {
    if (auto* sfx = eng::find_service<SfxService>()) sfx->play_income();
}

EventBus* bus() { return eng::find_service<EventBus>(); }
SaveStore* saves() { return eng::find_service<SaveStore>(); }

}  // namespace

EconomyService::EconomyService() : diamond_balance(EconomyConfig::initial_diamonds()) {}

// A missing store reads as -1, the same as a save without a balance. A saved 0 is a real balance
// and stays 0, so a player who spent everything is not given the initial diamonds again.
void EconomyService::start() {
    SaveStore* store = saves();
    const int64_t persisted = store ? store->persisted_diamond_balance() : -1;
    if (persisted >= 0) {
        diamond_balance = persisted;
    } else {
        diamond_balance = EconomyConfig::initial_diamonds();
        // So the meta save exists after the first start.
        if (store) store->write_diamond_balance(diamond_balance);
    }
    _diamond_balance_dirty = false;
    if (EventBus* b = bus()) {
        b->publish_diamonds_changed(diamond_balance);
        b->publish_permanent_gold_changed(permanent_gold_balance());
    }
}

bool EconomyService::can_afford(const RunState* state, int64_t amount) const {
    return state && state->cash >= amount;
}

// The negative check matters because subtracting a negative amount would raise the cash. The new
// cash is stored before the notice goes out, since listeners run inside the publish call.
bool EconomyService::spend(RunState* state, int64_t amount) {
    if (!state || amount < 0 || state->cash < amount) return false;
    state->cash = eng::sat_sub(state->cash, amount);
    play_pay();
    if (EventBus* b = bus()) b->publish_cash_changed(state->cash);
    return true;
}

void EconomyService::earn(RunState* state, int64_t amount) {
    if (!state || amount <= 0) return;
    state->cash = eng::sat_add(state->cash, amount);
    play_income();
    if (EventBus* b = bus()) b->publish_cash_changed(state->cash);
}

int64_t EconomyService::rent_after_discount(const RunState* state) const {
    if (!state) return 0;
    int64_t rent = state->rent_due;
    const int64_t coupon = state->item_level("rent_coupon");
    if (coupon > 0) {
        const double discount = ItemConfig::rent_coupon_discount(coupon);
        // With a rent of 250 and a discount of 0.25 this gives 187.5, rounded to 188. The minimum
        // below applies afterwards, with or without a coupon.
        rent = eng::round_half_away(static_cast<double>(rent) * (1.0 - discount));
    }
    const int64_t minimum = EconomyConfig::minimum_rent_due();
    return rent > minimum ? rent : minimum;
}

bool EconomyService::can_afford_diamonds(int64_t amount) const { return amount >= 0 && diamond_balance >= amount; }

// Zero returns before any save, sound or notice, unlike a cash spend of 0, which still plays and
// announces.
bool EconomyService::spend_diamonds(int64_t amount, bool persist_immediately, bool play_feedback) {
    if (amount < 0 || amount > diamond_balance) return false;
    if (amount == 0) return true;
    diamond_balance -= amount;
    _persist_or_mark_diamonds_dirty(persist_immediately);
    if (play_feedback) play_pay();
    if (EventBus* b = bus()) b->publish_diamonds_changed(diamond_balance);
    return true;
}

void EconomyService::earn_diamonds(int64_t amount) {
    if (amount <= 0) return;
    diamond_balance = eng::sat_add(diamond_balance, amount);
    _persist_or_mark_diamonds_dirty(true);
    play_income();
    if (EventBus* b = bus()) b->publish_diamonds_changed(diamond_balance);
}

// An immediate write also settles earlier deferred spends, because the whole balance is written,
// not the difference: from 50, a deferred 10 and then an immediate 5 write 35.
void EconomyService::_persist_or_mark_diamonds_dirty(bool persist_immediately) {
    if (!persist_immediately) {
        _diamond_balance_dirty = true;
        return;
    }
    if (SaveStore* store = saves()) store->write_diamond_balance(diamond_balance);
    _diamond_balance_dirty = false;
}

void EconomyService::flush_diamond_balance() {
    if (!_diamond_balance_dirty) return;
    if (SaveStore* store = saves()) store->write_diamond_balance(diamond_balance);
    _diamond_balance_dirty = false;
}

int64_t EconomyService::permanent_gold_balance() const {
    SaveStore* store = saves();
    return store ? store->permanent_gold_balance() : 0;
}

void EconomyService::earn_permanent_gold(int64_t amount) {
    if (amount <= 0) return;
    SaveStore* store = saves();
    if (store) store->earn_permanent_gold(amount);
    if (EventBus* b = bus()) b->publish_permanent_gold_changed(permanent_gold_balance());
    play_income();
}

// The store decides whether the gold suffices; a refusal ends here without notice or sound.
bool EconomyService::spend_permanent_gold(int64_t amount) {
    SaveStore* store = saves();
    if (!store || !store->spend_permanent_gold(amount)) return false;
    if (EventBus* b = bus()) b->publish_permanent_gold_changed(permanent_gold_balance());
    play_pay();
    return true;
}

// Diamonds are taken first, so a refused spend credits nothing. A run on a permanent field
// receives the gold as run cash, any other caller in the saved gold balance.
bool EconomyService::convert_diamonds_to_permanent_gold(int64_t diamonds, RunState* state) {
    if (!BuildSwitches::INFINITE_MODE_ENABLED || diamonds <= 0) return false;
    if (!spend_diamonds(diamonds)) return false;
    const int64_t gold = eng::sat_mul(diamonds, PermanentModeConfig::DIAMOND_TO_GOLD_RATE);
    if (state && PermanentModeConfig::is_permanent_field(state->field)) {
        earn(state, gold);
        if (SaveStore* store = saves()) {
            // Recorded after earn, so the saved cash already includes the converted gold.
            store->record_permanent_progress(state->day, state->cash, store->permanent_highest_day());
        }
    } else {
        earn_permanent_gold(gold);
    }
    return true;
}

}  // namespace lm
