// Serves the baked variant silhouettes (assets/stone/variant_masks) to scratch set-up, generation, the
// pack decoder and the shell renderer, and owns the scratch grid's block geometry. Without the full set
// of 32 images it answers that it has no data and callers use the stone's polar outline instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/vec2f.h"
#include "systems/runtime/variant_silhouette.h"

namespace lm {

class StoneData;

class StoneVariantMaskLibrary {
public:
    using Record = std::shared_ptr<const VariantSilhouette>;  // null: no data

    static constexpr const char* MASK_DIR = "assets/stone/variant_masks";
    static constexpr int64_t VARIANT_COUNT = 32;
    static constexpr int64_t MASK_WIDTH = 256;
    static constexpr int64_t MASK_HEIGHT = 192;
    static constexpr int64_t MASK_THRESHOLD_BYTE = 128;

    // Baked data.
    static bool has_baked_assets();  // all 32 images present; probed once per process
    static void preload_all();
    static std::string mask_path(int64_t variant_index);  // resource path of the variant's image

    // Records.
    static int64_t variant_index_for_seed(int64_t seed);
    static Record data_for_stone(const StoneData& stone);  // keyed by the seed, not by variant_index
    static Record data_for_variant(int64_t variant_index);
    static bool apply_to_stone(StoneData& stone);
    static bool is_inside_variant_mask(int64_t variant_index, const eng::Vec2f& uv);

    // Decoding ahead, off the main thread: every variant not tried yet decodes on a worker (one at a
    // time per process); keep_decoded_ahead, on the main thread, keeps what the worker made exactly as
    // a first data_for_variant would (records, or failures remembered and reported), after waiting up
    // to wait_usec for it. True once nothing decoded ahead is left to keep.
    static void start_decoding_ahead();
    static bool keep_decoded_ahead(int64_t wait_usec = 0);
    struct Ahead;  // the decode running ahead

    // Block geometry of the scratch grid.
    static int64_t block_count_x();
    static int64_t block_count_y();
    static int64_t block_count();
    static int64_t block_index_for_pixel(int64_t x, int64_t y);
    static const std::vector<eng::Vec2f>& block_centers();

    // Forgets the probe and every record, so a test can point the resource root elsewhere.
    static void reset_for_tests();

private:
    struct PendingDecode {
        int64_t variant_index = 0;
        std::string full_path;  // "" when the image is missing
        Record record;
        std::string why;
    };
    // The variant's file, resolved on the main thread.
    static PendingDecode pending_decode(int64_t variant_index);
    // Reads and decodes; touches no library state, so any thread may run it.
    static void decode(PendingDecode& pending);
    // Keeps the record, or remembers and reports the failure (main thread).
    static void keep(const PendingDecode& pending);
};

}  // namespace lm
