// What the run controller and the wallets ask of the save files: the run snapshot writes, the last
// played field, the diamond balance, the clear scores, the tutorial's completion and one-time rewards,
// and the endless-mode gold and progress of the meta save.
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
    // What became of the run saves handed over with queue_run_save.
    enum class RunSaveOutcome { NONE, WRITTEN, FAILED };

    // Writes the run snapshot of `state` (the market, owned stones and shop only with the day state);
    // false when the file could not be written. `selected` is looked up in the state's lists by identity.
    virtual bool save_run_state(const RunState& state, int64_t phase, const StoneData* selected,
                                int64_t last_bid_price, double last_bid_multiplier, bool include_day_state) = 0;
    // The same snapshot, handed over to be written without holding up the frame; its outcome comes
    // later through take_run_save_outcome. A store that writes at once writes here.
    virtual void queue_run_save(const RunState& state, int64_t phase, const StoneData* selected,
                                int64_t last_bid_price, double last_bid_multiplier, bool include_day_state) {
        const bool written =
            save_run_state(state, phase, selected, last_bid_price, last_bid_multiplier, include_day_state);
        _queued_outcome = written ? RunSaveOutcome::WRITTEN : RunSaveOutcome::FAILED;
    }
    // The outcome of the latest queued run save that finished since the last call; NONE when none did.
    virtual RunSaveOutcome take_run_save_outcome() {
        const RunSaveOutcome outcome = _queued_outcome;
        _queued_outcome = RunSaveOutcome::NONE;
        return outcome;
    }
    // The normal run save, when it exists; false when a file of it could not be removed.
    virtual bool delete_save() = 0;
    // A normal run save exists and reads as valid (an unreadable one is moved aside when read).
    virtual bool has_save() = 0;
    // The save of the run's mode: the endless-mode save for a run on the endless-mode field, else the
    // normal one.
    virtual void delete_run_save_for_state(const RunState& state) = 0;

    // ---- Meta save ---------------------------------------------------------------------------------
    virtual void record_last_played_field_id(const std::string& field_id) = 0;
    // The stored balance (at least 0), or -1 when the meta save holds none.
    virtual int64_t persisted_diamond_balance() = 0;
    virtual bool write_diamond_balance(int64_t balance) = 0;
    // Raises the field's clear and best scores where `score` beats them; false for an empty id, a score
    // of 0 or less, or when neither rose.
    virtual bool record_field_clear_score(const std::string& field_id, int64_t score) = 0;
    // Derives the endless-mode unlock from the clear score of its unlock field.
    virtual bool sync_permanent_mode_unlock_from_normal_progress() = 0;

    // ---- Tutorial and one-time rewards -------------------------------------------------------------
    virtual void mark_tutorial_completed() = 0;
    virtual bool is_tutorial_completed() = 0;
    // The tutorial's completion and the steps it has shown are forgotten.
    virtual void reset_tutorial_progress() = 0;
    virtual bool has_claimed_one_time_reward(const std::string& reward_id) = 0;  // false for an empty id
    virtual void mark_one_time_reward_claimed(const std::string& reward_id) = 0;  // nothing for an empty id

    // ---- Endless mode (0 and refusals while the mode is switched off) ------------------------------
    virtual int64_t permanent_gold_balance() = 0;
    virtual void earn_permanent_gold(int64_t amount) = 0;
    virtual bool spend_permanent_gold(int64_t amount) = 0;
    virtual int64_t permanent_highest_day() = 0;
    virtual void record_permanent_progress(int64_t day, int64_t cash, int64_t highest_day) = 0;

private:
    RunSaveOutcome _queued_outcome = RunSaveOutcome::NONE;
};

}  // namespace lm
