// The one run controller: owns the live RunState, the current phase, the selected stone and the pending
// collector bid; starts, leaves and advances runs through the day phases, prepares each day's assets
// (at once or over frames), and performs the trade actions of the player. Screens change a run only
// through its operations and rebuild on EventBus's phase_changed and run_changed. Registered as
// "GameService"; finds EventBus, EconomyService, SfxService, SaveService and PlatformService (as
// AdPlatform) by name.
//
// Sections of the implementation (one file per concern; later concerns add their own files):
//   game_service.cpp          members, start-up, service lookups, the registration seams
//   game_service_phases.cpp   run starts, the lobby, the day phase machine
//   game_service_day_assets.cpp  day market, shop and loupe preparation, progress and telemetry
//   game_service_market.cpp   purchase price, buying, selection, loupe appraisal
//   game_service_saves.cpp    writing the run snapshot
//   game_service_continue.cpp continuing a saved run, the end-of-frame autosave, abandon and full reset
//   game_service_affinity.cpp affinity and collection hooks of trades and run results
//   game_service_bids.cpp     collector bids: checkpoints, scratch-entry offers, the card, accept, decline
//   game_service_craft.cpp    craft status, production, mould updates, resin
//   game_service_sales.cpp    customer offers, accept, decline, counter, bulk sale
//   game_service_settlement.cpp  item shop, rent, forfeit, run settlement and the run records
//   game_service_tutorial.cpp the tutorial's forced bid, result, abort and completion
//   game_service_ads.cpp      interstitial pacing, the rewarded-ad gate and the rewarded actions
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/craft_status.h"
#include "data/phase.h"
#include "data/run_state.h"
#include "data/stone_data.h"
#include "engine/core/json_reader.h"
#include "engine/core/object.h"
#include "engine/core/service_registry.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"

namespace lm {

class AdPlatform;
class DayAssetPresentation;
class EconomyService;
class EventBus;
class LeaderboardSubmissions;
class PackMarketSource;
class SaveStore;
class SfxService;

class GameService : public eng::Service, public eng::Object {
public:
    using Phase = ::lm::Phase;
    static constexpr const char* SERVICE_NAME = "GameService";

    // ---- Constants ---------------------------------------------------------------------------------
    static constexpr const char* LOADING_TELEMETRY_PREFIX = "[LumatraPC:LoadingTelemetry]";
    static constexpr const char* SHOP_CASH_REFRESH_USE_KEY = "shop_cash_refresh";
    static constexpr int64_t SHOP_CASH_REFRESH_COST_STEP = 100;
    static constexpr const char* AD_ENTRY_FEE_WAIVER = "entry_fee_waiver";
    static constexpr const char* AD_SHOP_ITEM_BUY = "shop_item_buy";
    static constexpr const char* AD_SHOP_REFRESH = "shop_refresh";
    static constexpr const char* AD_CALL_COLLECTOR = "call_collector";
    static constexpr const char* AD_STONE_REPAIR = "stone_repair";
    static constexpr const char* AD_CLEARANCE_SALE = "clearance_sale";
    static constexpr const char* AD_RENT_RESCUE = "rent_rescue";
    static constexpr const char* AD_STONE_BUY = "stone_buy";
    static constexpr const char* AD_STONE_APPRAISAL_LEGACY = "stone_appraisal";
    static constexpr const char* INTERSTITIAL_HIGH_ACTIVITY = "high_activity";
    static constexpr const char* INTERSTITIAL_DAILY_SETTLEMENT = "daily_settlement";
    static constexpr int64_t TUTORIAL_REWARD_DIAMONDS = 0;
    static constexpr const char* TUTORIAL_REWARD_ID = "tutorial_completion_reward";
    static constexpr int64_t TUTORIAL_COLLECTOR_BID = 18888;
    static constexpr int64_t TUTORIAL_JEWELRY_SELL_PRICE = 16666;
    static constexpr int64_t TUTORIAL_CUSTOMER_OFFER = 16666;
    static constexpr double TUTORIAL_CUSTOMER_OFFER_MULTIPLIER = 1.25;
    static constexpr const char* TUTORIAL_JEWELRY_NAME = "顶级满绿无事牌";  // every tutorial piece
    static constexpr double COLLECTOR_LUCKY_BUYER_SENTINEL_MULTIPLIER = 5.0;
    static constexpr double COLLECTOR_CHOSEN_ONE_SENTINEL_MULTIPLIER = 100.0;
    static constexpr const char* READY_STATUS = "摊位就绪";

    GameService();
    ~GameService() override;

    // ---- Public members (read by the screens, written here) ----------------------------------------
    RunState state;
    Phase phase = Phase::BUY;
    std::shared_ptr<StoneData> selected_stone;  // an owned stone, or a market stone restored from a save
    int64_t last_bid_price = 0;                 // 0: no bid pending
    double last_bid_multiplier = 1.0;
    bool in_lobby = true;
    eng::Json selected_field = eng::Json::object();  // canonical copy of the current or last run's field
    bool tutorial_run_active = false;
    bool tutorial_result_active = false;
    bool day_assets_loading = false;
    bool day_assets_are_ready = false;
    double day_assets_progress = 0.0;  // always stored within 0..1
    std::string day_assets_status;
    int64_t day_asset_generation_frames = 0;
    std::vector<eng::Json> day_asset_loading_telemetry;

    // (progress 0..1, status text) at every change of the day-asset progress; then the end of a preparation.
    eng::Signal<double, const std::string&> day_assets_progress_changed;
    eng::Signal<> day_assets_prepared;

    // ---- Start-up and seams ------------------------------------------------------------------------
    // A fresh day-1 run on no field and the player in the lobby. Called once, after EventBus exists.
    void start();
    // The stone pack market; none installed means every pack market is empty. Not owned.
    void set_pack_market_source(PackMarketSource* source) { _pack_source = source; }
    PackMarketSource* pack_market_source() const { return _pack_source; }
    // Renderers' day hooks, called in registration order. Not owned; remove before destroying.
    void add_day_asset_presentation(DayAssetPresentation* presentation);
    void remove_day_asset_presentation(DayAssetPresentation* presentation);

    // ---- Run lifecycle -----------------------------------------------------------------------------
    // A new run with its first day prepared at once and saved. A seed below 0 means the default seed;
    // an empty field means the last run's field.
    void start_new_run(int64_t seed = -1, const eng::Json& field = eng::Json::object());
    // A new run whose first day is left to prepare_day_assets_incremental (the run intro starts it).
    void begin_new_run_loading(int64_t seed = -1, const eng::Json& field = eng::Json::object());
    // The endless-mode start; returns at once while the mode is switched off (as in this build).
    void begin_permanent_mode_loading(int64_t seed = -1);
    void start_tutorial_run(int64_t seed = -1, const eng::Json& field = eng::Json::object(), bool persist_run = false);
    // The tutorial run from its first step on the first field, its first day fixed: a replay (a
    // completed tutorial played again) never grants the completion reward again; the tutorial's progress
    // is put back unless it was completed and this is no replay. persist_run saves the new run; otherwise
    // an old run save is deleted.
    void start_tutorial_from_first_step(bool replay, bool persist_run);
    // The tutorial run saved again with its day state, once its day is ready (only when a save exists).
    void save_tutorial_day_state();
    void enter_lobby();

    // ---- Figures the screens share -------------------------------------------------------------------
    // Today's rent after the owned discounts.
    int64_t rent_due_after_discount() const;
    // Days of the run: 1 for the tutorial run, else the field's.
    int64_t run_days() const;
    // Today's rent, once paid, ends the run (the tutorial day, or the field's last day).
    bool is_last_day() const;
    // Owned stones not sold yet; with unprocessed_only, also not yet made into pieces.
    int64_t held_stone_count(bool unprocessed_only = false) const;
    // A customer is making an offer on a piece on the shelf.
    bool customer_offer_open() const { return _has_active_customer_offer(); }
    // Chooses the owned stone at index; while cutting, a stone not fully open goes back to scratching.
    void choose_owned_stone_for_processing(int64_t index);

    // ---- Day phase machine -------------------------------------------------------------------------
    void continue_phase();  // one step of the day
    void return_to_scratch_processing();
    void finish_processing();  // to SELL from any phase
    std::string phase_title() const { return ::lm::phase_title(phase); }

    // ---- Day assets --------------------------------------------------------------------------------
    // Prepares the current day over frames (market, warm-ups, shop, loupe pre-checks), reporting progress
    // and telemetry; a newer run start cancels it at its next step. A second caller waits for the first.
    eng::Task<> prepare_day_assets_incremental(int64_t frame_budget_msec = 8);
    std::vector<eng::Json> day_asset_loading_telemetry_snapshot() const { return day_asset_loading_telemetry; }

    // ---- Market ------------------------------------------------------------------------------------
    int64_t effective_stone_price(const StoneData* stone) const;
    // Buys the market stone at `index`. A card that names the stone it shows (`shown`) is refused once
    // that stone is no longer there, so a repeated press cannot buy the stone that moved into its place.
    // Refused outside BUY, in the lobby and in a finished run.
    bool buy_stone(int64_t index, const StoneData* shown = nullptr);
    void select_owned_stone(int64_t index);
    void select_stone(const std::shared_ptr<StoneData>& stone);
    bool use_loupe_on_market_stone(int64_t index);

    // ---- Collector bids ----------------------------------------------------------------------------
    // A bid belongs to selected_stone; while one is pending no other bid is made.
    // The natural bid at the selected stone's next reached checkpoint (consumed whatever the roll gives).
    int64_t evaluate_collector_bid();
    // In SCRATCH: an offer for a fully opened stone with no seed water or colour band, once per stone and day.
    int64_t offer_collector_bid_on_scratch_entry();
    bool accept_collector_bid();
    void decline_collector_bid();
    bool use_collector_card_on_selected_stone();
    // Collector card calls still free today: 0 without the card, else the level's daily calls less
    // today's uses, never below 0.
    int64_t collector_calls_left() const;
    // The tutorial's bid of a fixed price (multiplier 1.38); 0 asks for the maximum bid instead.
    bool force_tutorial_collector_bid(int64_t price = 0);

    // ---- Crafting ----------------------------------------------------------------------------------
    // Whether and for how much the selected stone can be produced; with refresh every mould is fully
    // evaluated first.
    CraftStatus selected_stone_craft_status(bool refresh_evaluations = true);
    // Every mould of the selected stone becomes a piece on the display shelf; an invalid mould stops it all.
    RunState::JewelryList produce_selected_stone_shapes();
    CraftShapeData* update_craft_shape(int64_t instance_id, eng::Vec2f position, double scale, double rotation,
                                       bool refresh_all = true, bool fit_only = false);
    bool use_resin_on_selected_stone();

    // ---- Customer sales ----------------------------------------------------------------------------
    bool accept_customer_offer();
    void decline_customer_offer();
    bool counter_customer_offer();  // once per customer
    int64_t request_customer_offer();
    int64_t sell_available_jewelry();

    // ---- Item shop, rent and the end of a run ------------------------------------------------------
    // Refused outside ITEM_SHOP, and for an item already at its maximum level (nothing is spent).
    bool buy_shop_item(int64_t index);
    int64_t shop_cash_refresh_cost() const;
    bool cash_refresh_shop();  // refused outside ITEM_SHOP
    // The offer the tutorial would point at: the first unbought loupe the cash covers, else the first
    // unbought offer it covers; -1 for none.
    int64_t tutorial_recommended_shop_index() const;
    // While the tutorial is shown in the shop: when no offer is affordable, the cash is topped up to the
    // cheapest one. Nothing for an empty shop.
    void ensure_tutorial_shop_cash();
    // Refused outside RENT and in a settled run, so a second press cannot pay or settle again.
    bool pay_rent();
    // Refused in the lobby, in RESULT and in a settled run.
    void forfeit_run();

    // Advertising pacing counters, counted since the program started.
    int64_t session_run_starts = 0;
    int64_t session_completed_runs = 0;
    std::map<std::string, int64_t> field_run_starts;
    std::map<std::string, int64_t> field_clear_counts;
    int64_t consecutive_same_field_clears = 0;

    // ---- Advertising pacing and rewarded-ad actions ------------------------------------------------
    // The interstitial between runs ("play_again", "return_lobby"); true when one was shown. A reason
    // adds the toast that tells the player the break is short.
    bool maybe_show_high_activity_interstitial(const std::string& reason = "");
    // The interstitial at the start of a new day's buy phase, at most once per run day, never on day 1.
    bool maybe_show_daily_settlement_interstitial(const std::string& reason = "");
    void reset_session_ad_tracking();
    void force_interstitial_cooldown_elapsed();
    // Rewarded actions: each answers false with its own toast while a precondition fails, else asks
    // the rewarded-ad gate and grants its benefit only when the gate lets the placement through.
    eng::Task<bool> ad_buy_stone(int64_t index);
    eng::Task<bool> ad_buy_shop_item(int64_t index);
    eng::Task<bool> ad_refresh_shop();
    eng::Task<bool> ad_appraise_stone(int64_t index);
    eng::Task<bool> ad_call_collector();
    eng::Task<bool> ad_repair_selected_stone();
    eng::Task<bool> ad_clearance_sale();
    eng::Task<bool> ad_rent_rescue_and_pay_rent();
    eng::Task<bool> ad_revive_and_pay_rent();

    // ---- Run save ----------------------------------------------------------------------------------
    // Writes the run snapshot unless in the lobby, in RESULT, for a finished run or a tutorial run; the
    // day state goes in only when asked for and the day's assets are ready.
    void autosave_run(bool include_day_state = true);

    // ---- Continue, autosave and reset --------------------------------------------------------------
    // Replaces the live run by the saved one (with its phase, selection and bid when the save holds the
    // day; otherwise the saved day begins again and its assets are left to the incremental loader).
    // False, changing nothing, without a usable save or for the endless mode while it is off.
    bool continue_saved_run(bool permanent_mode = false);
    // Deletes the saved run (a tutorial run is aborted instead); the live run is left as it is.
    void abandon_saved_run();
    // Deletes both run saves and everything of the meta save but the settings, and starts over in the
    // lobby. True only when every file was removed and the reset meta save written. When a run save
    // cannot be removed nothing else is touched; when only the meta write fails the reset goes on (the
    // run is gone) and the answer is still false.
    bool delete_local_save_and_reset_tutorial();
    // Writes an autosave still waiting for the end of the frame; called before the process exits.
    void flush_pending_autosave();
    bool autosave_pending() const { return _autosave_deferred; }

    // ---- Internal steps (shared by the operation files) --------------------------------------------
    void _start_new_run_internal(int64_t seed, const eng::Json& field, bool persist_run = true,
                                 bool prepare_assets_now = true, bool tutorial_run = false);
    void _finish_item_shop_phase();
    // In the lobby with no tutorial, no selection and no bid.
    void _clear_for_lobby();
    void _enter_sell_phase();
    void _select_first_open_stone();
    void _set_phase(Phase new_phase);
    double _permanent_infinite_item_multiplier(const std::string& item_id) const;
    bool _is_permanent_mode_run() const;
    static std::string _field_id(const eng::Json& field);
    // True when an operation that spends or settles in `required` may run now.
    bool _run_accepts(Phase required) const;
    // Saves at once as a day begins: BUY, no selection, no bid, with the day state.
    void _save_run_at_day_start();
    void _on_run_changed_for_autosave();
    // Tells the player once when the run saves written since the last look failed.
    void _note_run_save_outcome(SaveStore& saves);
    void _flush_autosave_deferred();
    static Phase _phase_from_saved_value(int64_t value);
    std::shared_ptr<StoneData> _stone_from_saved_ref(const eng::Json& ref);

    void _prepare_day_assets();
    eng::Task<RunState::StoneList> _generate_day_stones_incremental(int64_t load_id, int64_t frame_budget_msec);
    void _evict_stone_texture_caches_for_day_working_set();
    void _reset_day_asset_progress();
    // Empties the market and the shop for the incremental loader and shows its first progress.
    void _leave_day_assets_to_loader();
    void _set_day_asset_progress(double progress, const std::string& message);
    void _set_day_asset_progress_for_load(int64_t load_id, double progress, const std::string& message);
    bool _is_day_asset_load_current(int64_t load_id) const { return load_id == _day_asset_load_id; }
    void _begin_day_asset_loading_telemetry(int64_t load_id, int64_t frame_budget_msec);
    void _emit_day_asset_loading_telemetry(int64_t load_id, const std::string& stage,
                                           const eng::Json& extra = eng::Json::object());
    void _persist_run_shell_after_loading_frame(int64_t load_id);
    void _mark_day_assets_ready(const std::string& status);
    int64_t _day_asset_load_id_for_tests() const { return _day_asset_load_id; }

    std::shared_ptr<StoneData> _materialize_market_stone_at(int64_t index);
    void _apply_loupe_appraisal(StoneData& stone, int64_t loupe_level) const;

    void _offer_max_collector_bid();
    std::vector<std::shared_ptr<StoneData>> _collector_entry_bid_candidates() const;
    double _collector_bid_chance(const StoneData& stone) const;
    double _collector_bid_min_multiplier() const;
    double _collector_bid_max_multiplier() const;
    std::string _collector_character_id_for(const StoneData* stone, double multiplier) const;
    static std::string _character_id_from_dict(const eng::Json& character);

    double _extra_workmanship() const;  // master craft × the endless-mode craft multiplier

    int64_t _request_customer_offer(bool show_empty_toast, bool show_offer_toast);
    bool _has_active_customer_offer() const;
    void _consume_customer_visit();
    double _customer_offer_max_multiplier() const;
    std::string _customer_character_id_for(const JewelryData* jewelry, double multiplier) const;

    void _finish_rent_phase();
    int64_t _credit_normal_clear_cash_to_permanent_gold();
    void _submit_score(int64_t score) const;
    void _record_run_start(const eng::Json& field);
    void _record_run_clear();
    void _record_run_failure();

    // Advertising pacing and the rewarded-ad gate.
    bool _can_show_high_activity_interstitial() const;
    static bool _threshold_reached(int64_t value, int64_t threshold) { return threshold > 0 && value >= threshold; }
    // Refuses every placement on this build, with the toast that says so.
    eng::Task<bool> _show_rewarded_ad(std::string placement_id);
    // What a granted placement gives; each ends with run_changed and true.
    bool _grant_ad_stone(int64_t index);
    bool _grant_ad_shop_item(int64_t index);
    bool _grant_ad_shop_refresh();
    bool _grant_ad_appraisal(int64_t index);
    bool _grant_ad_collector_call();
    bool _grant_ad_stone_repair();
    bool _grant_ad_clearance_sale();
    bool _grant_ad_rent_rescue();
    int64_t _session_interstitial_count_for_tests() const { return _session_interstitial_count; }
    int64_t _daily_settlement_day_shown_for_tests() const { return _daily_settlement_interstitial_day_shown; }

    void _finish_tutorial_result_phase();
    void _abort_tutorial_run();
    bool _complete_tutorial_once();
    bool _grant_tutorial_reward_once();

    // Affinity and collection (everything inert unless the build profile turns "pc_meta_system" on).
    bool _is_pc_meta_system_enabled() const;
    static bool _is_pc_core_character(const std::string& character_id);
    void _mark_pc_character_seen(const std::string& character_id);
    double _pc_trade_bonus_for_character(const std::string& character_id) const;
    // A bid raised by the trade bonus of the collector who makes it, who is marked seen.
    int64_t _pc_collector_bid_with_trade_bonus(const StoneData* stone, double multiplier, int64_t base_price);
    // Records one completed deal; answers the toast suffix ("" when nothing rose).
    std::string _record_pc_character_trade(const std::string& character_id);
    void _unlock_pc_character_tier_art(const std::string& character_id, int64_t tier);
    static std::string _pc_character_name(const std::string& character_id);
    void _unlock_pc_run_result(bool win);

    // Service lookups by name; nullptr when the service is not there.
    static EventBus* _bus();
    static EconomyService* _economy();
    static SfxService* _sfx();
    static SaveStore* _saves();
    static LeaderboardSubmissions* _leaderboard();
    static AdPlatform* _ad_platform();
    static void _toast(const std::string& text);

private:
    bool _autosave_deferred = false;  // an autosave is scheduled for the end of this frame
    bool _autosave_failed = false;    // the last run save write failed (the player has been told)
    // Pending work of a run whose first day is still loading.
    bool _save_run_after_day_assets_ready = false;
    std::string _last_played_field_id_after_day_assets_ready;
    bool _play_start_sfx_after_day_assets_ready = false;
    int64_t _day_asset_load_id = 0;

    // What the current load reports in its telemetry.
    int64_t _day_asset_telemetry_start_msec = 0;
    int64_t _day_asset_telemetry_last_msec = 0;
    std::string _last_day_asset_stone_source = "none";
    std::string _last_day_asset_pack_path;
    std::string _last_day_asset_pack_error;
    int64_t _last_day_asset_pack_format_version = 0;
    int64_t _last_day_asset_pack_resident_bytes = 0;
    int64_t _last_day_asset_stone_msec = 0;

    // Advertising pacing marks of the current run and the times they refer to (tick-clock msec).
    std::string _last_completed_field_id;
    bool _interstitial_shown_this_run = false;
    bool _failure_recorded_this_run = false;
    int64_t _last_run_failed_msec = -1000000000;
    int64_t _session_interstitial_count = 0;
    int64_t _last_interstitial_msec = -1000000000;
    int64_t _daily_settlement_interstitial_day_shown = -1;

    PackMarketSource* _pack_source = nullptr;
    std::vector<DayAssetPresentation*> _presentations;
    // Expires with the service, so a load still waiting for a frame never resumes into a freed one.
    std::shared_ptr<char> _life = std::make_shared<char>(0);
};

}  // namespace lm
