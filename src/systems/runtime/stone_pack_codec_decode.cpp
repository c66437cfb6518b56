// The decoders: chunk and record reading, the decode family, and record to stone.
#include "systems/runtime/stone_generator.h"
#include "systems/runtime/stone_pack_codec.h"
#include "systems/runtime/stone_variant_mask_library.h"

namespace lm {

// ---- Chunk reading ---------------------------------------------------------------------------------

namespace {

// Reads the records of a verified raw chunk one after the other, handing each to `take`. Answers
// false at the first record that runs past the end (the whole chunk then counts as failed).
template <typename Read, typename Take>
bool for_each_chunk_record(const std::vector<uint8_t>& raw, Read read, Take take) {
    // A chunk starts with a u16 record count, and the records follow back to back with no lengths
    // or offsets. A record's start is known only once the one before it has been read to its end.
    ByteReader reader(raw);
    const int64_t count = reader.read_u16();
    if (reader.failed) return false;
    for (int64_t i = 0; i < count; ++i) {
        auto record = read(reader);
        // The check sits before `take`, so a half-read record is not handed over. Earlier records
        // already were, which is why callers must drop what they collected when the answer is
        // false.
        if (reader.failed) return false;
        take(std::move(record));
    }
    return true;
}

// The records of a chunk whose stone ids are wanted, read by `read`; empty when the chunk fails.
template <typename Record, typename Read>
std::map<int64_t, Record> read_chunk_selected(const StonePack& pack, int64_t chunk_index,
                                              const std::set<int64_t>& wanted_ids, Read read) {
    const StonePackCodec::BodyFetch body = StonePackCodec::_fetch_chunk_body(pack, chunk_index);
    // A failed body and a chunk without a wanted id both give an empty map, so callers of this
    // helper cannot tell them apart.
    if (!body.ok()) return {};
    std::map<int64_t, Record> out;
    const bool ok = for_each_chunk_record(body.raw, read, [&](Record&& record) {
        // Unwanted records are still parsed in full to reach the next one; the filter saves just
        // the storing. If an id occurs twice in the chunk, the later record replaces the earlier.
        if (wanted_ids.count(record.stone_id)) {
            const int64_t id = record.stone_id;
            out[id] = std::move(record);
        }
    });
    if (!ok) return {};
    return out;
}

// One record per id from a direct pack, read by `read`. An id whose body fails is left out; a body
// that verifies and still does not parse means a broken writer, and then nothing is answered rather
// than a partial set.
template <typename Record, typename Read>
std::map<int64_t, Record> read_direct_selected(const StonePack& pack, const std::vector<int64_t>& stone_ids,
                                               Read read) {
    std::map<int64_t, Record> out;
    for (int64_t id : stone_ids) {
        const StonePackCodec::BodyFetch body = StonePackCodec::_fetch_direct_record_body(pack, id);
        if (!body.ok()) continue;
        ByteReader reader(body.raw);
        Record record = read(reader);
        if (reader.failed) return {};
        // The key is the id that was asked for, not the id inside the record, whereas the chunk
        // path keys by the record's own id. An id listed twice is fetched twice and ends as one
        // entry.
        out[id] = std::move(record);
    }
    return out;
}

}  // namespace

// Decodes a whole chunk for the cache in decode_stone_from_chunk. Failure is nullopt rather than
// an empty map, because a chunk with a count of 0 is a valid result and may be cached while a
// failed one must not be.
std::optional<std::map<int64_t, StoneRecord>> StonePackCodec::_decode_chunk_records(const StonePack& pack,
                                                                                    int64_t chunk_index) {
    const BodyFetch body = _fetch_chunk_body(pack, chunk_index);
    if (!body.ok()) return std::nullopt;
    std::map<int64_t, StoneRecord> out;
    const bool ok = for_each_chunk_record(
        body.raw, _read_stone_record, [&](StoneRecord&& record) {
            const int64_t id = record.stone_id;
            out[id] = std::move(record);
        });
    if (!ok) return std::nullopt;
    return out;
}

// Goes through the records first, so the costlier step of building a stone is done for wanted ids
// alone. A failed chunk gives an empty map here too.
std::map<int64_t, StoneData> StonePackCodec::_decode_chunk_selected(const StonePack& pack, int64_t chunk_index,
                                                                    const std::set<int64_t>& wanted_ids,
                                                                    const StoneValueTuning* tuning) {
    std::map<int64_t, StoneRecord> records = _decode_chunk_records_selected(pack, chunk_index, wanted_ids);
    std::map<int64_t, StoneData> out;
    for (const auto& [id, record] : records) out.emplace(id, _stone_from_record(record, tuning));
    return out;
}

std::map<int64_t, StoneRecord> StonePackCodec::_decode_chunk_records_selected(const StonePack& pack,
                                                                              int64_t chunk_index,
                                                                              const std::set<int64_t>& wanted_ids) {
    return read_chunk_selected<StoneRecord>(pack, chunk_index, wanted_ids, _read_stone_record);
}

// The metric reader steps over most of a record, but it must consume exactly as many bytes as the
// full reader, or the next record in the chunk would start at the wrong place.
std::map<int64_t, StoneMetricRecord> StonePackCodec::_decode_chunk_metric_records_selected(
    const StonePack& pack, int64_t chunk_index, const std::set<int64_t>& wanted_ids) {
    return read_chunk_selected<StoneMetricRecord>(pack, chunk_index, wanted_ids, _read_stone_metric_record);
}

// Grouping lets the callers fetch and decompress a chunk once for all its wanted stones. The set
// also removes repeats: ids 5, 9, 5 that all lie in chunk 2 become the single entry 2 -> {5, 9}.
std::map<int64_t, std::set<int64_t>> StonePackCodec::_group_by_chunk(const StonePack& pack,
                                                                     const std::vector<int64_t>& stone_ids) {
    std::map<int64_t, std::set<int64_t>> out;
    for (int64_t id : stone_ids) {
        const int64_t chunk = pack.chunk_for_stone(id);
        // A negative index means that no chunk holds the id; it is left out without an error and
        // will be missing from the final result.
        if (chunk >= 0) out[chunk].insert(id);
    }
    return out;
}

// ---- Decoders --------------------------------------------------------------------------------------

std::unique_ptr<StoneData> StonePackCodec::decode_stone_from_chunk(StonePack& pack, int64_t stone_id,
                                                                   const StoneValueTuning* tuning) {
    if (pack.is_direct()) return decode_stone_from_direct_pack(pack, stone_id, tuning);
    const int64_t chunk = pack.chunk_for_stone(stone_id);
    if (chunk < 0) return nullptr;
    // The cache is keyed by chunk index and holds records, not finished stones, so one cached
    // chunk can serve calls with different tunings.
    auto cached = pack.chunk_cache.find(chunk);
    if (cached == pack.chunk_cache.end()) {
        // A failed chunk is not remembered, so the next call tries it again.
        std::optional<std::map<int64_t, StoneRecord>> records = _decode_chunk_records(pack, chunk);
        if (!records) return nullptr;
        // `emplace` answers an iterator and a flag; taking the iterator makes `cached` valid on
        // both paths, hit or miss.
        cached = pack.chunk_cache.emplace(chunk, std::move(*records)).first;
    }
    auto record = cached->second.find(stone_id);
    // The pack's index can name a chunk that has no record with this id, so the lookup is checked
    // again here.
    if (record == cached->second.end()) return nullptr;
    return std::make_unique<StoneData>(_stone_from_record(record->second, tuning));
}

// Nothing is cached for a direct pack: a repeated call fetches, decompresses and checksums the
// body again.
std::unique_ptr<StoneData> StonePackCodec::decode_stone_from_direct_pack(const StonePack& pack, int64_t stone_id,
                                                                         const StoneValueTuning* tuning) {
    const BodyFetch body = _fetch_direct_record_body(pack, stone_id);
    if (!body.ok()) return nullptr;
    ByteReader reader(body.raw);
    const StoneRecord record = _read_stone_record(reader);
    if (reader.failed) return nullptr;
    return std::make_unique<StoneData>(_stone_from_record(record, tuning));
}

std::map<int64_t, StoneData> StonePackCodec::decode_selected_stones_from_pack(const StonePack& pack,
                                                                              const std::vector<int64_t>& stone_ids,
                                                                              const StoneValueTuning* tuning) {
    if (pack.is_direct()) return decode_selected_stones_from_direct_pack(pack, stone_ids, tuning);
    std::map<int64_t, StoneData> out;
    // An id maps to one chunk, so the merged maps share no keys and `merge` drops nothing. A chunk
    // that fails loses its own ids and leaves the others in place. The chunk cache is neither read
    // nor filled on this path.
    for (const auto& [chunk, wanted] : _group_by_chunk(pack, stone_ids)) out.merge(_decode_chunk_selected(pack, chunk, wanted, tuning));
    return out;
}

std::map<int64_t, StoneData> StonePackCodec::decode_selected_stones_from_direct_pack(
    const StonePack& pack, const std::vector<int64_t>& stone_ids, const StoneValueTuning* tuning) {
    std::map<int64_t, StoneData> out;
    for (int64_t id : stone_ids) {
        // Skips repeats of an id that already decoded; one that failed is tried again if it is
        // listed again. A body that does not parse costs just its own id here, while the record
        // and metric variants then answer an empty map.
        if (out.count(id)) continue;
        std::unique_ptr<StoneData> stone = decode_stone_from_direct_pack(pack, id, tuning);
        if (stone) out.emplace(id, std::move(*stone));
    }
    return out;
}

std::map<int64_t, StoneRecord> StonePackCodec::decode_selected_stone_records_from_pack(
    const StonePack& pack, const std::vector<int64_t>& stone_ids) {
    if (pack.is_direct()) return decode_selected_stone_records_from_direct_pack(pack, stone_ids);
    std::map<int64_t, StoneRecord> out;
    for (const auto& [chunk, wanted] : _group_by_chunk(pack, stone_ids))
        out.merge(_decode_chunk_records_selected(pack, chunk, wanted));
    return out;
}

std::map<int64_t, StoneRecord> StonePackCodec::decode_selected_stone_records_from_direct_pack(
    const StonePack& pack, const std::vector<int64_t>& stone_ids) {
    return read_direct_selected<StoneRecord>(pack, stone_ids, _read_stone_record);
}

std::map<int64_t, StoneMetricRecord> StonePackCodec::decode_selected_stone_metric_records_from_pack(
    const StonePack& pack, const std::vector<int64_t>& stone_ids) {
    if (pack.is_direct()) return decode_selected_stone_metric_records_from_direct_pack(pack, stone_ids);
    std::map<int64_t, StoneMetricRecord> out;
    for (const auto& [chunk, wanted] : _group_by_chunk(pack, stone_ids))
        out.merge(_decode_chunk_metric_records_selected(pack, chunk, wanted));
    return out;
}

std::map<int64_t, StoneMetricRecord> StonePackCodec::decode_selected_stone_metric_records_from_direct_pack(
    const StonePack& pack, const std::vector<int64_t>& stone_ids) {
    return read_direct_selected<StoneMetricRecord>(pack, stone_ids, _read_stone_metric_record);
}

std::map<int64_t, StoneLiteRecord> StonePackCodec::decode_selected_lite_records_from_direct_pack(
    const StonePack& pack, const std::vector<int64_t>& stone_ids) {
    std::map<int64_t, StoneLiteRecord> out;
    // Lite records are looked up for direct packs alone, so a chunked pack gives an empty map. No
    // stone body is fetched on this path.
    if (!pack.is_direct()) return out;
    for (int64_t id : stone_ids)
        if (const StoneLiteRecord* lite = pack.lite_for_stone(id)) out[id] = *lite;
    return out;
}

// ---- Record to stone -------------------------------------------------------------------------------

void StonePackCodec::_prepare_block_stats(StoneData& stone, const StoneValueTuning& tuning) {
    // Rebuilds the blocks from nothing, so anything stored in block_stats earlier is lost. Callers
    // must set the variant index, the base tier and, for the fallback below, block_total_counts
    // beforehand.
    stone.block_stats.clear();
    const int64_t count = StoneVariantMaskLibrary::block_count();
    const StoneVariantMaskLibrary::Record silhouette = StoneVariantMaskLibrary::data_for_variant(stone.variant_index);
    // The silhouette is used only if its size matches the block count, which keeps the index in
    // the loop within bounds.
    const bool from_silhouette =
        silhouette && static_cast<int64_t>(silhouette->inside_blocks.size()) == count;
    // The worth of a block without jade or cracks depends on the tuning and the base tier but not
    // on its position, so it is computed once for all inside blocks.
    const double empty_value = StoneGenerator::_block_value(StoneBlockStats{}, tuning, stone.base_tier);
    // Blocks are held by value, so an outside block's record is its own and nothing written to one
    // can reach another.
    stone.block_stats.resize(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        bool inside = false;
        if (from_silhouette) {
            inside = silhouette->inside_blocks[i] == 1;
        } else if (i < static_cast<int64_t>(stone.block_total_counts.size())) {
            // Without a usable silhouette, a positive total marks a block as inside; blocks past
            // the end of the totals count as outside and keep their default value.
            inside = stone.block_total_counts[i] > 0;
        }
        if (inside) stone.block_stats[i].revealed_value = empty_value;
    }
}

StoneData StonePackCodec::_stone_from_record(const StoneRecord& record, const StoneValueTuning* tuning) {
    StoneData stone;
    _copy_summary_fields(record, stone);
    stone.quality_bonus = record.quality_bonus;
    stone.base_offset_uv = record.base_offset_uv;
    stone.layers = record.layers;
    // Must be set before `own` is bound to it below. A null tuning selects the default one.
    stone.value_tuning = tuning ? tuning->duplicate_runtime() : StoneValueTuning::default_tuning();

    StoneGenerator::_build_compatibility_arrays(stone);
    stone.initialize_scratch_runtime();
    const StoneValueTuning& own = *stone.value_tuning;
    // Has to run before the sparse blocks are applied, since it clears the list. Blocks the record
    // does not mention keep the values set here.
    _prepare_block_stats(stone, own);

    const auto count = static_cast<int64_t>(stone.block_stats.size());
    for (const StoneRecord::SparseBlock& block : record.sparse_block_stats) {
        // The index comes from the file and can be as high as 65535, while the list has just the
        // library's block count. Entries outside it are ignored and the rest of the stone is kept.
        if (block.block_index < 0 || block.block_index >= count) continue;
        StoneBlockStats& stats = stone.block_stats[block.block_index];
        stats.bo_count = block.bo_count;
        stats.nuo_count = block.nuo_count;
        stats.dou_count = block.dou_count;
        stats.color_band_count = block.color_band_count;
        stats.small_crack_refs = block.small_crack_refs;
        stats.big_crack_refs = block.big_crack_refs;
        // The record does not store a revealed value, so it is worked out again, after the counts
        // and crack references are in place because it is derived from them.
        stats.revealed_value = StoneGenerator::_block_value(stats, own, stone.base_tier);
    }
    return stone;
}

}  // namespace lm
