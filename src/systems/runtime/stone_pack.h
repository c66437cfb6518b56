// A parsed stone pack: its market tables (buckets, contexts, templates) and either the chunk table of a
// chunked pack or the lite records and record index of a direct pack, with the lookups by stone id.
// Made by StonePackCodec::parse_pack_index, kept per file by the pack loader, read by the decoders.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "systems/runtime/stone_lite_record.h"
#include "systems/runtime/stone_record.h"

namespace lm {

class StonePack {
public:
    // Market tables.
    struct Bucket {
        std::string key;
        std::vector<int64_t> stone_ids;
    };
    struct TemplateRef {
        int64_t template_id = 0;
        int64_t weight = 1;
    };
    struct BucketWeight {
        int64_t bucket_id = 0;
        int64_t weight = 1;
    };
    struct Slot {
        std::vector<BucketWeight> bucket_weights;
    };
    struct Template {
        std::vector<Slot> slots;
    };
    // A context as the section writer takes it.
    struct Context {
        std::string field_id;
        int64_t day_bucket = 4;
        int64_t supplier_level = 0;
        std::vector<TemplateRef> templates;
    };

    // Stored bodies. Offsets are absolute in a parsed pack and relative to the payload as written.
    struct ChunkEntry {
        int64_t index = 0;
        int64_t first_id = 0;
        int64_t count = 0;
        int64_t offset = 0;
        int64_t compressed_size = 0;
        int64_t raw_size = 0;
        uint32_t crc32 = 0;
    };
    struct RecordIndexEntry {
        int64_t index = 0;
        int64_t stone_id = 0;
        int64_t offset = 0;
        int64_t compressed_size = 0;
        int64_t raw_size = 0;
        uint32_t crc32 = 0;
        int64_t lite_index = 0;
    };

    StonePack() = default;
    StonePack(StonePack&&) = default;
    StonePack& operator=(StonePack&&) = default;
    StonePack(const StonePack&) = delete;
    StonePack& operator=(const StonePack&) = delete;

    int64_t format_version = 2;  // 2 chunked, 3 direct
    std::vector<uint8_t> bytes;  // the file as parsed; empty makes the decoders read from `path`
    std::vector<Bucket> buckets;
    std::map<std::string, std::vector<TemplateRef>> contexts;  // by context key
    std::vector<std::string> context_order;  // the keys of `contexts` in the order of the context table
    std::vector<Template> templates;

    // Chunked pack.
    std::vector<ChunkEntry> chunks;
    // Decoded chunks by chunk index: each chunk's records by stone id, read once per chunk. Stones are
    // built from them per request, so a caller never shares one and a chunk costs its records' size,
    // not that of full stones.
    std::map<int64_t, std::map<int64_t, StoneRecord>> chunk_cache;
    // Stone id → chunk index, kept as disjoint id ranges so that a chunk table claiming huge id
    // ranges costs memory by its entries, not by the ids it claims. Filled by build_stone_to_chunk.
    struct ChunkSpan {
        int64_t end = 0;  // one past the last id
        int64_t chunk_index = 0;
    };
    std::map<int64_t, ChunkSpan> stone_to_chunk;  // by first id of the span

    // Direct pack.
    std::vector<StoneLiteRecord> market_lite;
    std::map<int64_t, size_t> lite_by_stone_id;          // stone id → position in market_lite
    std::vector<RecordIndexEntry> record_index;
    std::map<int64_t, size_t> record_index_by_stone_id;  // stone id → position in record_index

    // Added by the loader.
    std::string path;
    int64_t resident_bytes = 0;

    bool is_direct() const { return format_version == 3; }

    // Lookups by stone id; -1 or null when the pack has no such stone.
    int64_t chunk_for_stone(int64_t stone_id) const;
    const StoneLiteRecord* lite_for_stone(int64_t stone_id) const;
    const RecordIndexEntry* record_entry_for_stone(int64_t stone_id) const;

    // The three id maps, rebuilt from the tables. A later entry replaces an earlier one for the same id.
    void build_stone_to_chunk();
    void build_lite_by_stone_id();
    void build_record_index_by_stone_id();
};

}  // namespace lm
