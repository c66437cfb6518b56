// The direct build: re-bucketing by key profile, representatives, source weights and the template
// rewrite by the largest remainder method.
#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>

#include "systems/runtime/stone_pack_bucket_keys.h"
#include "systems/runtime/stone_pack_builder.h"

namespace lm {

namespace {

// Distinct ids in order of first appearance.
std::vector<int64_t> distinct_ids(const std::vector<StonePack::Bucket>& buckets) {
    std::vector<int64_t> out;
    std::unordered_set<int64_t> seen;
    for (const auto& bucket : buckets)
        for (int64_t id : bucket.stone_ids)
            if (seen.insert(id).second) out.push_back(id);
    return out;
}

// The divisor is at least 1, so a price of zero cannot divide by zero: value 5 at price 0 gives
// the ratio 5.
double ratio_of(double true_value, double purchase_price) { return true_value / std::max(1.0, purchase_price); }

}  // namespace

// ---- Entry points ----------------------------------------------------------------------------------------

StonePackBuilder::Result StonePackBuilder::build_direct_pack_bytes(const std::vector<MarketSample>& markets,
                                                                   const Options& options) {
    return build_direct_pack_bytes(_scan_markets(markets, options.profile_log_path), options);
}

StonePackBuilder::Result StonePackBuilder::build_direct_pack_bytes(StonePackCandidateScan&& scan,
                                                                   const Options& options) {
    // The chunked pack is only a stepping stone: it is built in memory, parsed back and
    // re-bucketed. A staging error is handed on with its own metrics, and the direct step never
    // runs.
    Result staging = build_pack_bytes(std::move(scan), options);
    if (!staging.error.empty()) return staging;
    // Size and stone count are taken before the bytes are moved into the parser. The size is
    // needed twice, as the parser's second argument and as a source metric.
    const auto staging_size = static_cast<int64_t>(staging.bytes.size());
    const int64_t staging_stones = staging.metrics.value("canonical_stones", int64_t{0});
    const std::optional<StonePack> pack = StonePackCodec::parse_pack_index(std::move(staging.bytes), staging_size);
    if (!pack) return {};
    Result result = build_direct_pack_from_pack(*pack, options);
    // The source metrics are added whatever the direct step answered, so their presence does not
    // mean that a pack was built; test the bytes.
    result.metrics["source_pack_bytes"] = staging_size;
    result.metrics["source_canonical_stones"] = staging_stones;
    return result;
}

StonePackBuilder::Result StonePackBuilder::build_direct_pack_from_pack(const StonePack& pack, const Options& options) {
    Result result;
    // Comes back without bytes and without error text, so an empty error alone does not signal
    // success.
    if (pack.buckets.empty() || pack.contexts.empty() || pack.templates.empty()) return result;

    const int64_t representatives = std::max<int64_t>(1, options.representatives_per_bucket);
    const std::string& mode = options.bucket_key_mode;
    // A splitting mode reads each stone's metric record to choose its key, so one source bucket
    // can fan out over several targets. Other modes see a record that carries nothing but the
    // stone id.
    const bool splits = StonePackBucketKeys::_direct_mode_splits_source_records(mode);
    const std::string strategy = options.representative_strategy.value_or(mode == "exact" ? "spread" : "centroid");
    // Scaling leaves room to divide small weights. A weight of 1 split 3:1 at scale 1 goes wholly
    // to the larger target; at 64 it becomes 48 and 16.
    const int64_t scale = std::max<int64_t>(1, options.split_weight_scale.value_or(splits ? 64 : 1));
    // Any other strategy text takes the spread path below, and the metrics still report the text
    // as given.
    const bool centroid = strategy == "centroid" || strategy == "weighted_centroid";

    std::map<int64_t, StoneMetricRecord> metrics;
    // Splitting needs these records before any key can be formed, hence the decode ahead of the
    // loop. For other modes it waits until a centroid strategy asks for it.
    if (splits) metrics = StonePackCodec::decode_selected_stone_metric_records_from_pack(pack, distinct_ids(pack.buckets));

    // Re-bucket every source id under its target key.
    std::vector<std::map<std::string, int64_t>> target_counts(pack.buckets.size());
    // Runs parallel to the source buckets, as target_counts does, because templates name buckets
    // by position. A skipped bucket leaves an empty map and an empty string, so later positions do
    // not shift.
    std::vector<std::string> first_targets(pack.buckets.size());
    std::map<std::string, std::vector<int64_t>> target_ids;
    std::map<std::string, std::unordered_set<int64_t>> target_seen;
    int64_t source_refs = 0;
    for (size_t b = 0; b < pack.buckets.size(); ++b) {
        const StonePack::Bucket& bucket = pack.buckets[b];
        if (bucket.key.empty() || bucket.stone_ids.empty()) continue;
        for (int64_t id : bucket.stone_ids) {
            StoneMetricRecord record;
            record.stone_id = id;
            if (const auto it = metrics.find(id); it != metrics.end()) record = it->second;
            const std::string key = StonePackBucketKeys::_bucket_key_for_direct_record_mode(bucket.key, mode, record);
            if (key.empty()) continue;
            // Counts every listing, since the count sets this source bucket's share of template
            // weight. The id list below takes a stone once per target: if two source buckets list
            // stone 7 under the same key, each counts 1, but the target holds 7 once.
            ++target_counts[b][key];
            if (target_seen[key].insert(id).second) {
                target_ids[key].push_back(id);
                ++source_refs;
            }
        }
        first_targets[b] = _first_target_key(target_counts[b]);
    }
    std::vector<std::string> target_keys;
    std::map<std::string, int64_t> bucket_id_by_key;
    // Map iteration is ascending by key, so a bucket's new id is its position in target_keys. The
    // rewritten templates use these ids, so target_keys must keep this order until the sections
    // are written.
    for (const auto& [key, ids] : target_ids) {
        bucket_id_by_key[key] = static_cast<int64_t>(target_keys.size());
        target_keys.push_back(key);
    }

    // Splitting modes have already loaded the records of every listed stone, so only the other
    // modes decode here.
    if (centroid && !splits) {
        std::vector<int64_t> all;
        for (const auto& [key, ids] : target_ids) all.insert(all.end(), ids.begin(), ids.end());
        // One stone may sit under several targets. Sorting comes first because unique only drops
        // neighbours.
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        metrics = StonePackCodec::decode_selected_stone_metric_records_from_pack(pack, all);
    }
    // Stays empty for plain centroid, which makes every stone count 1 in the mean.
    std::map<int64_t, double> weights;
    if (strategy == "weighted_centroid")
        weights = _source_id_weights_for_direct_mode(pack.buckets, pack.contexts, pack.templates, first_targets);

    // Representatives, then the records they need.
    std::map<std::string, std::vector<int64_t>> chosen_ids;
    // Stones to store, in order of first choice over ascending keys. A stone that represents two
    // buckets is listed, and so stored, once.
    std::vector<int64_t> wanted;
    std::unordered_set<int64_t> wanted_seen;
    for (const std::string& key : target_keys) {
        const std::vector<int64_t>& ids = target_ids.at(key);
        const auto n = static_cast<int64_t>(ids.size());
        // Never more than the bucket holds. Each target was created together with its first id, so
        // n and k are at least 1.
        const int64_t k = std::min(representatives, n);
        std::vector<int64_t> chosen;
        if (centroid) {
            chosen = _select_centroid_representative_ids(ids, k, metrics, weights);
        } else {
            for (int64_t i = 0; i < k; ++i) chosen.push_back(ids[static_cast<size_t>(_spread_index(i, k, n))]);
        }
        for (int64_t id : chosen)
            if (wanted_seen.insert(id).second) wanted.push_back(id);
        chosen_ids[key] = std::move(chosen);
    }
    const std::map<int64_t, StoneRecord> decoded = StonePackCodec::decode_selected_stone_records_from_pack(pack, wanted);
    // The decoded map is ordered by id, so walking the wanted list restores the order of choice.
    // Stones that did not decode drop out here, and from the bucket lists below.
    std::vector<StoneRecord> records;
    for (int64_t id : wanted)
        if (const auto it = decoded.find(id); it != decoded.end()) records.push_back(it->second);
    if (records.empty()) return result;
    // A bucket never names a stone the pack leaves out.
    for (auto& [key, ids] : chosen_ids)
        ids.erase(std::remove_if(ids.begin(), ids.end(), [&](int64_t id) { return !decoded.count(id); }), ids.end());

    const std::vector<StonePack::Context> contexts = StonePackCodec::_context_entries_from_context_dictionary(pack.contexts);
    // The rewrite keeps one template per source template in the same order, so template ids held
    // by the contexts still point at the right entry.
    const std::vector<StonePack::Template> templates =
        _rewrite_templates_for_direct_bucket_maps(pack.templates, target_counts, bucket_id_by_key, scale);
    // Checked before anything is written, so a pack that cannot be stored whole yields a reason
    // and no bytes.
    if (std::string limit = _table_limit_error(target_keys, chosen_ids, contexts, templates); !limit.empty()) {
        result.error = limit;
        return result;
    }
    StonePackCodec::DirectPackWrite write =
        StonePackCodec::_build_direct_sections(target_keys, chosen_ids, contexts, templates, records);
    if (write.bytes.empty()) return result;
    result.bytes = std::move(write.bytes);

    // Taken after undecodable stones were removed, so a bucket can count 0 here and pull the
    // minimum down to 0.
    int64_t min_stones = 0, underfilled = 0, max_stored = 0, max_raw = 0;
    for (size_t i = 0; i < target_keys.size(); ++i) {
        const auto n = static_cast<int64_t>(chosen_ids.at(target_keys[i]).size());
        // The first bucket seeds the minimum; otherwise the initial 0 would always win.
        min_stones = i == 0 ? n : std::min(min_stones, n);
        if (n < StonePackCodec::DEFAULT_MIN_PER_BUCKET) ++underfilled;
    }
    for (const auto& entry : write.record_index) {
        max_stored = std::max(max_stored, entry.compressed_size);
        max_raw = std::max(max_raw, entry.raw_size);
    }
    const auto count = static_cast<int64_t>(records.size());
    const auto pack_bytes = static_cast<int64_t>(result.bytes.size());
    eng::Json& m = result.metrics;
    m["format_version"] = StonePackCodec::VERSION_DIRECT;
    m["canonical_stones"] = count;
    m["bucket_count"] = static_cast<int64_t>(target_keys.size());
    m["underfilled_bucket_count"] = underfilled;
    m["min_bucket_stones"] = min_stones;
    m["context_count"] = static_cast<int64_t>(contexts.size());
    m["template_count"] = static_cast<int64_t>(templates.size());
    m["template_slot_count"] = _template_slot_count(templates);
    m["record_count"] = static_cast<int64_t>(write.record_index.size());
    m["payload_bytes"] = write.payload_bytes;
    m["max_compressed_stone_bytes"] = max_stored;
    m["max_raw_stone_bytes"] = max_raw;
    m["pack_bytes"] = pack_bytes;
    m["bytes_per_stone"] = static_cast<double>(pack_bytes) / static_cast<double>(std::max<int64_t>(1, count));
    m["payload_bytes_per_stone"] =
        static_cast<double>(write.payload_bytes) / static_cast<double>(std::max<int64_t>(1, count));
    m["representatives_per_bucket"] = representatives;
    m["bucket_key_mode"] = mode;
    m["representative_strategy"] = strategy;
    m["split_weight_scale"] = scale;
    m["source_bucket_count"] = static_cast<int64_t>(pack.buckets.size());
    // Distinct stones per target, summed before representatives are chosen; repeats within a
    // target are not in it.
    m["source_bucket_stone_refs"] = source_refs;
    return result;
}

// ---- Template rewrite ------------------------------------------------------------------------------------

std::string StonePackBuilder::_first_target_key(const std::map<std::string, int64_t>& target_counts) {
    // The smallest key in string order, whatever the counts: with a at 1 and b at 5 the answer is
    // a.
    return target_counts.empty() ? "" : target_counts.begin()->first;
}

std::map<std::string, int64_t> StonePackBuilder::_split_template_weight_by_target_counts(
    const std::map<std::string, int64_t>& target_counts, int64_t total_weight) {
    std::map<std::string, int64_t> out;
    if (target_counts.empty() || total_weight <= 0) return out;
    // Each key first gets the rounded-down part of its proportional share, then the units left
    // over go one each to the largest remainders. Counts 1, 1, 1 for a, b, c with weight 64 give
    // 21 each, and the spare unit goes to a: 22, 21, 21, which is again 64.
    int64_t count_sum = 0;
    for (const auto& [key, count] : target_counts) count_sum += std::max<int64_t>(0, count);
    if (count_sum <= 0) return out;

    struct Share {
        std::string key;
        int64_t count = 0;
        int64_t whole = 0;
        int64_t remainder = 0;
    };
    std::vector<Share> shares;
    int64_t given = 0;
    for (const auto& [key, count] : target_counts) {
        if (count <= 0 || key.empty()) continue;
        // The product is formed in 128 bits because two large 64-bit factors could overflow before
        // the division. The quotient fits again, as no count exceeds the sum.
        const __int128 scaled = static_cast<__int128>(count) * total_weight;
        Share s{key, count, static_cast<int64_t>(scaled / count_sum), static_cast<int64_t>(scaled % count_sum)};
        given += s.whole;
        shares.push_back(std::move(s));
    }
    // Equal remainders go to the larger count, then to the smaller key, so the same input always
    // splits the same way.
    std::stable_sort(shares.begin(), shares.end(), [](const Share& a, const Share& b) {
        if (a.remainder != b.remainder) return a.remainder > b.remainder;
        if (a.count != b.count) return a.count > b.count;
        return a.key < b.key;
    });
    for (int64_t left = total_weight - given, i = 0; left > 0 && i < static_cast<int64_t>(shares.size()); --left, ++i)
        ++shares[static_cast<size_t>(i)].whole;
    // A target whose share stayed 0 gets no entry, so the slot receives no weight for it from this
    // source bucket.
    for (const Share& s : shares)
        if (s.whole > 0) out[s.key] = s.whole;
    return out;
}

std::vector<StonePack::Template> StonePackBuilder::_rewrite_templates_for_direct_bucket_maps(
    const std::vector<StonePack::Template>& templates,
    const std::vector<std::map<std::string, int64_t>>& source_bucket_target_maps,
    const std::map<std::string, int64_t>& bucket_id_by_key, int64_t weight_scale) {
    const int64_t scale = std::max<int64_t>(1, weight_scale);
    std::vector<StonePack::Template> out;
    out.reserve(templates.size());
    for (const StonePack::Template& source : templates) {
        StonePack::Template rewritten;
        for (const StonePack::Slot& slot : source.slots) {
            // Several source buckets may map to one target, so their shares are added up under the
            // new id. The ordered map also puts the slot's entries in ascending bucket id.
            std::map<int64_t, int64_t> sums;
            for (const StonePack::BucketWeight& entry : slot.bucket_weights) {
                if (entry.bucket_id < 0 || entry.bucket_id >= static_cast<int64_t>(source_bucket_target_maps.size()))
                    continue;
                // A stored weight below 1 counts as 1. The same scale applies to all entries, so
                // their proportions hold: 2 and 1 at scale 64 become 128 and 64.
                const int64_t weight = std::max<int64_t>(1, entry.weight) * scale;
                for (const auto& [key, share] : _split_template_weight_by_target_counts(
                         source_bucket_target_maps[static_cast<size_t>(entry.bucket_id)], weight)) {
                    const auto id = bucket_id_by_key.find(key);
                    if (key.empty() || id == bucket_id_by_key.end()) continue;
                    sums[id->second] += share;
                }
            }
            StonePack::Slot target;
            for (const auto& [id, sum] : sums) target.bucket_weights.push_back({id, std::max<int64_t>(1, sum)});
            // Added even when no entry survived, so slot positions stay those of the source
            // template.
            rewritten.slots.push_back(std::move(target));
        }
        out.push_back(std::move(rewritten));
    }
    return out;
}

// ---- Representatives -------------------------------------------------------------------------------------

std::map<int64_t, double> StonePackBuilder::_source_id_weights_for_direct_mode(
    const std::vector<StonePack::Bucket>& buckets,
    const std::map<std::string, std::vector<StonePack::TemplateRef>>& contexts,
    const std::vector<StonePack::Template>& templates, const std::vector<std::string>& source_bucket_targets) {
    // Each context counts equally and spreads its weight over templates, then over the buckets of
    // each slot. With template weights 3 and 1 the first has share 0.75; a slot in it with two
    // buckets of weight 2 adds 0.375 to each.
    std::vector<double> bucket_weight(buckets.size(), 0.0);
    for (const auto& [key, refs] : contexts) {
        double template_total = 0.0;
        for (const auto& ref : refs) template_total += static_cast<double>(std::max<int64_t>(1, ref.weight));
        if (template_total <= 0.0) continue;
        for (const auto& ref : refs) {
            // The reference was already counted in template_total, so its share is lost, not
            // passed on to the others.
            if (ref.template_id < 0 || ref.template_id >= static_cast<int64_t>(templates.size())) continue;
            const double share = static_cast<double>(std::max<int64_t>(1, ref.weight)) / template_total;
            for (const StonePack::Slot& slot : templates[static_cast<size_t>(ref.template_id)].slots) {
                double slot_total = 0.0;
                for (const auto& bw : slot.bucket_weights) slot_total += static_cast<double>(std::max<int64_t>(1, bw.weight));
                if (slot_total <= 0.0) continue;
                for (const auto& bw : slot.bucket_weights) {
                    if (bw.bucket_id < 0 || bw.bucket_id >= static_cast<int64_t>(buckets.size())) continue;
                    const auto b = static_cast<size_t>(bw.bucket_id);
                    // A bucket without a target likewise gets nothing, though its weight stays in
                    // slot_total.
                    if (b >= source_bucket_targets.size() || source_bucket_targets[b].empty()) continue;
                    bucket_weight[b] += share * static_cast<double>(std::max<int64_t>(1, bw.weight)) / slot_total;
                }
            }
        }
    }
    std::map<int64_t, double> out;
    for (size_t b = 0; b < buckets.size(); ++b) {
        if (bucket_weight[b] == 0.0 || buckets[b].stone_ids.empty()) continue;
        // A bucket's weight is divided evenly over its listings, and a stone in several buckets
        // collects from each: 0.375 over three stones adds 0.125 apiece.
        const double each = bucket_weight[b] / static_cast<double>(buckets[b].stone_ids.size());
        for (int64_t id : buckets[b].stone_ids) out[id] += each;
    }
    return out;
}

std::optional<StonePackBuilder::MeanMetric> StonePackBuilder::_mean_metric_record(
    const std::vector<int64_t>& source_ids, const std::map<int64_t, StoneMetricRecord>& metric_records_by_id,
    const std::map<int64_t, double>& source_id_weights) {
    double total = 0.0, price = 0.0, value = 0.0, ratio = 0.0;
    for (int64_t id : source_ids) {
        const auto it = metric_records_by_id.find(id);
        if (it == metric_records_by_id.end()) continue;
        const auto w_it = source_id_weights.find(id);
        // A missing or non-positive weight counts as 1, so an empty weight map gives the plain
        // mean.
        const double w = w_it != source_id_weights.end() && w_it->second > 0.0 ? w_it->second : 1.0;
        const auto p = static_cast<double>(it->second.purchase_price);
        total += w;
        price += w * p;
        value += w * it->second.true_value;
        // Averages the ratios themselves, not total value over total price. Value 200 at price 100
        // and value 300 at price 300 give 1.5, where the totals would give 1.25.
        ratio += w * ratio_of(it->second.true_value, p);
    }
    // Happens when none of the ids has a metric record; the caller then falls back to a position.
    if (total <= 0.0) return std::nullopt;
    return MeanMetric{price / total, value / total, ratio / total};
}

double StonePackBuilder::_metric_record_distance(const StoneMetricRecord& record, const MeanMetric& mean) {
    // Adds three relative deviations, so price and value weigh alike whatever their size; the
    // floors keep tiny means from dividing by near zero. Price 120 and value 90 against means of
    // 100, 100 and ratio 1 score 0.2 + 0.1 + 0.25 = 0.55.
    const auto p = static_cast<double>(record.purchase_price);
    return std::fabs(p - mean.purchase_price) / std::max(1.0, mean.purchase_price) +
           std::fabs(record.true_value - mean.true_value) / std::max(1.0, mean.true_value) +
           std::fabs(ratio_of(record.true_value, p) - mean.value_ratio) / std::max(0.01, mean.value_ratio);
}

std::vector<int64_t> StonePackBuilder::_select_centroid_representative_ids(
    const std::vector<int64_t>& source_ids, int64_t selected_count,
    const std::map<int64_t, StoneMetricRecord>& metric_records_by_id,
    const std::map<int64_t, double>& source_id_weights) {
    const auto n = static_cast<int64_t>(source_ids.size());
    if (n == 0 || selected_count <= 0) return {};
    // The mean serves a single representative only. Several are picked by position, without
    // metrics or weights, so the order of source_ids decides.
    if (selected_count > 1) {
        std::vector<int64_t> out;
        for (int64_t i = 0; i < selected_count; ++i)
            out.push_back(source_ids[static_cast<size_t>(_spread_index(i, selected_count, n))]);
        return out;
    }
    const std::optional<MeanMetric> mean = _mean_metric_record(source_ids, metric_records_by_id, source_id_weights);
    // No metrics at all: take the middle position, index 2 for four ids as for five.
    if (!mean) return {source_ids[static_cast<size_t>(n / 2)]};
    int64_t best_id = source_ids.front();
    double best_score = 1e30;
    for (int64_t id : source_ids) {
        const auto it = metric_records_by_id.find(id);
        if (it == metric_records_by_id.end()) continue;
        const auto w_it = source_id_weights.find(id);
        // A missing weight is 0 here, unlike in the mean, because it is only a bonus: weight 2
        // lowers the score by 0.000002, enough to separate near ties.
        const double weight = w_it != source_id_weights.end() ? w_it->second : 0.0;
        const double score = _metric_record_distance(it->second, *mean) - weight * 0.000001;
        const double tolerance = std::max(0.00001, std::fabs(score) * 0.00001);
        // A lower score wins whatever its id. A score slightly above the best still wins if its id
        // is smaller: 0.500004 against 0.5 is within the tolerance of 0.00001.
        if (score < best_score || (std::fabs(score - best_score) <= tolerance && id < best_id)) {
            best_score = score;
            best_id = id;
        }
    }
    return {best_id};
}

}  // namespace lm
