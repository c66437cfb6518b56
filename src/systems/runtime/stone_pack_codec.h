// Reads, writes and decodes stone pack files (.lmpack): the chunked layout "LMP1" and the direct layout
// "LMP3". The pack loader parses packs and decodes stones through it; the offline pack builders write
// packs with its section writers. Static operations only; no state of its own.
//
// Every reader tolerates any bytes: counts are never trusted for allocation, ranges are checked in
// 64 bits, decompressed bodies are capped and checked against the frame header before allocating,
// and text is cleaned of ill-formed UTF-8. Failures are empty results, never exceptions.
//
// Sections of the implementation:
//   stone_pack_codec.cpp          keys, header and index parse, section writers and readers, whole packs
//   stone_pack_codec_records.cpp  quantizers, the stone record writers and readers, the metric reader
//   stone_pack_codec_bodies.cpp   stored bodies: compression, bounds, size and CRC checks
//   stone_pack_codec_decode.cpp   the decoders and record to stone
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/stone_data.h"
#include "data/stone_value_tuning.h"
#include "systems/runtime/byte_reader.h"
#include "systems/runtime/byte_writer.h"
#include "systems/runtime/stone_lite_record.h"
#include "systems/runtime/stone_metric_record.h"
#include "systems/runtime/stone_pack.h"
#include "systems/runtime/stone_record.h"

namespace lm {

class StonePackCodec {
public:
    StonePackCodec() = delete;

    // --- Format constants ---
    static constexpr const char* MAGIC = "LMP1";
    static constexpr const char* MAGIC_DIRECT = "LMP3";
    static constexpr int64_t VERSION = 2;
    static constexpr int64_t VERSION_DIRECT = 3;
    static constexpr int64_t SCHEMA_HASH = 637932041;
    static constexpr int64_t COMPRESSION_MODE = 2;  // Zstandard, the only mode accepted
    static constexpr int64_t HEADER_SIZE = 34;
    static constexpr int64_t DIRECT_HEADER_SIZE = 38;
    static constexpr int64_t MAX_HEADER_SIZE = 38;
    // Builder defaults.
    static constexpr int64_t DEFAULT_CHUNK_STONES = 16;
    static constexpr int64_t DEFAULT_TARGET_STONES = 3600;
    static constexpr int64_t DEFAULT_HARD_LIMIT = 5000;
    static constexpr int64_t DEFAULT_MIN_PER_BUCKET = 3;
    static constexpr int64_t MERGE_LEVEL_COUNT = 7;
    // Largest record one stone can need: the biggest real one is under 9 KB, and the format's own
    // limits on a stone's lists (255 layers, a block grid of 3072) stay well inside it. A direct record
    // body, and a chunk body per stone it holds, above this is refused before anything is allocated.
    static constexpr int64_t MAX_RAW_STONE_BYTES = 1ll << 20;
    // Largest decompressed body a reader accepts at all (a whole chunk).
    static constexpr int64_t MAX_RAW_BODY_BYTES = 64ll << 20;
    // Most decompressed bytes the bodies of one pack may claim together, so reading every record costs
    // bounded work: the real packs claim under 50 MB.
    static constexpr int64_t MAX_TOTAL_RAW_BYTES = 256ll << 20;

    // --- Keys ---
    static int64_t day_bucket(int64_t day);
    static std::string context_key(const std::string& field_id, int64_t day_bucket_value, int64_t supplier_level);

    // --- Header and index ---
    // Why a header is refused.
    enum class HeaderFailure { NONE, SHORT, MAGIC, VERSION, SCHEMA, MODE, SECTION_IN_HEADER, OFFSET_ORDER, PAST_END };
    static const char* header_failure_text(HeaderFailure failure);
    struct Header {
        HeaderFailure failure = HeaderFailure::NONE;
        std::string magic;
        bool direct = false;
        int64_t version = 0, schema = 0, mode = 0;
        int64_t size = 0;              // 34 or 38
        std::vector<int64_t> offsets;  // absolute; the payload offset last
        bool ok() const { return failure == HeaderFailure::NONE; }
    };
    // Reads and judges the header at the start of the bytes; the payload offset must not pass
    // file_size. The fields read so far are kept when it is refused.
    static Header read_header(const std::vector<uint8_t>& bytes, int64_t file_size);
    // 0 when the header is refused, else the payload offset (header plus all table sections).
    static int64_t index_size_from_header(const std::vector<uint8_t>& header_bytes, int64_t file_size);
    // The parsed pack, or nothing when the pack is refused. `file_size` lets a caller parse from the
    // leading part of a file while the offsets are still checked against the whole file.
    // A pack whose bodies claim more than MAX_TOTAL_RAW_BYTES in all is refused too.
    static std::optional<StonePack> parse_pack_index(std::vector<uint8_t> bytes, int64_t file_size);
    static std::optional<StonePack> parse_pack(std::vector<uint8_t> bytes);

    // --- Split, compose and rebuild (chunked packs only) ---
    struct PackSections {
        std::vector<uint8_t> bucket, context, template_section, chunk, payload;
        int64_t bucket_offset = 0, context_offset = 0, template_offset = 0, chunk_offset = 0, payload_offset = 0;
    };
    static std::optional<PackSections> split_pack_sections(const std::vector<uint8_t>& source_bytes);
    static std::vector<uint8_t> compose_pack_sections(const std::vector<uint8_t>& bucket_section,
                                                      const std::vector<uint8_t>& context_section,
                                                      const std::vector<uint8_t>& template_section,
                                                      const std::vector<uint8_t>& chunk_section,
                                                      const std::vector<uint8_t>& payload_section);
    // The chunked pack with new market tables; empty when the source is not a valid chunked pack.
    static std::vector<uint8_t> rebuild_pack_with_context_tables(const std::vector<uint8_t>& source_bytes,
                                                                 const std::vector<StonePack::Context>& contexts,
                                                                 const std::vector<StonePack::Template>& templates);

    // --- Section writers (the builders call these) ---
    // A list longer than its count field writes the first entries that fit and logs a warning.
    static std::vector<uint8_t> _write_bucket_section(
        const std::vector<std::string>& bucket_keys, const std::map<std::string, std::vector<int64_t>>& bucket_stone_ids);
    static std::vector<uint8_t> _write_context_section(const std::vector<StonePack::Context>& contexts);
    // A bucket id that its u16 field cannot hold is left out (with a warning) rather than written
    // as another bucket's id.
    static std::vector<uint8_t> _write_template_section(const std::vector<StonePack::Template>& templates);
    struct ChunkWrite {
        std::vector<uint8_t> table;
        std::vector<uint8_t> payload;
        std::vector<StonePack::ChunkEntry> chunks;  // offsets relative to the payload
    };
    // A null entry is written as an empty record, so the ids of the stones after it stay in place.
    static ChunkWrite _write_chunks(const std::vector<const StoneData*>& stones, int64_t chunk_stones,
                                    const std::string& profile_log_path = "", int64_t profile_started_msec = 0,
                                    int64_t first_stone_id = 0);
    static std::vector<uint8_t> _write_chunk_table(const std::vector<StonePack::ChunkEntry>& chunks);
    static std::vector<uint8_t> write_chunk_table(const std::vector<StonePack::ChunkEntry>& chunks) {
        return _write_chunk_table(chunks);
    }
    static std::vector<uint8_t> _write_direct_lite_section(const std::vector<StoneRecord>& records);
    struct DirectRecordWrite {
        std::vector<uint8_t> payload;
        std::vector<StonePack::RecordIndexEntry> record_index;  // offsets relative to the payload
    };
    static DirectRecordWrite _write_direct_records(const std::vector<StoneRecord>& records);
    static std::vector<uint8_t> _write_direct_record_index_table(
        const std::vector<StonePack::RecordIndexEntry>& record_index);
    struct ChunkedPackWrite {
        std::vector<uint8_t> bytes;
        std::vector<StonePack::ChunkEntry> chunks;
    };
    static ChunkedPackWrite _build_sections(const std::vector<std::string>& bucket_keys,
                                            const std::map<std::string, std::vector<int64_t>>& bucket_stone_ids,
                                            const std::vector<StonePack::Context>& contexts,
                                            const std::vector<StonePack::Template>& templates,
                                            const std::vector<const StoneData*>& stones, int64_t chunk_stones,
                                            const std::string& profile_log_path = "",
                                            int64_t profile_started_msec = 0);
    struct DirectPackWrite {
        std::vector<uint8_t> bytes;
        std::vector<StonePack::RecordIndexEntry> record_index;
        int64_t payload_bytes = 0;
    };
    static DirectPackWrite _build_direct_sections(const std::vector<std::string>& bucket_keys,
                                                  const std::map<std::string, std::vector<int64_t>>& bucket_stone_ids,
                                                  const std::vector<StonePack::Context>& contexts,
                                                  const std::vector<StonePack::Template>& templates,
                                                  const std::vector<StoneRecord>& records);
    static StonePack::Context _context_entry_from_key(const std::string& key,
                                                      const std::vector<StonePack::TemplateRef>& templates);
    // Sorted by key; contexts without a template reference are dropped.
    static std::vector<StonePack::Context> _context_entries_from_context_dictionary(
        const std::map<std::string, std::vector<StonePack::TemplateRef>>& contexts);
    // Appends "[<ms since started>ms] <message>" to the build log; nothing when the path is empty.
    static void _trace_pack_build_phase(const std::string& path, int64_t started_msec, const std::string& message);

    // --- Section readers (over the whole file at an absolute offset; empty when the reader fails) ---
    static std::vector<StonePack::Bucket> _read_buckets(const std::vector<uint8_t>& bytes, int64_t offset);
    static std::map<std::string, std::vector<StonePack::TemplateRef>> _read_contexts(const std::vector<uint8_t>& bytes,
                                                                                     int64_t offset);
    // The context keys in table order, each once (where it first appears); empty when the reader fails.
    static std::vector<std::string> _read_context_order(const std::vector<uint8_t>& bytes, int64_t offset);
    static std::vector<StonePack::Template> _read_templates(const std::vector<uint8_t>& bytes, int64_t offset);
    static std::vector<StonePack::ChunkEntry> _read_chunks(const std::vector<uint8_t>& bytes, int64_t offset,
                                                           int64_t payload_offset);
    static std::vector<StoneLiteRecord> _read_direct_lite_records(const std::vector<uint8_t>& bytes, int64_t offset);
    static std::vector<StonePack::RecordIndexEntry> _read_direct_record_index(const std::vector<uint8_t>& bytes,
                                                                              int64_t offset, int64_t payload_offset);

    // --- Lite and full records ---
    // The first field a lite record and the full record of its stone disagree on, in words ("price",
    // "seed", "outline"), "" when they agree on everything the lite record carries (compared as both are
    // read back, so quantizing cannot differ).
    static std::string lite_record_disagreement(const StoneLiteRecord& lite, const StoneRecord& record);
    // The raw bytes the pack's stored bodies claim in all.
    static int64_t claimed_raw_bytes(const StonePack& pack);

    // --- Stone record ---
    // Lists longer than their count field write the first entries that fit and log a warning.
    static void _write_stone_record(ByteWriter& writer, const StoneData& stone, int64_t stone_id);
    static void _write_stone_record_from_record(ByteWriter& writer, const StoneRecord& record);
    static void _write_outline(ByteWriter& writer, const std::vector<double>& outline);
    static void _write_layers(ByteWriter& writer, const std::vector<StoneLayerData>& layers);
    static void _write_sparse_block_stats(ByteWriter& writer, const StoneData& stone);
    static void _write_sparse_block_stats_from_records(ByteWriter& writer,
                                                       const std::vector<StoneRecord::SparseBlock>& sparse);
    // A read past the end shows in reader.failed; the record then has the right shape but no meaning.
    static StoneRecord _read_stone_record(ByteReader& reader);
    static std::vector<double> _read_outline(ByteReader& reader);
    static std::vector<StoneLayerData> _read_layers(ByteReader& reader);
    static std::vector<StoneRecord::SparseBlock> _read_sparse_block_stats(ByteReader& reader);
    static StoneMetricRecord _read_stone_metric_record(ByteReader& reader);
    static void _skip_string(ByteReader& reader) { reader.skip_string(); }
    static void _skip_outline(ByteReader& reader);
    static void _skip_layers(ByteReader& reader);
    static void _skip_sparse_block_stats(ByteReader& reader);

    // Quantizers (halves away from zero).
    static int64_t _unit_quantize(double value);
    static double _unit_unquantize(int64_t value);
    static int64_t _angle_quantize(double value);
    static double _angle_unquantize(int64_t value);
    static int64_t _signed_quantize(double value, double scale);

    // --- Stored bodies ---
    // Why a stored chunk or record could not be used.
    enum class BodyFailure { NONE, NO_ENTRY, BAD_ENTRY, TOO_LARGE, OUT_OF_RANGE, NO_FILE, DECOMPRESS, SIZE, CRC };
    static const char* body_failure_text(BodyFailure failure);
    struct BodyFetch {
        std::vector<uint8_t> raw;
        BodyFailure failure = BodyFailure::NONE;
        bool ok() const { return failure == BodyFailure::NONE; }
    };
    // The verified raw body at an absolute offset: from pack.bytes, or from the file at pack.path when
    // the pack holds no bytes.
    static BodyFetch _fetch_body(const StonePack& pack, int64_t offset, int64_t stored_size, int64_t raw_size,
                                 uint32_t crc);
    static BodyFetch _fetch_chunk_body(const StonePack& pack, int64_t chunk_index);
    static BodyFetch _fetch_direct_record_body(const StonePack& pack, int64_t stone_id);
    // The body of one record index entry (held to one stone's worth of raw bytes).
    static BodyFetch _fetch_record_entry_body(const StonePack& pack, const StonePack::RecordIndexEntry& entry);
    static std::vector<uint8_t> _chunk_raw_bytes(const StonePack& pack, int64_t chunk_index) {
        return _fetch_chunk_body(pack, chunk_index).raw;
    }
    static std::vector<uint8_t> _direct_record_raw_bytes(const StonePack& pack, int64_t stone_id) {
        return _fetch_direct_record_body(pack, stone_id).raw;
    }
    // Zstandard at its default level; the raw bytes themselves when compression yields nothing.
    static std::vector<uint8_t> _store_body(const std::vector<uint8_t>& raw);
    static uint32_t _crc32(const std::vector<uint8_t>& bytes);

    // --- Decoding (a pack of format version 3 is served by the direct members) ---
    // A fresh stone of that id, or null. A chunked pack decodes the stone's chunk once into the pack's
    // chunk cache; every call builds its own stone from the cached record with the tuning it is given.
    static std::unique_ptr<StoneData> decode_stone_from_chunk(StonePack& pack, int64_t stone_id,
                                                              const StoneValueTuning* tuning);
    static std::unique_ptr<StoneData> decode_stone_from_direct_pack(const StonePack& pack, int64_t stone_id,
                                                                    const StoneValueTuning* tuning);
    static std::map<int64_t, StoneData> decode_selected_stones_from_pack(const StonePack& pack,
                                                                         const std::vector<int64_t>& stone_ids,
                                                                         const StoneValueTuning* tuning);
    static std::map<int64_t, StoneData> decode_selected_stones_from_direct_pack(const StonePack& pack,
                                                                                const std::vector<int64_t>& stone_ids,
                                                                                const StoneValueTuning* tuning);
    static std::map<int64_t, StoneRecord> decode_selected_stone_records_from_pack(
        const StonePack& pack, const std::vector<int64_t>& stone_ids);
    static std::map<int64_t, StoneRecord> decode_selected_stone_records_from_direct_pack(
        const StonePack& pack, const std::vector<int64_t>& stone_ids);
    static std::map<int64_t, StoneMetricRecord> decode_selected_stone_metric_records_from_pack(
        const StonePack& pack, const std::vector<int64_t>& stone_ids);
    static std::map<int64_t, StoneMetricRecord> decode_selected_stone_metric_records_from_direct_pack(
        const StonePack& pack, const std::vector<int64_t>& stone_ids);
    // Copies of the pack's lite records; empty for a chunked pack.
    static std::map<int64_t, StoneLiteRecord> decode_selected_lite_records_from_direct_pack(
        const StonePack& pack, const std::vector<int64_t>& stone_ids);
    // A stone for the day market made from a lite record alone: its summary fields, no layers, blank
    // blocks, and the pack origin (path, stone id, preview flag) that lets the loader decode it in full
    // when it is bought.
    static StoneData preview_stone_from_lite_record(const StoneLiteRecord& lite, const std::string& pack_path,
                                                    const StoneValueTuning* tuning);

    // Every record of a chunk by its own stone id; nothing when the body or any record fails.
    static std::optional<std::map<int64_t, StoneRecord>> _decode_chunk_records(const StonePack& pack,
                                                                               int64_t chunk_index);
    static std::map<int64_t, StoneData> _decode_chunk_selected(const StonePack& pack, int64_t chunk_index,
                                                               const std::set<int64_t>& wanted_ids,
                                                               const StoneValueTuning* tuning);
    static std::map<int64_t, StoneRecord> _decode_chunk_records_selected(const StonePack& pack, int64_t chunk_index,
                                                                         const std::set<int64_t>& wanted_ids);
    static std::map<int64_t, StoneMetricRecord> _decode_chunk_metric_records_selected(
        const StonePack& pack, int64_t chunk_index, const std::set<int64_t>& wanted_ids);

    // --- Record to stone ---
    static StoneData _stone_from_record(const StoneRecord& record, const StoneValueTuning* tuning);
    // Blank block stats over the stone's variant silhouette (its outline without baked data). The
    // derived arrays and block values come from the generator's own helpers, so a decoded stone and
    // a generated one agree.
    static void _prepare_block_stats(StoneData& stone, const StoneValueTuning& tuning);

private:
    // The identity and look fields a full record and a lite record share; both record-to-stone paths
    // copy them through here so the two stones agree.
    template <class Record>
    static void _copy_summary_fields(const Record& record, StoneData& stone) {
        stone.seed = record.seed;
        stone.color_profile_id = record.color_profile_id;
        stone.display_name = record.display_name;
        stone.purchase_price = record.purchase_price;
        stone.true_value = record.true_value;
        stone.bo_count = record.bo_count;
        stone.nuo_count = record.nuo_count;
        stone.dou_count = record.dou_count;
        stone.color_band_count = record.color_band_count;
        stone.small_crack_count = record.small_crack_count;
        stone.big_crack_count = record.big_crack_count;
        stone.variant_index = record.variant_index;
        stone.base_tier = record.base_tier;
        stone.base_variant = record.base_variant;
        stone.market_badge_text = record.market_badge_text;
        stone.market_badge_note = record.market_badge_note;
        stone.outline_radii = record.outline_radii;
    }
    // The count to write for a list of `count` entries under a field that holds at most `max`; logs
    // when entries must be left out.
    static int64_t _fit_count(size_t count, int64_t max, const char* what);
    static int64_t _clamp_u8(int64_t value);
    static int64_t _clamp_u16(int64_t value);
    static int64_t _clamp_u32(int64_t value);
    // The header, then the sections back to back, with each section's absolute offset in the header.
    static std::vector<uint8_t> _assemble(const char* magic, int64_t version,
                                          const std::vector<const std::vector<uint8_t>*>& sections);
    static std::map<int64_t, std::set<int64_t>> _group_by_chunk(const StonePack& pack,
                                                                const std::vector<int64_t>& stone_ids);
};

}  // namespace lm
