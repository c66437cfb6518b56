/*
 * Forwards the pack market's calls to the static functions of StonePackLoader, filling in the
 * default pack path. The object holds no state of its own: the last error and the facts about the
 * last loaded pack are kept by the loader. A stone flagged as a lite preview is decoded through
 * the loader on request, while other stones are just duplicated.
 */
#include "services/stone_pack_market_source.h"

#include "systems/runtime/stone_pack_loader.h"

namespace lm {

StonePackMarketSource& StonePackMarketSource::shared() {
    // Built on the first call, with thread-safe initialization, and kept until the program exits;
    // callers borrow the reference.
    static StonePackMarketSource source;
    return source;
}

std::vector<StoneData> StonePackMarketSource::generate_day_stones_from_pack(int64_t day, int64_t run_seed,
                                                                            const eng::Json& field,
                                                                            int64_t supplier_level,
                                                                            const StoneValueTuning& tuning) {
    return StonePackLoader::generate_day_stones_from_pack(day, run_seed, field, supplier_level,
                                                          StonePackLoader::DEFAULT_PACK_PATH, &tuning);
}

// A plain function, not a coroutine: it returns the loader's own task. The field arrives by value
// and is moved on, so the caller's Json is not referenced while the task waits.
eng::Task<std::vector<StoneData>> StonePackMarketSource::generate_day_stones_from_pack_async(
    int64_t day, int64_t run_seed, eng::Json field, int64_t supplier_level,
    std::shared_ptr<const StoneValueTuning> tuning, int64_t frame_budget_msec, ProgressCallback progress) {
    // The loader copies the tuning before its first wait, so the pointer need not outlive this call.
    return StonePackLoader::generate_day_stones_from_pack_async(day, run_seed, std::move(field), supplier_level,
                                                                StonePackLoader::DEFAULT_PACK_PATH, tuning.get(),
                                                                frame_budget_msec, std::move(progress));
}

std::optional<StoneData> StonePackMarketSource::materialize_stone_if_needed(const StoneData& stone,
                                                                           const StoneValueTuning& tuning) {
    if (!stone.prebaked_lite_preview) return stone.duplicate_runtime();
    std::unique_ptr<StoneData> full =
        StonePackLoader::_materialize_preview(stone, &tuning, StonePackLoader::DEFAULT_PACK_PATH);
    // A null result becomes an empty optional, which the caller must test before using the stone.
    if (!full) return std::nullopt;
    // Moves the stone out of its heap object, which the unique_ptr then frees.
    return std::move(*full);
}

std::string StonePackMarketSource::last_error() const { return StonePackLoader::last_error(); }
std::string StonePackMarketSource::last_loaded_pack_path() const { return StonePackLoader::last_loaded_pack_path(); }
int64_t StonePackMarketSource::last_loaded_pack_format_version() const {
    return StonePackLoader::last_loaded_pack_format_version();
}
int64_t StonePackMarketSource::last_loaded_pack_resident_bytes() const {
    return StonePackLoader::last_loaded_pack_resident_bytes();
}

}  // namespace lm
