// Every number of stone generation, valuation, appraisal, pricing, risk, jewelry and mask sampling,
// with the formulas that turn layer counts and coverages into values. The shared record comes from
// StoneValueConfig; every stone owns a private copy and callers change copies, never the shared one.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/json_reader.h"

namespace lm {

class StoneValueTuning {
public:
    // Defaults are the built-in values; the accepted ranges are enforced only by apply_dictionary,
    // so code that sets fields on its own copy may set anything.
    // --- Section "generation" ---
    // Chance that a generated stone gets seed-water layers at all. Accepted: 0..1.
    double seed_water_presence_chance = 0.35;
    // Chance that a generated stone gets colour-band layers. Accepted: 0..1.
    double color_band_presence_chance = 0.45;
    // Chance that a generated stone gets crack layers. Accepted: 0..1.
    double crack_presence_chance = 0.85;
    // Fewest seed-water layers of a stone that has them. Accepted: 0..20.
    int64_t seed_water_min_count = 2;
    // Most seed-water layers. Accepted: seed_water_min_count..20.
    int64_t seed_water_max_count = 4;
    // Fewest colour-band layers of a stone that has them. Accepted: 0..20.
    int64_t color_band_min_count = 1;
    // Most colour-band layers. Accepted: color_band_min_count..20.
    int64_t color_band_max_count = 3;
    // Fewest crack layers of a stone that has them. Accepted: 0..20.
    int64_t crack_min_count = 1;
    // Most crack layers. Accepted: crack_min_count..20.
    int64_t crack_max_count = 4;
    // Draw weight of the BO grade among seed-water layers, times the tier's BO multiplier. Accepted: >= 0.
    double seed_water_bo_weight = 5.0;
    // Draw weight of the NUO grade. Accepted: >= 0.
    double seed_water_nuo_weight = 50.0;
    // Draw weights of base tiers 0 to 4. Accepted: >= 5 entries.
    std::vector<double> base_tier_weights = {15.0, 20.0, 25.0, 15.0, 25.0};
    // Multiplier of the BO weight per base tier 0 to 4 (tier_bo_multiplier). Accepted: >= 5 entries.
    std::vector<double> tier_bo_weight_multipliers = {3.0, 1.8, 1.0, 0.4, 0.1};
    // Draw weight of the DOU grade per base tier 0 to 4 (tier_dou_weight). Accepted: >= 5 entries.
    std::vector<double> tier_dou_weights = {0.0, 5.0, 10.0, 25.0, 60.0};
    // Multiplier per base tier 0 to 4 (base_tier_multiplier). Accepted: >= 5 entries.
    std::vector<double> base_tier_multipliers = {1.6, 1.3, 1.0, 0.85, 0.7};
    // The early-market playable-stone guarantee is on. Accepted: boolean.
    bool early_market_guarantee_enabled = true;
    // The guarantee covers days 1 to this day. Accepted: 0..365.
    int64_t early_market_guarantee_days = 3;
    // Playable stones the guarantee ensures in a day market. Accepted: 0..20.
    int64_t early_market_min_playable_stones = 1;
    // Attempt budget for early-market candidates (read by no computation). Accepted: 1..1000.
    int64_t early_market_candidate_attempts = 72;
    // Per day (day 1 first, later days the last entry): highest price of a playable early stone as a share of
    // the field's starting cash. Accepted: >= 1 entry.
    std::vector<double> early_market_max_purchase_cash_ratios = {0.45, 0.55, 0.65};
    // Per day: lowest true value over purchase price of a playable early stone. Accepted: >= 1 entry.
    std::vector<double> early_market_min_raw_value_purchase_ratios = {0.55, 0.5, 0.45};
    // Per day: highest true value over purchase price; a replacement candidate's price is raised to respect
    // it. Accepted: >= 1 entry.
    std::vector<double> early_market_max_raw_value_purchase_ratios = {0.95, 1.0, 1.05};
    // Most material layers of a bounded early candidate. Accepted: 1..20.
    int64_t early_market_max_material_layers = 3;
    // Each day market gets one featured-channel stone. Accepted: boolean.
    bool featured_channel_refresh_enabled = true;
    // Supplier levels added when the featured stone is generated. Accepted: 0..20.
    int64_t featured_channel_supplier_level_bonus = 2;
    // Threshold of the seeded test for an additional featured slot; the day market assembly adds no such slot.
    // Accepted: 0..1.
    double featured_channel_extra_chance = 0.5;
    // Attempts to find a featured stone that meets its requirements. Accepted: 1..1000.
    int64_t featured_channel_candidate_attempts = 64;
    // High-price extra stones per base market slot. Accepted: 0..5.
    double high_price_extra_share = 0.5;
    // Supplier levels added when high-price extras are generated. Accepted: 0..20.
    int64_t high_price_supplier_level_bonus = 1;
    // Smallest price multiplier of a high-price extra. Accepted: >= 0.
    double high_price_min_multiplier = 1.5;
    // Largest price multiplier of a high-price extra. Accepted: >= high_price_min_multiplier.
    double high_price_max_multiplier = 2.0;

    // --- Section "block_value" ---
    // Value of one BO layer in a block; coefficient of the BO coverage curve of a region. Accepted: >= 0.
    double zhong_shui_bo_coeff = 2.0;
    // The same for NUO. Accepted: >= 0.
    double zhong_shui_nuo_coeff = 0.72;
    // The same for DOU. Accepted: >= 0.
    double zhong_shui_dou_coeff = 0.011;
    // Colour value of a band count of zero or less (color_value_for_band_count). Accepted: >= 0.
    double color_band_absent_value = 1.0;
    // Colour value of a block with 1, 2, 3, 4 bands; counts beyond the list take its last entry.
    // Accepted: >= 1 entry.
    std::vector<double> color_band_base_values = {1.1, 1.8, 2.7, 3.8, 5.2};
    // Draw weights of colour-band stamp ids 0 to 14. Accepted: >= 1 entry.
    std::vector<double> color_band_weights = {0.8, 1.0, 0.5, 0.4, 3.0, 5.0, 5.0, 4.0,
                                              2.0, 1.8, 1.7, 1.2, 1.2, 1.2, 1.2};

    // --- Section "raw_appraisal" ---
    // Scale of the seed value in a block value. Accepted: >= 0. [key "seed_value_scale"]
    double raw_seed_value_scale = 1.45;
    // Scale of the colour value in a block value. Accepted: >= 0. [key "color_value_scale"]
    double raw_color_value_scale = 1.05;
    // Scale of the blank-matrix value in a block value. Accepted: >= 0. [key "matrix_value_scale"]
    double raw_matrix_value_scale = 0.55;
    // Appraisal spread of an unopened stone (read by no computation). Accepted: 0..3. [key
    // "range_unopened_error"]
    double raw_appraisal_range_unopened_error = 0.7;
    // Appraisal spread of a nearly opened stone (read by no computation). Accepted: 0..3. [key
    // "range_near_open_error"]
    double raw_appraisal_range_near_open_error = 0.1;
    // Loss per small crack reference of an appraised block. Accepted: 0..1. [key "small_crack_block_penalty"]
    double raw_appraisal_small_crack_block_penalty = 0.12;
    // Loss per big crack reference of an appraised block. Accepted: 0..1. [key "big_crack_block_penalty"]
    double raw_appraisal_big_crack_block_penalty = 0.28;
    // Loss per revealed small crack reference of the whole-stone appraisal factor. Accepted: 0..1. [key
    // "visible_small_crack_penalty"]
    double raw_appraisal_visible_small_crack_penalty = 0.003;
    // Loss per revealed big crack reference of that factor. Accepted: 0..1. [key "visible_big_crack_penalty"]
    double raw_appraisal_visible_big_crack_penalty = 0.008;
    // Floor of both appraisal crack factors. Accepted: 0..1. [key "min_crack_penalty"]
    double raw_appraisal_min_crack_penalty = 0.82;
    // Share of the projected colour-profile premium added to an unfinished appraisal. Accepted: 0..1. [key
    // "color_profile_discovery_weight"]
    double raw_color_profile_discovery_weight = 0.55;

    // --- Section "matrix_value" ---
    // Value of blank matrix jade in a block or a fully blank region. Accepted: >= 0. [key "blank_base_value"]
    double matrix_blank_base_value = 0.5;
    // Multiplier of the blank value per base tier 0 to 4 (matrix_tier_multiplier). Accepted: >= 1 entry.
    // [key "blank_tier_multipliers"]
    std::vector<double> matrix_blank_tier_multipliers = {1.3, 1.1, 0.85, 0.65, 0.45};
    // Share of the blank value left where seed water lies. Accepted: 0..1. [key "blank_keep_with_seed"]
    double matrix_blank_keep_with_seed = 0.5;
    // Share of the blank value left where colour lies. Accepted: 0..1. [key "blank_keep_with_color"]
    double matrix_blank_keep_with_color = 0.25;

    // --- Section "pricing" ---
    // Purchase price of a stone whose price coefficient is 1. Accepted: >= 0.
    double base_area_price = 1000.0;
    // Low end of the purchase-coefficient draw before the quality bonus. Accepted: >= 0.
    double lower_bound = 0.8;
    // High end of that draw before the quality bonus. Accepted: >= lower_bound.
    double upper_bound = 1.5;
    // Least purchase coefficient. Accepted: >= 0.
    double coefficient_floor = 0.1;
    // Least purchase price. Accepted: 0..1000000.
    int64_t purchase_price_floor = 80;
    // Least true value of a stone. Accepted: >= 0.
    double true_value_floor = 0.0;
    // Quality bonus per BO layer of a stone. Accepted: >= 0.
    double quality_bonus_bo = 0.5;
    // Quality bonus per NUO layer. Accepted: >= 0.
    double quality_bonus_nuo = 0.1;
    // Quality bonus per colour band. Accepted: >= 0.
    double quality_bonus_color = 0.1;
    // Quality loss per crack layer. Accepted: >= 0.
    double quality_penalty_crack = 0.2;
    // Share of the quality bonus taken off the low end of the draw. Accepted: >= 0.
    double quality_bonus_lower_scale = 0.5;

    // --- Section "risk" ---
    // Divisor of the average revealed block value in the risk coefficient. Accepted: >= 0.001.
    double risk_avg_divisor = 3.0;
    // The risk coefficient's area term is this minus the opened ratio. Accepted: >= 0.
    double risk_area_base = 2.0;
    // Loss per small crack reference of the raw crack factor. Accepted: >= 0.
    double small_crack_penalty = 0.017;
    // Loss per big crack reference of the raw crack factor. Accepted: >= 0.
    double big_crack_penalty = 0.034;
    // Loss of the raw crack factor once any crack is counted. Accepted: 0..1.
    double first_crack_penalty = 0.45;
    // Floor of the raw crack factor. Accepted: 0..1.
    double min_crack_penalty = 0.01;
    // Opened ratio at which a stone opens fully by itself. Accepted: 0..1.
    double auto_open_ratio = 0.962;

    // --- Section "jewelry" ---
    // Loss per small-crack sample point of a mould's crack factor. Accepted: >= 0. [key "small_crack_penalty"]
    double jewelry_small_crack_penalty = 0.08;
    // Loss per big-crack sample point. Accepted: >= 0. [key "big_crack_penalty"]
    double jewelry_big_crack_penalty = 0.2;
    // Loss once any crack point lies under the mould. Accepted: 0..1. [key "first_crack_penalty"]
    double jewelry_first_crack_penalty = 0.25;
    // Floor of a mould's crack factor. Accepted: 0..1. [key "min_crack_penalty"]
    double jewelry_min_crack_penalty = 0.01;
    // Weight of material quality in a mould's perfect score. Accepted: >= 0. [key "perfect_quality_weight"]
    double jewelry_perfect_quality_weight = 0.6;
    // Weight of mould size in the perfect score. Accepted: >= 0. [key "perfect_size_weight"]
    double jewelry_perfect_size_weight = 0.25;
    // Weight of integrity in the perfect score. Accepted: >= 0. [key "perfect_integrity_weight"]
    double jewelry_perfect_integrity_weight = 0.15;
    // Integrity lost per small-crack point. Accepted: >= 0. [key "perfect_small_crack_integrity_penalty"]
    double jewelry_perfect_small_crack_integrity_penalty = 0.12;
    // Integrity lost per big-crack point. Accepted: >= 0. [key "perfect_big_crack_integrity_penalty"]
    double jewelry_perfect_big_crack_integrity_penalty = 0.3;
    // Perfect-score thresholds of the three perfect tiers (read by no computation). Accepted: >= 1 entry.
    // [key "perfect_thresholds"]
    std::vector<double> jewelry_perfect_thresholds = {0.45, 0.6, 0.75};
    // Price multipliers of the three perfect tiers (read by no computation). Accepted: >= 1 entry. [key
    // "perfect_multipliers"]
    std::vector<double> jewelry_perfect_multipliers = {1.15, 1.35, 1.6};
    // Least seed coverage per perfect tier. Accepted: >= 1 entry. [key "perfect_tier_seed_coverage_mins"]
    std::vector<double> jewelry_perfect_tier_seed_coverage_mins = {0.55, 0.7, 0.85};
    // Least BO-or-NUO coverage per perfect tier. Accepted: >= 1 entry. [key
    // "perfect_tier_high_seed_coverage_mins"]
    std::vector<double> jewelry_perfect_tier_high_seed_coverage_mins = {0.2, 0.4, 0.62};
    // Least colour coverage per perfect tier. Accepted: >= 1 entry. [key "perfect_tier_color_coverage_mins"]
    std::vector<double> jewelry_perfect_tier_color_coverage_mins = {0.0, 0.05, 0.12};
    // Most blank coverage per perfect tier. Accepted: >= 1 entry. [key "perfect_tier_blank_coverage_maxs"]
    std::vector<double> jewelry_perfect_tier_blank_coverage_maxs = {0.35, 0.22, 0.1};
    // Premium perfect tier: least quality score (read by no computation). Accepted: 0..1. [key
    // "perfect_premium_quality_min"]
    double jewelry_perfect_premium_quality_min = 0.75;
    // Premium tier: least size score (read by no computation). Accepted: 0..1. [key
    // "perfect_premium_size_min"]
    double jewelry_perfect_premium_size_min = 0.95;
    // Premium tier: least seed coverage (read by no computation). Accepted: 0..1. [key
    // "perfect_premium_seed_coverage_min"]
    double jewelry_perfect_premium_seed_coverage_min = 0.92;
    // Premium tier: least BO-or-NUO coverage (read by no computation). Accepted: 0..1. [key
    // "perfect_premium_high_seed_coverage_min"]
    double jewelry_perfect_premium_high_seed_coverage_min = 0.78;
    // Premium tier: least colour coverage (read by no computation). Accepted: 0..1. [key
    // "perfect_premium_color_coverage_min"]
    double jewelry_perfect_premium_color_coverage_min = 0.15;
    // Premium tier: most blank coverage (read by no computation). Accepted: 0..1. [key
    // "perfect_premium_blank_coverage_max"]
    double jewelry_perfect_premium_blank_coverage_max = 0.05;
    // Premium tier price multiplier (read by no computation). Accepted: >= 1. [key
    // "perfect_premium_multiplier"]
    double jewelry_perfect_premium_multiplier = 2.0;
    // Quality score of a sample point on BO. Accepted: 0..1. [key "quality_score_bo"]
    double jewelry_quality_score_bo = 1.0;
    // Quality score of a sample point on NUO. Accepted: 0..1. [key "quality_score_nuo"]
    double jewelry_quality_score_nuo = 0.75;
    // Quality score of a sample point on DOU. Accepted: 0..1. [key "quality_score_dou"]
    double jewelry_quality_score_dou = 0.35;
    // Quality bonus of a sample point on colour. Accepted: 0..1. [key "quality_score_color_bonus"]
    double jewelry_quality_score_color_bonus = 0.08;
    // Exponent of the seed coverage curve. Accepted: >= 0.1. [key "coverage_seed_power"]
    double jewelry_coverage_seed_power = 1.05;
    // Exponent of the colour coverage curve. Accepted: >= 0.1. [key "coverage_color_power"]
    double jewelry_coverage_color_power = 2.0;
    // Full-coverage bonus of the coverage curve when a caller gives a negative bonus. Accepted: >= 0. [key
    // "coverage_full_bonus"]
    double jewelry_coverage_full_bonus = 0.35;
    // Bonus share for seed and colour lying together. Accepted: >= 0. [key "coverage_combo_bonus"]
    double jewelry_coverage_combo_bonus = 0.2;
    // Exponent of the seed-and-colour overlap. Accepted: >= 0.1. [key "coverage_combo_power"]
    double jewelry_coverage_combo_power = 1.8;
    // Full-coverage bonus of the seed curves. Accepted: >= 0. [key "coverage_seed_full_bonus"]
    double jewelry_coverage_seed_full_bonus = 0.1;
    // Full-coverage bonus of the colour curve. Accepted: >= 0. [key "coverage_color_full_bonus"]
    double jewelry_coverage_color_full_bonus = 0.5;
    // Default of "matrix_value_scale" of the same section; read by no computation. Accepted: >= 0. [key
    // "region_value_scale"]
    double jewelry_region_value_scale = 0.45;
    // Scale of the seed value in a region value. Accepted: >= 0. [key "seed_value_scale"]
    double jewelry_seed_value_scale = 1.4;
    // Extra factor on the NUO coefficient in a region value. Accepted: >= 0. [key "nuo_value_scale"]
    double jewelry_nuo_value_scale = 1.0;
    // Coefficient of the colour coverage curve. Accepted: >= 0. [key "color_value_coeff"]
    double jewelry_color_value_coeff = 2.4;
    // Scale of the colour value in a region value. Accepted: >= 0. [key "color_value_scale"]
    double jewelry_color_value_scale = 1.0;
    // Scale of the blank-matrix value in a region value. Accepted: >= 0. [key "matrix_value_scale"]
    double jewelry_matrix_value_scale = 0.45;

    // --- Section "processing_potential" ---
    // Weight of BO-or-NUO block coverage in the processing material score. Accepted: >= 0. [key
    // "material_high_seed_weight"]
    double processing_material_high_seed_weight = 0.42;
    // Weight of seed block coverage. Accepted: >= 0. [key "material_seed_weight"]
    double processing_material_seed_weight = 0.16;
    // Weight of colour block coverage. Accepted: >= 0. [key "material_color_weight"]
    double processing_material_color_weight = 0.22;
    // Weight of the normalised average block value. Accepted: >= 0. [key "material_avg_value_weight"]
    double processing_material_avg_value_weight = 0.15;
    // Weight of the base tier's blank score. Accepted: >= 0. [key "material_base_weight"]
    double processing_material_base_weight = 0.08;
    // Loss per unit of blank block coverage. Accepted: >= 0. [key "material_blank_penalty"]
    double processing_material_blank_penalty = 0.28;
    // Blank score per base tier 0 to 4 (processing_blank_base_score). Accepted: >= 1 entry. [key
    // "blank_base_scores"]
    std::vector<double> processing_blank_base_scores = {0.45, 0.32, 0.18, 0.08, 0.0};
    // Average opened block value that counts as full. Accepted: >= 0.001. [key "avg_value_full"]
    double processing_avg_value_full = 6.0;
    // Weight of the best local candidate density in the spatial score. Accepted: >= 0. [key
    // "spatial_density_weight"]
    double processing_spatial_density_weight = 0.65;
    // Weight of the square root of the largest candidate cluster share. Accepted: >= 0. [key
    // "spatial_cluster_weight"]
    double processing_spatial_cluster_weight = 0.35;
    // Integrity loss per share of candidate blocks holding a big crack. Accepted: >= 0. [key
    // "big_crack_on_candidate_penalty"]
    double processing_big_crack_on_candidate_penalty = 0.55;
    // The same for small cracks. Accepted: >= 0. [key "small_crack_on_candidate_penalty"]
    double processing_small_crack_on_candidate_penalty = 0.35;
    // Integrity loss per share of candidate blocks next to a big crack. Accepted: >= 0. [key
    // "big_crack_neighbor_candidate_penalty"]
    double processing_big_crack_neighbor_candidate_penalty = 0.25;
    // The same for small cracks. Accepted: >= 0. [key "small_crack_neighbor_candidate_penalty"]
    double processing_small_crack_neighbor_candidate_penalty = 0.15;
    // Integrity loss per revealed big crack reference. Accepted: >= 0. [key "revealed_big_crack_penalty"]
    double processing_revealed_big_crack_penalty = 0.08;
    // Integrity loss per revealed small crack reference. Accepted: >= 0. [key "revealed_small_crack_penalty"]
    double processing_revealed_small_crack_penalty = 0.03;
    // Least integrity. Accepted: 0..1. [key "integrity_floor"]
    double processing_integrity_floor = 0.15;
    // Confidence of an unopened stone; it rises to 1 with the square root of the opened ratio. Accepted: 0..1.
    // [key "confidence_min"]
    double processing_confidence_min = 0.45;
    // Most extra share of processing_raw_multiplier. Accepted: >= 0. [key "raw_cap"]
    double processing_raw_cap = 0.4;
    // Most extra share of processing_collector_multiplier. Accepted: >= 0. [key "collector_cap"]
    double processing_collector_cap = 2.0;
    // Factor of the craft appraisal estimate. Accepted: >= 0. [key "craft_appraisal_multiplier"]
    double processing_craft_appraisal_multiplier = 0.65;

    // --- Section "mask" ---
    // Least layer-mask coverage at a point for the layer to count there. Accepted: 0..1. [key
    // "coverage_threshold"]
    double mask_coverage_threshold = 0.055;

    // --- Section "mask", object "sprite_base_scales" ---
    // Base sprite size of BO layers as a share of the stone picture's short side (base_scale_for_layer).
    // Accepted: >= 0.001. [key "bo"]
    double base_scale_bo = 0.9;
    // The same for NUO layers and for layers of no known kind. Accepted: >= 0.001. [key "nuo"]
    double base_scale_nuo = 1.0;
    // The same for DOU layers. Accepted: >= 0.001. [key "dou"]
    double base_scale_dou = 0.65;
    // The same for colour-band layers. Accepted: >= 0.001. [key "se"]
    double base_scale_se = 0.62;
    // The same for crack layers. Accepted: >= 0.001. [key "lie"]
    double base_scale_lie = 0.5;

    // --- Record ---
    // A record holding every built-in default.
    static StoneValueTuning default_tuning();
    // An independent copy (lists are copied entry by entry).
    StoneValueTuning duplicate_runtime() const;
    // Overrides fields from a parsed configuration object, section by section, each value bounded.
    // Sections or keys of the wrong type keep the current values; nothing is logged.
    void apply_dictionary(const eng::Json& data);
    // Every field under its own name, in declaration order.
    eng::Json to_json() const;

    // --- Crack factors ---
    // Raw crack factor of the true value and the current crack penalty.
    double raw_crack_penalty_for_counts(int64_t small_crack_count, int64_t big_crack_count) const;
    // Whole-stone appraisal crack factor (no first-crack term).
    double raw_appraisal_visible_crack_penalty(int64_t small_crack_count, int64_t big_crack_count) const;
    // Appraisal crack factor of one block.
    double raw_appraisal_block_crack_penalty(int64_t small_crack_count, int64_t big_crack_count) const;

    // --- Values ---
    // Colour value of a block with this many bands; counts beyond the list take its last entry.
    double color_value_for_band_count(int64_t color_band_count) const;
    // Value of a mould region from plain coverages (the seed area is their sum).
    double jewelry_region_value_for_coverage(double bo_coverage, double nuo_coverage, double dou_coverage,
                                             double color_coverage, int64_t base_tier = 2,
                                             double color_value_multiplier = 1.0) const;
    // Value of a region from stacked coverages (one unit per full layer over the area) and the
    // shares of the area under any seed water and any colour. Not bounded.
    double jewelry_region_value_for_stack_coverage(double bo_stack_coverage, double nuo_stack_coverage,
                                                   double dou_stack_coverage, double color_stack_coverage,
                                                   double seed_area_coverage, double color_area_coverage,
                                                   int64_t base_tier = 2, double color_value_multiplier = 1.0) const;
    // Raw value of one scratch block: linear in the counts, plus the blank matrix of the tier.
    double block_value_for_counts(int64_t bo_count, int64_t nuo_count, int64_t dou_count, int64_t color_band_count,
                                  int64_t base_tier = 2, double color_value_multiplier = 1.0) const;

    // --- Processing estimates ---
    double processing_blank_base_score(int64_t base_tier) const;
    // 1 + clamp(score, 0, 1) x cap.
    double processing_raw_multiplier(double score) const;
    double processing_collector_multiplier(double score) const;

    // --- Per-tier lookups (tier clamped into the list, so a short list repeats its last entry) ---
    double matrix_tier_multiplier(int64_t base_tier) const;
    double tier_bo_multiplier(int64_t tier) const;
    double tier_dou_weight(int64_t tier) const;
    double base_tier_multiplier(int64_t tier) const;

    // --- Mask sprites ---
    // Base sprite scale of a layer (share of the stone picture's short side), from the layer's
    // layout_type and subtype as StoneLayerData numbers them.
    double base_scale_for_kind(int64_t layout_type, int64_t subtype) const;
    template <class Layer>
    double base_scale_for_layer(const Layer& layer) const {
        return base_scale_for_kind(static_cast<int64_t>(layer.layout_type), static_cast<int64_t>(layer.subtype));
    }

    // Test hooks for the two private curves.
    double coverage_curve_for_tests(double coverage, double power, double full_bonus) const {
        return _jewelry_coverage_curve(coverage, power, full_bonus);
    }
    double stack_coverage_value_for_tests(double stack, double coeff, double power, double full_bonus) const {
        return _jewelry_stack_coverage_value(stack, coeff, power, full_bonus);
    }

private:
    // Coverage curve: x^p x (1 + bonus x x^2) over x = clamp(coverage, 0, 1); a negative bonus means
    // jewelry_coverage_full_bonus.
    double _jewelry_coverage_curve(double coverage, double power, double full_bonus) const;
    // Each whole unit of stacked coverage counts a full curve; the remainder follows the curve.
    double _jewelry_stack_coverage_value(double stack, double coeff, double power, double full_bonus) const;
};

}  // namespace lm
