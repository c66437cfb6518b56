// The wallets: every trade spends and earns the run cash through here (with the pay or income sound and
// a cash_changed notice); the diamond balance lives here and is written to the meta save; the
// endless-mode gold lives in the meta save. Also works out the rent really due after the rent coupon.
// Registered as "EconomyService"; finds EventBus, SfxService and SaveService by name when it needs them.
#pragma once

#include <cstdint>

#include "data/run_state.h"
#include "engine/core/service_registry.h"

namespace lm {

class EconomyService : public eng::Service {
public:
    static constexpr const char* SERVICE_NAME = "EconomyService";

    EconomyService();

    // Reads the persisted diamond balance (writing the initial one when the meta save holds none) and
    // announces both balances. Called once, after SaveService and EventBus exist.
    void start();

    // ---- Run cash (no state given: refused / nothing) ----------------------------------------------
    bool can_afford(const RunState* state, int64_t amount) const;
    // Refuses, changing nothing, a negative amount or one above the cash. A spend of 0 succeeds.
    bool spend(RunState* state, int64_t amount);
    void earn(RunState* state, int64_t amount);  // nothing for 0 or less
    // Today's rent after the rent coupon, at least the configured minimum; 0 without a state.
    int64_t rent_after_discount(const RunState* state) const;

    // ---- Diamonds ----------------------------------------------------------------------------------
    int64_t diamond_balance = 0;
    bool can_afford_diamonds(int64_t amount) const;
    // Refuses a negative amount or one above the balance; 0 succeeds with nothing changed. Without
    // immediate persistence the balance is only marked unsaved until flush_diamond_balance.
    bool spend_diamonds(int64_t amount, bool persist_immediately = true, bool play_feedback = true);
    void earn_diamonds(int64_t amount);  // written at once
    void flush_diamond_balance();
    bool diamond_balance_dirty() const { return _diamond_balance_dirty; }

    // ---- Endless-mode gold -------------------------------------------------------------------------
    int64_t permanent_gold_balance() const;
    void earn_permanent_gold(int64_t amount);
    bool spend_permanent_gold(int64_t amount);
    bool convert_diamonds_to_permanent_gold(int64_t diamonds, RunState* state = nullptr);

private:
    void _persist_or_mark_diamonds_dirty(bool persist_immediately);

    bool _diamond_balance_dirty = false;
};

}  // namespace lm
