// Lite preview stones: what a day market built from a direct pack shows before a stone is bought.
#include "systems/runtime/stone_pack_codec.h"

namespace lm {

StoneData StonePackCodec::preview_stone_from_lite_record(const StoneLiteRecord& lite, const std::string& pack_path,
                                                         const StoneValueTuning* tuning) {
    StoneData stone;
    _copy_summary_fields(lite, stone);
    stone.value_tuning = tuning ? tuning->duplicate_runtime() : StoneValueTuning::default_tuning();
    stone.prebaked_pack_path = pack_path;
    stone.prebaked_stone_id = lite.stone_id;
    stone.prebaked_lite_preview = true;

    stone.initialize_scratch_runtime();
    _prepare_block_stats(stone, *stone.value_tuning);
    return stone;
}

}  // namespace lm
