// The chunked build: merging underfilled buckets, canonical selection, template slots, chunks, and
// the soundness check of a built pack.
#include "systems/runtime/stone_pack_builder.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/utf8.h"
#include "systems/runtime/stone_pack_bucket_keys.h"

namespace lm {

namespace {

// The limits are int64_t so that sizes and ids can be compared with them before being narrowed to
// a field's width.
constexpr int64_t U8_MAX = 255;
constexpr int64_t U16_MAX = 65535;
constexpr int64_t U32_MAX = 4294967295LL;

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Expects order and candidates to hold the same keys: at() throws for a key that order lists and
// candidates lacks.
int64_t underfilled_count(const StonePackBuilder::Buckets& buckets, int64_t min_count) {
    int64_t n = 0;
    for (const std::string& key : buckets.order)
        if (static_cast<int64_t>(buckets.candidates.at(key).size()) < min_count) ++n;
    return n;
}

// Chunks from encoded candidate records: each record's first four bytes take its stone id.
StonePackCodec::ChunkWrite write_record_chunks(const std::vector<std::vector<uint8_t>>& records,
                                               const std::vector<int32_t>& chosen, int64_t chunk_stones,
                                               const std::string& profile_log_path, int64_t started_msec) {
    // The upper bound comes from the u16 stone count at the head of a chunk body; the lower bound
    // keeps the division below and the loop step away from zero.
    const int64_t per_chunk = eng::clampi(chunk_stones, 1, U16_MAX);
    const auto total = static_cast<int64_t>(chosen.size());
    // Rounds up so that a partial last chunk counts: 2500 stones at 1000 per chunk give (2500 +
    // 999) / 1000 = 3. Used for the log text only.
    const int64_t chunk_total = (total + per_chunk - 1) / per_chunk;
    StonePackCodec::ChunkWrite out;
    for (int64_t start = 0, number = 0; start < total; start += per_chunk, ++number) {
        const int64_t count = std::min(per_chunk, total - start);
        ByteWriter raw;
        raw.write_u16(count);
        for (int64_t k = 0; k < count; ++k) {
            // chosen holds indices into records, so a stone's new id is its position in chosen,
            // not its candidate index.
            const std::vector<uint8_t>& record = records[static_cast<size_t>(chosen[static_cast<size_t>(start + k)])];
            const size_t at = raw.data.size();
            raw.write_bytes(record);
            // The id is patched into the copy in raw, least significant byte first, so records
            // stays unchanged: id 258 becomes the bytes 2, 1, 0, 0. A record must therefore hold
            // at least four bytes, with its id in front.
            const auto id = static_cast<uint32_t>(start + k);
            for (size_t b = 0; b < 4; ++b) raw.data[at + b] = static_cast<uint8_t>(id >> (8 * b));
        }
        const std::vector<uint8_t> stored = StonePackCodec::_store_body(raw.data);
        StonePack::ChunkEntry entry;
        entry.index = number;
        entry.first_id = start;
        entry.count = count;
        // Taken before the body is appended, so it is the chunk's start relative to the payload,
        // not to the whole pack.
        entry.offset = static_cast<int64_t>(out.payload.size());
        entry.compressed_size = static_cast<int64_t>(stored.size());
        entry.raw_size = static_cast<int64_t>(raw.data.size());
        // The checksum covers the raw body, not the stored form, so it can be compared only after
        // the body has been restored.
        entry.crc32 = StonePackCodec::_crc32(raw.data);
        out.payload.insert(out.payload.end(), stored.begin(), stored.end());
        out.chunks.push_back(entry);
        // Logs the first chunk and then the last one of each run of 32, that is numbers 0, 31, 63
        // and so on.
        if (number == 0 || number % 32 == 31) {
            StonePackCodec::_trace_pack_build_phase(
                profile_log_path, started_msec,
                eng::Log::format("chunk index=%lld/%lld compressed=%lld raw=%lld", static_cast<long long>(number + 1),
                                 static_cast<long long>(chunk_total), static_cast<long long>(entry.compressed_size),
                                 static_cast<long long>(entry.raw_size)));
        }
    }
    out.table = StonePackCodec::_write_chunk_table(out.chunks);
    return out;
}

// The field is chosen by a pointer to member, so one loop serves both size metrics; without chunks
// the result is 0.
int64_t max_of(const std::vector<StonePack::ChunkEntry>& chunks, int64_t StonePack::ChunkEntry::*field) {
    int64_t m = 0;
    for (const auto& c : chunks) m = std::max(m, c.*field);
    return m;
}

}  // namespace

// ---- Entry points ----------------------------------------------------------------------------------------

StonePackCandidateScan StonePackBuilder::_scan_markets(const std::vector<MarketSample>& markets,
                                                       const std::string& profile_log_path) {
    StonePackCandidateScan scan(static_cast<int64_t>(markets.size()), profile_log_path);
    for (const MarketSample& market : markets) scan.add_market(market);
    return scan;
}

StonePackBuilder::Result StonePackBuilder::build_pack_bytes(const std::vector<MarketSample>& markets,
                                                            const Options& options) {
    return build_pack_bytes(_scan_markets(markets, options.profile_log_path), options);
}

// Consumes the scan: its buckets, contexts and records are moved out, so the caller must not use
// it afterwards. A failed scan or an exceeded table limit comes back in result.error, with bytes
// left empty.
StonePackBuilder::Result StonePackBuilder::build_pack_bytes(StonePackCandidateScan&& scan, const Options& options) {
    Result result;
    if (!scan.error().empty()) {
        result.error = scan.error();
        return result;
    }
    const std::string log_path = scan.profile_log_path();
    const int64_t started = scan.started_msec();
    const auto trace = [&](const std::string& message) {
        StonePackCodec::_trace_pack_build_phase(log_path, started, message);
    };
    // Read before the moves below take the scan's members apart; it is later the denominator for
    // each bucket's share.
    const int64_t total_candidates = scan.candidate_count();
    Buckets buckets{std::move(scan.bucket_order), std::move(scan.bucket_candidates)};
    std::vector<StonePackCandidateScan::ContextTally> contexts = std::move(scan.contexts);
    const std::vector<std::vector<uint8_t>> records = std::move(scan.records);
    trace(eng::Log::format("scan candidates=%lld buckets=%zu contexts=%zu", static_cast<long long>(total_candidates),
                           buckets.order.size(), contexts.size()));

    // Changes buckets and contexts together, so the slot tallies below name the merged keys from
    // which the selection is made.
    const MergeResult merge =
        _merge_underfilled_buckets(buckets, contexts, StonePackCodec::DEFAULT_MIN_PER_BUCKET, log_path, started);
    trace(eng::Log::format("merge buckets=%zu aliases=%lld passes=%lld", buckets.order.size(),
                           static_cast<long long>(merge.alias_count), static_cast<long long>(merge.passes)));

    const Selection selection =
        _select_canonical_stones(buckets, total_candidates, options.target_stones, options.hard_limit);
    trace(eng::Log::format("select stones=%zu buckets=%zu", selection.stones.size(), selection.bucket_keys.size()));

    // A bucket's id is its position in selection.bucket_keys. The bucket section is written from
    // the same vector, so reordering it between these two steps would make template slots point at
    // other buckets.
    std::map<std::string, int64_t> bucket_id_by_key;
    for (size_t i = 0; i < selection.bucket_keys.size(); ++i)
        bucket_id_by_key[selection.bucket_keys[i]] = static_cast<int64_t>(i);

    std::vector<StonePack::Template> templates;
    std::vector<StonePack::Context> context_entries;
    for (const auto& context : contexts) {
        std::vector<StonePack::TemplateRef> refs;
        for (const auto& tally : context.templates) {
            std::optional<std::vector<StonePack::Slot>> slots =
                _template_slots_from_counts(tally.slot_counts, bucket_id_by_key);
            // A template is dropped whole when one of its slots has no selected bucket left, or
            // when it has no slots at all.
            if (!slots || slots->empty()) continue;
            // The reference must be pushed before the template: templates.size() is the id the
            // template is about to get, and the other order would make it one too high.
            refs.push_back({static_cast<int64_t>(templates.size()), tally.market_count});
            templates.push_back({std::move(*slots)});
        }
        // No template was stored for such a context, so skipping it leaves no unreferenced
        // template behind.
        if (refs.empty()) continue;
        context_entries.push_back(StonePackCodec::_context_entry_from_key(context.context_key, refs));
    }
    trace(eng::Log::format("templates contexts=%zu templates=%zu", context_entries.size(), templates.size()));

    // Checked before a section is written, because the counts and ids go into fixed-width fields
    // that could not hold larger values.
    if (std::string limit =
            _table_limit_error(selection.bucket_keys, selection.bucket_stone_ids, context_entries, templates);
        !limit.empty() || static_cast<int64_t>(selection.stones.size()) > U32_MAX) {
        result.error = limit.empty() ? "more stones than a u32 stone id can name" : limit;
        return result;
    }

    const std::vector<uint8_t> bucket_section =
        StonePackCodec::_write_bucket_section(selection.bucket_keys, selection.bucket_stone_ids);
    const std::vector<uint8_t> context_section = StonePackCodec::_write_context_section(context_entries);
    const std::vector<uint8_t> template_section = StonePackCodec::_write_template_section(templates);
    // Uses the indices in selection.stones, whose positions are the stone ids already listed in
    // the bucket section; both must come from the same selection.
    const StonePackCodec::ChunkWrite chunks =
        write_record_chunks(records, selection.stones, std::max<int64_t>(1, options.chunk_stones), log_path, started);
    result.bytes = StonePackCodec::compose_pack_sections(bucket_section, context_section, template_section,
                                                         chunks.table, chunks.payload);
    trace(eng::Log::format("sections bytes=%zu chunks=%zu", result.bytes.size(), chunks.chunks.size()));

    eng::Json& m = result.metrics;
    m["candidate_stones"] = total_candidates;
    m["canonical_stones"] = static_cast<int64_t>(selection.stones.size());
    m["bucket_count"] = static_cast<int64_t>(selection.bucket_keys.size());
    m["underfilled_bucket_count"] = selection.underfilled_bucket_count;
    m["min_bucket_stones"] = selection.min_bucket_stones;
    m["bucket_merge_passes"] = merge.passes;
    m["bucket_alias_count"] = merge.alias_count;
    m["context_count"] = static_cast<int64_t>(context_entries.size());
    m["template_count"] = static_cast<int64_t>(templates.size());
    m["template_slot_count"] = _template_slot_count(templates);
    m["chunk_count"] = static_cast<int64_t>(chunks.chunks.size());
    m["max_compressed_chunk_bytes"] = max_of(chunks.chunks, &StonePack::ChunkEntry::compressed_size);
    m["max_raw_chunk_bytes"] = max_of(chunks.chunks, &StonePack::ChunkEntry::raw_size);
    m["pack_bytes"] = static_cast<int64_t>(result.bytes.size());
    return result;
}

// Encodes the given stones directly, without scan or selection. Ids start at first_stone_id, and
// the empty log path and zero start time stand in for the build's trace settings.
StonePackCodec::ChunkWrite StonePackBuilder::build_chunk_payload(const std::vector<const StoneData*>& stones,
                                                                 int64_t chunk_stones, int64_t first_stone_id) {
    return StonePackCodec::_write_chunks(stones, std::max<int64_t>(1, chunk_stones), "", 0, first_stone_id);
}

// ---- Merging ---------------------------------------------------------------------------------------------

void StonePackBuilder::_compose_bucket_aliases(std::map<std::string, std::string>& accumulated,
                                               const std::map<std::string, std::string>& aliases) {
    // First redirects older aliases whose target has now moved, then adds the new ones, so that
    // one lookup leads to the final key. With a -> b accumulated and b -> c new, the result is a
    // -> c and b -> c; without this loop a would still lead to b, a bucket that is gone.
    for (auto& [key, target] : accumulated) {
        const auto it = aliases.find(target);
        if (it != aliases.end()) target = it->second;
    }
    for (const auto& [key, target] : aliases) {
        // A new target that already has an entry is replaced by where that entry leads, which
        // keeps the chain one step long.
        const auto it = accumulated.find(target);
        accumulated[key] = it != accumulated.end() ? it->second : target;
    }
}

StonePackBuilder::MergeResult StonePackBuilder::_merge_underfilled_buckets(
    Buckets& buckets, std::vector<StonePackCandidateScan::ContextTally>& contexts, int64_t min_count,
    const std::string& profile_log_path, int64_t profile_started_msec) {
    MergeResult result;
    std::map<std::string, std::string> accumulated;
    // Each level widens the keys further. A bucket that is still too small after one pass is
    // looked at again under its new key in the next, and buckets that reach min_count keep the key
    // they have.
    for (int64_t level = 0; level < StonePackCodec::MERGE_LEVEL_COUNT; ++level) {
        std::map<std::string, std::string> aliases;
        // All aliases of a pass are decided on the sizes before it, so the outcome does not depend
        // on which bucket is visited first.
        for (const std::string& key : buckets.order) {
            if (static_cast<int64_t>(buckets.candidates.at(key).size()) >= min_count) continue;
            std::string parent = StonePackBucketKeys::_parent_bucket_key(key, level);
            // A key whose pieces are already wildcards at this level is its own parent; an alias
            // to itself would move nothing yet be counted.
            if (parent != key) aliases.emplace(key, std::move(parent));
        }
        if (aliases.empty()) break;

        Buckets merged;
        for (const std::string& key : buckets.order) {
            const auto alias = aliases.find(key);
            const std::string& target = alias != aliases.end() ? alias->second : key;
            // Siblings with the same parent end up in one bucket, as does a bucket that already
            // had the parent's key. With min_count 4, siblings of 2 and 3 candidates form one of
            // 5, while a sibling of 4 stays apart. The order follows the first appearance of each
            // target.
            auto [it, fresh] = merged.candidates.try_emplace(target);
            if (fresh) merged.order.push_back(target);
            std::vector<int32_t>& from = buckets.candidates.at(key);
            it->second.insert(it->second.end(), from.begin(), from.end());
        }
        buckets = std::move(merged);
        _compose_bucket_aliases(accumulated, aliases);

        result.alias_count += static_cast<int64_t>(aliases.size());
        ++result.passes;
        StonePackCodec::_trace_pack_build_phase(
            profile_log_path, profile_started_msec,
            eng::Log::format("merge_pass level=%lld aliases=%zu buckets=%zu", static_cast<long long>(level),
                             aliases.size(), buckets.order.size()));
        // Stops as soon as no bucket is too small, so keys lose no more detail than needed. After
        // the last level some buckets may still be below min_count; the selection counts its own
        // underfilled buckets.
        if (underfilled_count(buckets, min_count) == 0) break;
    }
    if (result.alias_count == 0) return result;
    for (auto& context : contexts) {
        for (auto& tally : context.templates) {
            for (auto& slot : tally.slot_counts) {
                // Rebuilt in a new map because several old keys can lead to the same target; their
                // counts must add up. Tallies of 2 and 3 for two merged keys become 5 for the
                // parent.
                std::map<std::string, int64_t> moved;
                for (const auto& [key, count] : slot) {
                    const auto it = accumulated.find(key);
                    moved[it != accumulated.end() ? it->second : key] += count;
                }
                slot = std::move(moved);
            }
        }
    }
    return result;
}

// ---- Canonical selection ---------------------------------------------------------------------------------

int64_t StonePackBuilder::_stable_string_hash(const std::string& value) {
    // An FNV-1a style hash taken over code points instead of bytes and masked to 31 bits after
    // each step. The product stays below 2^57, so int64_t does not overflow. An empty string
    // returns the start value unmasked. Changing the hash shifts which stones are picked by
    // _next_unselected_candidate_index.
    int64_t h = 2166136261LL;
    for (size_t i = 0; i < value.size();) {
        // next_code_point moves i forward; the loop has no increment of its own.
        const char32_t c = eng::Utf8::next_code_point(value, i);
        h = ((h ^ static_cast<int64_t>(c)) * 16777619LL) & 2147483647LL;
    }
    return h;
}

// Spreads selected_count picks evenly from the first to the last candidate. With 5 picks from 11
// the positions are 0, 3, 5, 8 and 10, as 2.5 and 7.5 round away from zero; a single pick takes
// the middle, 11 / 2 = 5. candidate_count must be at least 1, or the clamp range is empty.
int64_t StonePackBuilder::_spread_index(int64_t index, int64_t selected_count, int64_t candidate_count) {
    int64_t position = 0;
    if (selected_count <= 1) {
        position = candidate_count / 2;
    } else {
        position = eng::round_half_away(static_cast<double>(index) * static_cast<double>(candidate_count - 1) /
                                        static_cast<double>(selected_count - 1));
    }
    return eng::clampi(position, 0, candidate_count - 1);
}

// Finds a free position by probing from a start that depends on the key and on how many are taken,
// wrapping at the end. selected_count must equal the number of true flags. Returns -1 when all are
// taken.
int64_t StonePackBuilder::_next_unselected_candidate_index(const std::string& bucket_key,
                                                           const std::vector<bool>& selected, int64_t selected_count) {
    const auto n = static_cast<int64_t>(selected.size());
    // Also covers an empty bucket, so the modulo below never gets n = 0.
    if (selected_count >= n) return -1;
    const int64_t start = eng::posmod(_stable_string_hash(bucket_key) + selected_count * 31, n);
    for (int64_t k = 0; k < n; ++k) {
        const int64_t position = (start + k) % n;
        if (!selected[static_cast<size_t>(position)]) return position;
    }
    return -1;
}

// The bucket's share of target_stones, rounded up and then held in a range. For a normal bucket
// with 400 of 10000 candidates and a target of 390, 0.04 * 390 = 15.6 becomes 16, inside 12..24; a
// featured bucket of that size is cut to 8. The result can exceed candidate_count, so the caller
// caps it.
int64_t StonePackBuilder::_desired_bucket_count(const std::string& bucket_key, int64_t candidate_count,
                                                int64_t total_candidates, int64_t target_stones) {
    const double proportion =
        static_cast<double>(candidate_count) / static_cast<double>(std::max<int64_t>(1, total_candidates));
    const int64_t weighted = eng::to_int64_saturating(std::ceil(proportion * static_cast<double>(target_stones)));
    // The mode is tested before the share, so featured and early buckets keep their own ranges at
    // any size. This relies on the mode being the first piece of the key, which merging leaves
    // alone.
    if (starts_with(bucket_key, "featured|")) return eng::clampi(weighted, 3, 8);
    if (starts_with(bucket_key, "early|")) return eng::clampi(weighted, 6, 12);
    if (proportion >= 0.02) return eng::clampi(weighted, 12, 24);
    if (proportion >= 0.005) return eng::clampi(weighted, 6, 12);
    return eng::clampi(weighted, StonePackCodec::DEFAULT_MIN_PER_BUCKET, 5);
}

StonePackBuilder::Selection StonePackBuilder::_select_canonical_stones(const Buckets& buckets,
                                                                       int64_t total_candidates,
                                                                       int64_t target_stones, int64_t hard_limit) {
    Selection out;
    std::vector<std::string> keys = buckets.order;
    // Sorting makes the stone ids, the bucket ids and the buckets lost to hard_limit independent
    // of the order in which the scan met the buckets. The order of candidates inside a bucket
    // still matters.
    std::sort(keys.begin(), keys.end());

    struct Chosen {
        // Points into buckets, which is const here and outlives the local map of choices.
        const std::vector<int32_t>* candidates = nullptr;
        std::vector<bool> taken;
        int64_t count = 0;
    };
    std::map<std::string, Chosen> chosen;
    const auto full = [&](int64_t limit) { return static_cast<int64_t>(out.stones.size()) >= limit; };
    // The only place where a stone is added. Its id is the size of out.stones before the push, so
    // ids run from 0 without gaps and ascend within each bucket; the two pushes must keep this
    // order.
    const auto take = [&](const std::string& key, Chosen& c, int64_t position) {
        c.taken[static_cast<size_t>(position)] = true;
        ++c.count;
        out.bucket_stone_ids[key].push_back(static_cast<int64_t>(out.stones.size()));
        out.stones.push_back((*c.candidates)[static_cast<size_t>(position)]);
    };

    // First pass: one stone, the middle candidate, for each non-empty bucket, so that breadth
    // comes before depth. Buckets beyond hard_limit get no stone and stay out of bucket_keys,
    // which is why template keys have to be resolved later.
    for (const std::string& key : keys) {
        const std::vector<int32_t>& candidates = buckets.candidates.at(key);
        if (candidates.empty()) continue;
        if (full(hard_limit)) break;
        Chosen& c = chosen[key];
        c.candidates = &candidates;
        c.taken.assign(candidates.size(), false);
        take(key, c, _spread_index(0, 1, static_cast<int64_t>(candidates.size())));
        out.bucket_keys.push_back(key);
    }

    // Second pass: fills each bucket up to its quota. Only hard_limit stops it, so the minimums of
    // the quota ranges can push the total past target_stones.
    for (const std::string& key : out.bucket_keys) {
        Chosen& c = chosen.at(key);
        const auto n = static_cast<int64_t>(c.candidates->size());
        const int64_t quota = std::min(_desired_bucket_count(key, n, total_candidates, target_stones), n);
        // Starts at 1 because the stone of the first pass counts toward the quota. With quota 5
        // and 11 candidates that stone was position 5; i = 1..4 gives 3, 5, 8 and 10, and the
        // taken 5 is replaced by a free position.
        for (int64_t i = 1; i < quota; ++i) {
            if (full(hard_limit)) break;
            int64_t position = _spread_index(i, quota, n);
            if (c.taken[static_cast<size_t>(position)]) {
                position = _next_unselected_candidate_index(key, c.taken, c.count);
                if (position < 0) continue;
            }
            take(key, c, position);
        }
    }

    // Third pass: one more stone per bucket in each round until the target is reached. A round
    // that adds nothing means that all buckets are used up, and added ends the loop even though
    // the target is missed.
    const int64_t target = std::min(target_stones, hard_limit);
    for (bool added = true; added && !full(target);) {
        added = false;
        for (const std::string& key : out.bucket_keys) {
            if (full(target)) break;
            Chosen& c = chosen.at(key);
            const int64_t position = _next_unselected_candidate_index(key, c.taken, c.count);
            if (position < 0) continue;
            take(key, c, position);
            added = true;
        }
    }

    for (size_t i = 0; i < out.bucket_keys.size(); ++i) {
        const auto n = static_cast<int64_t>(out.bucket_stone_ids.at(out.bucket_keys[i]).size());
        // The first bucket sets the minimum, since starting from a default of 0 would keep it at
        // 0. Both figures count selected stones, not candidates, so a tight hard_limit shows up
        // here too.
        out.min_bucket_stones = i == 0 ? n : std::min(out.min_bucket_stones, n);
        if (n < StonePackCodec::DEFAULT_MIN_PER_BUCKET) ++out.underfilled_bucket_count;
    }
    return out;
}

// ---- Templates -------------------------------------------------------------------------------------------

std::string StonePackBuilder::_resolve_bucket_key_for_template(const std::string& bucket_key,
                                                               const std::map<std::string, int64_t>& bucket_id_by_key) {
    // The exact key wins; otherwise the levels are tried from the narrowest widening up, so the
    // closest selected ancestor is used. An empty string means that none was selected.
    if (bucket_id_by_key.count(bucket_key)) return bucket_key;
    for (int64_t level = 0; level < StonePackCodec::MERGE_LEVEL_COUNT; ++level) {
        std::string parent = StonePackBucketKeys::_parent_bucket_key(bucket_key, level);
        if (bucket_id_by_key.count(parent)) return parent;
    }
    return "";
}

// Turns the key tallies of each slot into bucket ids with weights. One slot without a usable key
// gives nullopt for the whole template instead of a template that is a slot short.
std::optional<std::vector<StonePack::Slot>> StonePackBuilder::_template_slots_from_counts(
    const std::vector<std::map<std::string, int64_t>>& slot_counts,
    const std::map<std::string, int64_t>& bucket_id_by_key) {
    std::vector<StonePack::Slot> slots;
    for (const auto& counts : slot_counts) {
        std::map<std::string, int64_t> resolved;
        for (const auto& [key, count] : counts) {
            std::string to = _resolve_bucket_key_for_template(key, bucket_id_by_key);
            // Keys without a selected bucket drop out while the slot's other keys remain. Counts
            // are added because different keys can resolve to the same ancestor.
            if (!to.empty()) resolved[to] += count;
        }
        if (resolved.empty()) return std::nullopt;
        StonePack::Slot slot;
        for (const auto& [key, count] : resolved)
            slot.bucket_weights.push_back({bucket_id_by_key.at(key), std::max<int64_t>(1, count)});
        slots.push_back(std::move(slot));
    }
    return slots;
}

int64_t StonePackBuilder::_template_slot_count(const std::vector<StonePack::Template>& templates) {
    int64_t n = 0;
    for (const auto& t : templates) n += static_cast<int64_t>(t.slots.size());
    return n;
}

// ---- Limits and checks -----------------------------------------------------------------------------------

std::string StonePackBuilder::_table_limit_error(const std::vector<std::string>& bucket_keys,
                                                 const std::map<std::string, std::vector<int64_t>>& bucket_stone_ids,
                                                 const std::vector<StonePack::Context>& contexts,
                                                 const std::vector<StonePack::Template>& templates) {
    const auto text_too_long = [](const std::string& s) { return static_cast<int64_t>(s.size()) > U16_MAX; };
    // Ids start at 0, so 65536 buckets use exactly 0..65535. The checks on list lengths below stop
    // at 65535, because there the count itself is stored.
    if (static_cast<int64_t>(bucket_keys.size()) > U16_MAX + 1)
        return eng::Log::format("%zu buckets, but a template slot names at most 65536", bucket_keys.size());
    for (const std::string& key : bucket_keys) {
        if (text_too_long(key)) return "a bucket key is longer than 65535 bytes";
        const auto it = bucket_stone_ids.find(key);
        if (it != bucket_stone_ids.end() && static_cast<int64_t>(it->second.size()) > U16_MAX)
            return eng::Log::format("bucket %s holds %zu stones (at most 65535)", key.c_str(), it->second.size());
    }
    for (const StonePack::Context& c : contexts) {
        if (text_too_long(c.field_id)) return "a field id is longer than 65535 bytes";
        // The members are signed, so negative values have to be refused as well as large ones.
        if (c.day_bucket < 0 || c.day_bucket > U8_MAX || c.supplier_level < 0 || c.supplier_level > U8_MAX)
            return eng::Log::format("context %s has a day bucket or supplier level outside 0..255", c.field_id.c_str());
        if (static_cast<int64_t>(c.templates.size()) > U16_MAX)
            return eng::Log::format("context %s lists %zu templates (at most 65535)", c.field_id.c_str(),
                                    c.templates.size());
        for (const auto& ref : c.templates)
            if (ref.template_id < 0 || ref.template_id > U32_MAX) return "a template id does not fit its u32 field";
    }
    for (const StonePack::Template& t : templates) {
        if (static_cast<int64_t>(t.slots.size()) > U8_MAX)
            return eng::Log::format("a template of %zu slots (at most 255)", t.slots.size());
        for (const StonePack::Slot& s : t.slots)
            if (static_cast<int64_t>(s.bucket_weights.size()) > U16_MAX)
                return eng::Log::format("a template slot of %zu entries (at most 65535)", s.bucket_weights.size());
    }
    return "";
}

// Parses finished bytes and verifies that every reference between the tables can be followed.
// Returns an empty string when the pack is sound, otherwise a text for the first mismatch. Stone
// ids are collected first, as the bucket check below needs the full set.
std::string StonePackBuilder::check_pack_bytes(const std::vector<uint8_t>& bytes) {
    const std::optional<StonePack> parsed = StonePackCodec::parse_pack(bytes);
    if (!parsed) return "the pack does not parse";
    const StonePack& pack = *parsed;

    std::set<int64_t> stone_ids;
    if (pack.is_direct()) {
        std::vector<int64_t> ids;
        for (const auto& entry : pack.record_index) {
            // The range test has to come before the indexing in the same condition.
            if (entry.lite_index < 0 || entry.lite_index >= static_cast<int64_t>(pack.market_lite.size()) ||
                pack.market_lite[static_cast<size_t>(entry.lite_index)].stone_id != entry.stone_id)
                return eng::Log::format("the record of stone %lld names another lite record",
                                        static_cast<long long>(entry.stone_id));
            if (!stone_ids.insert(entry.stone_id).second)
                return eng::Log::format("stone %lld is stored twice", static_cast<long long>(entry.stone_id));
            ids.push_back(entry.stone_id);
        }
        // The entries have distinct stone ids and each matches its lite record, so no two share
        // one; equal sizes then prove that no lite record is left without an entry.
        if (pack.market_lite.size() != pack.record_index.size()) return "lite records and record index differ in size";
        const std::map<int64_t, StoneRecord> records =
            StonePackCodec::decode_selected_stone_records_from_direct_pack(pack, ids);
        for (const auto& entry : pack.record_index) {
            // Records were decoded in one call for all ids, so a failure shows as an id absent
            // from the map.
            const auto record = records.find(entry.stone_id);
            if (record == records.end()) {
                return eng::Log::format("the record of stone %lld does not decode", static_cast<long long>(entry.stone_id));
            }
            const std::string differs = StonePackCodec::lite_record_disagreement(
                pack.market_lite[static_cast<size_t>(entry.lite_index)], record->second);
            if (!differs.empty()) {
                return eng::Log::format("the lite record %lld gives another %s than the record of stone %lld",
                                        static_cast<long long>(entry.lite_index), differs.c_str(),
                                        static_cast<long long>(entry.stone_id));
            }
        }
    } else {
        int64_t expected_first = 0;
        for (const auto& chunk : pack.chunks) {
            // Chunks must cover the ids from 0 without gap or overlap: after a first chunk of 1000
            // stones, the next has to start at 1000.
            if (chunk.first_id != expected_first || chunk.count < 1)
                return eng::Log::format("chunk %lld does not continue the stone ids", static_cast<long long>(chunk.index));
            const std::optional<std::map<int64_t, StoneRecord>> records =
                StonePackCodec::_decode_chunk_records(pack, chunk.index);
            if (!records) return eng::Log::format("chunk %lld does not decode", static_cast<long long>(chunk.index));
            if (static_cast<int64_t>(records->size()) != chunk.count)
                return eng::Log::format("chunk %lld holds another number of stones", static_cast<long long>(chunk.index));
            // Together with the equal count above, finding each id of the range proves that the
            // chunk holds no stone from outside it.
            for (int64_t id = chunk.first_id; id < chunk.first_id + chunk.count; ++id) {
                if (!records->count(id))
                    return eng::Log::format("chunk %lld lacks stone %lld", static_cast<long long>(chunk.index),
                                            static_cast<long long>(id));
                stone_ids.insert(id);
            }
            expected_first += chunk.count;
        }
    }

    for (const auto& bucket : pack.buckets) {
        if (bucket.stone_ids.empty()) return "bucket " + bucket.key + " holds no stone";
        for (int64_t id : bucket.stone_ids)
            if (!stone_ids.count(id))
                return eng::Log::format("bucket %s names stone %lld, which the pack does not hold", bucket.key.c_str(),
                                        static_cast<long long>(id));
    }
    // A template id is a position in pack.templates, so it must be below the size of that list.
    for (const auto& [key, refs] : pack.contexts) {
        if (refs.empty()) return "context " + key + " lists no template";
        for (const auto& ref : refs)
            if (ref.template_id < 0 || ref.template_id >= static_cast<int64_t>(pack.templates.size()))
                return eng::Log::format("context %s names template %lld of %zu", key.c_str(),
                                        static_cast<long long>(ref.template_id), pack.templates.size());
    }
    // The rules of the build seen from the reader's side: at least one slot per template, at least
    // one bucket per slot, and bucket ids that are positions in pack.buckets.
    for (size_t t = 0; t < pack.templates.size(); ++t) {
        if (pack.templates[t].slots.empty()) return eng::Log::format("template %zu has no slot", t);
        for (size_t s = 0; s < pack.templates[t].slots.size(); ++s) {
            const auto& weights = pack.templates[t].slots[s].bucket_weights;
            if (weights.empty()) return eng::Log::format("template %zu slot %zu names no bucket", t, s);
            for (const auto& bw : weights)
                if (bw.bucket_id < 0 || bw.bucket_id >= static_cast<int64_t>(pack.buckets.size()))
                    return eng::Log::format("template %zu slot %zu names bucket %lld of %zu", t, s,
                                            static_cast<long long>(bw.bucket_id), pack.buckets.size());
        }
    }
    return "";
}

}  // namespace lm
