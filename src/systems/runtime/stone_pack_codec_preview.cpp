// Lite preview stones: what a day market built from a direct pack shows before a stone is bought.
#include "systems/runtime/stone_pack_codec.h"

namespace lm {

StoneData StonePackCodec::preview_stone_from_lite_record(const StoneLiteRecord& lite, const std::string& pack_path,
                                                         const StoneValueTuning* tuning) {
    StoneData stone;
    stone.seed = lite.seed;
    stone.color_profile_id = lite.color_profile_id;
    stone.display_name = lite.display_name;
    stone.purchase_price = lite.purchase_price;
    stone.true_value = lite.true_value;
    stone.bo_count = lite.bo_count;
    stone.nuo_count = lite.nuo_count;
    stone.dou_count = lite.dou_count;
    stone.color_band_count = lite.color_band_count;
    stone.small_crack_count = lite.small_crack_count;
    stone.big_crack_count = lite.big_crack_count;
    stone.variant_index = lite.variant_index;
    stone.base_tier = lite.base_tier;
    stone.base_variant = lite.base_variant;
    stone.market_badge_text = lite.market_badge_text;
    stone.market_badge_note = lite.market_badge_note;
    stone.outline_radii = lite.outline_radii;
    stone.value_tuning = tuning ? tuning->duplicate_runtime() : StoneValueTuning::default_tuning();
    stone.prebaked_pack_path = pack_path;
    stone.prebaked_stone_id = lite.stone_id;
    stone.prebaked_lite_preview = true;

    stone.initialize_scratch_runtime();
    _prepare_block_stats(stone, *stone.value_tuning);
    return stone;
}

}  // namespace lm
