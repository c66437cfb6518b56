// What the run controller and the wallets ask of the save files: the run snapshot writes, the last
// played field, the diamond balance and the endless-mode gold and progress of the meta save.
// SaveService implements it and registers as "SaveService"; with none registered (tools, most tests)
// nothing is read or written, a missing balance reads as absent and gold as 0.
#pragma once

#include <cstdint>
#include <string>

#include "data/run_state.h"
#include "data/stone_data.h"
#include "engine/core/service_registry.h"

namespace lm {

class SaveStore : public eng::Service {
public:
    static constexpr const char* SERVICE_NAME = "SaveService";

    // ---- Run saves ---------------------------------------------------------------------------------
    // Writes the run snapshot of `state` (the market, owned stones and shop only with the day state);
    // false when the file could not be written. `selected` is looked up in the state's lists by identity.
    virtual bool save_run_state(const RunState& state, int64_t phase, const StoneData* selected,
                                int64_t last_bid_price, double last_bid_multiplier, bool include_day_state) = 0;
    virtual void delete_save() = 0;  // the normal run save, when it exists

    // ---- Meta save ---------------------------------------------------------------------------------
    virtual void record_last_played_field_id(const std::string& field_id) = 0;
    // The stored balance (at least 0), or -1 when the meta save holds none.
    virtual int64_t persisted_diamond_balance() = 0;
    virtual bool write_diamond_balance(int64_t balance) = 0;

    // ---- Endless mode (0 and refusals while the mode is switched off) ------------------------------
    virtual int64_t permanent_gold_balance() = 0;
    virtual void earn_permanent_gold(int64_t amount) = 0;
    virtual bool spend_permanent_gold(int64_t amount) = 0;
    virtual int64_t permanent_highest_day() = 0;
    virtual void record_permanent_progress(int64_t day, int64_t cash, int64_t highest_day) = 0;
};

}  // namespace lm
