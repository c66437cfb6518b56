// Keys, header and index parse, the section writers and readers, whole packs, split and rebuild.
#include "systems/runtime/stone_pack_codec.h"

#include <cctype>
#include <cstring>
#include <string_view>

#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"

namespace lm {

namespace {

constexpr int64_t U8_MAX = 255;
constexpr int64_t U16_MAX = 65535;
constexpr int64_t U32_MAX = 4294967295LL;

// Equal neighbours fail too, so a header that gives a section before the payload no bytes at all
// is refused. Lists of one offset or none pass.
bool strictly_increasing(const std::vector<int64_t>& offsets) {
    for (size_t i = 1; i < offsets.size(); ++i)
        if (offsets[i] <= offsets[i - 1]) return false;
    return true;
}

// The number after a one-letter prefix ("d3" → 3): an optional sign and the leading digits, 0 when
// there are none.
int64_t number_after_prefix(std::string_view part) {
    // Starts behind the prefix letter without looking at it, so the caller has to pass a part that
    // is not empty.
    size_t i = 1;
    bool negative = false;
    if (i < part.size() && (part[i] == '-' || part[i] == '+')) {
        negative = part[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < part.size() && std::isdigit(static_cast<unsigned char>(part[i])); ++i) {
        // Stops while another digit still fits: below this bound value * 10 + 9 cannot exceed
        // INT64_MAX. The digits that follow are dropped.
        if (value > (INT64_MAX - 9) / 10) break;
        value = value * 10 + (part[i] - '0');
    }
    return negative ? -value : value;
}

}  // namespace

// ---- Small helpers ---------------------------------------------------------------------------------

int64_t StonePackCodec::_fit_count(size_t count, int64_t max, const char* what) {
    // Compares as unsigned so that a huge size_t cannot turn negative and slip under the limit;
    // max itself must not be negative. Callers write the returned count and, where they cut a
    // list, loop only that far, which keeps count and entries in step.
    if (static_cast<uint64_t>(count) <= static_cast<uint64_t>(max)) return static_cast<int64_t>(count);
    eng::Log::warning(eng::Log::format("[StonePackCodec] %s holds %zu entries; only the first %lld fit its count field",
                                       what, count, static_cast<long long>(max)));
    return max;
}

// The clamps pull a value to the nearest end of its field instead of letting it wrap: for one
// byte, -1 becomes 0 and 300 becomes 255.
int64_t StonePackCodec::_clamp_u8(int64_t value) { return eng::clampi(value, 0, U8_MAX); }
int64_t StonePackCodec::_clamp_u16(int64_t value) { return eng::clampi(value, 0, U16_MAX); }
int64_t StonePackCodec::_clamp_u32(int64_t value) { return eng::clampi(value, 0, U32_MAX); }

// ---- Keys ------------------------------------------------------------------------------------------

int64_t StonePackCodec::day_bucket(int64_t day) {
    // Days of 1 and below share bucket 1, days 2 and 3 have their own, and day 4 onwards falls
    // into bucket 4.
    if (day <= 1) return 1;
    if (day == 2) return 2;
    if (day == 3) return 3;
    return 4;
}

// Field "f", bucket 3 and level 12 give "f|d3|s10". The level is held to 0..10, so higher levels
// share the key of level 10; the day bucket goes in as passed.
std::string StonePackCodec::context_key(const std::string& field_id, int64_t day_bucket_value,
                                        int64_t supplier_level) {
    return eng::Log::format("%s|d%lld|s%lld", field_id.c_str(), static_cast<long long>(day_bucket_value),
                            static_cast<long long>(eng::clampi(supplier_level, 0, 10)));
}

// Takes apart what context_key puts together. A part that is missing leaves the entry's default in
// place.
StonePack::Context StonePackCodec::_context_entry_from_key(const std::string& key,
                                                           const std::vector<StonePack::TemplateRef>& templates) {
    StonePack::Context entry;
    entry.templates = templates;
    const size_t bar = key.find('|');
    // The first bar ends the field id. Without a bar, find gives npos and substr returns the whole
    // key as the id.
    entry.field_id = key.substr(0, bar);
    if (bar == std::string::npos) return entry;
    // Only the parts after the field id carry the day bucket and the supplier level, so a field id
    // that begins with "d" or "s" is never read as one of them.
    std::string_view rest(key);
    rest.remove_prefix(bar + 1);
    while (!rest.empty()) {
        const size_t next = rest.find('|');
        const std::string_view part = rest.substr(0, next);
        // For "f|d3|s10" the loop sees "d3" and then "s10". Parts with other first letters are
        // passed over, and a repeated letter overwrites the earlier value.
        if (!part.empty() && part[0] == 'd') entry.day_bucket = number_after_prefix(part);
        if (!part.empty() && part[0] == 's') entry.supplier_level = number_after_prefix(part);
        if (next == std::string_view::npos) break;
        rest.remove_prefix(next + 1);
    }
    return entry;
}

std::vector<StonePack::Context> StonePackCodec::_context_entries_from_context_dictionary(
    const std::map<std::string, std::vector<StonePack::TemplateRef>>& contexts) {
    std::vector<StonePack::Context> out;
    // Walking the map gives the entries in sorted key order, not in the order the contexts were
    // first met. Contexts without templates are dropped.
    for (const auto& [key, templates] : contexts) {
        if (templates.empty()) continue;
        out.push_back(_context_entry_from_key(key, templates));
    }
    return out;
}

void StonePackCodec::_trace_pack_build_phase(const std::string& path, int64_t started_msec,
                                             const std::string& message) {
    // An empty path turns tracing off. started_msec has to come from the same clock,
    // eng::Clock::ticks_msec, for the elapsed time to mean anything.
    if (path.empty()) return;
    const long long elapsed = static_cast<long long>(eng::Clock::ticks_msec() - started_msec);
    eng::FileSystem::append_line(path, eng::Log::format("[%lldms] %s", elapsed, message.c_str()));
}

// ---- Header and index ------------------------------------------------------------------------------

const char* StonePackCodec::header_failure_text(HeaderFailure failure) {
    // The schema and mode numbers are spelled out in these texts, so they must be changed together
    // with SCHEMA_HASH and COMPRESSION_MODE. The return after the switch covers values outside the
    // enum.
    switch (failure) {
        case HeaderFailure::NONE: return "ok";
        case HeaderFailure::SHORT: return "header is cut short";
        case HeaderFailure::MAGIC: return "not a stone pack (unknown magic)";
        case HeaderFailure::VERSION: return "format version does not match the magic";
        case HeaderFailure::SCHEMA: return "schema tag is not 637932041";
        case HeaderFailure::MODE: return "compression mode is not 2";
        case HeaderFailure::SECTION_IN_HEADER: return "first section starts inside the header";
        case HeaderFailure::OFFSET_ORDER: return "section offsets do not increase";
        case HeaderFailure::PAST_END: return "payload offset lies past the end of the file";
    }
    return "unknown";
}

// Checks the header from front to back and reports the first failure. bytes may be just the
// beginning of a file, which is why the size of the whole file comes separately. On a refusal the
// fields read so far stay filled in, so callers must test ok() before they use the offsets.
StonePackCodec::Header StonePackCodec::read_header(const std::vector<uint8_t>& bytes, int64_t file_size) {
    Header h;
    const auto refuse = [&h](HeaderFailure failure) {
        h.failure = failure;
        return h;
    };
    // The layout is not known yet, so this tests against the chunked header size. A direct header
    // that runs out later is caught by reader.failed below.
    if (static_cast<int64_t>(bytes.size()) < HEADER_SIZE) return refuse(HeaderFailure::SHORT);
    ByteReader reader(bytes);
    h.magic = reader.read_string();
    h.direct = h.magic == MAGIC_DIRECT;
    if (!h.direct && h.magic != MAGIC) return refuse(HeaderFailure::MAGIC);
    h.version = reader.read_u16();
    h.schema = reader.read_u32();
    h.mode = reader.read_u16();
    // The version is tied to the magic: a direct magic with the chunked version number is refused,
    // and the other way round.
    if (h.version != (h.direct ? VERSION_DIRECT : VERSION)) return refuse(HeaderFailure::VERSION);
    if (h.schema != SCHEMA_HASH) return refuse(HeaderFailure::SCHEMA);
    if (h.mode != COMPRESSION_MODE) return refuse(HeaderFailure::MODE);
    h.size = h.direct ? DIRECT_HEADER_SIZE : HEADER_SIZE;
    // Both layouts begin with buckets, contexts and templates. The chunked one adds the chunk
    // table and the payload, the direct one the lite records, the record index and the payload,
    // hence five or six offsets with the payload last.
    for (int i = 0; i < (h.direct ? 6 : 5); ++i) h.offsets.push_back(reader.read_u32());
    // Must come before the offset checks, which would otherwise judge values from reads that
    // failed.
    if (reader.failed) return refuse(HeaderFailure::SHORT);
    // Testing the first offset is enough, because the order check that follows puts the others
    // behind it.
    if (h.offsets.front() < h.size) return refuse(HeaderFailure::SECTION_IN_HEADER);
    if (!strictly_increasing(h.offsets)) return refuse(HeaderFailure::OFFSET_ORDER);
    // A payload offset equal to the file size passes; the payload is then empty.
    if (h.offsets.back() > file_size) return refuse(HeaderFailure::PAST_END);
    return h;
}

// Everything in front of the payload is the index, so the payload offset is also the number of
// bytes parse_pack_index needs. A return of 0 means the header was refused.
int64_t StonePackCodec::index_size_from_header(const std::vector<uint8_t>& header_bytes, int64_t file_size) {
    const Header h = read_header(header_bytes, file_size);
    return h.ok() ? h.offsets.back() : 0;
}

std::optional<StonePack> StonePackCodec::parse_pack(std::vector<uint8_t> bytes) {
    // The size is taken before the move, since bytes may be empty afterwards.
    const auto size = static_cast<int64_t>(bytes.size());
    return parse_pack_index(std::move(bytes), size);
}

// Works on a whole pack or on its index alone: bodies are not read here, only the tables that
// point at them. Any refusal gives nullopt, without saying which check failed.
std::optional<StonePack> StonePackCodec::parse_pack_index(std::vector<uint8_t> bytes, int64_t file_size) {
    const Header h = read_header(bytes, file_size);
    const auto size = static_cast<int64_t>(bytes.size());
    // read_header compared the payload offset with file_size, but bytes can be shorter than the
    // file. This second test makes sure that the whole index is loaded before a section is read.
    if (!h.ok() || h.offsets.back() > size) return std::nullopt;
    const int64_t payload = h.offsets.back();

    // The market tables are common to both layouts; every one of them must hold entries.
    StonePack pack;
    pack.format_version = h.direct ? VERSION_DIRECT : VERSION;
    pack.buckets = _read_buckets(bytes, h.offsets[0]);
    if (pack.buckets.empty()) return std::nullopt;
    pack.contexts = _read_contexts(bytes, h.offsets[1]);
    if (pack.contexts.empty()) return std::nullopt;
    // Reads the context section a second time, because the map above sorts its keys and loses the
    // order of the file.
    pack.context_order = _read_context_order(bytes, h.offsets[1]);
    pack.templates = _read_templates(bytes, h.offsets[2]);
    if (pack.templates.empty()) return std::nullopt;
    if (h.direct) {
        pack.market_lite = _read_direct_lite_records(bytes, h.offsets[3]);
        if (pack.market_lite.empty()) return std::nullopt;
        pack.record_index = _read_direct_record_index(bytes, h.offsets[4], payload);
        if (pack.record_index.empty()) return std::nullopt;
        // The lookups by stone id are built once both tables have been read.
        pack.build_lite_by_stone_id();
        pack.build_record_index_by_stone_id();
    } else {
        pack.chunks = _read_chunks(bytes, h.offsets[3], payload);
        if (pack.chunks.empty()) return std::nullopt;
        pack.build_stone_to_chunk();
    }
    // Whoever reads every record pays for what the bodies claim; a pack claiming more is no pack of ours.
    if (claimed_raw_bytes(pack) > MAX_TOTAL_RAW_BYTES) return std::nullopt;
    // Moved in last, since the section readers above still need bytes. The entries hold offsets
    // from the start of the file, so they index into this buffer directly when it holds the whole
    // pack.
    pack.bytes = std::move(bytes);
    return pack;
}

// ---- Section readers -------------------------------------------------------------------------------
// Each reader walks its section from its offset and gives up at the first read that runs past the
// end, answering an empty table then.

namespace {

// The u32 count at `offset` and that many entries read by `read_entry`; empty when any read fails.
template <typename ReadEntry>
auto read_section(const std::vector<uint8_t>& bytes, int64_t offset, ReadEntry read_entry) {
    ByteReader reader(bytes);
    reader.seek(offset);
    auto out = reader.read_list(reader.read_u32(), read_entry);
    // One failed read discards the entries before it as well, so callers see a whole table or an
    // empty one. parse_pack_index relies on this when it refuses empty tables.
    if (reader.failed) out.clear();
    return out;
}

// A named reader so that read_list can take it as its entry callback; ids are four bytes wide.
int64_t read_id(ByteReader& r) { return r.read_u32(); }

StonePack::TemplateRef read_template_ref(ByteReader& r) {
    StonePack::TemplateRef ref;
    ref.template_id = r.read_u32();
    ref.weight = r.read_u32();
    return ref;
}

// Six bytes per entry, the id before the weight, in the order _write_template_section writes them.
StonePack::BucketWeight read_bucket_weight(ByteReader& r) {
    StonePack::BucketWeight bw;
    bw.bucket_id = r.read_u16();
    bw.weight = r.read_u32();
    return bw;
}

// The count is read as an argument, so it is consumed before read_list starts on the entries.
StonePack::Slot read_slot(ByteReader& r) { return {r.read_list(r.read_u16(), read_bucket_weight)}; }

}  // namespace

std::vector<StonePack::Bucket> StonePackCodec::_read_buckets(const std::vector<uint8_t>& bytes, int64_t offset) {
    // Per bucket: the key, a u16 count and that many u32 stone ids, matching
    // _write_bucket_section.
    return read_section(bytes, offset, [](ByteReader& r) {
        StonePack::Bucket bucket;
        bucket.key = r.read_string();
        bucket.stone_ids = r.read_list(r.read_u16(), read_id);
        return bucket;
    });
}

namespace {

// Keeps duplicates and file order. _read_contexts and _read_context_order both go through this one
// function, so they cannot disagree about the layout.
std::vector<StonePack::Context> read_context_table(const std::vector<uint8_t>& bytes, int64_t offset) {
    return read_section(bytes, offset, [](ByteReader& r) {
        StonePack::Context c;
        c.field_id = r.read_string();
        c.day_bucket = r.read_u8();
        c.supplier_level = r.read_u8();
        c.templates = r.read_list(r.read_u16(), read_template_ref);
        return c;
    });
}

}  // namespace

std::map<std::string, std::vector<StonePack::TemplateRef>> StonePackCodec::_read_contexts(
    const std::vector<uint8_t>& bytes, int64_t offset) {
    // Keyed as the loader looks them up; a later context with the same key replaces an earlier one.
    std::map<std::string, std::vector<StonePack::TemplateRef>> out;
    // context_key holds the supplier level to 10, so stored levels 10 and 12 of one field and day
    // bucket also meet in a single key.
    for (const StonePack::Context& c : read_context_table(bytes, offset))
        out[context_key(c.field_id, c.day_bucket, c.supplier_level)] = c.templates;
    return out;
}

std::vector<std::string> StonePackCodec::_read_context_order(const std::vector<uint8_t>& bytes, int64_t offset) {
    std::vector<std::string> order;
    std::set<std::string> seen;
    for (const StonePack::Context& c : read_context_table(bytes, offset)) {
        std::string key = context_key(c.field_id, c.day_bucket, c.supplier_level);
        // insert copies the key into seen and reports whether it was new, and only then is it
        // moved into order. A repeated key keeps its first position here, while _read_contexts
        // keeps the templates of its last appearance.
        if (seen.insert(key).second) order.push_back(std::move(key));
    }
    return order;
}

std::vector<StonePack::Template> StonePackCodec::_read_templates(const std::vector<uint8_t>& bytes, int64_t offset) {
    // Three levels deep: a u8 count of slots per template, then a u16 count of bucket weights per
    // slot.
    return read_section(bytes, offset,
                        [](ByteReader& r) { return StonePack::Template{r.read_list(r.read_u8(), read_slot)}; });
}

std::vector<StonePack::ChunkEntry> StonePackCodec::_read_chunks(const std::vector<uint8_t>& bytes, int64_t offset,
                                                                int64_t payload_offset) {
    std::vector<StonePack::ChunkEntry> out = read_section(bytes, offset, [payload_offset](ByteReader& r) {
        StonePack::ChunkEntry entry;
        entry.first_id = r.read_u32();
        entry.count = r.read_u16();
        // Stored offsets count from the payload start; adding it makes them file offsets. With the
        // payload at 1000, a stored 50 becomes 1050.
        entry.offset = payload_offset + r.read_u32();
        entry.compressed_size = r.read_u32();
        entry.raw_size = r.read_u32();
        entry.crc32 = r.read_u32();
        return entry;
    });
    // The index is not stored in the file; it is the entry's position in the table.
    for (size_t i = 0; i < out.size(); ++i) out[i].index = static_cast<int64_t>(i);
    return out;
}

std::vector<StoneLiteRecord> StonePackCodec::_read_direct_lite_records(const std::vector<uint8_t>& bytes,
                                                                       int64_t offset) {
    std::vector<StoneLiteRecord> out = read_section(bytes, offset, [](ByteReader& r) {
        StoneLiteRecord lite;
        lite.stone_id = r.read_u32();
        lite.seed = r.read_u32();
        lite.display_name = r.read_string();
        lite.purchase_price = r.read_u32();
        // The value is stored in hundredths: 1234 reads back as 12.34.
        lite.true_value = static_cast<double>(r.read_u32()) / 100.0;
        // Nine single bytes in a row. The list must keep the same order as the one in
        // _write_direct_lite_section, because nothing in the file marks which byte belongs to
        // which field.
        for (int64_t* field : {&lite.bo_count, &lite.nuo_count, &lite.dou_count, &lite.color_band_count,
                               &lite.small_crack_count, &lite.big_crack_count, &lite.variant_index, &lite.base_tier,
                               &lite.base_variant})
            *field = r.read_u8();
        lite.color_profile_id = r.read_string();
        lite.market_badge_text = r.read_string();
        lite.market_badge_note = r.read_string();
        lite.outline_radii = _read_outline(r);
        return lite;
    });
    // As with the chunks, the position in the table serves as the index.
    for (size_t i = 0; i < out.size(); ++i) out[i].lite_index = static_cast<int64_t>(i);
    return out;
}

std::vector<StonePack::RecordIndexEntry> StonePackCodec::_read_direct_record_index(const std::vector<uint8_t>& bytes,
                                                                                   int64_t offset,
                                                                                   int64_t payload_offset) {
    std::vector<StonePack::RecordIndexEntry> out = read_section(bytes, offset, [payload_offset](ByteReader& r) {
        StonePack::RecordIndexEntry entry;
        entry.stone_id = r.read_u32();
        // Made absolute in the same way as a chunk offset, but each entry here frames the body of
        // a single stone.
        entry.offset = payload_offset + r.read_u32();
        entry.compressed_size = r.read_u32();
        entry.raw_size = r.read_u32();
        entry.crc32 = r.read_u32();
        entry.lite_index = r.read_u32();
        return entry;
    });
    // index is the position in this table, whereas lite_index was read from the file and refers to
    // the lite table.
    for (size_t i = 0; i < out.size(); ++i) out[i].index = static_cast<int64_t>(i);
    return out;
}

// ---- Section writers -------------------------------------------------------------------------------

namespace {

// Stores a raw body at the end of the payload and fills the entry's framing fields (offset relative
// to the payload, stored and raw sizes, CRC of the raw bytes).
template <typename Entry>
void append_body(std::vector<uint8_t>& payload, const std::vector<uint8_t>& raw, Entry& entry) {
    // Works for chunk entries and record index entries alike, as both have these four fields.
    const std::vector<uint8_t> stored = StonePackCodec::_store_body(raw);
    // Must be read before the insert below. If the first body takes 120 stored bytes, its offset
    // is 0 and the next one starts at 120.
    entry.offset = static_cast<int64_t>(payload.size());
    entry.compressed_size = static_cast<int64_t>(stored.size());
    entry.raw_size = static_cast<int64_t>(raw.size());
    // The checksum covers the raw bytes, so a reader has to unpack a body before it can compare.
    entry.crc32 = StonePackCodec::_crc32(raw);
    payload.insert(payload.end(), stored.begin(), stored.end());
}

}  // namespace

std::vector<uint8_t> StonePackCodec::_write_bucket_section(
    const std::vector<std::string>& bucket_keys, const std::map<std::string, std::vector<int64_t>>& bucket_stone_ids) {
    ByteWriter w;
    w.write_u32(_fit_count(bucket_keys.size(), U32_MAX, "The bucket section"));
    // Stands in for a missing list. Being a named object, it lets the conditional below bind a
    // reference, so the ids of a bucket are not copied.
    static const std::vector<int64_t> NO_IDS;
    // Buckets go out in the order of bucket_keys, not in the map's order. A key without ids is
    // still written with a count of 0, so the buckets after it keep their positions.
    for (const std::string& key : bucket_keys) {
        auto it = bucket_stone_ids.find(key);
        const std::vector<int64_t>& ids = it == bucket_stone_ids.end() ? NO_IDS : it->second;
        w.write_string(key);
        // Count and loop share n: of 70000 ids the first 65535 are written and counted, and the
        // rest are left out with a warning.
        const int64_t n = _fit_count(ids.size(), U16_MAX, "A bucket");
        w.write_u16(n);
        for (int64_t k = 0; k < n; ++k) w.write_u32(ids[k]);
    }
    // data is a member of a local, which a plain return would copy; std::move hands the buffer
    // over instead.
    return std::move(w.data);
}

std::vector<uint8_t> StonePackCodec::_write_context_section(const std::vector<StonePack::Context>& contexts) {
    ByteWriter w;
    w.write_u32(_fit_count(contexts.size(), U32_MAX, "The context section"));
    for (const StonePack::Context& context : contexts) {
        w.write_string(context.field_id);
        // Both values have one byte in the file, so they are clamped to 0..255 here.
        w.write_u8(_clamp_u8(context.day_bucket));
        w.write_u8(_clamp_u8(context.supplier_level));
        const int64_t t = _fit_count(context.templates.size(), U16_MAX, "A context");
        w.write_u16(t);
        for (int64_t k = 0; k < t; ++k) {
            w.write_u32(context.templates[k].template_id);
            // A weight is stored as at least 1: 0 and negative weights become 1, and values too
            // large for the field are capped.
            w.write_u32(_clamp_u32(std::max<int64_t>(1, context.templates[k].weight)));
        }
    }
    return std::move(w.data);
}

std::vector<uint8_t> StonePackCodec::_write_template_section(const std::vector<StonePack::Template>& templates) {
    ByteWriter w;
    w.write_u32(_fit_count(templates.size(), U32_MAX, "The template section"));
    for (const StonePack::Template& tmpl : templates) {
        const int64_t s = _fit_count(tmpl.slots.size(), U8_MAX, "A template");
        w.write_u8(s);
        for (int64_t i = 0; i < s; ++i) {
            // Filtering comes before counting, so the stored count covers just the entries that
            // follow. Of three weights with one id of 70000, two are counted and written; counting
            // all three would make a reader run into the next slot.
            std::vector<StonePack::BucketWeight> fitting;
            for (const StonePack::BucketWeight& bw : tmpl.slots[i].bucket_weights) {
                // An id that does not fit is left out rather than clamped, because a clamped id
                // would name a different bucket.
                if (bw.bucket_id < 0 || bw.bucket_id > U16_MAX) {
                    eng::Log::warning(eng::Log::format(
                        "[StonePackCodec] Bucket id %lld does not fit a template slot and is left out",
                        static_cast<long long>(bw.bucket_id)));
                    continue;
                }
                fitting.push_back(bw);
            }
            const int64_t n = _fit_count(fitting.size(), U16_MAX, "A template slot");
            w.write_u16(n);
            for (int64_t k = 0; k < n; ++k) {
                w.write_u16(fitting[k].bucket_id);
                w.write_u32(_clamp_u32(std::max<int64_t>(1, fitting[k].weight)));
            }
        }
    }
    return std::move(w.data);
}

// Each row takes 22 bytes: five u32 fields and the u16 count. Offsets stay relative to the
// payload, and _read_chunks adds its start back.
std::vector<uint8_t> StonePackCodec::_write_chunk_table(const std::vector<StonePack::ChunkEntry>& chunks) {
    ByteWriter w;
    w.write_u32(_fit_count(chunks.size(), U32_MAX, "The chunk table"));
    for (const StonePack::ChunkEntry& c : chunks) {
        w.write_u32(c.first_id);
        w.write_u16(c.count);
        w.write_u32(c.offset);
        w.write_u32(c.compressed_size);
        w.write_u32(c.raw_size);
        w.write_u32(c.crc32);
    }
    return std::move(w.data);
}

StonePackCodec::ChunkWrite StonePackCodec::_write_chunks(const std::vector<const StoneData*>& stones,
                                                         int64_t chunk_stones, const std::string& profile_log_path,
                                                         int64_t profile_started_msec, int64_t first_stone_id) {
    if (chunk_stones > U16_MAX) {
        eng::Log::warning(eng::Log::format("[StonePackCodec] Chunks of %lld stones cannot be stored; writing %lld",
                                           static_cast<long long>(chunk_stones), static_cast<long long>(U16_MAX)));
    }
    // A size of 0 or less becomes 1, which also keeps the division below from dividing by zero.
    const int64_t per_chunk = eng::clampi(chunk_stones, 1, U16_MAX);
    const auto total = static_cast<int64_t>(stones.size());
    // Rounds up: 100 stones in chunks of 32 give (100 + 31) / 32 = 4 chunks, the last one with 4
    // stones.
    const int64_t chunk_total = (total + per_chunk - 1) / per_chunk;
    ChunkWrite out;
    for (int64_t start = 0, number = 0; start < total; start += per_chunk, ++number) {
        const int64_t count = std::min(per_chunk, total - start);
        ByteWriter raw;
        // Each raw body begins with its own stone count, which the chunk table repeats.
        raw.write_u16(count);
        for (int64_t k = 0; k < count; ++k) {
            const StoneData* stone = stones[start + k];
            // Ids follow from positions, so a null stone cannot just be skipped. An otherwise
            // default record with the right id takes its place and keeps the stones after it
            // aligned.
            if (stone) {
                _write_stone_record(raw, *stone, first_stone_id + start + k);
            } else {
                StoneRecord empty;
                empty.stone_id = first_stone_id + start + k;
                _write_stone_record_from_record(raw, empty);
            }
        }
        StonePack::ChunkEntry entry;
        entry.index = number;
        entry.first_id = first_stone_id + start;
        entry.count = count;
        // Fills in offset, sizes and checksum, so it has to run before the entry is copied into
        // out.chunks.
        append_body(out.payload, raw.data, entry);
        out.chunks.push_back(entry);
        // Traces the first chunk and then each 32nd: numbers 0, 31 and 63 show up as 1, 32 and 64.
        if (number == 0 || number % 32 == 31) {
            _trace_pack_build_phase(profile_log_path, profile_started_msec,
                                    eng::Log::format("chunk index=%lld/%lld compressed=%lld raw=%lld",
                                                     static_cast<long long>(number + 1),
                                                     static_cast<long long>(chunk_total),
                                                     static_cast<long long>(entry.compressed_size),
                                                     static_cast<long long>(entry.raw_size)));
        }
    }
    // Written last, because the offsets and sizes are known only after the chunks have been
    // stored.
    out.table = _write_chunk_table(out.chunks);
    return out;
}

// The field order is the format: _read_direct_lite_records reads the same fields in the same
// order, so a change here needs the same change there.
std::vector<uint8_t> StonePackCodec::_write_direct_lite_section(const std::vector<StoneRecord>& records) {
    ByteWriter w;
    w.write_u32(_fit_count(records.size(), U32_MAX, "The lite section"));
    for (const StoneRecord& r : records) {
        w.write_u32(r.stone_id);
        w.write_u32(r.seed);
        w.write_string(r.display_name);
        w.write_u32(_clamp_u32(r.purchase_price));
        // A value of 12.34 is stored as 1234. Negative values become 0, and the largest that fits
        // is 42949672.95.
        w.write_u32(_clamp_u32(eng::round_half_away(r.true_value * 100.0)));
        // Values above 255 are capped, so 300 small cracks are stored as 255.
        for (int64_t v : {r.bo_count, r.nuo_count, r.dou_count, r.color_band_count, r.small_crack_count,
                          r.big_crack_count, r.variant_index, r.base_tier, r.base_variant})
            w.write_u8(_clamp_u8(v));
        w.write_string(r.color_profile_id);
        w.write_string(r.market_badge_text);
        w.write_string(r.market_badge_note);
        _write_outline(w, r.outline_radii);
    }
    return std::move(w.data);
}

StonePackCodec::DirectRecordWrite StonePackCodec::_write_direct_records(const std::vector<StoneRecord>& records) {
    DirectRecordWrite out;
    for (size_t k = 0; k < records.size(); ++k) {
        // A fresh writer per stone gives each record its own body, which can be located and
        // unpacked without its neighbours.
        ByteWriter raw;
        _write_stone_record_from_record(raw, records[k]);
        StonePack::RecordIndexEntry entry;
        entry.index = static_cast<int64_t>(k);
        entry.stone_id = records[k].stone_id;
        // Equal to the record's position, which holds as long as the lite section is written from
        // the same records in the same order, as _build_direct_sections does.
        entry.lite_index = static_cast<int64_t>(k);
        append_body(out.payload, raw.data, entry);
        out.record_index.push_back(entry);
    }
    return out;
}

// Each row is six u32 fields, 24 bytes. The offsets must already be set, so _write_direct_records
// has to run first.
std::vector<uint8_t> StonePackCodec::_write_direct_record_index_table(
    const std::vector<StonePack::RecordIndexEntry>& record_index) {
    ByteWriter w;
    w.write_u32(_fit_count(record_index.size(), U32_MAX, "The record index"));
    for (const StonePack::RecordIndexEntry& e : record_index) {
        w.write_u32(e.stone_id);
        w.write_u32(e.offset);
        w.write_u32(e.compressed_size);
        w.write_u32(e.raw_size);
        w.write_u32(e.crc32);
        w.write_u32(e.lite_index);
    }
    return std::move(w.data);
}

// ---- Whole packs -----------------------------------------------------------------------------------

std::vector<uint8_t> StonePackCodec::_assemble(const char* magic, int64_t version,
                                               const std::vector<const std::vector<uint8_t>*>& sections) {
    // Header size: the magic string, version, schema, mode and one u32 per section offset.
    const int64_t header_size =
        2 + static_cast<int64_t>(std::strlen(magic)) + 2 + 4 + 2 + 4 * static_cast<int64_t>(sections.size());
    // Writes the fields in the order read_header reads them. The size computed above has to match
    // what is written here, since every section offset starts from it.
    ByteWriter w;
    w.write_string(magic);
    w.write_u16(version);
    w.write_u32(SCHEMA_HASH);
    w.write_u16(COMPRESSION_MODE);
    int64_t at = header_size;
    for (const auto* section : sections) {
        // Writes where the section will begin, then moves on by its length. With a 40-byte header
        // and first sections of 100 and 60 bytes, the offsets start 40, 140, 200.
        w.write_u32(at);
        at += static_cast<int64_t>(section->size());
    }
    // By now the running offset has reached the size of the whole pack, so the buffer grows once
    // at most.
    w.data.reserve(static_cast<size_t>(at));
    for (const auto* section : sections) w.write_bytes(*section);
    return std::move(w.data);
}

StonePackCodec::ChunkedPackWrite StonePackCodec::_build_sections(
    const std::vector<std::string>& bucket_keys, const std::map<std::string, std::vector<int64_t>>& bucket_stone_ids,
    const std::vector<StonePack::Context>& contexts, const std::vector<StonePack::Template>& templates,
    const std::vector<const StoneData*>& stones, int64_t chunk_stones, const std::string& profile_log_path,
    int64_t profile_started_msec) {
    const std::vector<uint8_t> bucket = _write_bucket_section(bucket_keys, bucket_stone_ids);
    const std::vector<uint8_t> context = _write_context_section(contexts);
    const std::vector<uint8_t> tmpl = _write_template_section(templates);
    // The first id is 0, so a stone's id is its position in stones; the ids in bucket_stone_ids
    // have to be counted the same way.
    ChunkWrite chunks = _write_chunks(stones, chunk_stones, profile_log_path, profile_started_msec, 0);
    ChunkedPackWrite out;
    // The order of this list decides which offset belongs to which section, and parse_pack_index
    // expects exactly this one.
    out.bytes = _assemble(MAGIC, VERSION, {&bucket, &context, &tmpl, &chunks.table, &chunks.payload});
    out.chunks = std::move(chunks.chunks);
    return out;
}

StonePackCodec::DirectPackWrite StonePackCodec::_build_direct_sections(
    const std::vector<std::string>& bucket_keys, const std::map<std::string, std::vector<int64_t>>& bucket_stone_ids,
    const std::vector<StonePack::Context>& contexts, const std::vector<StonePack::Template>& templates,
    const std::vector<StoneRecord>& records) {
    const std::vector<uint8_t> bucket = _write_bucket_section(bucket_keys, bucket_stone_ids);
    const std::vector<uint8_t> context = _write_context_section(contexts);
    const std::vector<uint8_t> tmpl = _write_template_section(templates);
    const std::vector<uint8_t> lite = _write_direct_lite_section(records);
    // The bodies come before the index table, which needs their offsets. Lite section and bodies
    // use the same records, which keeps lite_index valid.
    DirectRecordWrite direct = _write_direct_records(records);
    const std::vector<uint8_t> index = _write_direct_record_index_table(direct.record_index);
    DirectPackWrite out;
    out.bytes = _assemble(MAGIC_DIRECT, VERSION_DIRECT, {&bucket, &context, &tmpl, &lite, &index, &direct.payload});
    out.record_index = std::move(direct.record_index);
    // Only record_index has been moved out of direct, so the payload size can still be read here.
    out.payload_bytes = static_cast<int64_t>(direct.payload.size());
    return out;
}

std::optional<StonePackCodec::PackSections> StonePackCodec::split_pack_sections(
    const std::vector<uint8_t>& source_bytes) {
    // Sections that begin inside the header would slice the header itself, so that is refused too.
    const Header h = read_header(source_bytes, static_cast<int64_t>(source_bytes.size()));
    // Direct packs are refused because PackSections has room for the five sections of the chunked
    // layout only.
    if (!h.ok() || h.direct) return std::nullopt;
    const std::vector<int64_t>& offsets = h.offsets;
    // Needs no range checks of its own: read_header has made sure that the offsets increase and
    // that the last one does not pass the end.
    const auto slice = [&](int64_t from, int64_t to) {
        return std::vector<uint8_t>(source_bytes.begin() + from, source_bytes.begin() + to);
    };
    PackSections out;
    out.bucket = slice(offsets[0], offsets[1]);
    out.context = slice(offsets[1], offsets[2]);
    out.template_section = slice(offsets[2], offsets[3]);
    out.chunk = slice(offsets[3], offsets[4]);
    out.payload = slice(offsets[4], static_cast<int64_t>(source_bytes.size()));
    // These are the positions in the source pack; a pack composed again from changed sections gets
    // new ones.
    out.bucket_offset = offsets[0];
    out.context_offset = offsets[1];
    out.template_offset = offsets[2];
    out.chunk_offset = offsets[3];
    out.payload_offset = offsets[4];
    return out;
}

std::vector<uint8_t> StonePackCodec::compose_pack_sections(const std::vector<uint8_t>& bucket_section,
                                                           const std::vector<uint8_t>& context_section,
                                                           const std::vector<uint8_t>& template_section,
                                                           const std::vector<uint8_t>& chunk_section,
                                                           const std::vector<uint8_t>& payload_section) {
    // Puts the sections back in the order split_pack_sections cut them. The header is built anew,
    // so sections may have changed length in between.
    return _assemble(MAGIC, VERSION,
                    {&bucket_section, &context_section, &template_section, &chunk_section, &payload_section});
}

std::vector<uint8_t> StonePackCodec::rebuild_pack_with_context_tables(
    const std::vector<uint8_t>& source_bytes, const std::vector<StonePack::Context>& contexts,
    const std::vector<StonePack::Template>& templates) {
    // Swaps the context and template sections and copies the rest byte for byte. The chunk table
    // stays right even when the new sections differ in length, because its offsets count from the
    // payload start. The bucket section is kept as well, so the bucket ids in the new templates
    // must refer to the buckets already in the source. An empty result means the source was
    // refused.
    const std::optional<PackSections> sections = split_pack_sections(source_bytes);
    if (!sections) return {};
    return compose_pack_sections(sections->bucket, _write_context_section(contexts), _write_template_section(templates),
                                 sections->chunk, sections->payload);
}

}  // namespace lm
