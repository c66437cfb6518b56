/*
 * Copies a stone field by field and resolves two settings that may be empty: the colour profile
 * and the value tuning. The copy takes over the stone's contents and moulds but not its scratch
 * progress, which is set up afresh at the end. A new field on the stone reaches copies only if
 * duplicate_runtime names it.
 */
#include "data/stone_data.h"

#include "systems/runtime/jade_gradient_generator.h"

namespace lm {

StoneData StoneData::duplicate_runtime() const {
    StoneData copy;
    copy.seed = seed;
    copy.color_profile_id = color_profile_id;
    copy.display_name = display_name;
    copy.purchase_price = purchase_price;
    copy.true_value = true_value;
    copy.quality_bonus = quality_bonus;
    copy.bo_count = bo_count;
    copy.nuo_count = nuo_count;
    copy.dou_count = dou_count;
    copy.color_band_count = color_band_count;
    copy.small_crack_count = small_crack_count;
    copy.big_crack_count = big_crack_count;
    copy.sold = sold;
    copy.processed = processed;
    copy.appraised = appraised;
    copy.market_badge_text = market_badge_text;
    copy.market_badge_note = market_badge_note;
    copy.appraisal_min_value = appraisal_min_value;
    copy.appraisal_max_value = appraisal_max_value;
    copy.loupe_checked = loupe_checked;
    copy.loupe_level_used = loupe_level_used;
    copy.repair_bonus = repair_bonus;
    copy.base_tier = base_tier;
    copy.base_variant = base_variant;
    copy.base_offset_uv = base_offset_uv;
    copy.prebaked_pack_path = prebaked_pack_path;
    copy.prebaked_stone_id = prebaked_stone_id;
    copy.prebaked_lite_preview = prebaked_lite_preview;
    copy.variant_index = variant_index;
    copy.next_craft_shape_id = next_craft_shape_id;

    copy.outline_radii = outline_radii;
    copy.jade_centers = jade_centers;
    copy.jade_radii = jade_radii;
    copy.crack_starts = crack_starts;
    copy.crack_ends = crack_ends;
    copy.crack_sizes = crack_sizes;

    // An empty tuning becomes the defaults here, so the copy always holds its own.
    copy.value_tuning = value_tuning ? value_tuning->duplicate_runtime() : StoneValueTuning::default_tuning();

    copy.craft_shapes.reserve(craft_shapes.size());
    // Each mould becomes a new object, so changing one on the copy leaves the source's alone; null
    // entries are dropped.
    for (const auto& shape : craft_shapes)
        if (shape) copy.craft_shapes.push_back(std::make_unique<CraftShapeData>(shape->duplicate_runtime()));
    copy.layers.reserve(layers.size());
    // Order must match the source: crack reference 2003 in the block records means layer 2, point
    // 3.
    for (const auto& layer : layers) copy.layers.push_back(layer.duplicate_runtime());
    copy.block_stats.reserve(block_stats.size());
    for (const auto& stats : block_stats) copy.block_stats.push_back(stats.duplicate_runtime());

    // Comes last, once the outline, layers and block records are in place; opened pixels and
    // revealed cracks were not copied above.
    copy.initialize_scratch_runtime();
    return copy;
}

// The seed-derived id is returned but not stored, so color_profile_id stays empty.
std::string StoneData::resolved_color_profile_id() const {
    if (!color_profile_id.empty()) return color_profile_id;
    return JadeGradientGenerator::profile_id_for_seed(seed, "");
}

// Fills an empty tuning in place, so the caller's changes through the reference stay with this
// stone.
StoneValueTuning& StoneData::_value_tuning() {
    if (!value_tuning) value_tuning = StoneValueTuning::default_tuning();
    return *value_tuning;
}

// Cannot store into a const stone, so every stone without a tuning shares one read-only default.
const StoneValueTuning& StoneData::_value_tuning() const {
    if (value_tuning) return *value_tuning;
    // Same numbers a first non-const reader would store.
    static const StoneValueTuning defaults = StoneValueTuning::default_tuning();
    return defaults;
}

}  // namespace lm
