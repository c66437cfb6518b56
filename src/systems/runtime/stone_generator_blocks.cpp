// Block contents and values of a stone: which scratch blocks lie inside it, what each holds (by the
// baked coverage masks and crack polylines, else by the layers' value points), and the quality bonus,
// purchase price and true value that follow.
#include <algorithm>
#include <cmath>

#include "engine/core/frame_budget.h"
#include "engine/core/numbers.h"
#include "systems/runtime/stone_generator.h"
#include "systems/runtime/stone_mask_library.h"
#include "systems/runtime/stone_variant_mask_library.h"

namespace lm {

namespace {

using Layer = StoneLayerData;

// Refuses an id the block already holds, so reaching one crack point twice leaves one reference.
// The same id can still sit in other blocks' lists, which is why _calculate_values merges them
// before counting.
void add_ref(std::vector<int64_t>& refs, int64_t id) {
    if (std::find(refs.begin(), refs.end(), id) == refs.end()) refs.push_back(id);
}

// Tests the layout before the subtype, so a colour band's subtype has no effect, and a subtype
// other than BO or NUO lands in the DOU count. Cracks must be kept away from here: classify_legacy
// checks is_crack() first, and the mask pass gives cracks a branch of their own.
void count_seed_or_band(const Layer& layer, StoneBlockStats& block) {
    if (layer.layout_type == Layer::LayoutType::COLOR_BAND) {
        ++block.color_band_count;
    } else if (layer.subtype == Layer::SeedSubtype::BO) {
        ++block.bo_count;
    } else if (layer.subtype == Layer::SeedSubtype::NUO) {
        ++block.nuo_count;
    } else {
        ++block.dou_count;
    }
}

// Counts once per value point within reach, so a block near three points of one blob gains 3.
void classify_legacy(const StoneData& stone, const eng::Vec2f& center, StoneBlockStats& block) {
    for (size_t li = 0; li < stone.layers.size(); ++li) {
        const Layer& layer = stone.layers[li];
        const bool known = layer.layout_type == Layer::LayoutType::SEED_WATER ||
                           layer.layout_type == Layer::LayoutType::COLOR_BAND || layer.is_crack();
        // Without this skip, a layer of another layout would fall through to count_seed_or_band
        // and be counted as a seed by its subtype.
        if (!known) continue;
        for (size_t pi = 0; pi < layer.value_points.size(); ++pi) {
            const eng::Vec3f& p = layer.value_points[pi];
            const double dx = static_cast<double>(p.x) - center.x;
            const double dy = static_cast<double>(p.y) - center.y;
            // The point's z is its reach, with the edge included. A centre 0.03 across and 0.04
            // down from the point is 0.05 away: a reach of 0.06 takes it, a reach of 0.04 does
            // not.
            if (std::sqrt(dx * dx + dy * dy) > static_cast<double>(p.z)) continue;
            if (layer.is_crack()) {
                // The id depends on the layer and point indices alone, so one point yields the
                // same id in each block it touches, while two points of one crack yield separate
                // ids.
                const int64_t id = eng::seed_mix(static_cast<int64_t>(li), 1000, static_cast<int64_t>(pi));
                add_ref(layer.crack_size == Layer::CrackSize::SMALL ? block.small_crack_refs : block.big_crack_refs, id);
            } else {
                count_seed_or_band(layer, block);
            }
        }
    }
}

// Blocks whose centres lie in a jade layer's rotated sprite box, edges included, clamped to the grid.
struct BlockRange {
    // The default range ends before it starts, so a loop over it does nothing.
    int64_t x0 = 0, x1 = -1, y0 = 0, y1 = -1;
};

BlockRange examined_blocks(const Layer& layer, const StoneValueTuning& tuning) {
    const eng::Rect2f box = StoneMaskLibrary::layer_bounds_uv(layer, eng::Vec2f(0.0f, 0.0f), tuning);
    const double bx = static_cast<double>(StoneVariantMaskLibrary::block_count_x());
    const double by = static_cast<double>(StoneVariantMaskLibrary::block_count_y());
    const double left = box.position.x;
    const double top = box.position.y;
    const double right = static_cast<double>(box.position.x) + box.size.x;
    const double bottom = static_cast<double>(box.position.y) + box.size.y;
    BlockRange r;
    // A centre sits half a block in, hence the 0.5. With 10 blocks across, a box from 0.23 to 0.47
    // gives ceil(1.8) = 2 and floor(4.2) = 4, the blocks centred at 0.25, 0.35 and 0.45. A box
    // starting at 1.2 gives x0 = 12 against x1 = 9, an empty range.
    r.x0 = std::max<int64_t>(0, eng::to_int64_saturating(std::ceil(left * bx - 0.5)));
    r.x1 = std::min<int64_t>(static_cast<int64_t>(bx) - 1, eng::to_int64_saturating(std::floor(right * bx - 0.5)));
    r.y0 = std::max<int64_t>(0, eng::to_int64_saturating(std::ceil(top * by - 0.5)));
    r.y1 = std::min<int64_t>(static_cast<int64_t>(by) - 1, eng::to_int64_saturating(std::floor(bottom * by - 0.5)));
    return r;
}

// One mask-classified block; false when the block is outside and was passed over.
bool classify_mask_block(const Layer& layer, const StoneMaskLibrary::MaskSampleContext& ctx, size_t index,
                         const std::vector<uint8_t>& inside, std::vector<StoneBlockStats>& blocks, double threshold) {
    // The result reports whether the block was examined, not whether it was counted: an inside
    // block below the threshold still returns true, so the caller checks its frame budget after
    // sampling work and skips that check for outside blocks.
    if (inside[index] == 0) return false;
    const eng::Vec2f& center = StoneVariantMaskLibrary::block_centers()[index];
    if (StoneMaskLibrary::sample_mask_context_coverage(ctx, center) >= threshold) count_seed_or_band(layer, blocks[index]);
    return true;
}

}  // namespace

void StoneGenerator::_build_block_stats(StoneData& stone, const StoneValueTuning& tuning) {
    // With no budget the pass never suspends, so it has finished when the call returns; one body
    // serves both twins and their records cannot drift apart.
    eng::Task<> pass = _build_block_stats_async(stone, tuning.duplicate_runtime(), 0);
}

// Works in three passes: one record per block, then counts and crack references layer by layer,
// then values from the finished counts. The stone is held by reference and must outlive the task,
// with its layers left alone while the task is suspended; the tuning is a copy, so the caller's
// may go.
eng::Task<> StoneGenerator::_build_block_stats_async(StoneData& stone, StoneValueTuning tuning,
                                                     int64_t frame_budget_msec) {
    // Dropped before the first suspension, so no memo computed from the old records remains while
    // new ones are being built.
    stone._invalidate_appraisal_memo();
    stone.block_stats.clear();
    const size_t count = static_cast<size_t>(StoneVariantMaskLibrary::block_count());
    const auto& centers = StoneVariantMaskLibrary::block_centers();

    // Setup: one record per block, with the inside test in the same loop when no silhouette serves.
    // Inside blocks come from the variant's silhouette when present, else from the stone's own inside
    // test (the polar outline during generation, the scratch mask once it has one).
    eng::FrameBudget budget(frame_budget_msec);
    const StoneVariantMaskLibrary::Record rec = StoneVariantMaskLibrary::data_for_variant(stone.variant_index);
    // A silhouette of another size is ignored, because its entries are read by the same index as
    // the block centres.
    const bool from_silhouette = rec && rec->inside_blocks.size() == count;
    std::vector<uint8_t> inside = from_silhouette ? rec->inside_blocks : std::vector<uint8_t>(count, 0);
    stone.block_stats.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (!from_silhouette) inside[i] = stone.is_inside_mask(centers[i]) ? 1 : 0;
        // Outside blocks get a record too. Records, centres and inside flags share one index, and
        // leaving gaps would shift every later block.
        stone.block_stats.emplace_back();
        co_await budget.yield_if_spent();
    }

    budget.restart();
    if (StoneMaskLibrary::has_baked_assets()) {
        const int64_t bx = StoneVariantMaskLibrary::block_count_x();
        const int64_t by = StoneVariantMaskLibrary::block_count_y();
        for (size_t li = 0; li < stone.layers.size(); ++li) {
            const Layer& layer = stone.layers[li];
            if (layer.is_crack()) {
                // Cracks take their own route with the whole frame budget handed over, so this
                // pass restarts its count afterwards instead of charging itself for that time.
                co_await StoneMaskLibrary::append_crack_refs_for_blocks_async(
                    layer, static_cast<int64_t>(li), inside, bx, by, stone.block_stats, tuning, frame_budget_msec);
                budget.restart();
                continue;
            }
            const auto ctx = StoneMaskLibrary::mask_sample_context_for_layer(layer, tuning);
            // A layer without a sampling context adds nothing to any block.
            if (!ctx) continue;
            const BlockRange r = examined_blocks(layer, tuning);
            for (int64_t y = r.y0; y <= r.y1; ++y) {
                for (int64_t x = r.x0; x <= r.x1; ++x) {
                    // The index is row by row: on a grid 10 wide, x = 3 and y = 2 is block 23.
                    // Since ranges are clamped to the grid, it stays within the records.
                    if (classify_mask_block(layer, *ctx, static_cast<size_t>(y * bx + x), inside, stone.block_stats,
                                            tuning.mask_coverage_threshold)) {
                        co_await budget.yield_if_spent();
                    }
                }
            }
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            if (inside[i] == 0) continue;
            classify_legacy(stone, centers[i], stone.block_stats[i]);
            co_await budget.yield_if_spent();
        }
    }

    budget.restart();
    for (size_t i = 0; i < count; ++i) {
        if (inside[i] == 0) continue;
        // Must follow the layer passes, since a block's value rests on its counts from all layers
        // together. Outside blocks keep the default value.
        stone.block_stats[i].revealed_value = _block_value(stone.block_stats[i], tuning, stone.base_tier);
        co_await budget.yield_if_spent();
    }
}

// Classifies a single block by the same choice of route as the full pass. The legacy route ignores
// the half size and makes no inside test, and it adds to the record it is given, so a used record
// would be counted twice.
void StoneGenerator::_classify_block_center(const StoneData& stone, const eng::Vec2f& block_center,
                                            const eng::Vec2f& block_half, StoneBlockStats& block,
                                            const StoneValueTuning& tuning) {
    if (StoneMaskLibrary::has_baked_assets()) {
        StoneMaskLibrary::classify_block_center(stone, block_center, block_half, block, tuning);
    } else {
        classify_legacy(stone, block_center, block);
    }
}

double StoneGenerator::_block_value(const StoneBlockStats& block, const StoneValueTuning& tuning, int64_t base_tier) {
    return tuning.block_value_for_counts(block.bo_count, block.nuo_count, block.dou_count, block.color_band_count,
                                         base_tier);
}

// Uses the stone's own totals, not block counts. DOU seeds earn nothing, and small and big cracks
// cost the same. With weights of 0.05 per BO, 0.03 per band and 0.04 per crack, two BO, one band
// and one crack give 0.10 + 0.03 - 0.04 = 0.09.
double StoneGenerator::_purchase_quality_bonus(const StoneData& stone, const StoneValueTuning& tuning) {
    return static_cast<double>(stone.bo_count) * tuning.quality_bonus_bo +
           static_cast<double>(stone.nuo_count) * tuning.quality_bonus_nuo +
           static_cast<double>(stone.color_band_count) * tuning.quality_bonus_color -
           static_cast<double>(stone.small_crack_count + stone.big_crack_count) * tuning.quality_penalty_crack;
}

double StoneGenerator::_roll_purchase_coefficient(eng::RandomStream& rng, const StoneValueTuning& tuning,
                                                  double quality_bonus) {
    // A good bonus widens the range at both ends: bounds of 0.8 and 1.2, a scale of 0.5 and a
    // bonus of 0.1 give 0.75 to 1.3.
    double lower = std::max(tuning.lower_bound - tuning.quality_bonus_lower_scale * quality_bonus, 0.5);
    const double upper = tuning.upper_bound + quality_bonus;
    // A strongly negative bonus can cross the ends. With the same bounds and scale, -0.6 gives 1.1
    // and 0.6, so the range shrinks to the single value 0.6 before the floor applies.
    if (lower > upper) lower = upper;
    return std::max(rng.next_real(lower, upper), tuning.coefficient_floor);
}

// Needs the block values in place: with no records the sum is 0 and the true value is its floor.
// The price comes from the bonus and one random roll, independent of the true value.
void StoneGenerator::_calculate_values(StoneData& stone, eng::RandomStream& rng, const StoneValueTuning& tuning) {
    stone._invalidate_appraisal_memo();
    const double bonus = _purchase_quality_bonus(stone, tuning);
    stone.quality_bonus = bonus;
    const double coefficient = _roll_purchase_coefficient(rng, tuning, bonus);
    stone.purchase_price = std::max(tuning.purchase_price_floor, eng::round_half_away(tuning.base_area_price * coefficient));

    double sum = 0.0;
    std::vector<int64_t> small;
    std::vector<int64_t> big;
    for (const StoneBlockStats& block : stone.block_stats) {
        sum += block.revealed_value;
        small.insert(small.end(), block.small_crack_refs.begin(), block.small_crack_refs.end());
        big.insert(big.end(), block.big_crack_refs.begin(), block.big_crack_refs.end());
    }
    // A crack crossing five blocks is listed five times but must be penalised once. Sorting comes
    // first because std::unique removes only neighbouring duplicates: {7, 3, 7} becomes {3, 7, 7},
    // then {3, 7}.
    for (auto* ids : {&small, &big}) {
        std::sort(ids->begin(), ids->end());
        ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
    }
    const double penalty =
        tuning.raw_crack_penalty_for_counts(static_cast<int64_t>(small.size()), static_cast<int64_t>(big.size()));
    // The penalty is a factor, not a deduction: a sum of 500 with a factor of 0.8 leaves 400,
    // unless the floor is higher.
    stone.true_value = std::max(tuning.true_value_floor, sum * penalty);
}

}  // namespace lm
