// The game's save files in the user data folder: the run save (and the endless-mode run save) holding the
// run snapshot from which a run is continued, and the meta save with everything that outlives a run
// (settings, diamonds, tutorial and reward flags, scores, endless-mode and sign-in state, affinity and
// collection). Every write replaces the file atomically and keeps the previous one as <name>.bak; a file
// that cannot be used (it does not parse, nests too deep, repeats a key, or holds numbers no run can
// reach) is moved aside to <name>.corrupt and its .bak is used when that is sound, so nothing the player
// earned is lost to a crash or a broken file. Autosaves are written by one background writer, which
// every read and delete of the run saves waits for. Registered as "SaveService".
//
// Sections of the implementation:
//   save_service.cpp            file reading and writing shared by the three saves, value conversions
//   save_service_run.cpp        run saves: snapshot, mode matching, rebuilding a run, deleting
//   save_service_meta.cpp       meta cache, settings, diamond balance, reset
//   save_service_progress.cpp   tutorial, one-time rewards, field scores, endless mode, daily sign-in
//   save_service_affinity.cpp   affinity and collection
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/build_switches.h"
#include "data/run_state.h"
#include "data/stone_data.h"
#include "engine/core/background_json_writer.h"
#include "engine/core/json_reader.h"
#include "services/save_store.h"

namespace lm {

class SaveService : public SaveStore {
public:
    // ---- Files and switches ------------------------------------------------------------------------
    static inline const std::string SAVE_PATH = "lumatra_pc_demo_run.save";
    static inline const std::string PERMANENT_SAVE_PATH = "lumatra_pc_demo_permanent_run.save";
    static inline const std::string META_PATH = "lumatra_pc_demo_meta.save";
    static constexpr int64_t SAVE_VERSION = 2;
    // Far above any real snapshot (a full day is a few MB); a larger file is not read into memory.
    static constexpr uint64_t MAX_SAVE_BYTES = uint64_t{64} << 20;

    static constexpr bool INFINITE_MODE_ENABLED = BuildSwitches::INFINITE_MODE_ENABLED;
    static constexpr bool DAILY_LOGIN_ENABLED = BuildSwitches::DAILY_LOGIN_ENABLED;
    static constexpr bool PERMANENT_MILESTONE_REWARDS_ENABLED = BuildSwitches::PERMANENT_MILESTONE_REWARDS_ENABLED;

    // What load_run_snapshot answers; no state when there is no usable save.
    struct LoadedRunSnapshot {
        std::unique_ptr<RunState> state;
        int64_t phase = -1;  // -1: not stored
        bool has_day_state = false;
        eng::Json selected_stone_ref = eng::Json::object();  // {"pool": "owned"|"generated", "index"} as stored
        int64_t last_bid_price = 0;
        double last_bid_multiplier = 1.0;
        int64_t version = 1;
        bool empty() const { return !state; }
    };

    // The result of pc_add_character_affinity; not valid for a refused change.
    struct AffinityChange {
        bool valid = false;
        std::string character_id;
        int64_t old_points = 0;
        int64_t new_points = 0;
        int64_t old_tier = 0;
        int64_t new_tier = 0;
        bool tier_up = false;
    };

    SaveService();
    // Writes what is still queued and ends the writer.
    ~SaveService() override;

    // Full paths of the three files in the user data folder.
    static std::string run_save_file();
    static std::string permanent_save_file();
    static std::string meta_save_file();

    // ---- Run saves ---------------------------------------------------------------------------------
    bool has_save() override;
    bool has_permanent_save();  // false while the endless mode is off
    eng::Json saved_field();    // field of the usable normal-mode save; empty without one
    eng::Json permanent_saved_field();
    int64_t saved_day();  // 0 without a usable save
    int64_t permanent_saved_day();
    // Each answers false when a file could not be removed (it stays, and the failure is logged).
    bool delete_save() override;
    // Also removes a run save file that holds an endless-mode snapshot.
    bool delete_permanent_save();
    void delete_run_save_for_state(const RunState& state) override;
    bool delete_all_run_saves();

    // Writes the run snapshot (the market, owned stones and shop only with the day state). Nothing is
    // written without a state or for an endless-mode run while the mode is off. False when the file could
    // not be written; the previous file is then untouched.
    bool save_run_state(const RunState& state, int64_t phase = -1, const StoneData* selected = nullptr,
                        int64_t last_bid_price = 0, double last_bid_multiplier = 1.0,
                        bool include_day_state = true) override;
    // Hands the snapshot to the background writer: the frame pays for building it, not for its text or
    // the disk. Reads and deletes of the run saves wait for it; its outcome is logged when known and
    // answered by take_run_save_outcome and flush_writes.
    void queue_run_save(const RunState& state, int64_t phase, const StoneData* selected, int64_t last_bid_price,
                        double last_bid_multiplier, bool include_day_state) override;
    RunSaveOutcome take_run_save_outcome() override;
    // Waits until every queued run save is written; false when a run save (queued or written at once)
    // failed since the last flush.
    bool flush_writes();
    // Waits until the background writer is idle and logs the writes that failed.
    void wait_for_writes();
    LoadedRunSnapshot load_run_snapshot(bool permanent_mode = false);
    std::unique_ptr<RunState> load_run_state();
    std::unique_ptr<RunState> load_permanent_run_state();

    // The snapshot dictionary and its text exactly as save_run_state writes them.
    eng::Json run_snapshot(const RunState& state, int64_t phase = -1, const StoneData* selected = nullptr,
                           int64_t last_bid_price = 0, double last_bid_multiplier = 1.0,
                           bool include_day_state = true) const;
    static std::string snapshot_text(const eng::Json& snapshot);

    // ---- Settings (read by the audio, translation, window and platform services by name) ------------
    bool is_music_enabled();
    bool set_music_enabled(bool value);
    bool is_sound_enabled();
    bool set_sound_enabled(bool value);
    bool is_vibration_enabled();
    bool set_vibration_enabled(bool value);
    bool is_borderless_window_enabled();
    bool set_borderless_window_enabled(bool value);
    std::string get_language_preference();
    bool set_language_preference(const std::string& value);
    bool daily_login_enabled() const { return _daily_login_on; }
    bool infinite_mode_enabled() const { return _infinite_mode_on; }
    bool milestone_rewards_enabled() const { return _milestone_rewards_on; }

    // ---- Diamond balance and reset -----------------------------------------------------------------
    int64_t persisted_diamond_balance() override;  // -1 when never stored
    bool write_diamond_balance(int64_t amount) override;
    // Empties the meta save but for its settings and writes it.
    bool reset_local_progress_preserving_settings();

    // ---- Tutorial flags ----------------------------------------------------------------------------
    bool is_tutorial_completed() override;
    void mark_tutorial_completed() override;
    void reset_tutorial_progress() override;
    void mark_tutorial_step_seen(const std::string& step_id);
    bool tutorial_step_seen(const std::string& step_id);
    bool has_seen_tutorial_help_popup();
    void mark_tutorial_help_popup_seen();

    // ---- One-time rewards (ids and sources trimmed) ------------------------------------------------
    bool has_claimed_one_time_reward(const std::string& reward_id) override;
    std::string one_time_reward_claim_source(const std::string& reward_id);
    void mark_one_time_reward_claimed(const std::string& reward_id) override;
    void mark_one_time_reward_claimed_with_source(const std::string& reward_id, const std::string& source);

    // ---- Field scores and the last played field ----------------------------------------------------
    int64_t field_clear_score(const std::string& field_id);
    bool record_field_clear_score(const std::string& field_id, int64_t score) override;
    int64_t field_best_score(const std::string& field_id);
    bool record_field_best_score(const std::string& field_id, int64_t score);
    int64_t field_rank_submitted_score(const std::string& field_id);
    bool record_field_rank_submitted_score(const std::string& field_id, int64_t score);
    std::string last_played_field_id();
    // An empty or unconfigured id (the endless-mode field among them) removes the stored one.
    void record_last_played_field_id(const std::string& field_id) override;

    // ---- Endless mode (inert while INFINITE_MODE_ENABLED is off) -----------------------------------
    bool sync_permanent_mode_unlock_from_normal_progress() override;
    bool permanent_mode_unlocked();
    void unlock_all_fields_for_gm();
    bool permanent_onboarding_pending();
    bool is_permanent_onboarding_completed();
    void mark_permanent_onboarding_completed();
    int64_t permanent_gold_balance() override;
    void write_permanent_gold(int64_t amount);
    void earn_permanent_gold(int64_t amount) override;
    bool spend_permanent_gold(int64_t amount) override;
    int64_t permanent_current_day();
    int64_t permanent_highest_day() override;
    void record_permanent_progress(int64_t current_day, int64_t gold, int64_t reached_day = -1) override;
    std::string last_permanent_play_date();
    bool has_played_permanent_today();
    void mark_permanent_played_today();
    eng::Json permanent_claimed_milestones();
    bool permanent_milestone_claimed(int64_t milestone_index);
    std::vector<int64_t> permanent_claimable_milestones();
    bool has_claimable_permanent_reward();
    // The diamonds of the milestone (the caller grants them); 0 when it cannot be claimed.
    int64_t claim_permanent_milestone(int64_t milestone_index);

    // ---- Daily sign-in (inert while DAILY_LOGIN_ENABLED is off) ------------------------------------
    // Date keys "YYYY-MM-DD" of the local calendar date.
    static std::string today_key();
    static std::string yesterday_key();
    std::string daily_login_date();
    int64_t daily_login_streak() { return daily_login_streak_count(); }
    int64_t daily_login_streak_count();
    int64_t daily_login_day_index();
    bool has_claimed_daily_login_today();
    bool has_claimed_daily_login_yesterday();
    bool has_broken_daily_login_streak();
    int64_t next_daily_login_streak();
    int64_t mark_daily_login_claimed();
    void mark_daily_login_claimed_with_streak(int64_t streak_count, int64_t day_count = 1);

    // ---- Affinity and collection (ids trimmed) -----------------------------------------------------
    int64_t pc_affinity_points(const std::string& character_id);
    int64_t pc_affinity_tier(const std::string& character_id);
    bool pc_character_met(const std::string& character_id);
    bool pc_mark_character_met(const std::string& character_id);
    AffinityChange pc_add_character_affinity(const std::string& character_id, int64_t amount);
    eng::Json pc_affinity_snapshot();
    eng::Json pc_met_snapshot();
    int64_t pc_character_met_count();
    bool pc_unlock_ending(const std::string& ending_id);
    bool pc_ending_unlocked(const std::string& ending_id);
    int64_t pc_unlocked_ending_count();
    bool pc_unlock_cg(const std::string& cg_id);
    bool pc_cg_unlocked(const std::string& cg_id);
    int64_t pc_unlocked_cg_count();
    void pc_reset_collection_for_tests();

    // ---- Direct setters for tests ------------------------------------------------------------------
    void set_tutorial_completed_for_tests(bool value);
    void set_tutorial_help_popup_seen_for_tests(bool value);
    void set_one_time_reward_claimed_for_tests(const std::string& reward_id, bool claimed_value);
    void set_one_time_reward_claim_source_for_tests(const std::string& reward_id, const std::string& source);
    void set_daily_login_state_for_tests(const std::string& date_key, int64_t streak_count, int64_t day_index = 0);
    void set_permanent_mode_unlocked_for_tests(bool value);
    void set_permanent_onboarding_completed_for_tests(bool value);
    void set_permanent_progress_for_tests(int64_t current_day, int64_t highest_day, int64_t gold);
    void set_last_permanent_play_date_for_tests(const std::string& date_key);
    // Turns the build's feature switches on or off for this instance, so the switched-on rules stay testable.
    void set_feature_switches_for_tests(bool infinite_mode, bool daily_login, bool milestone_rewards);
    // The meta cache as held in memory.
    const eng::Json& meta_cache_for_tests() {
        _ensure_meta_loaded();
        return _meta;
    }

    // ---- Shared steps ------------------------------------------------------------------------------
    // Why a save's object cannot be used although it parses (numbers no run can reach); "" when it can.
    using ContentCheck = std::string (*)(const eng::Json& data);
    // Reads a save file's object. A missing file answers an empty object, unless its .bak is there (only
    // a restore cut short leaves that): then the backup is read and put in place. A file that cannot be
    // used (not a file, too large, unreadable, not JSON, nested too deep, a repeated key, not an object,
    // or refused by `check`) is moved aside to .corrupt with a warning saying why, and its .bak is taken
    // (and put back in place) when that can be used.
    static eng::Json _read_save_object(const std::string& path, ContentCheck check = nullptr);
    // Atomic replace keeping .bak; logs the save's failure line and answers false when it fails.
    static bool _write_save_file(const std::string& path, const std::string& text);
    // Removes a save's backup first, then the save and any leftover temporary file, so a delete cut
    // short never leaves a backup alone; a missing file does nothing. False (with an error line) when a
    // file stays.
    static bool _delete_save_file(const std::string& path);
    // Numbers a run snapshot cannot hold when play made it: money or prices below 0 or above
    // RunState::MAX_MONEY, a day outside 1 to the field's day count, a day count above the configured
    // one. "" for a sound snapshot.
    static std::string _run_snapshot_problem(const eng::Json& data);

    // Value conversions of the save readers: the ordinary truth test for flags, whole numbers cut toward
    // zero, text as text. An absent key gives the fallback.
    static bool _truthy(const eng::Json& value);
    static bool _flag(const eng::Json& obj, const std::string& key, bool fallback);
    static int64_t _whole(const eng::Json& obj, const std::string& key, int64_t fallback);
    static int64_t _whole_value(const eng::Json& value, int64_t fallback);
    static std::string _text(const eng::Json& obj, const std::string& key, const std::string& fallback);

private:
    // Run side.
    std::string _save_path_for_state(const RunState& state) const;
    void _collect_write_outcomes();
    eng::Json _read_raw_for_mode(bool permanent_mode);
    bool _data_matches_mode(const eng::Json& data, bool permanent_mode) const;
    static eng::Json _saved_field_from_data(const eng::Json& data);
    static eng::Json _selected_stone_ref_for_state(const RunState& state, const StoneData* selected);
    static eng::Json _stones_to_data(const RunState::StoneList& stones);
    // The stones copied for a dictionary made on the writer's thread: each without its block stats, and
    // beside it a copy of those that later snapshots share for as long as the stone's stay equal to it.
    using BlockStatsCopy = std::shared_ptr<const std::vector<StoneBlockStats>>;
    struct StoneCopies {
        RunState::StoneList stones;
        std::vector<BlockStatsCopy> block_stats;
        // The whole copies (writer's thread).
        const RunState::StoneList& completed();
    };
    StoneCopies _stone_copies(const RunState::StoneList& stones, std::map<const StoneData*, BlockStatsCopy>& kept) const;
    // run_snapshot with the stone lists left null (their keys in place) when `with_stones` is false.
    eng::Json _run_snapshot(const RunState& state, int64_t phase, const StoneData* selected, int64_t last_bid_price,
                            double last_bid_multiplier, bool include_day_state, bool with_stones) const;
    static eng::Json _shop_items_to_data(const std::vector<RogueItemDef>& items);
    void _state_from_dict(const eng::Json& data, RunState& state) const;
    static void _stones_from_data(const eng::Json& list, RunState::StoneList& out);
    static void _shop_items_from_data(const eng::Json& list, std::vector<RogueItemDef>& out);

    // Meta side.
    void _ensure_meta_loaded();
    bool _save_meta();
    eng::Json _meta_dict(const std::string& key);  // a copy; empty when absent or not an object
    // The same, read in place; valid until the cache changes.
    const eng::Json& _meta_section(const std::string& key);
    bool _write_setting_bool(const std::string& key, bool value);
    bool _setting_flag(const std::string& key, bool fallback);
    bool _meta_flag(const std::string& key, bool fallback = false);
    int64_t _meta_whole(const std::string& key, int64_t fallback);
    void _set_meta_and_save(const std::string& key, eng::Json value);
    bool _ensure_permanent_mode_defaults();
    int64_t _field_score(const std::string& map_key, const std::string& field_id);
    bool _record_field_score_if_higher(const std::string& map_key, const std::string& field_id, int64_t score);
    bool _mark_in_map(const std::string& map_key, const std::string& id);
    bool _map_flag(const std::string& map_key, const std::string& id);
    int64_t _map_true_count(const std::string& map_key);

    eng::Json _meta = eng::Json::object();
    bool _meta_loaded = false;
    eng::BackgroundJsonWriter _writer;
    // The block stats copies of the last queued snapshot, by stone.
    std::map<const StoneData*, BlockStatsCopy> _block_stats_copies;
    RunSaveOutcome _latest_outcome = RunSaveOutcome::NONE;
    bool _failed_since_flush = false;
    bool _infinite_mode_on = INFINITE_MODE_ENABLED;
    bool _daily_login_on = DAILY_LOGIN_ENABLED;
    bool _milestone_rewards_on = PERMANENT_MILESTONE_REWARDS_ENABLED;
};

}  // namespace lm
