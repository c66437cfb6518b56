// Day markets from a pack: the seeded selection of context, template, buckets and stones, the high-price
// extras, the synchronous and frame-budgeted markets, and materialising a bought lite preview.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/random_stream.h"
#include "engine/core/scheduler.h"
#include "systems/runtime/stone_generator.h"
#include "systems/runtime/stone_pack_codec.h"
#include "systems/runtime/stone_pack_loader.h"
#include "systems/runtime/stone_value_config.h"
#include "systems/runtime/stone_variant_mask_library.h"

namespace lm {

namespace {

// Draws allowed for one extra while it looks for a stone that is not in the market yet.
constexpr int64_t EXTRA_ATTEMPTS = 6;
// Must stay at or above EXTRA_ATTEMPTS so that two extras do not share a pick index: extra 0 uses
// 0 to 5, extra 1 uses 13 to 18, extra 2 uses 26 to 31.
constexpr int64_t EXTRA_PICK_STRIDE = 13;
// Supplier levels and key numbers are held here before they are subtracted, so a wild level from a
// save cannot overflow the context score.
constexpr int64_t SCORE_LEVEL_LIMIT = 1000000000;

// A field without a string "id" gives an empty id. That cannot match in _nearest_context_key,
// because key_pieces drops empty pieces.
std::string field_id_of(const eng::Json& field) {
    if (!field.is_object()) return "";
    const auto it = field.find("id");
    return it != field.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The whole number after the first letter of a key piece ("d3" → 3); 0 when there is none.
int64_t number_after_letter(const std::string& piece) {
    // Reads an optional sign and then digits, and stops at the first other character: "s-2" gives
    // -2, "d3x" gives 3, and "d" gives 0.
    int64_t value = 0;
    bool negative = false;
    size_t i = 1;
    if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) negative = piece[i++] == '-';
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
        // Capped after every digit, so value * 10 stays near ten times the limit and a long run of
        // digits cannot overflow.
        value = std::min<int64_t>(SCORE_LEVEL_LIMIT, value * 10 + (piece[i] - '0'));
    }
    return negative ? -value : value;
}

// Empty pieces are left out: "a|d3||s1" gives "a", "d3" and "s1", and an empty key gives nothing.
std::vector<std::string> key_pieces(const std::string& key) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= key.size()) {
        size_t end = key.find('|', start);
        if (end == std::string::npos) end = key.size();
        if (end > start) out.push_back(key.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The callback is optional, and calling an empty std::function would throw.
void report(const StonePackLoader::ProgressCallback& progress, double fraction, const std::string& message) {
    if (progress) progress(fraction, message);
}

// The casts match the arguments to %d, since size_t is a different type.
std::string picking_message(size_t done, size_t total) {
    return eng::Log::format("挑选今日货源 %d/%d", static_cast<int>(done), static_cast<int>(total));
}

// Draws one entry by weight, with a weight below 1 counting as 1 so that each entry can come up.
// Weights 5, 0 and 3 total 5 + 1 + 3 = 9: a draw of 0 to 4 gives the first entry, 5 the second, 6
// to 8 the third. The result is -1 for an empty list, which callers catch with their range checks.
template <typename Entry, typename IdOf>
int64_t pick_weighted(const std::vector<Entry>& entries, int64_t seed, IdOf id_of) {
    if (entries.empty()) return -1;
    int64_t total = 0;
    for (const Entry& entry : entries) total += std::max<int64_t>(1, entry.weight);
    eng::RandomStream rng(seed);
    const int64_t r = rng.next_int(0, total - 1);
    int64_t running = 0;
    for (const Entry& entry : entries) {
        // Must use the same floor of 1 as the total above. Otherwise the running sum could end
        // below the draw and no entry would be chosen.
        running += std::max<int64_t>(1, entry.weight);
        if (running > r) return id_of(entry);
    }
    return -1;
}

// A caller's tuning is duplicated so that the result does not depend on how long the caller keeps
// it. Null means the configured tuning.
std::shared_ptr<const StoneValueTuning> resolve_tuning(const StoneValueTuning* tuning) {
    if (tuning) return std::make_shared<const StoneValueTuning>(tuning->duplicate_runtime());
    return StoneValueConfig::current_tuning();
}

}  // namespace

// ---- Seeds and draws -------------------------------------------------------------------------------

int64_t StonePackLoader::_seed_for_pick(int64_t run_seed, int64_t day, int64_t supplier_level, int64_t salt) {
    // The same run, day, level and salt give the same seed, which makes a day's market repeatable.
    // Salt 0 draws the template, 1 and up the slots, and 1000 and up the extras. The sums go
    // through wrapping helpers because plain signed overflow would be undefined. Changing any
    // constant here changes the markets of existing runs.
    int64_t seed = eng::seed_mix(day, 7919, run_seed);
    seed = eng::wrap_add(seed, eng::wrap_mul(supplier_level, 271));
    seed = eng::wrap_add(seed, eng::wrap_mul(salt, 104729));
    return eng::wrap_add(seed, 2026061201);
}

// The id returned is used as an index into pack.templates, so callers check its range; -1 means
// there was nothing to draw from.
int64_t StonePackLoader::_pick_weighted_template(const std::vector<StonePack::TemplateRef>& weighted_templates,
                                                 int64_t seed) {
    return pick_weighted(weighted_templates, seed, [](const StonePack::TemplateRef& t) { return t.template_id; });
}

// Works like the template draw, with the id serving as an index into pack.buckets.
int64_t StonePackLoader::_pick_weighted_bucket(const std::vector<StonePack::BucketWeight>& bucket_weights,
                                               int64_t seed) {
    return pick_weighted(bucket_weights, seed, [](const StonePack::BucketWeight& b) { return b.bucket_id; });
}

int64_t StonePackLoader::_pick_index(int64_t size, int64_t seed) {
    // Size 0 gives index 0 as well, which is not valid in an empty list, so the callers here rule
    // out empty lists first. A single entry needs no generator.
    if (size <= 1) return 0;
    eng::RandomStream rng(seed);
    return rng.next_int(0, size - 1);
}

// ---- Context of the day ----------------------------------------------------------------------------

std::string StonePackLoader::_nearest_context_key(
    const std::map<std::string, std::vector<StonePack::TemplateRef>>& contexts, const std::string& field_id,
    int64_t day_bucket, int64_t supplier_level) {
    // The keys are copied out so that both overloads share one scoring loop.
    std::vector<std::string> keys;
    keys.reserve(contexts.size());
    for (const auto& entry : contexts) keys.push_back(entry.first);
    return _nearest_context_key(keys, field_id, day_bucket, supplier_level);
}

std::string StonePackLoader::_nearest_context_key(const std::vector<std::string>& keys, const std::string& field_id,
                                                  int64_t day_bucket, int64_t supplier_level) {
    const int64_t level = eng::clampi(supplier_level, -SCORE_LEVEL_LIMIT, SCORE_LEVEL_LIMIT);
    std::string best_key;
    // Also works as a cut-off, since a key must score below it to be chosen. A level held at the
    // limit of 1000000000 is too far from a key with level 3, so the result stays empty and the
    // caller sees a missing context.
    int64_t best_score = 999999;
    for (const std::string& key : keys) {
        const std::vector<std::string> pieces = key_pieces(key);
        // A usable key has the field id first and at least two more pieces. Contexts of other
        // fields are not considered, however close their day and level are.
        if (pieces.size() < 3 || pieces.front() != field_id) continue;
        // These stand in when a key has no piece starting with "d" or "s": it is scored as day
        // bucket 4, level 0.
        int64_t candidate_day = 4;
        int64_t candidate_level = 0;
        // The field id is the first piece; the day and level pieces follow it, the last of each wins.
        for (size_t i = 1; i < pieces.size(); ++i) {
            if (pieces[i][0] == 'd') candidate_day = number_after_letter(pieces[i]);
            if (pieces[i][0] == 's') candidate_level = number_after_letter(pieces[i]);
        }
        // One day bucket weighs as much as 100 levels. For bucket 3 and level 2, a key with d2 and
        // s2 scores 100 and one with d3 and s5 scores 3, so the second wins.
        const int64_t score = std::llabs(candidate_day - day_bucket) * 100 + std::llabs(candidate_level - level);
        if (score < best_score) {
            best_score = score;
            best_key = key;
        }
    }
    return best_key;
}

const std::vector<StonePack::TemplateRef>* StonePackLoader::_context_templates(const StonePack& pack,
                                                                               const std::string& field_id,
                                                                               int64_t day_bucket,
                                                                               int64_t supplier_level) {
    // The exact key is tried first, so the scan over all contexts runs only when it is absent. The
    // pointer returned points into the pack and is valid only while the caller holds that pack
    // unchanged.
    auto it = pack.contexts.find(StonePackCodec::context_key(field_id, day_bucket, supplier_level));
    if (it == pack.contexts.end()) {
        const std::string nearest = _nearest_context_key(pack.context_order, field_id, day_bucket, supplier_level);
        if (nearest.empty()) return nullptr;
        // The nearest key comes from context_order, a separate list, so it is looked up in the map
        // again and may still not be found there.
        it = pack.contexts.find(nearest);
    }
    return it == pack.contexts.end() ? nullptr : &it->second;
}

// ---- Market selection ------------------------------------------------------------------------------

StonePackLoader::MarketSelection StonePackLoader::_select_market_stone_ids(const StonePack& pack, int64_t day,
                                                                           int64_t run_seed, const eng::Json& field,
                                                                           int64_t supplier_level,
                                                                           const StoneValueTuning& tuning) {
    // Draws one template for the day, then a bucket and a stone for each of its slots, then the
    // extras. On a failure it sets last_error and returns an empty selection, dropping ids already
    // gathered, so callers do not get a partial market.
    const std::string field_id = field_id_of(field);
    const int64_t bucket_of_day = StonePackCodec::day_bucket(day);
    const std::vector<StonePack::TemplateRef>* templates =
        _context_templates(pack, field_id, bucket_of_day, supplier_level);
    if (!templates) {
        // _report_unusable_pack recognises this message by its opening words "missing context "
        // and does not log it, so the wording must stay in step.
        _set_last_error(eng::Log::format("missing context %s day_bucket=%lld supplier=%lld", field_id.c_str(),
                                         static_cast<long long>(bucket_of_day),
                                         static_cast<long long>(supplier_level)));
        return {};
    }
    const int64_t template_id = _pick_weighted_template(*templates, _seed_for_pick(run_seed, day, supplier_level, 0));
    // Template ids are data from the pack, so they are checked before being used as an index. This
    // catches the -1 of an empty list too.
    if (template_id < 0 || template_id >= static_cast<int64_t>(pack.templates.size())) {
        _set_last_error("invalid template id");
        return {};
    }

    MarketSelection selection;
    const std::vector<StonePack::Slot>& slots = pack.templates[static_cast<size_t>(template_id)].slots;
    for (size_t i = 0; i < slots.size(); ++i) {
        // The bucket and the stone within it are drawn from identically seeded generators.
        const int64_t seed = _seed_for_pick(run_seed, day, supplier_level, static_cast<int64_t>(i) + 1);
        // The slot's seed uses salt i + 1, which leaves salt 0 to the template draw: the first
        // slot draws with 1, the second with 2.
        const int64_t bucket_id = _pick_weighted_bucket(slots[i].bucket_weights, seed);
        if (bucket_id < 0 || bucket_id >= static_cast<int64_t>(pack.buckets.size())) {
            _set_last_error("invalid bucket id");
            return {};
        }
        const StonePack::Bucket& bucket = pack.buckets[static_cast<size_t>(bucket_id)];
        // Must come before _pick_index, which answers 0 for an empty list.
        if (bucket.stone_ids.empty()) {
            _set_last_error(eng::Log::format("empty bucket %s", bucket.key.c_str()));
            return {};
        }
        const int64_t index = _pick_index(static_cast<int64_t>(bucket.stone_ids.size()), seed);
        selection.stone_ids.push_back(bucket.stone_ids[static_cast<size_t>(index)]);
    }
    // Runs after the base slots are complete, because the number of extras depends on their count
    // and each extra is compared with the stones already chosen.
    _append_high_price_extra_stone_ids(pack, selection, day, run_seed, field_id, supplier_level, tuning);
    return selection;
}

void StonePackLoader::_append_high_price_extra_stone_ids(const StonePack& pack, MarketSelection& selection,
                                                         int64_t day, int64_t run_seed, const std::string& field_id,
                                                         int64_t supplier_level, const StoneValueTuning& tuning) {
    // Taken once before anything is appended, so the extras do not raise their own number.
    const int64_t base_count = static_cast<int64_t>(selection.stone_ids.size());
    const int64_t extra_count = StoneGenerator::high_price_extra_count(base_count, &tuning);
    if (extra_count <= 0) return;
    // A negative bonus counts as 0, so extras are not drawn from a lower level than the base
    // market. At level 2 a bonus of 3 gives 5, and a bonus of -1 leaves 2.
    const int64_t raised_level =
        eng::wrap_add(supplier_level, std::max<int64_t>(0, tuning.high_price_supplier_level_bonus));
    for (int64_t e = 0; e < extra_count; ++e) {
        int64_t chosen = -1;
        for (int64_t attempt = 0; attempt < EXTRA_ATTEMPTS; ++attempt) {
            const int64_t id = _select_high_price_extra_stone_id(pack, day, run_seed, field_id, raised_level,
                                                                 e * EXTRA_PICK_STRIDE + attempt);
            // A failed draw uses up an attempt but does not undo an earlier valid one.
            if (id < 0) continue;
            // Set before the duplicate check, so the last valid draw survives if no new stone
            // turns up. Draws of 7 (already in the market), -1 and 9 (new) end with 9; six draws
            // of 7 end with 7 a second time.
            chosen = id;
            const auto& ids = selection.stone_ids;
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) break;
        }
        // After six attempts a repeated stone still stands; only an extra with no valid draw is skipped.
        if (chosen < 0) continue;
        // Inserted before the push, while the size still equals the position the new stone will
        // get: with 8 stones present, the extra is marked at position 8.
        selection.high_price_slot_indices.insert(static_cast<int64_t>(selection.stone_ids.size()));
        selection.stone_ids.push_back(chosen);
    }
}

// Repeats the whole draw for a single stone: context, template, slot, bucket, stone. A dead end
// gives -1 and leaves last_error alone, because an extra that cannot be drawn does not spoil the
// market.
int64_t StonePackLoader::_select_high_price_extra_stone_id(const StonePack& pack, int64_t day, int64_t run_seed,
                                                           const std::string& field_id, int64_t raised_supplier_level,
                                                           int64_t pick_index) {
    const std::vector<StonePack::TemplateRef>* templates =
        _context_templates(pack, field_id, StonePackCodec::day_bucket(day), raised_supplier_level);
    if (!templates) return -1;
    // The raised level goes into the seed as well as into the choice of context.
    const auto seed = [&](int64_t salt) { return _seed_for_pick(run_seed, day, raised_supplier_level, salt); };
    // The four draws use salts 100 apart, so within one pick each has a seed of its own. Pick
    // index 14, the second attempt of extra 1, uses 1014, 1114, 1214 and 1314.
    const int64_t template_id = _pick_weighted_template(*templates, seed(1000 + pick_index));
    if (template_id < 0 || template_id >= static_cast<int64_t>(pack.templates.size())) return -1;
    const std::vector<StonePack::Slot>& slots = pack.templates[static_cast<size_t>(template_id)].slots;
    if (slots.empty()) return -1;
    const int64_t slot = _pick_index(static_cast<int64_t>(slots.size()), seed(1100 + pick_index));
    const int64_t bucket_id = _pick_weighted_bucket(slots[static_cast<size_t>(slot)].bucket_weights,
                                                    seed(1200 + pick_index));
    if (bucket_id < 0 || bucket_id >= static_cast<int64_t>(pack.buckets.size())) return -1;
    const std::vector<int64_t>& ids = pack.buckets[static_cast<size_t>(bucket_id)].stone_ids;
    if (ids.empty()) return -1;
    return ids[static_cast<size_t>(_pick_index(static_cast<int64_t>(ids.size()), seed(1300 + pick_index)))];
}

// ---- Market stones ---------------------------------------------------------------------------------

void StonePackLoader::_apply_runtime_display_variation(StoneData& stone, int64_t run_seed, int64_t day,
                                                       int64_t slot_index) {
    // Mixes the position in, so a stone that appears twice in a market gets a different name seed
    // each time. stone.seed itself is only read: _materialize_preview later compares it to
    // recognise the stone.
    int64_t visual_seed = eng::seed_mix(run_seed, 17, stone.seed);
    visual_seed = eng::wrap_add(visual_seed, eng::wrap_mul(day, 997));
    visual_seed = eng::wrap_add(visual_seed, eng::wrap_mul(slot_index, 131));
    stone.display_name = StoneGenerator::generate_display_name(visual_seed, slot_index);
    stone.display_order = 0;
}

// Both market versions pass their stones through here with the same arguments, so name and price
// raise depend on the position and not on whether the stone is a preview or a full one.
void StonePackLoader::_dress_market_stone(StoneData& stone, const MarketSelection& selection, int64_t day,
                                          int64_t run_seed, int64_t supplier_level, int64_t slot_index,
                                          const StoneValueTuning& tuning) {
    _apply_runtime_display_variation(stone, run_seed, day, slot_index);
    // Looked up by position, not by stone id: if an extra repeats a base stone, only the copy at
    // the extra's position is raised.
    if (selection.high_price_slot_indices.count(slot_index)) {
        StoneGenerator::apply_high_price_extra_multiplier(&stone, day, run_seed, supplier_level, slot_index, &tuning);
    }
}

std::vector<StoneData> StonePackLoader::generate_day_stones_from_pack(int64_t day, int64_t run_seed,
                                                                      const eng::Json& field, int64_t supplier_level,
                                                                      const std::string& path,
                                                                      const StoneValueTuning* tuning) {
    // Cleared before loading because a cache hit does not touch last_error. An old message would
    // otherwise be reported as the reason if this selection came back empty.
    _set_last_error("");
    _reset_last_loaded_pack();
    const std::shared_ptr<StonePack> pack = _load_preferred_pack(path);
    if (!pack) return {};
    // A chunked pack unpacks whole chunks into its cache. Clearing before and after the market
    // keeps them only while its stones are being decoded.
    if (!pack->is_direct()) _clear_decoded_chunk_cache(*pack);

    const std::shared_ptr<const StoneValueTuning> own_tuning = resolve_tuning(tuning);
    // The selection depends only on the pack, the arguments and the tuning, so calling again with
    // the same inputs gives the same ids in the same order.
    const MarketSelection selection = _select_market_stone_ids(*pack, day, run_seed, field, supplier_level, *own_tuning);
    // Covers a failed selection and one that simply holds no stones; the first has set last_error,
    // the second has not.
    if (selection.stone_ids.empty()) {
        _report_unusable_pack(*pack);
        return {};
    }

    std::vector<StoneData> stones;
    for (size_t i = 0; i < selection.stone_ids.size(); ++i) {
        const int64_t id = selection.stone_ids[i];
        // Decodes the full stone for direct and chunked packs alike, unlike the asynchronous
        // market, which shows lite previews for a direct pack.
        std::unique_ptr<StoneData> stone = StonePackCodec::decode_stone_from_chunk(*pack, id, own_tuning.get());
        if (!stone) {
            _set_last_error(eng::Log::format("failed to decode stone %lld", static_cast<long long>(id)));
            _report_unusable_pack(*pack);
            _clear_decoded_chunk_cache(*pack);
            // One stone that cannot be decoded gives up the whole market, since leaving it out
            // would shift the later positions that names and price raises depend on.
            return {};
        }
        _dress_market_stone(*stone, selection, day, run_seed, supplier_level, static_cast<int64_t>(i), *own_tuning);
        stones.push_back(std::move(*stone));
    }
    if (!pack->is_direct()) _clear_decoded_chunk_cache(*pack);
    return stones;
}

// Field, path and callback are taken by value because the coroutine uses them after its waits. The
// tuning comes as a pointer and is therefore copied before the first one.
eng::Task<std::vector<StoneData>> StonePackLoader::generate_day_stones_from_pack_async(
    int64_t day, int64_t run_seed, eng::Json field, int64_t supplier_level, std::string path,
    const StoneValueTuning* tuning, int64_t frame_budget_msec, ProgressCallback progress) {
    // The caller's tuning only has to live until the first wait.
    std::shared_ptr<const StoneValueTuning> own_tuning =
        tuning ? std::make_shared<const StoneValueTuning>(tuning->duplicate_runtime()) : nullptr;
    eng::Scheduler& scheduler = eng::Scheduler::main();

    _set_last_error("");
    _reset_last_loaded_pack();
    // Reported before the first wait, so the caller can show the message while loading has not yet
    // begun.
    report(progress, 0.0, "联系渠道商");
    co_await scheduler.next_frame();

    // Loading, selecting and fetching the lite records are steps of their own: once a positive budget
    // is spent after one of them, the next waits for the next frame. (A budget of 0 or less waits after
    // every stone, as below, and not between these steps.)
    int64_t clock_start = eng::Clock::ticks_usec();
    // Holds clock_start by reference, so each restart of the clock below counts for the next
    // check. A budget of 8 ms is spent once 8000 microseconds have passed.
    const auto budget_spent = [&clock_start, frame_budget_msec] {
        return frame_budget_msec > 0 && eng::Clock::ticks_usec() - clock_start >= frame_budget_msec * 1000;
    };

    // The stone silhouettes a process has not decoded yet decode on a worker beside the pack's read.
    StoneVariantMaskLibrary::start_decoding_ahead();
    // Held for the whole market, so the pack outlives a cache reset during a wait.
    const uint64_t frame_before_read = scheduler.frame_count();
    // The read waits in each frame for up to half the budget (of 1 ms at a budget of 0 or less): on a
    // busy machine the waiting thread can take as long again to wake.
    const int64_t read_share_usec = std::max<int64_t>(
        0, std::max<int64_t>(frame_budget_msec, 1) * 500 - (eng::Clock::ticks_usec() - clock_start));
    // At a budget of 8 the share is 8 * 500 = 4000 microseconds less the time already used, so
    // 3700 after 300. At a budget of 0 it starts from 500. It does not go below 0, where each
    // frame merely polls the read.
    const std::shared_ptr<StonePack> pack = co_await _load_preferred_pack_async(path, read_share_usec);
    if (!pack) co_return std::vector<StoneData>{};
    // A frame that waited for the end of the read does nothing more; frames that waited for it wait for
    // the silhouettes as well.
    if (scheduler.frame_count() != frame_before_read) {
        // The loop_running test keeps this from waiting for frames that will not come.
        while (scheduler.loop_running() && !StoneVariantMaskLibrary::keep_decoded_ahead(read_share_usec))
            co_await scheduler.next_frame();
        // The clock restarts after this wait, so selection begins with a whole budget instead of
        // what the read left over.
        co_await scheduler.next_frame();
        clock_start = eng::Clock::ticks_usec();
    }
    // Empties chunks left in the shared pack by earlier use before this market decodes its own.
    if (!pack->is_direct()) _clear_decoded_chunk_cache(*pack);
    if (budget_spent()) {
        co_await scheduler.next_frame();
        clock_start = eng::Clock::ticks_usec();
    }
    // Without a tuning from the caller, the configured one is fetched only now, so a change made
    // to it while the pack was loading still applies to this market.
    if (!own_tuning) own_tuning = StoneValueConfig::current_tuning();
    // Uses the same selection as the synchronous market, so for equal inputs both offer the same
    // stones in the same order.
    const MarketSelection selection = _select_market_stone_ids(*pack, day, run_seed, field, supplier_level, *own_tuning);
    if (selection.stone_ids.empty()) {
        _report_unusable_pack(*pack);
        co_return std::vector<StoneData>{};
    }
    if (budget_spent()) {
        co_await scheduler.next_frame();
        clock_start = eng::Clock::ticks_usec();
    }

    const size_t count = selection.stone_ids.size();
    std::map<int64_t, StoneLiteRecord> lites;
    if (pack->is_direct()) {
        // The records are keyed by stone id, so an id that appears twice in the selection shares
        // one record.
        lites = StonePackCodec::decode_selected_lite_records_from_direct_pack(*pack, selection.stone_ids);
        // Only an entirely empty result is caught here. A single missing record is found when the
        // loop below reaches its stone.
        if (lites.empty()) {
            _set_last_error("failed to read lite market records");
            _report_unusable_pack(*pack);
            co_return std::vector<StoneData>{};
        }
        if (budget_spent()) {
            co_await scheduler.next_frame();
            clock_start = eng::Clock::ticks_usec();
        }
    }
    // Names the pack that really served. If the default was asked for and the V4 pack answered,
    // the previews carry the V4 path, and materialising them later opens that pack, where their
    // ids belong.
    const std::string preview_path = pack->path.empty() ? path : pack->path;

    std::vector<StoneData> stones;
    std::set<int64_t> checked;  // lite records already held against their full record
    for (size_t i = 0; i < count; ++i) {
        const int64_t id = selection.stone_ids[i];
        // Silhouettes finished meanwhile serve from here on; the others decode with their stone.
        StoneVariantMaskLibrary::keep_decoded_ahead();
        if (pack->is_direct()) {
            const auto lite = lites.find(id);
            if (lite == lites.end()) {
                _set_last_error(eng::Log::format("missing lite record %lld", static_cast<long long>(id)));
                _report_unusable_pack(*pack);
                co_return std::vector<StoneData>{};
            }
            // What the market shows must be the stone a purchase decodes: one small record per stone.
            if (checked.insert(id).second) {
                // Read one id at a time inside the loop, so the cost of checking is spread over
                // the frames together with the stones. A repeated id was already checked at its
                // first position and skips this.
                const std::map<int64_t, StoneRecord> full =
                    StonePackCodec::decode_selected_stone_records_from_direct_pack(*pack, {id});
                const auto record = full.find(id);
                if (record == full.end()) {
                    _set_last_error(eng::Log::format("failed to decode stone %lld", static_cast<long long>(id)));
                    _report_unusable_pack(*pack);
                    co_return std::vector<StoneData>{};
                }
                // An empty text means that the two records agree; otherwise it names what differs,
                // and that goes into the message below.
                const std::string differs = StonePackCodec::lite_record_disagreement(lite->second, record->second);
                if (!differs.empty()) {
                    _set_last_error(eng::Log::format("lite record %lld (stone %lld) gives another %s than its record",
                                                     static_cast<long long>(lite->second.lite_index),
                                                     static_cast<long long>(id), differs.c_str()));
                    _report_unusable_pack(*pack);
                    co_return std::vector<StoneData>{};
                }
            }
            // The preview keeps the pack path and can be shown without decoding the full stone,
            // which is left to _materialize_preview.
            stones.push_back(StonePackCodec::preview_stone_from_lite_record(lite->second, preview_path, own_tuning.get()));
        } else {
            // A chunked pack takes no lite path here, so its stones are complete at once and need
            // no materialising.
            std::unique_ptr<StoneData> stone = StonePackCodec::decode_stone_from_chunk(*pack, id, own_tuning.get());
            if (!stone) {
                _set_last_error(eng::Log::format("failed to decode stone %lld", static_cast<long long>(id)));
                _report_unusable_pack(*pack);
                _clear_decoded_chunk_cache(*pack);
                co_return std::vector<StoneData>{};
            }
            stones.push_back(std::move(*stone));
        }
        // Works on the stone just pushed, whichever branch made it, so i is also its index in the
        // vector.
        _dress_market_stone(stones.back(), selection, day, run_seed, supplier_level, static_cast<int64_t>(i),
                            *own_tuning);
        // Counts finished stones, so 3 of 12 reports 0.25 and the last one reports 1.0.
        report(progress, static_cast<double>(i + 1) / static_cast<double>(std::max<size_t>(1, count)),
               picking_message(i + 1, count));

        // Checked after a whole stone, so no stone is split across frames.
        const int64_t elapsed_usec = eng::Clock::ticks_usec() - clock_start;
        // The wait also applies after the last stone, so at a budget of 0 or less the market
        // returns one frame after that stone is made.
        if (frame_budget_msec <= 0 || elapsed_usec >= frame_budget_msec * 1000) {
            co_await scheduler.next_frame();
            clock_start = eng::Clock::ticks_usec();
        }
    }
    // Safe to skip for a direct pack, whose stones came from records rather than from decoded
    // chunks.
    if (!pack->is_direct()) _clear_decoded_chunk_cache(*pack);
    co_return stones;
}

// ---- Materialising ---------------------------------------------------------------------------------

void StonePackLoader::_copy_preview_runtime_state(const StoneData& preview, StoneData& full_stone) {
    // Carries over what belongs to this run rather than to the pack. The price, for example, may
    // include the high-price raise, which a freshly decoded stone would lack. A new StoneData
    // field that has to survive the purchase must be added here.
    full_stone.display_name = preview.display_name;
    full_stone.purchase_price = preview.purchase_price;
    full_stone.display_order = preview.display_order;
    full_stone.appraised = preview.appraised;
    full_stone.appraisal_min_value = preview.appraisal_min_value;
    full_stone.appraisal_max_value = preview.appraisal_max_value;
    full_stone.loupe_checked = preview.loupe_checked;
    full_stone.loupe_level_used = preview.loupe_level_used;
    full_stone.repair_bonus = preview.repair_bonus;
}

std::shared_ptr<StoneData> StonePackLoader::materialize_stone_if_needed(const std::shared_ptr<StoneData>& stone,
                                                                        const StoneValueTuning* tuning,
                                                                        const std::string& path) {
    if (!stone) return nullptr;
    // Hands back the same pointer, so calling this again on a stone that is already full changes
    // nothing and opens no pack.
    if (!stone->prebaked_lite_preview) return stone;
    std::unique_ptr<StoneData> full = _materialize_preview(*stone, tuning, path);
    // A failure comes back as null and the preview is left unchanged, so the caller still holds
    // what it had.
    return full ? std::shared_ptr<StoneData>(std::move(full)) : nullptr;
}

std::unique_ptr<StoneData> StonePackLoader::_materialize_preview(const StoneData& preview,
                                                                 const StoneValueTuning* tuning,
                                                                 const std::string& path) {
    // The preview's own path goes first because its stone id has meaning only within that pack;
    // the argument serves only previews without a path.
    const std::string pack_path = preview.prebaked_pack_path.empty() ? path : preview.prebaked_pack_path;
    _reset_last_loaded_pack();
    // The path travels with the preview through the run save, so it is trusted only as a shipped pack.
    if (!is_allowed_pack_path(pack_path)) {
        _set_last_error(eng::Log::format("pack path refused: %s", pack_path.c_str()));
        return nullptr;
    }
    // Loads this one pack without the fallback chain, since the same id in another pack may be
    // another stone.
    const std::shared_ptr<StonePack> pack = _load_pack(pack_path);
    if (!pack) return nullptr;
    // _load_pack does not record the pack that served, so it is done here. After a refused path or
    // a failed load the record stays reset.
    _record_loaded_pack(*pack);

    const std::shared_ptr<const StoneValueTuning> own_tuning = resolve_tuning(tuning);
    std::unique_ptr<StoneData> full =
        StonePackCodec::decode_stone_from_chunk(*pack, preview.prebaked_stone_id, own_tuning.get());
    // Comes before the checks below, so their early returns leave no decoded chunks behind either.
    if (!pack->is_direct()) _clear_decoded_chunk_cache(*pack);
    if (!full) return nullptr;
    // A pack rebuilt since the preview was saved may hold another stone under the same id; pairing the
    // preview's price and appraisal with that stone's contents would sell the player a different stone.
    if (full->seed != static_cast<int64_t>(static_cast<uint32_t>(preview.seed))) {
        // The preview's seed is reduced to its low 32 bits for the comparison: a preview seed of
        // -1 is compared as 4294967295.
        _set_last_error(eng::Log::format("pack stone %lld does not match its preview",
                                         static_cast<long long>(preview.prebaked_stone_id)));
        return nullptr;
    }

    // Done only after the seeds have matched, so price and appraisal are not put on a different
    // stone.
    _copy_preview_runtime_state(preview, *full);
    // Stores the path that was actually used, which fills it in when the preview had none.
    full->prebaked_pack_path = pack_path;
    full->prebaked_stone_id = preview.prebaked_stone_id;
    // Clears the mark, so materialize_stone_if_needed returns this stone unchanged from now on.
    full->prebaked_lite_preview = false;
    return full;
}

}  // namespace lm
