// Day asset preparation: the day market (stone pack first, procedural generator otherwise), the shop,
// the loupe appraisals and the renderer cache trim, at once or over frames with progress and telemetry.
#include <nlohmann/json.hpp>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/scheduler.h"
#include "services/day_asset_presentation.h"
#include "services/economy_service.h"
#include "services/game_service.h"
#include "services/pack_market_source.h"
#include "services/save_store.h"
#include "services/sfx_service.h"
#include "systems/runtime/stone_generator.h"
#include "systems/runtime/stone_mask_library.h"
#include "systems/runtime/stone_value_config.h"

namespace lm {

namespace {

// Moves each stone into its own shared object. The run's lists and the selection can then refer to
// one stone without copying it, and the input vector is left with emptied stones.
RunState::StoneList to_stone_list(std::vector<StoneData>&& stones) {
    RunState::StoneList out;
    out.reserve(stones.size());
    for (StoneData& stone : stones) out.push_back(std::make_shared<StoneData>(std::move(stone)));
    return out;
}

// The caller must rule out a total of 0; the progress callback below does so before calling.
double done_fraction(int64_t done, int64_t total) {
    return static_cast<double>(done) / static_cast<double>(total);
}

// Clears the loading flag of a load that is dropped (its task destroyed) while still current, so a
// second caller waiting for it does not wait forever.
class LoadingFlagGuard {
public:
    // Built right after the loading flag is set, and lives in the coroutine's frame, so it also
    // runs when the task is destroyed while waiting.
    LoadingFlagGuard(GameService& service, std::weak_ptr<char> life, int64_t load_id)
        : _service(service), _life(std::move(life)), _load_id(load_id) {}
    ~LoadingFlagGuard() {
        // The life token is tested first because the service reference may no longer point to
        // anything. The load id comes next, so a dropped old load cannot clear the flag of a newer
        // one.
        if (!_life.expired() && _service._is_day_asset_load_current(_load_id)) _service.day_assets_loading = false;
    }
    // A copy would clear the flag when it went away, while the load was still running.
    LoadingFlagGuard(const LoadingFlagGuard&) = delete;
    LoadingFlagGuard& operator=(const LoadingFlagGuard&) = delete;

private:
    GameService& _service;
    std::weak_ptr<char> _life;
    int64_t _load_id;
};

}  // namespace

// ---- Synchronous preparation ---------------------------------------------------------------------

void GameService::_prepare_day_assets() {
    // Held for the whole method, as the generator is given only a raw pointer to it.
    const std::shared_ptr<const StoneValueTuning> tuning = StoneValueConfig::current_tuning();
    const int64_t supplier_level = state.item_level("supplier_contract");

    std::vector<StoneData> market;
    if (_pack_source) {
        market = _pack_source->generate_day_stones_from_pack(state.day, state.run_seed, state.field, supplier_level,
                                                             *tuning);
    }
    // Covers both a missing pack source and one that returned no stones.
    if (market.empty()) {
        market = StoneGenerator::generate_day_stones(state.day, state.run_seed, tuning.get(), state.field,
                                                     supplier_level);
    }
    state.generated_stones = to_stone_list(std::move(market));
    state.shop_items = StoneGenerator::generate_shop_items(state.day, state.run_seed, state.field, state.rogue_items);

    // At level 0 the stones keep no appraisal; the market itself is the same either way.
    const int64_t loupe_level = state.item_level("loupe");
    if (loupe_level > 0) {
        for (const auto& stone : state.generated_stones) {
            if (stone) _apply_loupe_appraisal(*stone, loupe_level);
        }
    }
    // Needs the new market in place, or the renderers would keep the textures of the previous
    // day's stones.
    _evict_stone_texture_caches_for_day_working_set();
}

// ---- Incremental preparation ---------------------------------------------------------------------

eng::Task<> GameService::prepare_day_assets_incremental(int64_t frame_budget_msec) {
    eng::Scheduler& scheduler = eng::Scheduler::main();
    // Expires when the service is destroyed. A coroutine can outlive the service across any wait,
    // so this token is tested after each one, before a member is touched.
    const std::weak_ptr<char> life = _life;

    // Reports full progress even though nothing is loaded, so a loading screen opened late can
    // still close.
    if (day_assets_are_ready) {
        day_assets_progress_changed.emit(1.0, READY_STATUS);
        co_return;
    }
    // A second caller does not start another load; it waits until the first one ends, whether that
    // load finished or was dropped.
    if (day_assets_loading) {
        // Waiting needs frames; without a running loop nothing could end the other load.
        while (scheduler.loop_running()) {
            co_await scheduler.next_frame();
            // The order matters: the flag is a member, so it may be read only while the service is
            // alive.
            if (life.expired() || !day_assets_loading) co_return;
        }
        co_return;
    }

    // Marks this load. A reset raises the member, which makes the load stale; it then stops by
    // itself at its next check.
    const int64_t load_id = _day_asset_load_id;
    const auto current = [this, &life, load_id] { return !life.expired() && _is_day_asset_load_current(load_id); };
    // Builds a callback that maps a step's own count onto its slice of the bar: base 0.84, span
    // 0.02 and 3 of 4 done give 0.855. The token is captured by value because the callback is
    // handed to other tasks.
    const auto band = [this, life, load_id](double base, double span) {
        return [this, life, load_id, base, span](int64_t done, int64_t total, const std::string& label) {
            if (life.expired() || total <= 0) return;
            _set_day_asset_progress_for_load(load_id, base + span * done_fraction(done, total), label);
        };
    };

    // Set before the first wait, so a second call in the same frame already takes the waiting
    // branch.
    day_assets_loading = true;
    day_asset_generation_frames = 0;
    LoadingFlagGuard loading_guard(*this, life, load_id);
    _begin_day_asset_loading_telemetry(load_id, frame_budget_msec);
    _set_day_asset_progress_for_load(load_id, 0.05, "联系渠道商");

    // One frame first, so the loading screen is drawn before any heavy work.
    co_await scheduler.next_frame();
    if (!current()) co_return;
    day_asset_generation_frames += 1;
    // Saves the run before the market exists, if a save was asked for, so closing the game during
    // a long load does not lose the new run.
    _persist_run_shell_after_loading_frame(load_id);
    _emit_day_asset_loading_telemetry(load_id, "visible_frame", {{"frames", day_asset_generation_frames}});

    // The market comes back as a result and is stored only after the check below. Writing it
    // straight into the state would let an old load replace the stones of a newer day.
    RunState::StoneList market = co_await _generate_day_stones_incremental(load_id, frame_budget_msec);
    if (!current()) co_return;
    state.generated_stones = std::move(market);
    _emit_day_asset_loading_telemetry(load_id, "market_ready",
                                      {{"source", _last_day_asset_stone_source},
                                       {"stones", static_cast<int64_t>(state.generated_stones.size())},
                                       {"pack_path", _last_day_asset_pack_path},
                                       {"pack_error", _last_day_asset_pack_error},
                                       {"pack_format", _last_day_asset_pack_format_version},
                                       {"pack_resident_bytes", _last_day_asset_pack_resident_bytes},
                                       {"stage_msec", _last_day_asset_stone_msec}});
    // Runs after the new market is stored, since the working set is read from the state.
    _evict_stone_texture_caches_for_day_working_set();

    if (SfxService* sfx = _sfx()) co_await sfx->preload_all_sfx_async(frame_budget_msec, band(0.84, 0.02));
    if (!current()) co_return;
    // A renderer may unregister itself while a warm-up waits, so the list is walked by copy.
    const std::vector<DayAssetPresentation*> presentations = _presentations;
    for (DayAssetPresentation* presentation : presentations) {
        // Each renderer is followed by a new check, because the run may be reset during any of
        // these waits.
        co_await presentation->preload_scratch_edge_tile_async(frame_budget_msec, band(0.86, 0.01));
        if (!current()) co_return;
    }
    for (DayAssetPresentation* presentation : presentations) {
        co_await presentation->preload_vfx_async(frame_budget_msec, band(0.87, 0.01));
        if (!current()) co_return;
    }

    _emit_day_asset_loading_telemetry(load_id, "lazy_assets_ready", {{"frames", day_asset_generation_frames}});
    _set_day_asset_progress_for_load(load_id, 0.88, "摆上道具");
    // Gives the new status text a frame to be drawn before the shop is generated.
    co_await scheduler.next_frame();
    if (!current()) co_return;
    day_asset_generation_frames += 1;

    state.shop_items = StoneGenerator::generate_shop_items(state.day, state.run_seed, state.field, state.rogue_items);
    _emit_day_asset_loading_telemetry(load_id, "shop_ready",
                                      {{"shop_items", static_cast<int64_t>(state.shop_items.size())},
                                       {"frames", day_asset_generation_frames}});

    const int64_t loupe_level = state.item_level("loupe");
    if (loupe_level > 0) {
        const int64_t count = static_cast<int64_t>(state.generated_stones.size());
        const int64_t n = count > 1 ? count : 1;
        for (int64_t i = 0; i < count; ++i) {
            if (!current()) co_return;
            // The list is looked at again on each pass because frames go by between stones; the
            // count taken at the start only keeps the progress steps even.
            if (i < static_cast<int64_t>(state.generated_stones.size()) && state.generated_stones[i]) {
                _apply_loupe_appraisal(*state.generated_stones[i], loupe_level);
            }
            // The slice runs from 0.9 to 0.98: with ten stones, the fourth gives 0.9 + 0.4 * 0.08
            // = 0.932.
            _set_day_asset_progress_for_load(
                load_id, 0.9 + static_cast<double>(i + 1) / static_cast<double>(n) * 0.08,
                eng::Log::format("打灯预检 %lld/%lld", static_cast<long long>(i + 1), static_cast<long long>(n)));
            // One frame per stone regardless of the frame budget, so each appraisal shows up in
            // the progress text.
            co_await scheduler.next_frame();
            if (!current()) co_return;
            day_asset_generation_frames += 1;
        }
        _emit_day_asset_loading_telemetry(load_id, "loupe_ready",
                                          {{"loupe_level", loupe_level},
                                           {"stones", static_cast<int64_t>(state.generated_stones.size())},
                                           {"frames", day_asset_generation_frames}});
    }

    // The call that marks the assets ready takes no load id, so this check is what keeps a stale
    // load from declaring a newer day ready.
    if (!current()) co_return;
    _emit_day_asset_loading_telemetry(load_id, "ready",
                                      {{"stones", static_cast<int64_t>(state.generated_stones.size())},
                                       {"shop_items", static_cast<int64_t>(state.shop_items.size())},
                                       {"frames", day_asset_generation_frames}});
    _mark_day_assets_ready(READY_STATUS);
}

// Returns the market without touching the run's lists. An empty result may mean that the load went
// stale, so the caller must check that before using it.
eng::Task<RunState::StoneList> GameService::_generate_day_stones_incremental(int64_t load_id,
                                                                             int64_t frame_budget_msec) {
    eng::Scheduler& scheduler = eng::Scheduler::main();
    const std::weak_ptr<char> life = _life;
    const auto current = [this, &life, load_id] { return !life.expired() && _is_day_asset_load_current(load_id); };
    const auto band = [this, life, load_id](double base, double span) {
        return [this, life, load_id, base, span](double fraction, const std::string& message) {
            if (life.expired()) return;
            // Half of the pack step gives 0.06 + 0.78 * 0.5 = 0.45. The clamp keeps a fraction
            // outside 0 to 1 from leaving the step's slice.
            _set_day_asset_progress_for_load(load_id, base + span * eng::clampf(fraction, 0.0, 1.0), message);
        };
    };

    // The tuning and the copies below are taken before the first wait, so the pack and the
    // generator work from the same day, seed and field even if the state changes in between.
    const std::shared_ptr<const StoneValueTuning> tuning = StoneValueConfig::current_tuning();
    const int64_t supplier_level = state.item_level("supplier_contract");
    const int64_t day = state.day;
    const int64_t run_seed = state.run_seed;
    const eng::Json field = state.field;
    const int64_t start_msec = eng::Clock::ticks_msec();
    // Cleared at the start, so the telemetry never shows pack details left from an earlier load.
    _last_day_asset_stone_source = "none";
    _last_day_asset_pack_path.clear();
    _last_day_asset_pack_error.clear();
    _last_day_asset_pack_format_version = 0;
    _last_day_asset_pack_resident_bytes = 0;
    _last_day_asset_stone_msec = 0;

    if (PackMarketSource* source = _pack_source) {
        // The pack's slice runs from 0.06 to 0.84, which is also where the generator path ends, so
        // the steps that follow start at the same point on either path.
        std::vector<StoneData> stones = co_await source->generate_day_stones_from_pack_async(
            day, run_seed, field, supplier_level, tuning, frame_budget_msec, band(0.06, 0.78));
        if (!current()) co_return RunState::StoneList{};
        // The details of the loaded pack are read only when it delivered stones; otherwise the
        // fields keep their cleared values.
        if (!stones.empty()) {
            _last_day_asset_stone_source = "lmpack";
            _last_day_asset_pack_path = source->last_loaded_pack_path();
            _last_day_asset_pack_format_version = source->last_loaded_pack_format_version();
            _last_day_asset_pack_resident_bytes = source->last_loaded_pack_resident_bytes();
            _last_day_asset_stone_msec = eng::Clock::ticks_msec() - start_msec;
            _set_day_asset_progress_for_load(load_id, 0.84, "好料已到");
            co_return to_stone_list(std::move(stones));
        }
        const std::string error = source->last_error();
        // An empty result without an error goes on to the generator silently. With an error the
        // text is kept for telemetry and the bar returns to 0.06, since the pack may have moved it
        // further.
        if (!error.empty()) {
            _last_day_asset_pack_error = error;
            _set_day_asset_progress_for_load(load_id, 0.06, "临时挑选货源");
        }
    }

    // The masks are loaded in slices here, ahead of the generator, and fill the bar from 0.06 to
    // 0.13.
    co_await StoneMaskLibrary::preload_all_async(frame_budget_msec, band(0.06, 0.07));
    if (!current()) co_return RunState::StoneList{};
    co_await scheduler.next_frame();
    if (!current()) co_return RunState::StoneList{};
    day_asset_generation_frames += 1;

    // The generator gets a raw pointer, which stays valid across its waits because the shared
    // pointer lives in this coroutine's frame.
    std::vector<StoneData> stones = co_await StoneGenerator::generate_day_stones_async(
        day, run_seed, tuning.get(), field, supplier_level, frame_budget_msec, band(0.14, 0.7));
    if (!current()) co_return RunState::StoneList{};
    _last_day_asset_stone_source = "generator";
    // The clock started before the pack was tried, so this time includes a failed pack attempt.
    _last_day_asset_stone_msec = eng::Clock::ticks_msec() - start_msec;
    co_return to_stone_list(std::move(stones));
}

// ---- Renderer caches -----------------------------------------------------------------------------

void GameService::_evict_stone_texture_caches_for_day_working_set() {
    std::vector<const StoneData*> working_set;
    // Owned stones are included along with the market, since they are still drawn after their own
    // market day has passed.
    for (const RunState::StoneList* list : {&state.generated_stones, &state.owned_stones}) {
        for (const auto& stone : *list) {
            if (stone) working_set.push_back(stone.get());
        }
    }
    const std::vector<DayAssetPresentation*> presentations = _presentations;
    // The list holds bare pointers into the run's stones, so it is good only for the length of
    // these calls.
    for (DayAssetPresentation* presentation : presentations) presentation->trim_caches_to_working_set(working_set);
}

// ---- Progress, telemetry and readiness -----------------------------------------------------------

void GameService::_reset_day_asset_progress() {
    // Running loads are not cancelled; the new id makes their checks fail, so they end at their
    // next step and their late progress is ignored.
    _day_asset_load_id += 1;
    day_assets_loading = false;
    day_assets_are_ready = false;
    day_assets_progress = 0.0;
    day_assets_status.clear();
    day_asset_generation_frames = 0;
    day_asset_loading_telemetry.clear();
    // The requests for a save and a start sound are dropped as well, so a caller that wants them
    // must set them after the reset.
    _save_run_after_day_assets_ready = false;
    _last_played_field_id_after_day_assets_ready.clear();
    _play_start_sfx_after_day_assets_ready = false;
}

void GameService::_set_day_asset_progress(double progress, const std::string& message) {
    day_assets_progress = eng::clampf(progress, 0.0, 1.0);
    day_assets_status = message;
    // Emitted after both members are set, with the clamped value, so the listener and the members
    // agree.
    day_assets_progress_changed.emit(day_assets_progress, day_assets_status);
}

void GameService::_set_day_asset_progress_for_load(int64_t load_id, double progress, const std::string& message) {
    // Reports from an outdated load are dropped without a trace, so they cannot move a newer
    // load's bar.
    if (_is_day_asset_load_current(load_id)) _set_day_asset_progress(progress, message);
}

void GameService::_begin_day_asset_loading_telemetry(int64_t load_id, int64_t frame_budget_msec) {
    _day_asset_telemetry_start_msec = eng::Clock::ticks_msec();
    // Starts equal to the start time, so the first record's delta measures from the same moment as
    // its elapsed time.
    _day_asset_telemetry_last_msec = _day_asset_telemetry_start_msec;
    day_asset_loading_telemetry.clear();
    _emit_day_asset_loading_telemetry(load_id, "start",
                                      {{"day", state.day},
                                       {"field_id", _field_id(state.field)},
                                       {"supplier_level", state.item_level("supplier_contract")},
                                       {"run_seed", state.run_seed},
                                       {"frame_budget_msec", frame_budget_msec}});
}

void GameService::_emit_day_asset_loading_telemetry(int64_t load_id, const std::string& stage,
                                                    const eng::Json& extra) {
    // A stale load leaves no record, so the list holds the stages of a single load.
    if (!_is_day_asset_load_current(load_id)) return;
    const int64_t now = eng::Clock::ticks_msec();
    eng::Json record = eng::Json::object();
    record["load_id"] = load_id;
    record["stage"] = stage;
    record["elapsed_msec"] = now - _day_asset_telemetry_start_msec;
    record["delta_msec"] = now - _day_asset_telemetry_last_msec;
    if (extra.is_object()) {
        // Copied after the fixed keys, so an extra field with the same name would replace one of
        // them.
        for (auto it = extra.begin(); it != extra.end(); ++it) record[it.key()] = it.value();
    }
    // Moved forward before the line is printed, so the cost of printing counts towards the next
    // stage.
    _day_asset_telemetry_last_msec = now;
    // The printed line has its keys in alphabetical order; texts from a pack are printed safely.
    const nlohmann::json sorted = record;
    // The replace handler swaps bytes that are not valid UTF-8 for a substitute character; the
    // default handler would throw on them and end the load.
    eng::Log::print(std::string(LOADING_TELEMETRY_PREFIX) + " " +
                    sorted.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    // Moving is fine here because the printed line was made from a separate copy.
    day_asset_loading_telemetry.push_back(std::move(record));
}

void GameService::_leave_day_assets_to_loader() {
    // Emptied at once, so nothing from the previous day can be seen or bought while the loader
    // works.
    state.generated_stones.clear();
    state.shop_items.clear();
    _set_day_asset_progress(0.03, "准备摊位");
}

void GameService::_persist_run_shell_after_loading_frame(int64_t load_id) {
    // The request flag stays set on purpose: the ready step saves again once the market and the
    // shop exist.
    if (!_is_day_asset_load_current(load_id) || !_save_run_after_day_assets_ready) return;
    SaveStore* saves = _saves();
    if (saves && !_last_played_field_id_after_day_assets_ready.empty()) {
        saves->record_last_played_field_id(_last_played_field_id_after_day_assets_ready);
    }
    if (EconomyService* economy = _economy()) economy->flush_diamond_balance();
    autosave_run(false);
}

void GameService::_mark_day_assets_ready(const std::string& status) {
    // Both flags change before the progress signal goes out, so a listener that reacts to 1.0
    // already finds the assets ready.
    day_assets_loading = false;
    day_assets_are_ready = true;
    _set_day_asset_progress(1.0, status);
    if (_play_start_sfx_after_day_assets_ready) {
        if (SfxService* sfx = _sfx()) sfx->play_start_game();
        // Cleared after use, so the sound plays once for each request and not on every later day.
        _play_start_sfx_after_day_assets_ready = false;
    }
    if (_save_run_after_day_assets_ready) {
        SaveStore* saves = _saves();
        if (saves && !_last_played_field_id_after_day_assets_ready.empty()) {
            saves->record_last_played_field_id(_last_played_field_id_after_day_assets_ready);
        }
        if (EconomyService* economy = _economy()) economy->flush_diamond_balance();
        // Passes true, unlike the earlier save of the bare run, as the day's content now exists.
        autosave_run(true);
        _save_run_after_day_assets_ready = false;
        _last_played_field_id_after_day_assets_ready.clear();
    }
    // Emitted last, so listeners start on the day after the save has been attempted and the
    // requests are cleared.
    day_assets_prepared.emit();
}

}  // namespace lm
