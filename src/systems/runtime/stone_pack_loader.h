// Serves the run controller its day markets from the shipped stone packs: reads packs once per process
// into a cache by path, walks the chain of older packs behind the default one, draws the seeded day
// market from a pack's tables (at once, or over frames as lite previews) and decodes the full stone
// behind a lite preview when it is bought. Static; all state is process-wide and game-thread only.
//
// Sections of the implementation:
//   stone_pack_loader.cpp         pack reading, the cache and its failure memory, diagnostics, path rules
//   stone_pack_loader_market.cpp  market selection, the synchronous and asynchronous markets, materialising
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/stone_data.h"
#include "data/stone_value_tuning.h"
#include "engine/core/json_reader.h"
#include "engine/core/task.h"
#include "systems/runtime/stone_pack.h"

namespace lm {

class StonePackLoader {
public:
    using ProgressCallback = std::function<void(double fraction, const std::string& message)>;

    StonePackLoader() = delete;

    // ---- Pack paths (resource paths) -------------------------------------------------------------
    static constexpr const char* PACK_FOLDER = "data/stone_packs";
    static constexpr const char* DIRECT_PACK_PATH = "data/stone_packs/jade_stone_pool_pc_expanded_v3.lmpack";
    static constexpr const char* V5_ECONOMY_PACK_PATH = "data/stone_packs/jade_stone_pool_v5_singleton_economy.lmpack";
    static constexpr const char* V4_PACK_PATH = "data/stone_packs/jade_stone_pool_v4_perceived.lmpack";
    static constexpr const char* V3_PACK_PATH = "data/stone_packs/jade_stone_pool_v3.lmpack";
    static constexpr const char* LEGACY_PACK_PATH = "data/stone_packs/jade_stone_pool_v1.lmpack";
    static constexpr const char* DEFAULT_PACK_PATH = DIRECT_PACK_PATH;
    // A pack file is read whole and stays resident; anything larger is refused before reading.
    static constexpr int64_t MAX_PACK_BYTES = 256ll << 20;

    // ---- Cache and diagnostics -------------------------------------------------------------------
    // A file exists at the path; for the default pack, also when any fallback file does. Opens nothing.
    static bool has_pack(const std::string& path = DEFAULT_PACK_PATH);
    // Forgets every cached pack and remembered failure and resets the diagnostics.
    static void clear_cache();
    static std::string last_error();
    static std::string last_loaded_pack_path();
    static int64_t last_loaded_pack_format_version();
    static int64_t last_loaded_pack_resident_bytes();

    // True for a resource path "data/stone_packs/<name>.lmpack" that stays inside that folder (no
    // empty, "." or ".." parts, no link leading out). Paths that come from a save are used only then.
    static bool is_allowed_pack_path(const std::string& path);

    // ---- Day markets -----------------------------------------------------------------------------
    // The day market as full stones: base slots in template order, then the high-price extras. Empty
    // on any failure, with last_error() telling why. No tuning means the configured one. Only the
    // field's "id" is read.
    static std::vector<StoneData> generate_day_stones_from_pack(int64_t day, int64_t run_seed, const eng::Json& field,
                                                                int64_t supplier_level,
                                                                const std::string& path = DEFAULT_PACK_PATH,
                                                                const StoneValueTuning* tuning = nullptr);
    // The same market over frames: waits one frame before loading, then after each stone once the
    // budget is spent (after every stone at a budget of 0 or less). A direct pack gives lite preview
    // stones, a chunked pack full stones. The tuning is copied before the first wait.
    static eng::Task<std::vector<StoneData>> generate_day_stones_from_pack_async(
        int64_t day, int64_t run_seed, eng::Json field, int64_t supplier_level, std::string path = DEFAULT_PACK_PATH,
        const StoneValueTuning* tuning = nullptr, int64_t frame_budget_msec = 8, ProgressCallback progress = {});

    // The full stone behind a lite preview, from the pack the preview names (else `path`), carrying the
    // preview's market state over; any other stone is returned as it is (the same object). Null when
    // the stone is null, its pack path is not an allowed pack path, the pack does not load, the stone
    // does not decode, or the decoded stone is not the one the preview shows (another seed: the pack
    // was rebuilt since the preview was made).
    static std::shared_ptr<StoneData> materialize_stone_if_needed(const std::shared_ptr<StoneData>& stone,
                                                                  const StoneValueTuning* tuning = nullptr,
                                                                  const std::string& path = DEFAULT_PACK_PATH);
    // The full stone behind `preview` by the same rules, whatever its preview flag says; null on failure.
    static std::unique_ptr<StoneData> _materialize_preview(const StoneData& preview, const StoneValueTuning* tuning,
                                                           const std::string& path);

    // ---- Pack reading ----------------------------------------------------------------------------
    // One pack through the cache; null on failure with last_error() set. A file that failed to load is
    // not read again while its size and modification time stay the same; its error is given again.
    static std::shared_ptr<StonePack> _load_pack(const std::string& path);
    // _load_pack, with the fallback chain behind the default pack; records the pack that served.
    static std::shared_ptr<StonePack> _load_preferred_pack(const std::string& path);
    // The same two with the file read and indexed on a worker thread while the frames go on, each frame
    // waiting for it at most `wait_usec`; the cache, the failure memory and the diagnostics end as the
    // synchronous calls leave them. With no loop running the read is waited for at once.
    static eng::Task<std::shared_ptr<StonePack>> _load_pack_async(std::string path, int64_t wait_usec);
    static eng::Task<std::shared_ptr<StonePack>> _load_preferred_pack_async(std::string path, int64_t wait_usec);
    struct PackLookup {
        std::shared_ptr<StonePack> pack;  // a cached pack
        std::string full_path;
        bool needs_read = false;  // neither cached nor a remembered failure (last_error set for those)
        uint64_t clears = 0;      // cache resets before the lookup
    };
    static PackLookup _look_up_pack(const std::string& path);
    // What reading a pack file gave: the pack, or the error's format (one %s for the path).
    struct PackRead {
        std::shared_ptr<StonePack> pack;
        const char* error = nullptr;
    };
    // Reads and indexes a file; touches no loader state, so any thread may run it.
    static PackRead _read_pack_file(const std::string& full_path);
    // Caches a read pack, or remembers and reports the failure; a cache reset since the lookup keeps
    // neither (the pack still serves its caller).
    static std::shared_ptr<StonePack> _keep_read(const std::string& path, const PackLookup& look, PackRead read);
    static std::vector<std::string> _preferred_chain(const std::string& path);
    // One step of the chain: keeps the first link's error and records a pack that serves.
    static std::shared_ptr<StonePack> _served_from_chain(const std::shared_ptr<StonePack>& pack, size_t link,
                                                         std::string& first_error);
    static void _record_loaded_pack(const StonePack& pack);
    static void _reset_last_loaded_pack();
    static void _clear_decoded_chunk_cache(StonePack& pack);
    static void _set_last_error(std::string text);
    // Logs (once per file) that a loaded pack could not give its market or a stone, with last_error(); a
    // pack without a market for the field asked is no fault and is not logged.
    static void _report_unusable_pack(const StonePack& pack);

    // ---- Market selection ------------------------------------------------------------------------
    struct MarketSelection {
        std::vector<int64_t> stone_ids;            // market order; an id may repeat (extras)
        std::set<int64_t> high_price_slot_indices;  // market positions holding high-price extras
    };
    static MarketSelection _select_market_stone_ids(const StonePack& pack, int64_t day, int64_t run_seed,
                                                    const eng::Json& field, int64_t supplier_level,
                                                    const StoneValueTuning& tuning);
    // The best scored key of the field among `keys`; on equal scores the key met first in `keys` wins, so
    // a pack's own context table order (StonePack::context_order) decides a tie.
    static std::string _nearest_context_key(const std::vector<std::string>& keys, const std::string& field_id,
                                            int64_t day_bucket, int64_t supplier_level);
    // The same over a map's keys, in key order.
    static std::string _nearest_context_key(const std::map<std::string, std::vector<StonePack::TemplateRef>>& contexts,
                                            const std::string& field_id, int64_t day_bucket, int64_t supplier_level);
    // The exact context of the field, day bucket and level, else the nearest one; null when none.
    static const std::vector<StonePack::TemplateRef>* _context_templates(const StonePack& pack,
                                                                          const std::string& field_id,
                                                                          int64_t day_bucket, int64_t supplier_level);
    static int64_t _pick_weighted_template(const std::vector<StonePack::TemplateRef>& weighted_templates, int64_t seed);
    static int64_t _pick_weighted_bucket(const std::vector<StonePack::BucketWeight>& bucket_weights, int64_t seed);
    static int64_t _pick_index(int64_t size, int64_t seed);
    static int64_t _seed_for_pick(int64_t run_seed, int64_t day, int64_t supplier_level, int64_t salt);
    static void _append_high_price_extra_stone_ids(const StonePack& pack, MarketSelection& selection, int64_t day,
                                                   int64_t run_seed, const std::string& field_id,
                                                   int64_t supplier_level, const StoneValueTuning& tuning);
    static int64_t _select_high_price_extra_stone_id(const StonePack& pack, int64_t day, int64_t run_seed,
                                                     const std::string& field_id, int64_t raised_supplier_level,
                                                     int64_t pick_index);
    // Market name from the visual seed of this run, day and position; display order 0.
    static void _apply_runtime_display_variation(StoneData& stone, int64_t run_seed, int64_t day, int64_t slot_index);
    // Market name and high-price raise of the stone at market position `slot_index`.
    static void _dress_market_stone(StoneData& stone, const MarketSelection& selection, int64_t day, int64_t run_seed,
                                    int64_t supplier_level, int64_t slot_index, const StoneValueTuning& tuning);
    // Display name, price, display order, appraisal, loupe and repair state.
    static void _copy_preview_runtime_state(const StoneData& preview, StoneData& full_stone);
};

}  // namespace lm
