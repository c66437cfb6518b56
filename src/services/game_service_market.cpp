// The day market: purchase price, buying (with lite previews made whole), owned-stone selection and
// loupe appraisal.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/random_stream.h"
#include "services/economy_service.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/pack_market_source.h"
#include "services/sfx_service.h"
#include "systems/runtime/item_config.h"
#include "systems/runtime/stone_value_config.h"

namespace lm {

// Discounts multiply one after the other and the result is rounded once at the end. If the two
// discounts were 0.1 and 0.2, a price of 1000 would become 1000 * 0.9 * 0.8 = 720, not 700. A null
// stone costs 0.
int64_t GameService::effective_stone_price(const StoneData* stone) const {
    if (!stone) return 0;
    double price = static_cast<double>(stone->purchase_price);
    const int64_t bargain = state.item_level("bargain");
    if (bargain > 0) price *= 1.0 - ItemConfig::bargain_discount(bargain);
    // Only a stone that carries badge text gets the supplier discount, and it comes on top of the
    // bargain one.
    if (!stone->market_badge_text.empty()) {
        const double featured = ItemConfig::supplier_featured_channel_discount(state.item_level("supplier_contract"));
        if (featured > 0.0) price *= 1.0 - featured;
    }
    const int64_t rounded = eng::round_half_away(price);
    return rounded > 0 ? rounded : 0;
}

// Returns nullptr for a bad index or when the full stone can't be produced. A stone that is
// already whole, or a preview with no pack source to expand it, comes back unchanged.
std::shared_ptr<StoneData> GameService::_materialize_market_stone_at(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(state.generated_stones.size())) return nullptr;
    std::shared_ptr<StoneData> stone = state.generated_stones[static_cast<size_t>(index)];
    if (!stone || !stone->prebaked_lite_preview || !_pack_source) return stone;
    std::optional<StoneData> full =
        _pack_source->materialize_stone_if_needed(*stone, *StoneValueConfig::current_tuning());
    if (!full) {
        _toast("货源数据异常，请重新进货");
        return nullptr;
    }
    // The full stone takes the preview's place as the same object, so cards and a restored selection
    // that point at the preview now see the whole stone.
    *stone = std::move(*full);
    return stone;
}

// Every check that can refuse comes before the stone changes hands, so a failed purchase leaves it
// in the market. A preview may still have been made whole by then.
bool GameService::buy_stone(int64_t index, const StoneData* shown) {
    if (!_run_accepts(Phase::BUY)) return false;
    if (index < 0 || index >= static_cast<int64_t>(state.generated_stones.size())) return false;
    // The index can go stale when the market list changes; comparing the object makes sure the
    // player buys the stone that was on screen.
    if (shown && state.generated_stones[static_cast<size_t>(index)].get() != shown) return false;
    std::shared_ptr<StoneData> stone = _materialize_market_stone_at(index);
    if (!stone) return false;

    // Priced after the preview is filled in, because that step replaces every field of the stone,
    // including those the price reads.
    const int64_t cost = effective_stone_price(stone.get());
    EconomyService* economy = _economy();
    if (!economy) return false;
    if (!economy->spend(&state, cost)) {
        _toast("现金不够");
        return false;
    }
    // Found again by identity: the cash notice ran listeners that could have touched the market.
    auto& market = state.generated_stones;
    // The local shared pointer keeps the stone alive between leaving the market and joining the
    // owned list.
    market.erase(std::remove(market.begin(), market.end(), stone), market.end());
    state.owned_stones.push_back(stone);
    // The counter only goes up here, so a later purchase gets a higher order number.
    stone->display_order = state.next_stone_display_order;
    state.next_stone_display_order += 1;
    selected_stone = stone;

    _toast(eng::Log::format("买入 %s，花费 %lld", stone->display_name.c_str(), static_cast<long long>(cost)));
    if (SfxService* sfx = _sfx()) sfx->play_get_stone();
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    return true;
}

void GameService::select_owned_stone(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(state.owned_stones.size())) return;
    select_stone(state.owned_stones[static_cast<size_t>(index)]);
}

void GameService::select_stone(const std::shared_ptr<StoneData>& stone) {
    if (!stone) return;
    selected_stone = stone;
    if (SfxService* sfx = _sfx()) sfx->play_click_stone();
    if (EventBus* bus = _bus()) bus->publish_stone_changed(stone.get());
}

// Costs nothing and checks no phase. At level 0 the stone is still marked as checked, but no range
// is worked out.
bool GameService::use_loupe_on_market_stone(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(state.generated_stones.size()) ||
        !state.generated_stones[static_cast<size_t>(index)]) {
        _toast("没有可打灯的原石");
        return false;
    }
    StoneData& stone = *state.generated_stones[static_cast<size_t>(index)];
    const int64_t level = state.item_level("loupe");
    stone.loupe_checked = true;
    stone.loupe_level_used = eng::clampi(level, 0, ItemConfig::max_level());
    if (level > 0) _apply_loupe_appraisal(stone, level);
    _toast("打灯查料完成");
    if (SfxService* sfx = _sfx()) sfx->play_talk();
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    return true;
}

// Builds a range around the reference value, then widens it to hold the true value. With reference
// 1000, error 0.25 and t 0.5, width is 500 and the range 750 to 1250; a true value of 1400 raises
// the top to 1400.
void GameService::_apply_loupe_appraisal(StoneData& stone, int64_t loupe_level) const {
    const double error = ItemConfig::loupe_range_error(loupe_level);
    const int64_t reference = std::max<int64_t>(1, eng::round_half_away(stone.raw_full_appraisal_value()));
    const int64_t truth = std::max<int64_t>(1, eng::round_half_away(stone.true_value));
    // Seeded by the stone and the level alone, so lighting it again gives the same range.
    eng::RandomStream rng(eng::wrap_add(stone.seed, eng::seed_mix(loupe_level, 1009, 47)));
    // The reference sits between a quarter and three quarters of the way up the range, so the
    // midpoint doesn't give it away.
    const double t = rng.next_real(0.25, 0.75);
    const int64_t width =
        std::max<int64_t>(1, eng::to_int64_saturating(std::ceil(static_cast<double>(reference) * error * 2.0)));
    int64_t lower = eng::to_int64_saturating(std::floor(static_cast<double>(reference) - static_cast<double>(width) * t));
    int64_t upper = lower + width;
    // Shifts the whole range up instead of cutting it, which keeps its width: -10 to 30 becomes 1
    // to 41.
    if (lower < 1) {
        upper += 1 - lower;
        lower = 1;
    }
    if (lower > reference) lower = reference;
    if (upper < reference) upper = reference;
    lower = std::min(lower, truth);
    upper = std::max(upper, truth);
    stone.appraised = true;
    stone.appraisal_min_value = lower;
    stone.appraisal_max_value = std::max(lower, upper);
}

}  // namespace lm
