// Crafting: the craft status of the selected stone, production of its moulds into jewelry on the display
// shelf, mould updates that announce the stone change, and the resin's crack repair.
#include "data/jewelry_data.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/sfx_service.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "systems/runtime/game_config.h"
#include "systems/runtime/item_config.h"

namespace lm {

namespace {

constexpr const char* RESIN_ITEM_ID = "resin";

bool usable(const StoneData* stone) { return stone && !stone->sold && !stone->processed; }

// The log formats use %lld, which expects long long; int64_t is a different type on some
// platforms.
long long as_ll(int64_t v) { return static_cast<long long>(v); }

}  // namespace

// The two factors multiply, so 1.2 and 1.5 give 1.8. The status and the production both use this
// result, which keeps the quoted total and the finished pieces on the same workmanship.
double GameService::_extra_workmanship() const {
    return ItemConfig::master_craft_multiplier(state.item_level("master_craft")) *
           _permanent_infinite_item_multiplier("permanent_craft_mult");
}

// ---- Craft status --------------------------------------------------------------------------------

CraftStatus GameService::selected_stone_craft_status(bool refresh_evaluations) {
    const int64_t start_usec = eng::Clock::ticks_usec();
    CraftStatus status;
    StoneData* stone = selected_stone.get();
    // An unusable stone gets the default status, without a reason text.
    if (!usable(stone)) return status;

    status.purchase_price = stone->purchase_price;
    status.raw_sell_price = eng::round_half_away(stone->current_value());
    status.raw_vs_purchase = eng::sat_sub(status.raw_sell_price, status.purchase_price);
    // Starting values for the early returns below, where nothing has been priced: a stone bought
    // for 300 shows -300 against its purchase until moulds give it a total.
    status.craft_vs_purchase = -status.purchase_price;
    status.craft_vs_raw_sell = -status.raw_sell_price;
    status.shape_count = static_cast<int64_t>(stone->craft_shapes.size());
    if (stone->opened_ratio < 1.0) {
        status.reason = "先刮完整";
        return status;
    }
    if (stone->craft_shapes.empty()) {
        status.reason = "选择一个模具";
        return status;
    }

    // Without this flag the stored evaluations are used as they stand, which is cheaper but may
    // leave some values pending.
    if (refresh_evaluations) stone->refresh_craft_shape_evaluations();
    const double extra = _extra_workmanship();
    bool pending = false;
    std::string first_invalid_reason;
    bool any_invalid = false;
    for (const auto& shape : stone->craft_shapes) {
        if (!shape->is_valid) {
            // The separate flag is needed because the first bad mould may have an empty reason;
            // testing the text alone would let a later mould's reason take its place.
            if (!any_invalid) first_invalid_reason = shape->invalid_reason;
            any_invalid = true;
            continue;
        }
        // Counted before the pending test, so a mould that fits but has no value yet is not
        // mistaken for an invalid one below.
        status.valid_count += 1;
        // Pending moulds add nothing, so until they are done the total covers only the moulds
        // already valued.
        if (shape->value_pending) {
            pending = true;
            continue;
        }
        const auto blueprint = CraftBlueprintLibrary::get_blueprint(shape->blueprint_id);
        // A blueprint id that the library does not know still gets a price, from the coefficient
        // set for its type.
        const double workmanship =
            blueprint ? blueprint->workmanship_coeff : GameConfig::workmanship_for_type(shape->blueprint_id);
        // Each mould is priced on its own, with its own crack penalty, and the sum saturates at
        // the limit instead of overflowing.
        status.total_price = eng::sat_add(
            status.total_price, JewelryData::price_for(shape->region_value, workmanship * extra, shape->crack_penalty));
    }
    status.value_pending = pending;
    status.craft_vs_purchase = eng::sat_sub(status.total_price, status.purchase_price);
    status.craft_vs_raw_sell = eng::sat_sub(status.total_price, status.raw_sell_price);

    const char* refresh_text = refresh_evaluations ? "true" : "false";
    // Invalid moulds are reported ahead of pending values, because the player has to act on them,
    // while a pending value only needs time.
    if (status.valid_count < status.shape_count) {
        status.reason = first_invalid_reason.empty() ? "挪开重叠的模具" : first_invalid_reason;
        return status;
    }
    const int64_t elapsed = eng::Clock::ticks_usec() - start_usec;
    if (pending) {
        status.reason = "价值计算中…";
        if (elapsed > StoneData::CRAFT_PERF_THRESHOLD_USEC) {
            eng::Log::print(eng::Log::format("[CraftPerf] status(refresh=%s,pending) shapes=%lld elapsed=%lldus",
                                             refresh_text, as_ll(status.shape_count), as_ll(elapsed)));
        }
        return status;
    }
    // Reached only when every mould is valid and has its value; all the earlier returns leave this
    // at its default.
    status.can_produce = true;
    status.reason = "";
    if (elapsed > StoneData::CRAFT_PERF_THRESHOLD_USEC) {
        eng::Log::print(eng::Log::format("[CraftPerf] status(refresh=%s) shapes=%lld elapsed=%lldus", refresh_text,
                                         as_ll(status.shape_count), as_ll(elapsed)));
    }
    return status;
}

// ---- Production ----------------------------------------------------------------------------------

RunState::JewelryList GameService::produce_selected_stone_shapes() {
    const int64_t start_usec = eng::Clock::ticks_usec();
    RunState::JewelryList pieces;
    // A copy of the shared pointer, since the selection is cleared before the method ends.
    const std::shared_ptr<StoneData> stone = selected_stone;
    if (!usable(stone.get())) {
        _toast("没有可制作的原石");
        return pieces;
    }
    if (stone->opened_ratio < 1.0) {
        _toast("先完全开窗才能制作");
        return pieces;
    }
    if (stone->craft_shapes.empty()) {
        _toast("先放个模具");
        return pieces;
    }

    bool any_pending = false;
    for (const auto& shape : stone->craft_shapes) any_pending = any_pending || shape->value_pending;
    // Pieces are priced from the stored values, so pending ones have to be finished first. One
    // pending mould refreshes the whole stone; with none pending the stored results are used.
    if (any_pending) stone->refresh_craft_shape_evaluations();
    const int64_t refresh_usec = eng::Clock::ticks_usec() - start_usec;

    // All moulds are checked before the first piece is made, so one bad mould stops the batch and
    // leaves the shelf, the day's count and the stone unchanged.
    for (const auto& shape : stone->craft_shapes) {
        if (shape->is_valid) continue;
        _toast(shape->invalid_reason.empty() ? "模具无效" : shape->invalid_reason);
        return pieces;
    }

    const int64_t loop_start_usec = eng::Clock::ticks_usec();
    const double extra = _extra_workmanship();
    const bool tutorial = tutorial_run_active || state.tutorial_run;
    for (const auto& shape : stone->craft_shapes) {
        auto piece = std::make_shared<JewelryData>(JewelryData::create_from_shape(*stone, *shape, state.day, extra));
        if (tutorial) {
            // Works as a floor: a tutorial piece worth more keeps its price, while the name is
            // replaced in either case.
            if (piece->sell_price < TUTORIAL_JEWELRY_SELL_PRICE) piece->sell_price = TUTORIAL_JEWELRY_SELL_PRICE;
            piece->jewelry_name = TUTORIAL_JEWELRY_NAME;
        }
        // The shelf and the returned list share the same object, so a change made through one
        // shows in the other.
        state.display_jewelry.push_back(piece);
        pieces.push_back(piece);
    }
    state.jewelry_produced_today += static_cast<int64_t>(pieces.size());
    // Stays owned, moulds and all, until the next day drops it.
    stone->processed = true;

    const int64_t end_usec = eng::Clock::ticks_usec();
    if (end_usec - start_usec > StoneData::CRAFT_PERF_THRESHOLD_USEC) {
        eng::Log::print(eng::Log::format("[CraftPerf] produce n=%lld total=%lldus refresh=%lldus loop=%lldus",
                                         as_ll(static_cast<int64_t>(pieces.size())), as_ll(end_usec - start_usec),
                                         as_ll(refresh_usec), as_ll(end_usec - loop_start_usec)));
    }
    _toast(eng::Log::format("做好 %lld 件，进展柜", as_ll(static_cast<int64_t>(pieces.size()))));
    if (SfxService* sfx = _sfx()) sfx->play_cut_stone();
    // Done after the stone is marked as processed, so the search for the next stone sees that this
    // one is finished.
    selected_stone.reset();
    _select_first_open_stone();
    // Announced last, when the shelf, the count and the selection agree.
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    return pieces;
}

// ---- Mould updates -------------------------------------------------------------------------------

CraftShapeData* GameService::update_craft_shape(int64_t instance_id, eng::Vec2f position, double scale,
                                                double rotation, bool refresh_all, bool fit_only) {
    StoneData* stone = selected_stone.get();
    if (!stone) return nullptr;
    CraftShapeData* shape = stone->update_craft_shape(instance_id, position, scale, rotation, refresh_all, fit_only);
    // Sent after the stone has taken the new placement, so a listener that reads the moulds back
    // gets the updated ones.
    if (EventBus* bus = _bus()) bus->publish_stone_changed(stone);
    return shape;
}

// ---- Resin ---------------------------------------------------------------------------------------

bool GameService::use_resin_on_selected_stone() {
    StoneData* stone = selected_stone.get();
    if (!stone) {
        _toast("先选一块原石");
        return false;
    }
    const int64_t level = state.item_level(RESIN_ITEM_ID);
    if (level <= 0) {
        _toast("还没有魔法胶水");
        return false;
    }
    // With two uses a day the third attempt stops here, as the count is then already 2.
    if (state.item_used_today(RESIN_ITEM_ID) >= ItemConfig::resin_daily_uses(level)) {
        _toast("今日修复裂缝次数已用完");
        return false;
    }
    // A repair counts once per stone, so this check comes before the daily use is spent.
    if (stone->repair_bonus) {
        _toast("这块原石已经修复裂缝");
        return false;
    }
    stone->repair_cracks();
    // Counted before the run change is announced, so a save made in response holds both the repair
    // and the use.
    state.mark_item_used(RESIN_ITEM_ID);
    _toast("魔法胶水生效：这块原石的裂缝已修复");
    if (SfxService* sfx = _sfx()) sfx->play_set_stone();
    if (EventBus* bus = _bus()) {
        bus->publish_stone_changed(stone);
        bus->publish_run_changed();
    }
    return true;
}

}  // namespace lm
