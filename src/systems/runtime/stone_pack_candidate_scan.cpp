/*
 * Sorts the stones of sampled markets into buckets and counts how those markets were laid out, one
 * add_market call at a time. Each stone gets a mode and a bucket key; a contributing market also
 * has its stones encoded into records, with each index filed under the key. The modes of a market
 * joined together name its template, and the keys are then counted slot by slot under the market's
 * context. The first stone that fails _unstorable_reason sets _error, after which add_market
 * returns at once, so a caller has to check error() before using the results.
 */
#include "systems/runtime/stone_pack_candidate_scan.h"

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "systems/runtime/byte_writer.h"
#include "systems/runtime/stone_pack_bucket_keys.h"
#include "systems/runtime/stone_pack_codec.h"

namespace lm {

namespace {

constexpr int64_t U8_MAX = 255;
constexpr int64_t U16_MAX = 65535;
constexpr int64_t U32_MAX = 4294967295LL;

// Falls back to the sample's own field_id when the record's "id" is absent, not a string or empty.
std::string field_id_of(const StonePackCandidateScan::MarketSample& market) {
    if (market.field.is_object()) {
        const auto it = market.field.find("id");
        if (it != market.field.end() && it->is_string() && !it->get<std::string>().empty())
            return it->get<std::string>();
    }
    return market.field_id;
}

const StoneValueTuning& default_tuning() {
    static const StoneValueTuning tuning = StoneValueTuning::default_tuning();
    return tuning;
}

}  // namespace

StonePackCandidateScan::StonePackCandidateScan(int64_t market_count, std::string profile_log_path)
    : _profile_log_path(std::move(profile_log_path)), _started_msec(eng::Clock::ticks_msec()) {
    StonePackCodec::_trace_pack_build_phase(_profile_log_path, _started_msec,
                                            eng::Log::format("start markets=%lld", static_cast<long long>(market_count)));
}

std::string StonePackCandidateScan::_unstorable_reason(const StoneData& stone) {
    const auto too_long = [](const std::string& text) { return static_cast<int64_t>(text.size()) > U16_MAX; };
    if (stone.seed < 0 || stone.seed > U32_MAX)
        return eng::Log::format("seed %lld lies outside 0..4294967295", static_cast<long long>(stone.seed));
    if (too_long(stone.display_name) || too_long(stone.color_profile_id) || too_long(stone.market_badge_text) ||
        too_long(stone.market_badge_note))
        return "a text is longer than 65535 bytes";
    if (static_cast<int64_t>(stone.outline_radii.size()) > U8_MAX)
        return eng::Log::format("%zu outline radii (at most 255)", stone.outline_radii.size());
    if (static_cast<int64_t>(stone.layers.size()) > U8_MAX)
        return eng::Log::format("%zu layers (at most 255)", stone.layers.size());
    for (const StoneLayerData& layer : stone.layers)
        if (static_cast<int64_t>(layer.value_points.size()) > U8_MAX)
            return eng::Log::format("a layer of %zu value points (at most 255)", layer.value_points.size());
    // Only blocks that hold jade or cracks count towards the limit; the crack references of the
    // others are not looked at.
    int64_t kept_blocks = 0;
    for (const StoneBlockStats& block : stone.block_stats) {
        if (!block.has_jade_or_crack()) continue;
        ++kept_blocks;
        for (const std::vector<int64_t>* refs : {&block.small_crack_refs, &block.big_crack_refs}) {
            if (static_cast<int64_t>(refs->size()) > U8_MAX) return "a block lists more than 255 crack references";
            for (int64_t ref : *refs)
                if (ref < 0 || ref > U16_MAX)
                    return eng::Log::format("crack reference %lld lies outside 0..65535", static_cast<long long>(ref));
        }
    }
    if (kept_blocks > U16_MAX) return "more than 65535 blocks hold jade or cracks";
    return "";
}

void StonePackCandidateScan::add_market(const MarketSample& market) {
    if (!_error.empty()) return;
    const StoneValueTuning& tuning = market.tuning ? *market.tuning : default_tuning();
    const std::string context_key = StonePackCodec::context_key(
        field_id_of(market), StonePackCodec::day_bucket(market.day), market.supplier_level);

    std::vector<std::string> slot_keys;
    std::string template_key;
    // A null stone takes up no slot, so stones {A, null, B} fill slots 0 and 1.
    for (const StoneData* stone : market.stones) {
        if (!stone) continue;
        const std::string mode = StonePackBucketKeys::mode_for_stone(stone, market.day, &tuning, market.field);
        const std::string key = StonePackBucketKeys::bucket_key_for_stone(*stone, mode, market.field);
        if (market.contribute_candidates) {
            // A refusal returns before any tallying, but candidates already filed from this
            // market's earlier stones stay in records.
            const std::string reason = _unstorable_reason(*stone);
            if (!reason.empty()) {
                _error = eng::Log::format("stone %lld of a market for %s cannot be stored in a pack: %s",
                                          static_cast<long long>(stone->seed), context_key.c_str(), reason.c_str());
                return;
            }
            ByteWriter writer;
            StonePackCodec::_write_stone_record(writer, *stone, 0);
            auto [it, fresh] = bucket_candidates.try_emplace(key);
            if (fresh) bucket_order.push_back(key);
            // The index is taken before the record is appended, so it names the place that the
            // next line fills.
            it->second.push_back(static_cast<int32_t>(records.size()));
            records.emplace_back(writer.data.begin(), writer.data.end());  // exact size, no growth slack
        }
        // The separator depends on slot_keys still being empty for the first stone, so the key is
        // pushed afterwards: modes a and b give "a,b".
        template_key += (slot_keys.empty() ? "" : ",") + mode;
        slot_keys.push_back(key);
    }
    if (slot_keys.empty()) return;

    // try_emplace offers the next free index and keeps the old one for a known context. contexts
    // and _template_index grow together, so one index serves both.
    auto [cit, new_context] = _context_index.try_emplace(context_key, contexts.size());
    if (new_context) {
        contexts.push_back({context_key, {}});
        _template_index.emplace_back();
    }
    ContextTally& context = contexts[cit->second];
    auto [tit, new_template] = _template_index[cit->second].try_emplace(template_key, context.templates.size());
    if (new_template) {
        context.templates.push_back({template_key, 0, std::vector<std::map<std::string, int64_t>>(slot_keys.size())});
    }
    TemplateTally& tally = context.templates[tit->second];
    ++tally.market_count;
    // Three markets of one shape whose first slot held key X twice and Y once leave {X: 2, Y: 1}
    // in slot_counts[0].
    for (size_t slot = 0; slot < slot_keys.size(); ++slot) ++tally.slot_counts[slot][slot_keys[slot]];
}

}  // namespace lm
