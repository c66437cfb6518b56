// The offline stone pack builders behind `lumatra-tool pack build`: the chunked build from sampled day
// markets (merge underfilled buckets, choose canonical stones, weighted templates per context) and the
// direct build that re-buckets a parsed pack by a key profile and keeps representative stones. Static;
// nothing in the running game calls it. Answers fresh bytes and metrics, never writes files.
//
// Sections of the implementation:
//   stone_pack_builder.cpp         the chunked build: merging, selection, template slots, chunks, checks
//   stone_pack_builder_direct.cpp  the direct build: re-bucketing, representatives, template rewrite
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/json_reader.h"
#include "systems/runtime/stone_metric_record.h"
#include "systems/runtime/stone_pack.h"
#include "systems/runtime/stone_pack_candidate_scan.h"
#include "systems/runtime/stone_pack_codec.h"

namespace lm {

// Options of the builders; the direct build also takes the chunked build's options for its staging pack.
struct StonePackBuildOptions {
    // Chunked build.
    int64_t target_stones = StonePackCodec::DEFAULT_TARGET_STONES;  // pool size to fill toward
    int64_t hard_limit = StonePackCodec::DEFAULT_HARD_LIMIT;        // most stones in the pack
    int64_t chunk_stones = StonePackCodec::DEFAULT_CHUNK_STONES;    // below 1 becomes 1
    std::string profile_log_path;                                   // build trace; empty: none
    // Direct build.
    int64_t representatives_per_bucket = 1;  // below 1 becomes 1
    std::string bucket_key_mode = "exact";
    std::optional<std::string> representative_strategy;  // none: "spread" for "exact", else "centroid"
    std::optional<int64_t> split_weight_scale;           // none: 64 for the splitting modes, else 1
};

struct StonePackBuildResult {
    std::vector<uint8_t> bytes;
    eng::Json metrics = eng::Json::object();
    // Why nothing was built although markets were given: a stone or table the format cannot hold.
    std::string error;
};

class StonePackBuilder {
public:
    StonePackBuilder() = delete;

    using MarketSample = StonePackCandidateScan::MarketSample;

    using Options = StonePackBuildOptions;
    using Result = StonePackBuildResult;

    // ---- Entry points ---------------------------------------------------------------------------------
    // A chunked pack. Never refuses markets: with nothing usable it answers the 50-byte pack of empty
    // sections (which the parse refuses). Answers no bytes, with `error`, when a stone or a table
    // cannot be stored whole.
    static Result build_pack_bytes(const std::vector<MarketSample>& markets, const Options& options = {});
    static Result build_pack_bytes(StonePackCandidateScan&& scan, const Options& options = {});
    // A direct pack through an intermediate chunked pack; empty when that does not parse, and only the
    // source metrics when the direct step answers empty.
    static Result build_direct_pack_bytes(const std::vector<MarketSample>& markets, const Options& options = {});
    static Result build_direct_pack_bytes(StonePackCandidateScan&& scan, const Options& options = {});
    // A direct pack from a parsed pack of either layout; empty when the pack lacks tables or no chosen
    // stone decodes.
    static Result build_direct_pack_from_pack(const StonePack& pack, const Options& options = {});
    // The chunk table and payload of the stones under ids first_stone_id, first_stone_id + 1, ...
    // Every market scanned in list order under one build trace.
    static StonePackCandidateScan _scan_markets(const std::vector<MarketSample>& markets,
                                                const std::string& profile_log_path);
    static StonePackCodec::ChunkWrite build_chunk_payload(const std::vector<const StoneData*>& stones,
                                                          int64_t chunk_stones, int64_t first_stone_id = 0);

    // Why a built pack must not be shipped, or empty when it is sound: it parses, every stored body
    // and record decodes under its own id, every table reference names something the pack holds, and
    // no bucket, context, template or slot is empty.
    static std::string check_pack_bytes(const std::vector<uint8_t>& bytes);

    // ---- Merging underfilled buckets ------------------------------------------------------------------
    struct Buckets {
        std::vector<std::string> order;                                   // first appearance
        std::unordered_map<std::string, std::vector<int32_t>> candidates;  // key → candidate indices
    };
    struct MergeResult {
        int64_t alias_count = 0;
        int64_t passes = 0;
    };
    // Merges in place and moves the slot tallies to the final keys.
    static MergeResult _merge_underfilled_buckets(Buckets& buckets,
                                                  std::vector<StonePackCandidateScan::ContextTally>& contexts,
                                                  int64_t min_count, const std::string& profile_log_path = "",
                                                  int64_t profile_started_msec = 0);
    static void _compose_bucket_aliases(std::map<std::string, std::string>& accumulated,
                                        const std::map<std::string, std::string>& aliases);

    // ---- Canonical selection -------------------------------------------------------------------------
    struct Selection {
        std::vector<std::string> bucket_keys;  // keys that received a stone, ascending
        std::vector<int32_t> stones;           // candidate indices; a stone's id is its position
        std::map<std::string, std::vector<int64_t>> bucket_stone_ids;
        int64_t min_bucket_stones = 0;
        int64_t underfilled_bucket_count = 0;
    };
    static Selection _select_canonical_stones(const Buckets& buckets, int64_t total_candidates, int64_t target_stones,
                                              int64_t hard_limit);
    static int64_t _desired_bucket_count(const std::string& bucket_key, int64_t candidate_count,
                                         int64_t total_candidates, int64_t target_stones);
    static int64_t _spread_index(int64_t index, int64_t selected_count, int64_t candidate_count);
    // -1 when every position is taken.
    static int64_t _next_unselected_candidate_index(const std::string& bucket_key,
                                                    const std::vector<bool>& selected, int64_t selected_count);
    // FNV-1a over the code points, held to 31 bits after every step.
    static int64_t _stable_string_hash(const std::string& value);

    // ---- Templates ------------------------------------------------------------------------------------
    // The slots of one market shape, or none when a slot keeps no entry.
    static std::optional<std::vector<StonePack::Slot>> _template_slots_from_counts(
        const std::vector<std::map<std::string, int64_t>>& slot_counts,
        const std::map<std::string, int64_t>& bucket_id_by_key);
    static std::string _resolve_bucket_key_for_template(const std::string& bucket_key,
                                                        const std::map<std::string, int64_t>& bucket_id_by_key);
    static int64_t _template_slot_count(const std::vector<StonePack::Template>& templates);

    // ---- Direct build ---------------------------------------------------------------------------------
    static std::string _first_target_key(const std::map<std::string, int64_t>& target_counts);
    static std::map<std::string, int64_t> _split_template_weight_by_target_counts(
        const std::map<std::string, int64_t>& target_counts, int64_t total_weight);
    static std::vector<StonePack::Template> _rewrite_templates_for_direct_bucket_maps(
        const std::vector<StonePack::Template>& templates,
        const std::vector<std::map<std::string, int64_t>>& source_bucket_target_maps,
        const std::map<std::string, int64_t>& bucket_id_by_key, int64_t weight_scale = 1);
    static std::map<int64_t, double> _source_id_weights_for_direct_mode(
        const std::vector<StonePack::Bucket>& buckets,
        const std::map<std::string, std::vector<StonePack::TemplateRef>>& contexts,
        const std::vector<StonePack::Template>& templates, const std::vector<std::string>& source_bucket_targets);
    static std::vector<int64_t> _select_centroid_representative_ids(
        const std::vector<int64_t>& source_ids, int64_t selected_count,
        const std::map<int64_t, StoneMetricRecord>& metric_records_by_id,
        const std::map<int64_t, double>& source_id_weights = {});
    struct MeanMetric {
        double purchase_price = 0.0;
        double true_value = 0.0;
        double value_ratio = 0.0;
    };
    static std::optional<MeanMetric> _mean_metric_record(const std::vector<int64_t>& source_ids,
                                                         const std::map<int64_t, StoneMetricRecord>& metric_records_by_id,
                                                         const std::map<int64_t, double>& source_id_weights = {});
    static double _metric_record_distance(const StoneMetricRecord& record, const MeanMetric& mean);

    // ---- Limits ---------------------------------------------------------------------------------------
    // Why these tables cannot be stored whole, or empty.
    static std::string _table_limit_error(const std::vector<std::string>& bucket_keys,
                                          const std::map<std::string, std::vector<int64_t>>& bucket_stone_ids,
                                          const std::vector<StonePack::Context>& contexts,
                                          const std::vector<StonePack::Template>& templates);
};

}  // namespace lm
