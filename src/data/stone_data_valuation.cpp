// Valuation of StoneData: the material (raw sale) value, the raw appraisal the player and collectors
// see while opening, the full appraisal a loupe starts from, and point queries on shape and layers.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "data/stone_data.h"
#include "engine/core/numbers.h"
#include "systems/runtime/jade_gradient_generator.h"

namespace lm {

namespace {

constexpr int64_t GRID_W = GameConfig::SCRATCH_MASK_WIDTH;
constexpr int64_t GRID_H = GameConfig::SCRATCH_MASK_HEIGHT;

// Gives a row-major index that lies within the grid for any finite uv, so callers may index a
// full-size mask with it directly. Clamping matters at the far edge: u = 1.0 floors to GRID_W, one
// past the last column, and is pulled back to GRID_W - 1.
int64_t pixel_index_of_uv(eng::Vec2f uv) {
    const int64_t col = eng::clampi(eng::to_int64_saturating(std::floor(static_cast<double>(uv.x) * GRID_W)), 0, GRID_W - 1);
    const int64_t row = eng::clampi(eng::to_int64_saturating(std::floor(static_cast<double>(uv.y) * GRID_H)), 0, GRID_H - 1);
    return row * GRID_W + col;
}

// Largest 1 - d / r over the value points that reach the point, for crack or non-crack layers.
double intensity_at(const std::vector<StoneLayerData>& layers, eng::Vec2f uv, bool cracks) {
    double best = 0.0;
    for (const auto& layer : layers) {
        if (layer.is_crack() != cracks) continue;
        for (const auto& p : layer.value_points) {
            const double dx = static_cast<double>(uv.x) - p.x;
            const double dy = static_cast<double>(uv.y) - p.y;
            const double d = std::sqrt(dx * dx + dy * dy);
            const double r = p.z;
            // A point exactly on the rim passes this test and adds 0. With r = 0.12, a distance of
            // 0.03 gives 1 - 0.25 = 0.75.
            if (d > r) continue;
            // The lower limit on the divisor covers r = 0, where a query on the point itself would
            // otherwise compute 0 / 0 instead of giving 1.
            best = std::max(best, 1.0 - d / std::max(0.001, r));
        }
    }
    return eng::clampf(best, 0.0, 1.0);
}

}  // namespace

// ---- Material value -------------------------------------------------------------------------------

double StoneData::material_current_value() const {
    if (purchase_price <= 0) return 0.0;
    if (opened_ratio <= 0.0) return static_cast<double>(purchase_price);
    // The unopened share is priced by risk, the opened share by what was found. Price 1000, risk
    // 1.2, a quarter opened, 2000 revealed and a crack factor of 0.9 give (0.75 * 1200 + 0.25 *
    // 2000) * 0.9 = 1260.
    return ((1.0 - opened_ratio) * static_cast<double>(purchase_price) * risk_coefficient() +
            opened_ratio * total_revealed_value) *
           crack_penalty();
}

double StoneData::risk_coefficient() const {
    // Returns the neutral 1 until something of worth is revealed and a block is fully opened,
    // which also keeps the block count from being a zero divisor. After that, an average of 300
    // per block, divisor 200, base 1.3 and 0.3 opened give 1.5 * 1.0 = 1.5.
    if (opened_ratio <= 0.0 || total_revealed_value <= 0.0 || fully_opened_block_count <= 0) return 1.0;
    const StoneValueTuning& t = _value_tuning();
    // Not clamped: rich revealed blocks lift the unopened share above the price, poor ones lower it.
    return (total_revealed_value / static_cast<double>(fully_opened_block_count) / t.risk_avg_divisor) *
           (t.risk_area_base - opened_ratio);
}

double StoneData::crack_penalty() const {
    return _value_tuning().raw_crack_penalty_for_counts(revealed_small_cracks, revealed_big_cracks);
}

double StoneData::color_profile_multiplier() const {
    return JadeGradientGenerator::value_multiplier_for_profile(resolved_color_profile_id(), seed);
}

// ---- Block appraisal ------------------------------------------------------------------------------

double StoneData::_raw_appraisal_material_cell_value(const StoneBlockStats& stats, double color_multiplier) const {
    // Counts become stack depths, but area is all or nothing: one seed layer marks the whole block
    // as seeded. A block with both seed and colour therefore has no blank part and earns the full
    // combination bonus, while a block without either is worth its matrix alone.
    const bool has_seed = stats.bo_count > 0 || stats.nuo_count > 0 || stats.dou_count > 0;
    const bool has_color = stats.color_band_count > 0;
    return _value_tuning().jewelry_region_value_for_stack_coverage(
        static_cast<double>(std::max<int64_t>(0, stats.bo_count)), static_cast<double>(std::max<int64_t>(0, stats.nuo_count)),
        static_cast<double>(std::max<int64_t>(0, stats.dou_count)),
        static_cast<double>(std::max<int64_t>(0, stats.color_band_count)), has_seed ? 1.0 : 0.0, has_color ? 1.0 : 0.0,
        base_tier, color_multiplier);
}

double StoneData::_raw_appraisal_block_value(const StoneBlockStats* stats, double color_multiplier) const {
    // revealed_value acts only as a gate here; the amount is worked out anew from the layer
    // counts.
    if (!stats || stats->revealed_value <= 0.0) return 0.0;
    const double crack = _value_tuning().raw_appraisal_block_crack_penalty(
        static_cast<int64_t>(stats->small_crack_refs.size()), static_cast<int64_t>(stats->big_crack_refs.size()));
    return _raw_appraisal_material_cell_value(*stats, color_multiplier) * crack;
}

double StoneData::_raw_color_profile_delta_value(const StoneBlockStats* stats, double color_multiplier) const {
    if (!stats || stats->color_band_count <= 0) return 0.0;
    const double crack = _value_tuning().raw_appraisal_block_crack_penalty(
        static_cast<int64_t>(stats->small_crack_refs.size()), static_cast<int64_t>(stats->big_crack_refs.size()));
    // Pricing the block twice and subtracting cancels seed and matrix, leaving the part owed to
    // the colour multiplier, including its share of the combination bonus.
    const double delta = _raw_appraisal_material_cell_value(*stats, color_multiplier) -
                         _raw_appraisal_material_cell_value(*stats, 1.0);
    return std::max(0.0, delta) * crack;
}

// The repair bonus lifts this stone-wide factor only; the penalties inside each block stay in
// force.
double StoneData::_raw_appraisal_visible_crack_penalty() const {
    if (repair_bonus) return 1.0;
    return _value_tuning().raw_appraisal_visible_crack_penalty(revealed_small_cracks, revealed_big_cracks);
}

double StoneData::_raw_appraisal_visible_crack_penalty_for_full() const {
    if (repair_bonus) return 1.0;
    // Sets, because a crack that crosses three blocks is listed by all three yet must count once
    // here. The per-block penalty still charges it in each of them.
    std::unordered_set<int64_t> small;
    std::unordered_set<int64_t> big;
    for (const auto& stats : block_stats) {
        small.insert(stats.small_crack_refs.begin(), stats.small_crack_refs.end());
        big.insert(stats.big_crack_refs.begin(), stats.big_crack_refs.end());
    }
    return _value_tuning().raw_appraisal_visible_crack_penalty(static_cast<int64_t>(small.size()),
                                                               static_cast<int64_t>(big.size()));
}

double StoneData::_raw_revealed_appraisal_value(double color_multiplier) const {
    const size_t limit = std::min(block_state.size(), block_stats.size());
    double sum = 0.0;
    for (size_t i = 0; i < limit; ++i)
        if (block_state[i] == 2) sum += _raw_appraisal_block_value(&block_stats[i], color_multiplier);
    return sum;
}

int64_t StoneData::_raw_appraisal_opened_block_count() const {
    const size_t limit = std::min(block_state.size(), block_stats.size());
    int64_t count = 0;
    for (size_t i = 0; i < limit; ++i)
        if (block_state[i] == 2) ++count;
    return count;
}

int64_t StoneData::_raw_appraisal_total_block_count() const {
    int64_t count = 0;
    // Only blocks with a positive total count; when there are none, the size of block_stats stands
    // in.
    for (int64_t total : block_total_counts)
        if (total > 0) ++count;
    return count > 0 ? count : static_cast<int64_t>(block_stats.size());
}

double StoneData::_raw_revealed_color_profile_delta_value(double color_multiplier) const {
    if (color_multiplier <= 1.0) return 0.0;
    const size_t limit = std::min(block_state.size(), block_stats.size());
    double sum = 0.0;
    for (size_t i = 0; i < limit; ++i)
        if (block_state[i] == 2) sum += _raw_color_profile_delta_value(&block_stats[i], color_multiplier);
    return sum;
}

// ---- Raw appraisal --------------------------------------------------------------------------------

double StoneData::raw_current_appraisal_value() const {
    if (purchase_price <= 0) return 0.0;
    const double price = static_cast<double>(purchase_price);
    if (opened_ratio <= 0.0) return price;
    // The memo is written from a const method. A hit needs all four key fields equal, so anything
    // else that alters the result, such as block_state, has to change along with one of them.
    AppraisalMemo& memo = _appraisal_memo;
    // The price is part of the key so a price set after scratching began is not answered stale.
    if (memo.valid && memo.opened_pixel_count == opened_pixel_count && memo.revealed_value == revealed_value &&
        memo.repair_bonus == repair_bonus && memo.purchase_price == purchase_price)
        return memo.value;

    const double color_multiplier = color_profile_multiplier();
    const double revealed = _raw_revealed_appraisal_value(color_multiplier);
    const int64_t opened_blocks = _raw_appraisal_opened_block_count();
    const int64_t total_blocks = _raw_appraisal_total_block_count();
    double value = 0.0;
    // Without an opened block of value there is no average to project, so the material value
    // answers; it already carries its own crack penalty.
    if (revealed <= 0.0 || opened_blocks <= 0 || total_blocks <= 0) {
        value = material_current_value();
    } else {
        const double k = static_cast<double>(opened_blocks);
        const double total = static_cast<double>(total_blocks);
        const double q = eng::clampf(k / total, 0.0, 1.0);
        // The average opened block is stretched over the whole stone and weighted by q. Price 1000
        // at risk 1.2 guesses 1200; 5 of 20 blocks worth 500 project 2000, so the value is 1200 +
        // 800 * 0.25 = 1400.
        const double projected = revealed / k * total;
        const double guess = price * risk_coefficient();
        value = guess + (projected - guess) * q;
        // Hints at colour premium in the blocks still closed, fading to nothing as q reaches 1. In
        // the same stone a delta of 50 and a weight of 0.4 add 50 / 5 * 20 * 0.4 * 0.75 = 60.
        const double delta = _raw_revealed_color_profile_delta_value(color_multiplier);
        if (delta > 0.0)
            value += delta / k * total * eng::clampf(_value_tuning().raw_color_profile_discovery_weight, 0.0, 1.0) *
                     (1.0 - q);
        // What is already revealed is the floor, taken before the crack factor, so cracks can
        // still bring the result below it.
        value = std::max(value, revealed) * _raw_appraisal_visible_crack_penalty();
    }
    memo.valid = true;
    memo.opened_pixel_count = opened_pixel_count;
    memo.revealed_value = revealed_value;
    memo.repair_bonus = repair_bonus;
    memo.purchase_price = purchase_price;
    memo.value = value;
    return value;
}

int64_t StoneData::raw_appraisal_point_value() const {
    return std::max<int64_t>(1, eng::round_half_away(raw_current_appraisal_value()));
}

AppraisalRange StoneData::raw_appraisal_range() const {
    const int64_t point = raw_appraisal_point_value();
    return AppraisalRange{point, point, point, false};
}

double StoneData::raw_full_appraisal_value() const {
    // With no block data the stone-level reference stands in. Otherwise the blocks are summed
    // whatever their state, and the distinct cracks of the entire stone set the penalty.
    if (block_stats.empty()) return std::max(1.0, appraisal_reference_value());
    const double color_multiplier = color_profile_multiplier();
    double sum = 0.0;
    for (const auto& stats : block_stats) sum += _raw_appraisal_block_value(&stats, color_multiplier);
    return std::max(1.0, sum * _raw_appraisal_visible_crack_penalty_for_full());
}

double StoneData::appraisal_reference_value(int64_t /*max_pieces*/, bool include_unrevealed_raw) const {
    if (!include_unrevealed_raw) return material_current_value();
    // true_value serves only when the caller allows unrevealed contents and it is positive;
    // otherwise the answer is limited to the material value.
    return true_value > 0.0 ? true_value : material_current_value();
}

double StoneData::processing_appraisal_value(int64_t /*max_pieces*/) const { return raw_current_appraisal_value(); }

int64_t StoneData::processing_appraisal_point_value(int64_t /*max_pieces*/) const {
    return raw_appraisal_point_value();
}

AppraisalRange StoneData::processing_appraisal_range(int64_t /*max_pieces*/) const { return raw_appraisal_range(); }

void StoneData::_refresh_true_value_without_cracks() {
    // An empty list leaves true_value as it was, instead of dropping it to the floor.
    if (block_stats.empty()) return;
    double sum = 0.0;
    for (const auto& stats : block_stats) sum += stats.revealed_value;
    true_value = std::max(_value_tuning().true_value_floor, sum);
}

// ---- Point queries --------------------------------------------------------------------------------

bool StoneData::is_inside_mask(eng::Vec2f uv) const {
    if (static_cast<int64_t>(scratchable_mask.size()) == SCRATCH_PIXEL_COUNT)
        return scratchable_mask[pixel_index_of_uv(uv)] != 0;
    return _is_inside_outline(uv);
}

bool StoneData::is_scratched(eng::Vec2f uv) const {
    if (static_cast<int64_t>(opened_mask.size()) != SCRATCH_PIXEL_COUNT) return false;
    return opened_mask[pixel_index_of_uv(uv)] != 0;
}

double StoneData::boundary_margin(eng::Vec2f uv) const {
    if (outline_radii.empty()) return 0.0;
    // Scales the offset from the centre into the units of the outline radius, so the result is
    // positive inside and negative outside. With an outline radius of 1, uv (0.73, 0.5) gives nx =
    // 0.5 and a margin of 0.5.
    const double nx = (static_cast<double>(uv.x) - 0.5) / 0.46;
    const double ny = (static_cast<double>(uv.y) - 0.5) / 0.34;
    double angle = std::atan2(ny, nx);
    if (angle < 0.0) angle += 2.0 * std::numbers::pi;
    return _outline_radius_at_angle(angle) - std::sqrt(nx * nx + ny * ny);
}

// Jade means any layer that is not a crack, so colour bands count as well as seed water.
double StoneData::jade_intensity_at(eng::Vec2f uv) const { return intensity_at(layers, uv, false); }

double StoneData::crack_intensity_at(eng::Vec2f uv) const { return intensity_at(layers, uv, true); }

}  // namespace lm
