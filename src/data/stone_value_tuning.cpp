/*
 * Keeps the numbers that price a stone and uses them to turn layer counts, coverages and crack
 * counts into values and factors. apply_dictionary lays the sections of a configuration over the
 * current fields and bounds what it reads. The formulas below only read those fields, so a
 * configuration has to be applied before values are asked for. StoneData takes its crack factors
 * and region values from here. The region value builds on a chain of stack value and coverage
 * curve, while per-tier lists are read through one clamping lookup. to_json gives a flat view of
 * the fields in force.
 */
#include "data/stone_value_tuning.h"

#include <algorithm>
#include <cmath>

#include "engine/core/numbers.h"

namespace lm {

namespace {

using eng::JsonReader;

// Field readers of the configuration. An absent key or a value of another type hands back the
// current value unchanged (never bounded); only a value read from the file is bounded.
double float_range(const eng::Json& section, const char* key, double current, double lo, double hi) {
    return JsonReader::read_real(section, key, current, lo, hi);
}

// Lower bound only.
double float_min(const eng::Json& section, const char* key, double current, double lo) {
    return JsonReader::read_real(section, key, current, lo);
}

// Any JSON number, cut toward zero, then clamped.
int64_t int_range(const eng::Json& section, const char* key, int64_t current, int64_t lo, int64_t hi) {
    // With bounds 0 and 20, 25.7 is first cut to 25 and then clamped to 20, and 2.9 becomes 2
    // rather than 3.
    return JsonReader::read_int(section, key, current, lo, hi);
}

// Numeric entries in order, unbounded; too few numbers keeps the current list.
std::vector<double> float_array(const eng::Json& section, const char* key, const std::vector<double>& current,
                                size_t min_count) {
    // The list is taken or refused as a whole: with min_count 5, four numbers in the file change
    // nothing, so a single tier cannot be overridden by itself.
    return JsonReader::read_real_array(section, key, current, min_count);
}

// Entry of a per-tier list with the index clamped into the list; `empty_value` for an empty list.
double tier_entry(const std::vector<double>& list, int64_t index, double empty_value) {
    // This has to come before the clamp, whose upper limit would be -1 for an empty list.
    if (list.empty()) return empty_value;
    // In a list of five, index 7 reads entry 4 and index -1 reads entry 0, so tiers beyond the
    // table share its nearest end.
    return list[static_cast<size_t>(eng::clampi(index, 0, static_cast<int64_t>(list.size()) - 1))];
}

// Layer kinds as StoneLayerData numbers them.
constexpr int64_t LAYOUT_SEED_WATER = 0;
// These repeat the enum values of StoneLayerData by hand; the compiler does not tie the two
// together, so renumbering one side means changing the other.
constexpr int64_t LAYOUT_COLOR_BAND = 1;
constexpr int64_t LAYOUT_CRACK = 2;
// DOU has no constant, because base_scale_for_kind treats each subtype other than these two as
// DOU.
constexpr int64_t SUBTYPE_BO = 0;
constexpr int64_t SUBTYPE_NUO = 1;

}  // namespace

// Gives the starting values over which apply_dictionary is laid; keys that a configuration leaves
// out keep these numbers, apart from the jewelry matrix scale.
StoneValueTuning StoneValueTuning::default_tuning() { return StoneValueTuning(); }

StoneValueTuning StoneValueTuning::duplicate_runtime() const {
    // Every field is a value or an owned std::vector, so the copy shares nothing with the source.
    return StoneValueTuning(*this);
}

// Overlays data on the fields as they stand instead of starting from defaults. Applying two
// configurations in turn therefore adds them up: a key given only by the first survives the
// second. The one field that behaves otherwise is jewelry_matrix_value_scale, which is derived
// afresh on each call when its key is absent. The order of the reads matters wherever a bound is
// another field.
void StoneValueTuning::apply_dictionary(const eng::Json& data) {
    // Sections in this order; the dependent lower bounds read the minimum applied just before.
    const eng::Json& generation = eng::JsonReader::section(data, "generation");
    seed_water_presence_chance =
        float_range(generation, "seed_water_presence_chance", seed_water_presence_chance, 0.0, 1.0);
    color_band_presence_chance =
        float_range(generation, "color_band_presence_chance", color_band_presence_chance, 0.0, 1.0);
    crack_presence_chance = float_range(generation, "crack_presence_chance", crack_presence_chance, 0.0, 1.0);
    // The minimum goes first because the next read uses it as lower bound: a file with minimum 6
    // and maximum 4 ends with both at 6. The cap of 20 on the minimum keeps that bound from
    // passing the maximum's own cap.
    seed_water_min_count = int_range(generation, "seed_water_min_count", seed_water_min_count, 0, 20);
    seed_water_max_count =
        int_range(generation, "seed_water_max_count", seed_water_max_count, seed_water_min_count, 20);
    // Same pairing as for seed water. The bound acts on a maximum that the file supplies, so a
    // file that raises a minimum should state the maximum as well.
    color_band_min_count = int_range(generation, "color_band_min_count", color_band_min_count, 0, 20);
    color_band_max_count =
        int_range(generation, "color_band_max_count", color_band_max_count, color_band_min_count, 20);
    crack_min_count = int_range(generation, "crack_min_count", crack_min_count, 0, 20);
    crack_max_count = int_range(generation, "crack_max_count", crack_max_count, crack_min_count, 20);
    seed_water_bo_weight = float_min(generation, "seed_water_bo_weight", seed_water_bo_weight, 0.0);
    seed_water_nuo_weight = float_min(generation, "seed_water_nuo_weight", seed_water_nuo_weight, 0.0);
    // These four lists need at least five numbers each, for entries 0 to 4, or the current list
    // stays. The entries are not bounded, so a negative number in the file is kept.
    base_tier_weights = float_array(generation, "base_tier_weights", base_tier_weights, 5);
    tier_bo_weight_multipliers = float_array(generation, "tier_bo_weight_multipliers", tier_bo_weight_multipliers, 5);
    tier_dou_weights = float_array(generation, "tier_dou_weights", tier_dou_weights, 5);
    base_tier_multipliers = float_array(generation, "base_tier_multipliers", base_tier_multipliers, 5);
    early_market_guarantee_enabled =
        eng::JsonReader::read_bool(generation, "early_market_guarantee_enabled", early_market_guarantee_enabled);
    early_market_guarantee_days =
        int_range(generation, "early_market_guarantee_days", early_market_guarantee_days, 0, 365);
    early_market_min_playable_stones =
        int_range(generation, "early_market_min_playable_stones", early_market_min_playable_stones, 0, 20);
    // At least 1, so a 0 in the file still leaves one attempt.
    early_market_candidate_attempts =
        int_range(generation, "early_market_candidate_attempts", early_market_candidate_attempts, 1, 1000);
    early_market_max_purchase_cash_ratios =
        float_array(generation, "early_market_max_purchase_cash_ratios", early_market_max_purchase_cash_ratios, 1);
    early_market_min_raw_value_purchase_ratios = float_array(generation, "early_market_min_raw_value_purchase_ratios",
                                                             early_market_min_raw_value_purchase_ratios, 1);
    early_market_max_raw_value_purchase_ratios = float_array(generation, "early_market_max_raw_value_purchase_ratios",
                                                             early_market_max_raw_value_purchase_ratios, 1);
    early_market_max_material_layers =
        int_range(generation, "early_market_max_material_layers", early_market_max_material_layers, 1, 20);
    featured_channel_refresh_enabled =
        eng::JsonReader::read_bool(generation, "featured_channel_refresh_enabled", featured_channel_refresh_enabled);
    featured_channel_supplier_level_bonus =
        int_range(generation, "featured_channel_supplier_level_bonus", featured_channel_supplier_level_bonus, 0, 20);
    featured_channel_extra_chance =
        float_range(generation, "featured_channel_extra_chance", featured_channel_extra_chance, 0.0, 1.0);
    featured_channel_candidate_attempts =
        int_range(generation, "featured_channel_candidate_attempts", featured_channel_candidate_attempts, 1, 1000);
    high_price_extra_share = float_range(generation, "high_price_extra_share", high_price_extra_share, 0.0, 5.0);
    high_price_supplier_level_bonus =
        int_range(generation, "high_price_supplier_level_bonus", high_price_supplier_level_bonus, 0, 20);
    high_price_min_multiplier = float_min(generation, "high_price_min_multiplier", high_price_min_multiplier, 0.0);
    high_price_max_multiplier =
        float_min(generation, "high_price_max_multiplier", high_price_max_multiplier, high_price_min_multiplier);

    const eng::Json& block_value = eng::JsonReader::section(data, "block_value");
    // Value of one layer of each kind. Both block formulas use these three numbers, so a change
    // moves the linear block value and the jewelry region value together.
    zhong_shui_bo_coeff = float_min(block_value, "zhong_shui_bo_coeff", zhong_shui_bo_coeff, 0.0);
    zhong_shui_nuo_coeff = float_min(block_value, "zhong_shui_nuo_coeff", zhong_shui_nuo_coeff, 0.0);
    zhong_shui_dou_coeff = float_min(block_value, "zhong_shui_dou_coeff", zhong_shui_dou_coeff, 0.0);
    // color_value_for_band_count gives this for no bands at all. block_value_for_counts takes 0 in
    // that case without asking, so the number does not reach block values.
    color_band_absent_value = float_min(block_value, "color_band_absent_value", color_band_absent_value, 0.0);
    // Entry 0 belongs to one band, entry 1 to two, and so on; counts beyond the list take its last
    // entry.
    color_band_base_values = float_array(block_value, "color_band_base_values", color_band_base_values, 1);
    color_band_weights = float_array(block_value, "color_band_weights", color_band_weights, 1);

    const eng::Json& raw_appraisal = eng::JsonReader::section(data, "raw_appraisal");
    // Keys inside a section carry no prefix, while the fields do, since several sections use the
    // same key. The three scales here weigh block_value_for_counts; the raw appraisal in StoneData
    // goes through the jewelry scales instead.
    raw_seed_value_scale = float_min(raw_appraisal, "seed_value_scale", raw_seed_value_scale, 0.0);
    raw_color_value_scale = float_min(raw_appraisal, "color_value_scale", raw_color_value_scale, 0.0);
    raw_matrix_value_scale = float_min(raw_appraisal, "matrix_value_scale", raw_matrix_value_scale, 0.0);
    raw_appraisal_range_unopened_error =
        float_range(raw_appraisal, "range_unopened_error", raw_appraisal_range_unopened_error, 0.0, 3.0);
    raw_appraisal_range_near_open_error =
        float_range(raw_appraisal, "range_near_open_error", raw_appraisal_range_near_open_error, 0.0, 3.0);
    raw_appraisal_small_crack_block_penalty =
        float_range(raw_appraisal, "small_crack_block_penalty", raw_appraisal_small_crack_block_penalty, 0.0, 1.0);
    raw_appraisal_big_crack_block_penalty =
        float_range(raw_appraisal, "big_crack_block_penalty", raw_appraisal_big_crack_block_penalty, 0.0, 1.0);
    raw_appraisal_visible_small_crack_penalty =
        float_range(raw_appraisal, "visible_small_crack_penalty", raw_appraisal_visible_small_crack_penalty, 0.0, 1.0);
    raw_appraisal_visible_big_crack_penalty =
        float_range(raw_appraisal, "visible_big_crack_penalty", raw_appraisal_visible_big_crack_penalty, 0.0, 1.0);
    // One floor for both the block factor and the stone-wide factor. The two are multiplied in the
    // raw appraisal, so with a floor of 0.4 a badly cracked stone can fall to 0.16 of its value.
    raw_appraisal_min_crack_penalty =
        float_range(raw_appraisal, "min_crack_penalty", raw_appraisal_min_crack_penalty, 0.0, 1.0);
    raw_color_profile_discovery_weight =
        float_range(raw_appraisal, "color_profile_discovery_weight", raw_color_profile_discovery_weight, 0.0, 1.0);

    const eng::Json& matrix_value = eng::JsonReader::section(data, "matrix_value");
    matrix_blank_base_value = float_min(matrix_value, "blank_base_value", matrix_blank_base_value, 0.0);
    // One number is enough: matrix_tier_multiplier then clamps each tier to that entry.
    matrix_blank_tier_multipliers =
        float_array(matrix_value, "blank_tier_multipliers", matrix_blank_tier_multipliers, 1);
    // Keep factors are the share of blank value left, not the share lost: 1 leaves the matrix
    // whole and 0 removes it.
    matrix_blank_keep_with_seed =
        float_range(matrix_value, "blank_keep_with_seed", matrix_blank_keep_with_seed, 0.0, 1.0);
    matrix_blank_keep_with_color =
        float_range(matrix_value, "blank_keep_with_color", matrix_blank_keep_with_color, 0.0, 1.0);

    const eng::Json& pricing = eng::JsonReader::section(data, "pricing");
    base_area_price = float_min(pricing, "base_area_price", base_area_price, 0.0);
    lower_bound = float_min(pricing, "lower_bound", lower_bound, 0.0);
    upper_bound = float_min(pricing, "upper_bound", upper_bound, lower_bound);
    coefficient_floor = float_min(pricing, "coefficient_floor", coefficient_floor, 0.0);
    purchase_price_floor = int_range(pricing, "purchase_price_floor", purchase_price_floor, 0, 1000000);
    // _refresh_true_value_without_cracks never sets true_value below this, so it is the least
    // worth of a stone whose blocks add up to nothing.
    true_value_floor = float_min(pricing, "true_value_floor", true_value_floor, 0.0);
    quality_bonus_bo = float_min(pricing, "quality_bonus_bo", quality_bonus_bo, 0.0);
    quality_bonus_nuo = float_min(pricing, "quality_bonus_nuo", quality_bonus_nuo, 0.0);
    quality_bonus_color = float_min(pricing, "quality_bonus_color", quality_bonus_color, 0.0);
    quality_penalty_crack = float_min(pricing, "quality_penalty_crack", quality_penalty_crack, 0.0);
    quality_bonus_lower_scale = float_min(pricing, "quality_bonus_lower_scale", quality_bonus_lower_scale, 0.0);

    const eng::Json& risk = eng::JsonReader::section(data, "risk");
    // risk_coefficient divides by this number, so the floor is 0.001 and not 0.
    risk_avg_divisor = float_min(risk, "risk_avg_divisor", risk_avg_divisor, 0.001);
    // The opened ratio is subtracted from this base, so with 1.3 this part of the risk coefficient
    // runs down from 1.3 towards 0.3 as the stone opens.
    risk_area_base = float_min(risk, "risk_area_base", risk_area_base, 0.0);
    small_crack_penalty = float_min(risk, "small_crack_penalty", small_crack_penalty, 0.0);
    big_crack_penalty = float_min(risk, "big_crack_penalty", big_crack_penalty, 0.0);
    // Charged once, as soon as there is a crack of either size, on top of the per-crack amounts.
    // It is a share of the whole value, hence the range 0 to 1.
    first_crack_penalty = float_range(risk, "first_crack_penalty", first_crack_penalty, 0.0, 1.0);
    min_crack_penalty = float_range(risk, "min_crack_penalty", min_crack_penalty, 0.0, 1.0);
    auto_open_ratio = float_range(risk, "auto_open_ratio", auto_open_ratio, 0.0, 1.0);

    const eng::Json& jewelry = eng::JsonReader::section(data, "jewelry");
    jewelry_small_crack_penalty = float_min(jewelry, "small_crack_penalty", jewelry_small_crack_penalty, 0.0);
    jewelry_big_crack_penalty = float_min(jewelry, "big_crack_penalty", jewelry_big_crack_penalty, 0.0);
    jewelry_first_crack_penalty = float_range(jewelry, "first_crack_penalty", jewelry_first_crack_penalty, 0.0, 1.0);
    jewelry_min_crack_penalty = float_range(jewelry, "min_crack_penalty", jewelry_min_crack_penalty, 0.0, 1.0);
    jewelry_perfect_quality_weight = float_min(jewelry, "perfect_quality_weight", jewelry_perfect_quality_weight, 0.0);
    jewelry_perfect_size_weight = float_min(jewelry, "perfect_size_weight", jewelry_perfect_size_weight, 0.0);
    jewelry_perfect_integrity_weight =
        float_min(jewelry, "perfect_integrity_weight", jewelry_perfect_integrity_weight, 0.0);
    jewelry_perfect_small_crack_integrity_penalty =
        float_min(jewelry, "perfect_small_crack_integrity_penalty", jewelry_perfect_small_crack_integrity_penalty, 0.0);
    jewelry_perfect_big_crack_integrity_penalty =
        float_min(jewelry, "perfect_big_crack_integrity_penalty", jewelry_perfect_big_crack_integrity_penalty, 0.0);
    // Each of these lists is accepted on its own, and nothing here compares their lengths. A file
    // that lengthens the thresholds has to lengthen the matching lists itself.
    jewelry_perfect_thresholds = float_array(jewelry, "perfect_thresholds", jewelry_perfect_thresholds, 1);
    jewelry_perfect_multipliers = float_array(jewelry, "perfect_multipliers", jewelry_perfect_multipliers, 1);
    jewelry_perfect_tier_seed_coverage_mins =
        float_array(jewelry, "perfect_tier_seed_coverage_mins", jewelry_perfect_tier_seed_coverage_mins, 1);
    jewelry_perfect_tier_high_seed_coverage_mins =
        float_array(jewelry, "perfect_tier_high_seed_coverage_mins", jewelry_perfect_tier_high_seed_coverage_mins, 1);
    jewelry_perfect_tier_color_coverage_mins =
        float_array(jewelry, "perfect_tier_color_coverage_mins", jewelry_perfect_tier_color_coverage_mins, 1);
    jewelry_perfect_tier_blank_coverage_maxs =
        float_array(jewelry, "perfect_tier_blank_coverage_maxs", jewelry_perfect_tier_blank_coverage_maxs, 1);
    jewelry_perfect_premium_quality_min =
        float_range(jewelry, "perfect_premium_quality_min", jewelry_perfect_premium_quality_min, 0.0, 1.0);
    jewelry_perfect_premium_size_min =
        float_range(jewelry, "perfect_premium_size_min", jewelry_perfect_premium_size_min, 0.0, 1.0);
    jewelry_perfect_premium_seed_coverage_min =
        float_range(jewelry, "perfect_premium_seed_coverage_min", jewelry_perfect_premium_seed_coverage_min, 0.0, 1.0);
    jewelry_perfect_premium_high_seed_coverage_min = float_range(
        jewelry, "perfect_premium_high_seed_coverage_min", jewelry_perfect_premium_high_seed_coverage_min, 0.0, 1.0);
    jewelry_perfect_premium_color_coverage_min = float_range(jewelry, "perfect_premium_color_coverage_min",
                                                             jewelry_perfect_premium_color_coverage_min, 0.0, 1.0);
    jewelry_perfect_premium_blank_coverage_max = float_range(jewelry, "perfect_premium_blank_coverage_max",
                                                             jewelry_perfect_premium_blank_coverage_max, 0.0, 1.0);
    // A file value under 1 becomes 1, so the configuration cannot turn this premium into a
    // reduction.
    jewelry_perfect_premium_multiplier =
        float_min(jewelry, "perfect_premium_multiplier", jewelry_perfect_premium_multiplier, 1.0);
    jewelry_quality_score_bo = float_range(jewelry, "quality_score_bo", jewelry_quality_score_bo, 0.0, 1.0);
    jewelry_quality_score_nuo = float_range(jewelry, "quality_score_nuo", jewelry_quality_score_nuo, 0.0, 1.0);
    jewelry_quality_score_dou = float_range(jewelry, "quality_score_dou", jewelry_quality_score_dou, 0.0, 1.0);
    jewelry_quality_score_color_bonus =
        float_range(jewelry, "quality_score_color_bonus", jewelry_quality_score_color_bonus, 0.0, 1.0);
    // The floor of 0.1 matches the one in _jewelry_coverage_curve. An exponent of 0 would price
    // each non-zero coverage, before the bonus, like a full one.
    jewelry_coverage_seed_power = float_min(jewelry, "coverage_seed_power", jewelry_coverage_seed_power, 0.1);
    jewelry_coverage_color_power = float_min(jewelry, "coverage_color_power", jewelry_coverage_color_power, 0.1);
    jewelry_coverage_full_bonus = float_min(jewelry, "coverage_full_bonus", jewelry_coverage_full_bonus, 0.0);
    jewelry_coverage_combo_bonus = float_min(jewelry, "coverage_combo_bonus", jewelry_coverage_combo_bonus, 0.0);
    // Kept above 0 because pow(0, 0) is 1, which would pay the combination bonus to regions with
    // no overlap at all.
    jewelry_coverage_combo_power = float_min(jewelry, "coverage_combo_power", jewelry_coverage_combo_power, 0.1);
    // A negative in the file is cut to 0 and means no bonus; it does not select the general bonus.
    // That happens only when the field is negative already and the file leaves it out.
    jewelry_coverage_seed_full_bonus =
        float_min(jewelry, "coverage_seed_full_bonus", jewelry_coverage_seed_full_bonus, 0.0);
    jewelry_coverage_color_full_bonus =
        float_min(jewelry, "coverage_color_full_bonus", jewelry_coverage_color_full_bonus, 0.0);
    // Applied before the matrix scale below, which takes it as fallback. A file with 0.8 here and
    // no matrix_value_scale sets both to 0.8, whatever the matrix scale was before.
    jewelry_region_value_scale = float_min(jewelry, "region_value_scale", jewelry_region_value_scale, 0.0);
    jewelry_seed_value_scale = float_min(jewelry, "seed_value_scale", jewelry_seed_value_scale, 0.0);
    jewelry_nuo_value_scale = float_min(jewelry, "nuo_value_scale", jewelry_nuo_value_scale, 0.0);
    jewelry_color_value_coeff = float_min(jewelry, "color_value_coeff", jewelry_color_value_coeff, 0.0);
    jewelry_color_value_scale = float_min(jewelry, "color_value_scale", jewelry_color_value_scale, 0.0);
    // An absent or non-numeric key follows region_value_scale as just applied.
    jewelry_matrix_value_scale = float_min(jewelry, "matrix_value_scale", jewelry_region_value_scale, 0.0);

    const eng::Json& processing_potential = eng::JsonReader::section(data, "processing_potential");
    processing_material_high_seed_weight =
        float_min(processing_potential, "material_high_seed_weight", processing_material_high_seed_weight, 0.0);
    processing_material_seed_weight =
        float_min(processing_potential, "material_seed_weight", processing_material_seed_weight, 0.0);
    processing_material_color_weight =
        float_min(processing_potential, "material_color_weight", processing_material_color_weight, 0.0);
    processing_material_avg_value_weight =
        float_min(processing_potential, "material_avg_value_weight", processing_material_avg_value_weight, 0.0);
    processing_material_base_weight =
        float_min(processing_potential, "material_base_weight", processing_material_base_weight, 0.0);
    processing_material_blank_penalty =
        float_min(processing_potential, "material_blank_penalty", processing_material_blank_penalty, 0.0);
    processing_blank_base_scores =
        float_array(processing_potential, "blank_base_scores", processing_blank_base_scores, 1);
    processing_avg_value_full = float_min(processing_potential, "avg_value_full", processing_avg_value_full, 0.001);
    processing_spatial_density_weight =
        float_min(processing_potential, "spatial_density_weight", processing_spatial_density_weight, 0.0);
    processing_spatial_cluster_weight =
        float_min(processing_potential, "spatial_cluster_weight", processing_spatial_cluster_weight, 0.0);
    processing_big_crack_on_candidate_penalty = float_min(processing_potential, "big_crack_on_candidate_penalty",
                                                          processing_big_crack_on_candidate_penalty, 0.0);
    processing_small_crack_on_candidate_penalty = float_min(processing_potential, "small_crack_on_candidate_penalty",
                                                            processing_small_crack_on_candidate_penalty, 0.0);
    processing_big_crack_neighbor_candidate_penalty =
        float_min(processing_potential, "big_crack_neighbor_candidate_penalty",
                  processing_big_crack_neighbor_candidate_penalty, 0.0);
    processing_small_crack_neighbor_candidate_penalty =
        float_min(processing_potential, "small_crack_neighbor_candidate_penalty",
                  processing_small_crack_neighbor_candidate_penalty, 0.0);
    processing_revealed_big_crack_penalty =
        float_min(processing_potential, "revealed_big_crack_penalty", processing_revealed_big_crack_penalty, 0.0);
    processing_revealed_small_crack_penalty =
        float_min(processing_potential, "revealed_small_crack_penalty", processing_revealed_small_crack_penalty, 0.0);
    processing_integrity_floor =
        float_range(processing_potential, "integrity_floor", processing_integrity_floor, 0.0, 1.0);
    processing_confidence_min =
        float_range(processing_potential, "confidence_min", processing_confidence_min, 0.0, 1.0);
    // The caps are the largest gain, not the largest multiplier: 0.5 lets
    // processing_raw_multiplier reach 1.5.
    processing_raw_cap = float_min(processing_potential, "raw_cap", processing_raw_cap, 0.0);
    processing_collector_cap = float_min(processing_potential, "collector_cap", processing_collector_cap, 0.0);
    processing_craft_appraisal_multiplier =
        float_min(processing_potential, "craft_appraisal_multiplier", processing_craft_appraisal_multiplier, 0.0);

    const eng::Json& mask = eng::JsonReader::section(data, "mask");
    mask_coverage_threshold = float_range(mask, "coverage_threshold", mask_coverage_threshold, 0.0, 1.0);

    // This section sits inside mask and not at the top level; a top-level block of the same name
    // is not read.
    const eng::Json& sprite_base_scales = eng::JsonReader::section(mask, "sprite_base_scales");
    base_scale_bo = float_min(sprite_base_scales, "bo", base_scale_bo, 0.001);
    base_scale_nuo = float_min(sprite_base_scales, "nuo", base_scale_nuo, 0.001);
    base_scale_dou = float_min(sprite_base_scales, "dou", base_scale_dou, 0.001);
    base_scale_se = float_min(sprite_base_scales, "se", base_scale_se, 0.001);
    base_scale_lie = float_min(sprite_base_scales, "lie", base_scale_lie, 0.001);
}

// Writes the fields in force, after bounds and fallbacks, as one flat object keyed by field name.
// apply_dictionary reads nested sections with shorter keys, so this output is a view of the state
// and not a configuration to load again. The keys are listed by hand, so a new field shows up only
// once a line is added here.
eng::Json StoneValueTuning::to_json() const {
    eng::Json out = eng::Json::object();
    out["seed_water_presence_chance"] = seed_water_presence_chance;
    out["color_band_presence_chance"] = color_band_presence_chance;
    out["crack_presence_chance"] = crack_presence_chance;
    out["seed_water_min_count"] = seed_water_min_count;
    out["seed_water_max_count"] = seed_water_max_count;
    out["color_band_min_count"] = color_band_min_count;
    out["color_band_max_count"] = color_band_max_count;
    out["crack_min_count"] = crack_min_count;
    out["crack_max_count"] = crack_max_count;
    out["seed_water_bo_weight"] = seed_water_bo_weight;
    out["seed_water_nuo_weight"] = seed_water_nuo_weight;
    out["base_tier_weights"] = base_tier_weights;
    out["tier_bo_weight_multipliers"] = tier_bo_weight_multipliers;
    out["tier_dou_weights"] = tier_dou_weights;
    out["base_tier_multipliers"] = base_tier_multipliers;
    out["early_market_guarantee_enabled"] = early_market_guarantee_enabled;
    out["early_market_guarantee_days"] = early_market_guarantee_days;
    out["early_market_min_playable_stones"] = early_market_min_playable_stones;
    out["early_market_candidate_attempts"] = early_market_candidate_attempts;
    out["early_market_max_purchase_cash_ratios"] = early_market_max_purchase_cash_ratios;
    out["early_market_min_raw_value_purchase_ratios"] = early_market_min_raw_value_purchase_ratios;
    out["early_market_max_raw_value_purchase_ratios"] = early_market_max_raw_value_purchase_ratios;
    out["early_market_max_material_layers"] = early_market_max_material_layers;
    out["featured_channel_refresh_enabled"] = featured_channel_refresh_enabled;
    out["featured_channel_supplier_level_bonus"] = featured_channel_supplier_level_bonus;
    out["featured_channel_extra_chance"] = featured_channel_extra_chance;
    out["featured_channel_candidate_attempts"] = featured_channel_candidate_attempts;
    out["high_price_extra_share"] = high_price_extra_share;
    out["high_price_supplier_level_bonus"] = high_price_supplier_level_bonus;
    out["high_price_min_multiplier"] = high_price_min_multiplier;
    out["high_price_max_multiplier"] = high_price_max_multiplier;
    out["zhong_shui_bo_coeff"] = zhong_shui_bo_coeff;
    out["zhong_shui_nuo_coeff"] = zhong_shui_nuo_coeff;
    out["zhong_shui_dou_coeff"] = zhong_shui_dou_coeff;
    out["color_band_absent_value"] = color_band_absent_value;
    out["color_band_base_values"] = color_band_base_values;
    out["color_band_weights"] = color_band_weights;
    // In the sections this key is seed_value_scale, which jewelry uses as well. The prefix keeps
    // the two apart once the sections are flattened.
    out["raw_seed_value_scale"] = raw_seed_value_scale;
    out["raw_color_value_scale"] = raw_color_value_scale;
    out["raw_matrix_value_scale"] = raw_matrix_value_scale;
    out["raw_appraisal_range_unopened_error"] = raw_appraisal_range_unopened_error;
    out["raw_appraisal_range_near_open_error"] = raw_appraisal_range_near_open_error;
    out["raw_appraisal_small_crack_block_penalty"] = raw_appraisal_small_crack_block_penalty;
    out["raw_appraisal_big_crack_block_penalty"] = raw_appraisal_big_crack_block_penalty;
    out["raw_appraisal_visible_small_crack_penalty"] = raw_appraisal_visible_small_crack_penalty;
    out["raw_appraisal_visible_big_crack_penalty"] = raw_appraisal_visible_big_crack_penalty;
    out["raw_appraisal_min_crack_penalty"] = raw_appraisal_min_crack_penalty;
    out["raw_color_profile_discovery_weight"] = raw_color_profile_discovery_weight;
    out["matrix_blank_base_value"] = matrix_blank_base_value;
    out["matrix_blank_tier_multipliers"] = matrix_blank_tier_multipliers;
    out["matrix_blank_keep_with_seed"] = matrix_blank_keep_with_seed;
    out["matrix_blank_keep_with_color"] = matrix_blank_keep_with_color;
    out["base_area_price"] = base_area_price;
    out["lower_bound"] = lower_bound;
    out["upper_bound"] = upper_bound;
    out["coefficient_floor"] = coefficient_floor;
    out["purchase_price_floor"] = purchase_price_floor;
    out["true_value_floor"] = true_value_floor;
    out["quality_bonus_bo"] = quality_bonus_bo;
    out["quality_bonus_nuo"] = quality_bonus_nuo;
    out["quality_bonus_color"] = quality_bonus_color;
    out["quality_penalty_crack"] = quality_penalty_crack;
    out["quality_bonus_lower_scale"] = quality_bonus_lower_scale;
    out["risk_avg_divisor"] = risk_avg_divisor;
    out["risk_area_base"] = risk_area_base;
    out["small_crack_penalty"] = small_crack_penalty;
    out["big_crack_penalty"] = big_crack_penalty;
    out["first_crack_penalty"] = first_crack_penalty;
    out["min_crack_penalty"] = min_crack_penalty;
    out["auto_open_ratio"] = auto_open_ratio;
    out["jewelry_small_crack_penalty"] = jewelry_small_crack_penalty;
    out["jewelry_big_crack_penalty"] = jewelry_big_crack_penalty;
    out["jewelry_first_crack_penalty"] = jewelry_first_crack_penalty;
    out["jewelry_min_crack_penalty"] = jewelry_min_crack_penalty;
    out["jewelry_perfect_quality_weight"] = jewelry_perfect_quality_weight;
    out["jewelry_perfect_size_weight"] = jewelry_perfect_size_weight;
    out["jewelry_perfect_integrity_weight"] = jewelry_perfect_integrity_weight;
    out["jewelry_perfect_small_crack_integrity_penalty"] = jewelry_perfect_small_crack_integrity_penalty;
    out["jewelry_perfect_big_crack_integrity_penalty"] = jewelry_perfect_big_crack_integrity_penalty;
    out["jewelry_perfect_thresholds"] = jewelry_perfect_thresholds;
    out["jewelry_perfect_multipliers"] = jewelry_perfect_multipliers;
    out["jewelry_perfect_tier_seed_coverage_mins"] = jewelry_perfect_tier_seed_coverage_mins;
    out["jewelry_perfect_tier_high_seed_coverage_mins"] = jewelry_perfect_tier_high_seed_coverage_mins;
    out["jewelry_perfect_tier_color_coverage_mins"] = jewelry_perfect_tier_color_coverage_mins;
    out["jewelry_perfect_tier_blank_coverage_maxs"] = jewelry_perfect_tier_blank_coverage_maxs;
    out["jewelry_perfect_premium_quality_min"] = jewelry_perfect_premium_quality_min;
    out["jewelry_perfect_premium_size_min"] = jewelry_perfect_premium_size_min;
    out["jewelry_perfect_premium_seed_coverage_min"] = jewelry_perfect_premium_seed_coverage_min;
    out["jewelry_perfect_premium_high_seed_coverage_min"] = jewelry_perfect_premium_high_seed_coverage_min;
    out["jewelry_perfect_premium_color_coverage_min"] = jewelry_perfect_premium_color_coverage_min;
    out["jewelry_perfect_premium_blank_coverage_max"] = jewelry_perfect_premium_blank_coverage_max;
    out["jewelry_perfect_premium_multiplier"] = jewelry_perfect_premium_multiplier;
    out["jewelry_quality_score_bo"] = jewelry_quality_score_bo;
    out["jewelry_quality_score_nuo"] = jewelry_quality_score_nuo;
    out["jewelry_quality_score_dou"] = jewelry_quality_score_dou;
    out["jewelry_quality_score_color_bonus"] = jewelry_quality_score_color_bonus;
    out["jewelry_coverage_seed_power"] = jewelry_coverage_seed_power;
    out["jewelry_coverage_color_power"] = jewelry_coverage_color_power;
    out["jewelry_coverage_full_bonus"] = jewelry_coverage_full_bonus;
    out["jewelry_coverage_combo_bonus"] = jewelry_coverage_combo_bonus;
    out["jewelry_coverage_combo_power"] = jewelry_coverage_combo_power;
    out["jewelry_coverage_seed_full_bonus"] = jewelry_coverage_seed_full_bonus;
    out["jewelry_coverage_color_full_bonus"] = jewelry_coverage_color_full_bonus;
    out["jewelry_region_value_scale"] = jewelry_region_value_scale;
    out["jewelry_seed_value_scale"] = jewelry_seed_value_scale;
    out["jewelry_nuo_value_scale"] = jewelry_nuo_value_scale;
    out["jewelry_color_value_coeff"] = jewelry_color_value_coeff;
    out["jewelry_color_value_scale"] = jewelry_color_value_scale;
    out["jewelry_matrix_value_scale"] = jewelry_matrix_value_scale;
    out["processing_material_high_seed_weight"] = processing_material_high_seed_weight;
    out["processing_material_seed_weight"] = processing_material_seed_weight;
    out["processing_material_color_weight"] = processing_material_color_weight;
    out["processing_material_avg_value_weight"] = processing_material_avg_value_weight;
    out["processing_material_base_weight"] = processing_material_base_weight;
    out["processing_material_blank_penalty"] = processing_material_blank_penalty;
    out["processing_blank_base_scores"] = processing_blank_base_scores;
    out["processing_avg_value_full"] = processing_avg_value_full;
    out["processing_spatial_density_weight"] = processing_spatial_density_weight;
    out["processing_spatial_cluster_weight"] = processing_spatial_cluster_weight;
    out["processing_big_crack_on_candidate_penalty"] = processing_big_crack_on_candidate_penalty;
    out["processing_small_crack_on_candidate_penalty"] = processing_small_crack_on_candidate_penalty;
    out["processing_big_crack_neighbor_candidate_penalty"] = processing_big_crack_neighbor_candidate_penalty;
    out["processing_small_crack_neighbor_candidate_penalty"] = processing_small_crack_neighbor_candidate_penalty;
    out["processing_revealed_big_crack_penalty"] = processing_revealed_big_crack_penalty;
    out["processing_revealed_small_crack_penalty"] = processing_revealed_small_crack_penalty;
    out["processing_integrity_floor"] = processing_integrity_floor;
    out["processing_confidence_min"] = processing_confidence_min;
    out["processing_raw_cap"] = processing_raw_cap;
    out["processing_collector_cap"] = processing_collector_cap;
    out["processing_craft_appraisal_multiplier"] = processing_craft_appraisal_multiplier;
    out["mask_coverage_threshold"] = mask_coverage_threshold;
    out["base_scale_bo"] = base_scale_bo;
    out["base_scale_nuo"] = base_scale_nuo;
    out["base_scale_dou"] = base_scale_dou;
    out["base_scale_se"] = base_scale_se;
    out["base_scale_lie"] = base_scale_lie;
    return out;
}

// --- Crack factors ---

double StoneValueTuning::raw_crack_penalty_for_counts(int64_t small_crack_count, int64_t big_crack_count) const {
    const double s = static_cast<double>(std::max<int64_t>(0, small_crack_count));
    const double g = static_cast<double>(std::max<int64_t>(0, big_crack_count));
    // The first-crack charge depends on there being any crack, not on how many.
    const double first = (s + g > 0.0) ? first_crack_penalty : 0.0;
    // Two small cracks at 0.05, one big at 0.2 and a first charge of 0.1 leave 1 - 0.1 - 0.1 - 0.2
    // = 0.6. With many cracks the deductions pass 1, and the floor stops the factor from turning
    // negative.
    return std::max(min_crack_penalty, 1.0 - first - s * small_crack_penalty - g * big_crack_penalty);
}

// Linear in the counts, with no first-crack charge, so one small crack costs exactly its own
// amount. At 0.04 for small and 0.15 for big, three small and one big leave 1 - 0.12 - 0.15 =
// 0.73. StoneData passes either the revealed counts or the distinct cracks of all blocks.
double StoneValueTuning::raw_appraisal_visible_crack_penalty(int64_t small_crack_count, int64_t big_crack_count) const {
    const double s = static_cast<double>(std::max<int64_t>(0, small_crack_count));
    const double g = static_cast<double>(std::max<int64_t>(0, big_crack_count));
    return std::max(raw_appraisal_min_crack_penalty,
                    1.0 - s * raw_appraisal_visible_small_crack_penalty - g * raw_appraisal_visible_big_crack_penalty);
}

// Same shape and same floor as the stone-wide factor, but fed with the cracks of one block.
// StoneData multiplies the block value by it before summing, so a crack lowers the blocks that
// list it and not the rest.
double StoneValueTuning::raw_appraisal_block_crack_penalty(int64_t small_crack_count, int64_t big_crack_count) const {
    const double s = static_cast<double>(std::max<int64_t>(0, small_crack_count));
    const double g = static_cast<double>(std::max<int64_t>(0, big_crack_count));
    return std::max(raw_appraisal_min_crack_penalty,
                    1.0 - s * raw_appraisal_small_crack_block_penalty - g * raw_appraisal_big_crack_block_penalty);
}

// --- Values ---

double StoneValueTuning::color_value_for_band_count(int64_t color_band_count) const {
    // Zero or fewer bands have their own value instead of a table entry; this also keeps the index
    // below from going under 0.
    if (color_band_count <= 0) return color_band_absent_value;
    // Bands without a value table are worth nothing rather than reading past the list.
    return tier_entry(color_band_base_values, color_band_count - 1, 0.0);
}

// Turns a coverage from 0 to 1 into a share of a layer's value. The power bends the curve, and the
// bonus grows with the square of coverage, so it pays off mainly near full. With power 2 and bonus
// 0.4, half coverage gives 0.25 * 1.1 = 0.275 and full coverage 1.4.
double StoneValueTuning::_jewelry_coverage_curve(double coverage, double power, double full_bonus) const {
    const double x = eng::clampf(coverage, 0.0, 1.0);
    if (x <= 0.0) return 0.0;
    // A negative argument stands for no bonus of its own and selects the general one; 0 is a real
    // value and means no bonus.
    const double bonus = full_bonus < 0.0 ? jewelry_coverage_full_bonus : full_bonus;
    return std::pow(x, std::max(0.1, power)) * (1.0 + bonus * x * x);
}

// Lets stacked layers go beyond full coverage, which the curve alone would clamp to 1. The stack
// is split into whole layers, each paid as full coverage, and a rest priced on the curve. A stack
// of 2.5 with coefficient 100, power 2 and bonus 0.4 gives 100 * (2 * 1.4 + 0.275) = 307.5.
double StoneValueTuning::_jewelry_stack_coverage_value(double stack, double coeff, double power,
                                                       double full_bonus) const {
    const double t = std::max(0.0, stack);
    if (t <= 0.0) return 0.0;
    // For a whole number the rest is 0 and the curve adds nothing, so a stack of 2 is worth
    // exactly twice a stack of 1.
    const double whole = std::floor(t);
    const double rest = t - whole;
    return coeff *
           (whole * _jewelry_coverage_curve(1.0, power, full_bonus) + _jewelry_coverage_curve(rest, power, full_bonus));
}

// Adds three parts: layers priced by stack depth, a bonus where seed and colour overlap, and the
// blank matrix left over. Stack coverage may pass 1 and sets the layers' value; area coverage is
// clamped to 0 to 1 and sets the blank, its keep factors and the overlap. Callers therefore pass
// both, and StoneData passes 0 or 1 as area.
double StoneValueTuning::jewelry_region_value_for_stack_coverage(double bo_stack_coverage, double nuo_stack_coverage,
                                                                 double dou_stack_coverage, double color_stack_coverage,
                                                                 double seed_area_coverage, double color_area_coverage,
                                                                 int64_t base_tier,
                                                                 double color_value_multiplier) const {
    const double p = jewelry_coverage_seed_power;
    const double b = jewelry_coverage_seed_full_bonus;
    // Each kind goes through the curve separately, so two half stacks of different kinds are not
    // priced as one full layer. Of the three, nuo alone has a second scale on its coefficient.
    const double seed =
        _jewelry_stack_coverage_value(bo_stack_coverage, zhong_shui_bo_coeff, p, b) +
        _jewelry_stack_coverage_value(nuo_stack_coverage, zhong_shui_nuo_coeff * jewelry_nuo_value_scale, p, b) +
        _jewelry_stack_coverage_value(dou_stack_coverage, zhong_shui_dou_coeff, p, b);
    double color = 0.0;
    if (color_stack_coverage > 0.0) {
        color = _jewelry_stack_coverage_value(color_stack_coverage, jewelry_color_value_coeff,
                                              jewelry_coverage_color_power, jewelry_coverage_color_full_bonus);
    }
    // Comes before the combination bonus, so the colour multiplier reaches that bonus too. A
    // negative multiplier counts as 0 and removes the colour value.
    color *= std::max(0.0, color_value_multiplier);

    const double sa = eng::clampf(seed_area_coverage, 0.0, 1.0);
    const double ca = eng::clampf(color_area_coverage, 0.0, 1.0);
    // Taking the larger area treats the smaller one as lying inside it: seed 0.6 and colour 0.3
    // leave 0.4 blank, not 0.1.
    const double blank = eng::clampf(1.0 - std::max(sa, ca), 0.0, 1.0);
    // lerp scales each keep factor by its area. With keeps of 0.5 and 0.8 and the areas 0.6 and
    // 0.3, the factors are 0.7 and 0.94, so 0.658 of the blank value stays.
    const double keep =
        eng::lerp(1.0, matrix_blank_keep_with_seed, sa) * eng::lerp(1.0, matrix_blank_keep_with_color, ca);
    const double matrix = matrix_blank_base_value * matrix_tier_multiplier(base_tier) * blank * keep;

    // The product of areas is zero unless both are there, so a region with seed alone gets no
    // bonus. Areas 0.6 and 0.3 give 0.18 before the power.
    const double overlap = std::pow(eng::clampf(sa * ca, 0.0, 1.0), jewelry_coverage_combo_power);
    const double scaled = seed * jewelry_seed_value_scale + color * jewelry_color_value_scale;
    // The bonus applies to seed and colour after their scales, and the matrix stays outside it. A
    // scaled value of 200 with bonus 0.25 and full overlap gains 50.
    const double combo = scaled * jewelry_coverage_combo_bonus * overlap;
    return scaled + combo + matrix * jewelry_matrix_value_scale;
}

double StoneValueTuning::jewelry_region_value_for_coverage(double bo_coverage, double nuo_coverage, double dou_coverage,
                                                           double color_coverage, int64_t base_tier,
                                                           double color_value_multiplier) const {
    // The seed kinds are taken to lie side by side, so their areas add up and are capped at 1:
    // 0.5, 0.4 and 0.3 count as 1. The stacks are handed on uncapped and keep their full value.
    const double seed_area = eng::clampf(bo_coverage + nuo_coverage + dou_coverage, 0.0, 1.0);
    const double color_area = eng::clampf(color_coverage, 0.0, 1.0);
    return jewelry_region_value_for_stack_coverage(bo_coverage, nuo_coverage, dou_coverage, color_coverage, seed_area,
                                                   color_area, base_tier, color_value_multiplier);
}

double StoneValueTuning::block_value_for_counts(int64_t bo_count, int64_t nuo_count, int64_t dou_count,
                                                int64_t color_band_count, int64_t base_tier,
                                                double color_value_multiplier) const {
    // Linear pricing by count: three layers are worth exactly three times one, with neither
    // coverage curve nor combination bonus. Negative counts are taken as 0, so they cannot cancel
    // other kinds.
    const double seed = static_cast<double>(std::max<int64_t>(0, bo_count)) * zhong_shui_bo_coeff +
                        static_cast<double>(std::max<int64_t>(0, nuo_count)) * zhong_shui_nuo_coeff +
                        static_cast<double>(std::max<int64_t>(0, dou_count)) * zhong_shui_dou_coeff;
    // The table holds the worth of a number of bands together, so the count picks an entry and is
    // not a factor.
    double color = color_band_count > 0 ? color_value_for_band_count(color_band_count) : 0.0;
    color *= std::max(0.0, color_value_multiplier);
    // The keep factors test the computed values, so a zero coefficient leaves the blank whole.
    double keep = 1.0;
    if (seed > 0.0) keep *= matrix_blank_keep_with_seed;
    if (color > 0.0) keep *= matrix_blank_keep_with_color;
    // The matrix is counted even in a block with layers, reduced only by the keep factors. Base
    // 30, tier multiplier 1 and keeps of 0.5 and 0.8 give 12 when both seed and colour are there.
    const double matrix = matrix_blank_base_value * matrix_tier_multiplier(base_tier) * keep;
    return seed * raw_seed_value_scale + color * raw_color_value_scale + matrix * raw_matrix_value_scale;
}

// --- Processing estimates ---

double StoneValueTuning::processing_blank_base_score(int64_t base_tier) const {
    return tier_entry(processing_blank_base_scores, base_tier, 0.0);
}

// Runs in a straight line from 1 to 1 plus the cap. With a cap of 0.5, a score of 0.5 gives 1.25,
// and a score of 1.7 is clamped to 1 and gives 1.5.
double StoneValueTuning::processing_raw_multiplier(double score) const {
    return 1.0 + eng::clampf(score, 0.0, 1.0) * processing_raw_cap;
}

double StoneValueTuning::processing_collector_multiplier(double score) const {
    return 1.0 + eng::clampf(score, 0.0, 1.0) * processing_collector_cap;
}

// --- Per-tier lookups ---
// The configuration keeps at least five entries in the three generation lists; a copy emptied by
// hand gets neutral values instead of a read past the end.

double StoneValueTuning::matrix_tier_multiplier(int64_t base_tier) const {
    return tier_entry(matrix_blank_tier_multipliers, base_tier, 1.0);
}

double StoneValueTuning::tier_bo_multiplier(int64_t tier) const {
    return tier_entry(tier_bo_weight_multipliers, tier, 1.0);
}

// Falls back to 0 where the multipliers fall back to 1: a weight with no table should add nothing,
// while a missing factor should change nothing.
double StoneValueTuning::tier_dou_weight(int64_t tier) const { return tier_entry(tier_dou_weights, tier, 0.0); }

double StoneValueTuning::base_tier_multiplier(int64_t tier) const {
    return tier_entry(base_tier_multipliers, tier, 1.0);
}

// --- Mask sprites ---

double StoneValueTuning::base_scale_for_kind(int64_t layout_type, int64_t subtype) const {
    switch (layout_type) {
        case LAYOUT_SEED_WATER:
            // Subtype matters for seed water only; bands and cracks return one scale each whatever
            // it holds.
            if (subtype == SUBTYPE_BO) return base_scale_bo;
            if (subtype == SUBTYPE_NUO) return base_scale_nuo;
            // Catches DOU and also subtype numbers outside the enum, which a loaded layer may
            // hold.
            return base_scale_dou;
        case LAYOUT_COLOR_BAND:
            return base_scale_se;
        case LAYOUT_CRACK:
            return base_scale_lie;
        default:
            // An unknown layout gets the nuo scale, matching the subtype a new layer starts with.
            return base_scale_nuo;
    }
}

}  // namespace lm
