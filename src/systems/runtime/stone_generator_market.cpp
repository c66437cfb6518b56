// The day market: seeded base slots, the early-market guarantee, the featured channel and the
// high-price extras. One assembly coroutine serves both twins: the synchronous one runs it without
// frame breaks (it never suspends), so both give the same stones by construction.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "engine/core/frame_budget.h"
#include "engine/core/numbers.h"
#include "engine/core/scheduler.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/jade_gradient_generator.h"
#include "systems/runtime/stone_generator.h"

namespace lm {

namespace {

int64_t seed_count(const StoneData& s) { return s.bo_count + s.nuo_count + s.dou_count; }
int64_t material_count(const StoneData& s) { return seed_count(s) + s.color_band_count; }
int64_t crack_count(const StoneData& s) { return s.small_crack_count + s.big_crack_count; }
// The divisor is at least 1, so a price of zero yields the true value itself instead of a division
// by zero.
double value_ratio(const StoneData& s) {
    return s.true_value / std::max(1.0, static_cast<double>(s.purchase_price));
}

// The entry of a per-day list for a day: day 1 first, later days the last entry.
double day_entry(const std::vector<double>& list, int64_t day, double fallback) {
    if (list.empty()) return fallback;
    // For three entries, day 1 reads index 0, day 3 index 2 and day 9 index 2 again; day 0 or
    // below reads the first. The empty list must be handled before this, as there is no last entry
    // to clamp to.
    return list[static_cast<size_t>(eng::clampi(day - 1, 0, static_cast<int64_t>(list.size()) - 1))];
}

// ceil(total / n) for a positive n.
int64_t ceil_div(int64_t total, int64_t n) {
    // Integer division drops the remainder, so 7 / 3 gives 2 and the leftover 1 lifts it to 3,
    // while 6 / 3 stays 2. A total of 0 stays 0.
    const int64_t q = total / n;
    return (total % n != 0 && total > 0) ? q + 1 : q;
}

bool approx_equal(double a, double b) {
    // The tolerance grows with the first value but has a fixed minimum: 0.00001 for 0.5, 0.00002
    // for 2.0.
    const double tolerance = std::max(0.00001, std::fabs(a) * 0.00001);
    return std::fabs(a - b) < tolerance;
}

// The format must hold exactly two %lld fields, matching the casts below. Text beyond the buffer
// is cut off, not written past its end.
std::string counted(const char* format, int64_t n, int64_t total) {
    char buf[96];
    std::snprintf(buf, sizeof(buf), format, static_cast<long long>(n), static_cast<long long>(total));
    return buf;
}

// The early-market thresholds of one day on one field.
class EarlyRules {
public:
    EarlyRules(int64_t day, const StoneValueTuning& tuning, const eng::Json& field) {
        // The price limit follows the field's starting cash, not the player's current cash: 1000
        // at a ratio of 0.55 allows 550.
        max_purchase = static_cast<double>(FieldConfig::initial_cash(field)) *
                       day_entry(tuning.early_market_max_purchase_cash_ratios, day, 0.55);
        min_ratio = day_entry(tuning.early_market_min_raw_value_purchase_ratios, day, 0.5);
        max_ratio = day_entry(tuning.early_market_max_raw_value_purchase_ratios, day, 1.0);
    }

    // Tests the minimum ratio but not max_ratio, which settle_candidate and
    // _early_market_candidate_is_bounded apply on their own.
    bool playable(const StoneData& s) const {
        return s.purchase_price > 0 && material_count(s) > 0 && static_cast<double>(s.purchase_price) <= max_purchase &&
               value_ratio(s) >= min_ratio;
    }

    // Ranks stones so that the weakest can be replaced first. The ratio is clamped to 2, so it
    // cannot outweigh the 10 for material, and an unplayable stone reaches at most 14 while a
    // playable one has over 100. At a ratio of 0.8, a playable stone scores 112.8; the same stone
    // priced above the limit scores 10.8.
    double playability_score(const StoneData& s) const {
        if (s.purchase_price <= 0) return -100.0;
        double score = eng::clampf(value_ratio(s), 0.0, 2.0);
        if (material_count(s) > 0) score += 10.0;
        if (static_cast<double>(s.purchase_price) <= max_purchase) score += 2.0;
        if (playable(s)) score += 100.0;
        return score;
    }

    // Lowers the price to the day's share of the starting cash and to what the minimum value ratio allows.
    void make_affordable(StoneData& s) const {
        double ceiling = max_purchase > 0.0 ? max_purchase : std::numeric_limits<double>::infinity();
        // A lower price raises the ratio, so the minimum ratio sets a second ceiling. A true value
        // of 200 with a minimum of 0.5 allows 400, which wins over a cash limit of 550.
        if (min_ratio > 0.0 && s.true_value > 0.0) ceiling = std::min(ceiling, s.true_value / min_ratio);
        // With no usable ceiling the price stays as it was.
        if (std::isinf(ceiling) || !(ceiling > 0.0)) return;
        if (static_cast<double>(s.purchase_price) > ceiling) {
            // Rounding down keeps the price under the ceiling, where rounding up could miss the
            // minimum ratio by a fraction. The exception is a ceiling below 1, where the price
            // stops at 1.
            s.purchase_price = std::max<int64_t>(1, eng::to_int64_saturating(std::floor(ceiling)));
        }
    }

    double max_purchase = 0.0;
    double min_ratio = 0.0;
    double max_ratio = 0.0;
};

// Everything one day's assembly derives before it makes a stone: tunings, profile lists, thresholds.
class DayMarketPlan {
public:
    DayMarketPlan(int64_t day_, int64_t run_seed_, const StoneValueTuning* tuning, const eng::Json& field_,
                  int64_t supplier_level_)
        : day(day_),
          run_seed(run_seed_),
          supplier_level(supplier_level_),
          field(field_),
          base(StoneGenerator::_resolve_tuning(tuning)),
          market(StoneGenerator::_supplier_adjusted_tuning(base, supplier_level)),
          early(day, market, field) {
        // The replacement stones for the early market start from the day's market tuning. Seeds
        // are certain, bands and cracks are raised to at least 0.85, and only tier entries 2 and 3
        // carry weight.
        strict = market.duplicate_runtime();
        strict.seed_water_presence_chance = 1.0;
        strict.color_band_presence_chance = std::max(strict.color_band_presence_chance, 0.85);
        strict.crack_presence_chance = std::max(strict.crack_presence_chance, 0.85);
        strict.base_tier_weights = {0.0, 0.0, 0.7, 0.3, 0.0};
        strict.seed_water_min_count = std::max<int64_t>(strict.seed_water_min_count, 1);

        // Adjusted from base, not from market: market already contains the supplier level, and
        // adjusting it again would apply that level twice.
        const int64_t featured_level = eng::wrap_add(supplier_level, base.featured_channel_supplier_level_bonus);
        featured = StoneGenerator::_supplier_adjusted_tuning(base, featured_level);
        featured.seed_water_presence_chance = std::max(featured.seed_water_presence_chance, 1.0);
        featured.color_band_presence_chance = std::max(featured.color_band_presence_chance, 1.0);
        featured.crack_presence_chance = std::min(featured.crack_presence_chance, 0.2);
        // The factors are written for five entries, so a shorter list is left as it is. Weights of
        // {10, 20, 30, 30, 10} become {20, 30, 13.5, 4.5, 0.8}, which shifts the draw towards the
        // low tiers that valid() accepts.
        if (featured.base_tier_weights.size() >= 5) {
            static constexpr double FACTORS[5] = {2.0, 1.5, 0.45, 0.15, 0.08};
            for (size_t i = 0; i < 5; ++i) featured.base_tier_weights[i] *= FACTORS[i];
        }
        // Copied after the edits above, so the fallback inherits the certain seeds and bands.
        // Removing cracks and limiting the weights to the first two tiers makes valid() easier to
        // meet.
        featured_fallback = featured.duplicate_runtime();
        featured_fallback.crack_presence_chance = 0.0;
        featured_fallback.base_tier_weights = {80.0, 20.0, 0.0, 0.0, 0.0};

        // A negative bonus counts as zero here, unlike the featured bonus above, which is added as
        // given.
        const int64_t high_level =
            eng::wrap_add(supplier_level, std::max<int64_t>(0, base.high_price_supplier_level_bonus));
        high_price = StoneGenerator::_supplier_adjusted_tuning(base, high_level);

        // Each profile list must use the same level as the tuning it is paired with in assemble.
        market_profiles = JadeGradientGenerator::color_profiles_for_supplier_level(supplier_level);
        featured_profiles = JadeGradientGenerator::color_profiles_for_supplier_level(featured_level);
        high_price_profiles = JadeGradientGenerator::color_profiles_for_supplier_level(high_level);
    }

    // ---- Base slots ----
    std::vector<int64_t> slot_seeds() const {
        // One stream gives the stone count and then one draw per slot, so an added or reordered
        // draw would change the stones of every later slot. The supplier level is not part of
        // these seeds.
        eng::RandomStream counts(eng::seed_mix(day, 7919, run_seed));
        const int64_t n = std::max<int64_t>(
            0, counts.next_int(FieldConfig::daily_stone_min_count(field), FieldConfig::daily_stone_max_count(field)));
        std::vector<int64_t> seeds;
        for (int64_t slot = 0; slot < n; ++slot) {
            const int64_t draw = counts.next_int(0, 9999);
            int64_t seed = eng::seed_mix(day, 10000, run_seed);
            seed = eng::wrap_add(seed, eng::wrap_add(eng::wrap_mul(slot, 977), draw));
            seeds.push_back(StoneGenerator::_market_stone_seed(seed));
        }
        return seeds;
    }

    // ---- Early-market guarantee ----
    int64_t required(size_t list_size) const {
        // A setting of 3 with two stones on the market requires 2, since the list cannot hold more
        // playable stones than it has slots.
        return eng::clampi(market.early_market_min_playable_stones, 0, static_cast<int64_t>(list_size));
    }
    bool guarantee_applies(size_t list_size) const {
        return list_size > 0 && market.early_market_guarantee_enabled && day >= 1 &&
               day <= market.early_market_guarantee_days && required(list_size) > 0;
    }
    int64_t playable_count(const std::vector<StoneData>& list) const {
        return std::count_if(list.begin(), list.end(), [&](const StoneData& s) { return early.playable(s); });
    }
    // Ties go to the lowest slot because the comparison is strict. An empty list also returns 0,
    // so callers need a non-empty one, which guarantee_applies ensures.
    size_t least_playable_slot(const std::vector<StoneData>& list) const {
        size_t best = 0;
        for (size_t i = 1; i < list.size(); ++i) {
            if (early.playability_score(list[i]) < early.playability_score(list[best])) best = i;
        }
        return best;
    }
    // Slot and attempt both enter the seed, so a second attempt on the same slot draws another
    // stone instead of repeating the rejected one.
    int64_t early_candidate_seed(size_t slot, int64_t attempt) const {
        int64_t seed = eng::seed_mix(day, 1000003, run_seed);
        seed = eng::wrap_add(seed, eng::wrap_mul(static_cast<int64_t>(slot), 10007));
        seed = eng::wrap_add(seed, eng::wrap_add(eng::wrap_mul(attempt, 1009), 811));
        return StoneGenerator::_market_stone_seed(seed);
    }
    // Caps the candidate's upside, makes it affordable, then places it, or price-caps the cheapest
    // stone with material in its stead when the candidate still is not playable.
    void settle_candidate(std::vector<StoneData>& list, size_t slot, StoneData candidate) const {
        // Raises the price until the ratio is no more than max_ratio: a true value of 900 with a
        // maximum of 1.5 needs at least 600. The 0.01 prevents division by zero. The ceiling comes
        // afterwards and so has the last word, even where it pushes the ratio back above the
        // maximum.
        const double floor_price = std::ceil(candidate.true_value / std::max(0.01, early.max_ratio));
        candidate.purchase_price = std::max(candidate.purchase_price, eng::to_int64_saturating(floor_price));
        early.make_affordable(candidate);
        if (early.playable(candidate)) {
            list[slot] = std::move(candidate);
            return;
        }
        // Looks through the whole list, so the stone repriced below may stand in a slot other than
        // the one given, and the candidate is then discarded.
        std::optional<size_t> cheapest;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].purchase_price <= 0 || material_count(list[i]) <= 0) continue;
            if (!cheapest || list[i].purchase_price < list[*cheapest].purchase_price) cheapest = i;
        }
        if (cheapest) {
            early.make_affordable(list[*cheapest]);
        } else {
            // Reached when no listed stone has both a price and material, so there is nothing
            // worth repricing.
            list[slot] = std::move(candidate);
        }
    }

    // ---- Featured channel ----
    struct Requirements {
        int64_t min_seed = 2;
        int64_t min_color = 1;
        int64_t crack_limit = 0;
    };

    bool featured_enabled(const std::vector<StoneData>& list) const {
        return !list.empty() && base.featured_channel_refresh_enabled;
    }
    size_t featured_slot(const std::vector<StoneData>& list) const {
        // Playable stones are shielded only when losing one would break the guarantee. With 2
        // required, a list with 2 playable stones protects both, while a list with 3 lets any slot
        // be replaced.
        const bool protect = guarantee_applies(list.size()) && playable_count(list) <= required(list.size());
        std::optional<size_t> best;
        double best_score = 0.0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (protect && early.playable(list[i])) continue;
            const StoneData& s = list[i];
            // The lowest score is given up. A tier 4 stone with one material layer, a ratio of 0.6
            // and two cracks scores 0 + 2 + 0.6 - 8 = -5.4; a crack-free tier 1 stone with the
            // same layer and ratio scores 26.6.
            const double score = static_cast<double>((4 - s.base_tier) * 8 + material_count(s) * 2) + value_ratio(s) -
                                 static_cast<double>(crack_count(s) * 4);
            if (!best || score < best_score) {
                best = i;
                best_score = score;
            }
        }
        // If every stone is shielded, the first slot is used.
        return best.value_or(0);
    }
    // Sets the bar from the day's averages, so the featured stone at least matches its neighbours.
    // Four stones with 10 seeds, 3 bands and 9 cracks ask for 3 seeds and 1 band and allow ceil(9
    // / 4) - 1 = 2 cracks, before the featured tuning's maximum counts are applied.
    Requirements requirements(const std::vector<StoneData>& list) const {
        int64_t seeds = 0;
        int64_t colors = 0;
        int64_t cracks = 0;
        for (const StoneData& s : list) {
            seeds += seed_count(s);
            colors += s.color_band_count;
            cracks += crack_count(s);
        }
        const int64_t n = std::max<int64_t>(1, static_cast<int64_t>(list.size()));
        Requirements r;
        r.min_seed = ceil_div(seeds, n);
        if (r.min_seed < 2) {
            r.min_seed = 2;
        } else if (r.min_seed > featured.seed_water_max_count) {
            r.min_seed = featured.seed_water_max_count;
        }
        r.min_color = ceil_div(colors, n);
        if (r.min_color < 1) {
            r.min_color = 1;
        } else if (r.min_color > featured.color_band_max_count) {
            r.min_color = featured.color_band_max_count;
        }
        // One less than the rounded-up average, but not below zero, so a list with few cracks
        // demands a stone with none.
        r.crack_limit = std::max<int64_t>(0, ceil_div(cracks, n) - 1);
        return r;
    }
    static bool valid(const StoneData& s, const Requirements& r) {
        return s.base_tier <= 1 && seed_count(s) >= r.min_seed && s.color_band_count >= r.min_color &&
               crack_count(s) <= r.crack_limit;
    }
    // Ranks attempts that failed valid(). A tier 1 stone with one BO, two DOU, one band and one
    // crack scores 36 + 6 + 2 + 8 - 5 = 47.
    static int64_t featured_score(const StoneData& s) {
        return (4 - s.base_tier) * 12 + s.bo_count * 6 + s.nuo_count * 3 + s.dou_count +
               (seed_count(s) + s.color_band_count) * 2 - crack_count(s) * 5;
    }
    // At least one attempt, whatever the setting. The assembly relies on this to have a best stone
    // when both the attempts and the fallback fail.
    int64_t featured_attempts() const { return std::max<int64_t>(1, base.featured_channel_candidate_attempts); }
    int64_t featured_seed(size_t slot, int64_t attempt) const {
        int64_t seed = eng::seed_mix(day, 2000003, run_seed);
        seed = eng::wrap_add(seed, eng::wrap_mul(static_cast<int64_t>(slot), 20011));
        // The pick term (× 3001) is always 0 in this assembly.
        seed = eng::wrap_add(seed, eng::wrap_add(eng::wrap_mul(attempt, 917), 20260528));
        return StoneGenerator::_market_stone_seed(seed);
    }

    // ---- High-price extras ----
    int64_t extra_seed(size_t slot, int64_t extra) const {
        int64_t seed = eng::seed_mix(day, 2200003, run_seed);
        seed = eng::wrap_add(seed, eng::wrap_mul(supplier_level, 811));
        seed = eng::wrap_add(seed, eng::wrap_mul(static_cast<int64_t>(slot), 23011));
        seed = eng::wrap_add(seed, eng::wrap_add(eng::wrap_mul(extra, 3331), 20260621));
        return StoneGenerator::_market_stone_seed(seed);
    }

    int64_t day;
    int64_t run_seed;
    int64_t supplier_level;
    eng::Json field;
    StoneValueTuning base;
    StoneValueTuning market;
    StoneValueTuning strict;
    StoneValueTuning featured;
    StoneValueTuning featured_fallback;
    StoneValueTuning high_price;
    std::vector<JadeColorProfile> market_profiles;
    std::vector<JadeColorProfile> featured_profiles;
    std::vector<JadeColorProfile> high_price_profiles;
    // Members are initialised in the order declared here, not in the order of the constructor's
    // list. This one reads market and field, and market reads base, so it must stay below all
    // three.
    EarlyRules early;
};

// How the assembly runs: the synchronous twin makes stones at once and never breaks frames.
struct AssemblyMode {
    bool frame_breaks = false;
    int64_t frame_budget_msec = 0;
    StoneGenerator::ProgressCallback progress;
};

// Wraps an already made stone in a task, so the assembly can await both kinds in the same way. The
// stone is made without a suspension.
eng::Task<StoneData> ready_stone(int64_t seed, int64_t slot, const StoneValueTuning* tuning,
                                 const std::vector<JadeColorProfile>* profiles) {
    co_return StoneGenerator::generate_stone(seed, slot, tuning, *profiles);
}

// The plan outlives every stone task, so tunings and profile lists are passed by address.
eng::Task<StoneData> make_stone(const AssemblyMode& mode, int64_t seed, size_t slot, const StoneValueTuning& tuning,
                                const std::vector<JadeColorProfile>& profiles) {
    // This function is no coroutine itself; it hands back one of two tasks, and the assembly
    // awaits it.
    if (!mode.frame_breaks) return ready_stone(seed, static_cast<int64_t>(slot), &tuning, &profiles);
    return StoneGenerator::generate_stone_async(seed, static_cast<int64_t>(slot), &tuning, mode.frame_budget_msec,
                                                profiles);
}

// In the synchronous mode the body runs to its end without suspending, which generate_day_stones
// depends on.
eng::Task<> frame_break(const AssemblyMode& mode) {
    if (mode.frame_breaks) co_await eng::Scheduler::main().next_frame();
}

// The order of stages matters: base slots fill the list, the guarantee repairs it, the featured
// stone replaces one slot while respecting that repair, and the extras go on the end. Field, mode
// and plan live in the coroutine frame, so they last across frame breaks; the tuning pointer is
// read just while the plan is built.
eng::Task<std::vector<StoneData>> assemble(int64_t day, int64_t run_seed, const StoneValueTuning* tuning,
                                           eng::Json field, int64_t supplier_level, AssemblyMode mode) {
    const DayMarketPlan plan(day, run_seed, tuning, field, supplier_level);
    auto report = [&](double fraction, const std::string& message) {
        StoneGenerator::_emit_progress(mode.progress, fraction, message);
    };
    std::vector<StoneData> list;

    // Base slots.
    const std::vector<int64_t> seeds = plan.slot_seeds();
    const int64_t count = static_cast<int64_t>(seeds.size());
    for (int64_t slot = 0; slot < count; ++slot) {
        // Dividing by count + 1 keeps this stage below 1: four stones report 0, 0.2, 0.4 and 0.6.
        report(static_cast<double>(slot) / static_cast<double>(std::max<int64_t>(1, count + 1)),
               counted("挑原石 %lld/%lld", slot + 1, count));
        list.push_back(co_await make_stone(mode, seeds[static_cast<size_t>(slot)], static_cast<size_t>(slot),
                                           plan.market, plan.market_profiles));
        co_await frame_break(mode);
    }

    // Early-market guarantee. The required count bounds the attempts.
    if (plan.guarantee_applies(list.size())) {
        const int64_t required = plan.required(list.size());
        int64_t playable = plan.playable_count(list);
        for (int64_t attempt = 0; playable < required && attempt < required; ++attempt) {
            report(0.76 + 0.22 * static_cast<double>(attempt) / static_cast<double>(std::max<int64_t>(1, required)),
                   "整理早市货摊");
            // Chosen anew on each attempt, because the previous one may have replaced or repriced
            // a stone and changed which is weakest.
            const size_t slot = plan.least_playable_slot(list);
            StoneData candidate = co_await make_stone(mode, plan.early_candidate_seed(slot, attempt), slot, plan.strict,
                                                      plan.market_profiles);
            plan.settle_candidate(list, slot, std::move(candidate));
            // Counted again from the list instead of adding one, since settling a candidate does
            // not promise another playable stone.
            playable = plan.playable_count(list);
            co_await frame_break(mode);
        }
        report(0.98, "早市货摊就绪");
    }
    // Taken before the extras are added, as their number is a share of the base stones. The
    // featured stage replaces a stone, so it leaves this count valid.
    const int64_t base_count = static_cast<int64_t>(list.size());

    // Featured channel: the first valid attempt, else a valid fallback, else the best-scoring attempt.
    if (plan.featured_enabled(list)) {
        report(0.96, "筛直售好货");
        const size_t slot = plan.featured_slot(list);
        // Computed before the replacement, so the stone about to be removed still counts in the
        // averages.
        const DayMarketPlan::Requirements req = plan.requirements(list);
        const int64_t attempts = plan.featured_attempts();
        std::optional<StoneData> chosen;
        std::optional<StoneData> best;
        int64_t best_score = 0;
        for (int64_t attempt = 0; attempt < attempts; ++attempt) {
            StoneData stone =
                co_await make_stone(mode, plan.featured_seed(slot, attempt), slot, plan.featured, plan.featured_profiles);
            if (DayMarketPlan::valid(stone, req)) {
                chosen = std::move(stone);
                break;
            }
            const int64_t score = DayMarketPlan::featured_score(stone);
            // The strict comparison keeps the earliest of equal scores. The stone is moved away
            // here, so it must not be read afterwards.
            if (!best || score > best_score) {
                best_score = score;
                best = std::move(stone);
            }
            co_await frame_break(mode);
        }
        if (!chosen) {
            // The loop used attempts 0 to attempts - 1, so passing attempts itself continues the
            // sequence with an unused index.
            StoneData fallback = co_await make_stone(mode, plan.featured_seed(slot, attempts), slot,
                                                     plan.featured_fallback, plan.featured_profiles);
            if (DayMarketPlan::valid(fallback, req)) {
                chosen = std::move(fallback);
            } else {
                // Holds a stone by now: with at least one attempt and none valid, the first one
                // has filled it. The lines below dereference chosen on that ground.
                chosen = std::move(best);
            }
        }
        chosen->market_badge_text = StoneGenerator::FEATURED_CHANNEL_BADGE_TEXT;
        chosen->market_badge_note = StoneGenerator::FEATURED_CHANNEL_BADGE_NOTE;
        list[slot] = std::move(*chosen);
        report(0.98, "直售石上架");
    }

    // High-price extras, after the base slots.
    const int64_t extras = StoneGenerator::high_price_extra_count(base_count, &plan.base);
    for (int64_t e = 0; e < extras; ++e) {
        report(0.98 + 0.02 * static_cast<double>(e) / static_cast<double>(std::max<int64_t>(1, extras)),
               counted("加挑高价货 %lld/%lld", e + 1, extras));
        // Numbering continues after the base stones: with eight of them, the first extra takes
        // slot 8. Read before the stone is appended, it equals the index the stone will get.
        const size_t slot = list.size();
        StoneData stone =
            co_await make_stone(mode, plan.extra_seed(slot, e), slot, plan.high_price, plan.high_price_profiles);
        // Raises or lowers the price after generation and leaves the true value alone, so a
        // multiplier above 1 makes the stone a worse bargain.
        StoneGenerator::apply_high_price_extra_multiplier(&stone, day, run_seed, supplier_level,
                                                          static_cast<int64_t>(slot), &plan.base);
        list.push_back(std::move(stone));
        co_await frame_break(mode);
    }
    if (extras > 0) report(1.0, "高价货上架");
    report(1.0, "原石备齐");
    co_return list;
}

}  // namespace

std::vector<StoneData> StoneGenerator::generate_day_stones(int64_t day, int64_t run_seed,
                                                           const StoneValueTuning* tuning, const eng::Json& field,
                                                           int64_t supplier_level) {
    // Without frame breaks nothing in the assembly suspends, so the task has finished here.
    eng::Task<std::vector<StoneData>> task = assemble(day, run_seed, tuning, field, supplier_level, AssemblyMode{});
    return std::move(task.result());
}

// Field and callback are moved into the task, but the tuning remains a bare pointer: if not null,
// it must stay valid until the assembly has built its plan.
eng::Task<std::vector<StoneData>> StoneGenerator::generate_day_stones_async(int64_t day, int64_t run_seed,
                                                                            const StoneValueTuning* tuning,
                                                                            eng::Json field, int64_t supplier_level,
                                                                            int64_t frame_budget_msec,
                                                                            ProgressCallback progress) {
    return assemble(day, run_seed, tuning, std::move(field), supplier_level,
                    AssemblyMode{true, frame_budget_msec, std::move(progress)});
}

// Rounds the share to the nearest whole stone, but a positive share yields at least one. Eight
// stones at 0.2 give floor(1.6 + 0.5) = 2; three at 0.1 give floor(0.8) = 0, raised to 1.
int64_t StoneGenerator::high_price_extra_count(int64_t base_count, const StoneValueTuning* tuning) {
    if (base_count <= 0 || tuning == nullptr) return 0;
    const double share = std::max(0.0, tuning->high_price_extra_share);
    if (share == 0.0) return 0;
    return std::max<int64_t>(1, eng::to_int64_saturating(std::floor(static_cast<double>(base_count) * share + 0.5)));
}

double StoneGenerator::high_price_extra_multiplier(int64_t day, int64_t run_seed, int64_t supplier_level,
                                                   int64_t slot_index, const StoneValueTuning* tuning) {
    if (tuning == nullptr) return 1.0;
    // The range is put in order first: a negative minimum becomes 0 and a maximum below the
    // minimum is lifted to it, so the draw gets lo no greater than hi.
    const double lo = std::max(0.0, tuning->high_price_min_multiplier);
    const double hi = std::max(lo, tuning->high_price_max_multiplier);
    if (approx_equal(lo, hi)) return lo;
    // A fresh stream from the arguments makes the multiplier repeatable: the same day, run, level,
    // slot and tuning give the same result, whatever was drawn before.
    int64_t seed = eng::seed_mix(day, 35771, run_seed);
    seed = eng::wrap_add(seed, eng::wrap_mul(supplier_level, 811));
    seed = eng::wrap_add(seed, eng::wrap_add(eng::wrap_mul(slot_index, 977), 2026062101));
    eng::RandomStream rng(seed);
    return rng.next_real(lo, hi);
}

void StoneGenerator::apply_high_price_extra_multiplier(StoneData* stone, int64_t day, int64_t run_seed,
                                                       int64_t supplier_level, int64_t slot_index,
                                                       const StoneValueTuning* tuning) {
    if (stone == nullptr || tuning == nullptr) return;
    const double multiplier = high_price_extra_multiplier(day, run_seed, supplier_level, slot_index, tuning);
    // The price stays at 1 or more even with a multiplier of 0; 1200 at 1.5 becomes 1800. Each
    // call multiplies the current price, so a second call on the same stone would compound it.
    stone->purchase_price =
        std::max<int64_t>(1, eng::round_half_away(static_cast<double>(stone->purchase_price) * multiplier));
}

// The answer is fixed by day, run and supplier level, so asking again does not roll again. A
// chance of 0.25 says yes when the draw falls below 0.25.
bool StoneGenerator::_featured_channel_should_add_extra(int64_t day, int64_t run_seed, int64_t supplier_level,
                                                        const StoneValueTuning* tuning) {
    const StoneValueTuning resolved = _resolve_tuning(tuning);
    int64_t seed = eng::seed_mix(day, 31337, run_seed);
    seed = eng::wrap_add(seed, eng::wrap_add(eng::wrap_mul(supplier_level, 271), 2026052801));
    eng::RandomStream rng(seed);
    return rng.next_u01() < resolved.featured_channel_extra_chance;
}

// Stricter than playable(): it also limits the number of material layers and the ratio from above,
// which rejects stones that are too good a bargain for the day.
bool StoneGenerator::_early_market_candidate_is_bounded(const StoneData& stone, int64_t day,
                                                        const StoneValueTuning& tuning, const eng::Json& field) {
    const EarlyRules rules(day, tuning, field);
    return rules.playable(stone) && material_count(stone) <= tuning.early_market_max_material_layers &&
           value_ratio(stone) <= rules.max_ratio;
}

int64_t StoneGenerator::_market_stone_seed(int64_t raw_seed) {
    // Keeps the low 32 bits, so the result lies between 0 and 4294967295. The unsigned step makes
    // this hold for negative sums as well: -1 becomes 4294967295, and 4294967301 becomes 5.
    return static_cast<int64_t>(static_cast<uint64_t>(raw_seed) & 0xFFFFFFFFull);
}

}  // namespace lm
