// Quantizers, the stone record writers and readers, and the metric reader.
#include <cmath>

#include "engine/core/numbers.h"
#include "systems/runtime/stone_pack_codec.h"

namespace lm {

namespace {

// Largest values of the one-byte and two-byte fields; they also cap the list lengths, whose counts
// are stored in such fields.
constexpr int64_t U8_MAX = 255;
constexpr int64_t U16_MAX = 65535;

int64_t scaled_u16(double value, double scale) { return eng::clampi(eng::round_half_away(value * scale), 0, U16_MAX); }

}  // namespace

// ---- Quantizers ------------------------------------------------------------------------------------

int64_t StonePackCodec::_unit_quantize(double value) {
    // Maps 0..1 onto the full u16 range, so both ends survive exactly. 0.5 gives 32767.5, is
    // stored as 32768 and reads back as about 0.500008.
    return eng::clampi(eng::round_half_away(eng::clampf(value, 0.0, 1.0) * 65535.0), 0, U16_MAX);
}

double StonePackCodec::_unit_unquantize(int64_t value) {
    return static_cast<double>(eng::clampi(value, 0, U16_MAX)) / 65535.0;
}

int64_t StonePackCodec::_angle_quantize(double value) {
    // Wrapping comes first, so negative angles and those over one turn keep their direction: minus
    // a quarter turn becomes three quarters, 49151.25, and is stored as 49151.
    const double turn = eng::posfmod(value, eng::TAU);
    return eng::clampi(eng::round_half_away(turn / eng::TAU * 65535.0), 0, U16_MAX);
}

double StonePackCodec::_angle_unquantize(int64_t value) {
    // The top value 65535 reads back as a full turn, not as 0, so an angle just below a full turn
    // can return as TAU itself.
    return static_cast<double>(eng::clampi(value, 0, U16_MAX)) / 65535.0 * eng::TAU;
}

int64_t StonePackCodec::_signed_quantize(double value, double scale) {
    // Limits to the i16 range. With the scale of 10000 used for base offsets that is -3.2768 to
    // 3.2767, so 5.0 is stored as 32767. The reader divides by the same scale itself.
    return eng::clampi(eng::round_half_away(value * scale), -32768, 32767);
}

// ---- Writers ---------------------------------------------------------------------------------------

void StonePackCodec::_write_outline(ByteWriter& writer, const std::vector<double>& outline) {
    // The fitted count drives both the count byte and the loop, so the reader finds exactly as
    // many entries as the byte announces.
    const int64_t m = _fit_count(outline.size(), U8_MAX, "An outline");
    writer.write_u8(m);
    for (int64_t i = 0; i < m; ++i) writer.write_u16(scaled_u16(outline[i], 10000.0));
}

void StonePackCodec::_write_layers(ByteWriter& writer, const std::vector<StoneLayerData>& layers) {
    const int64_t n = _fit_count(layers.size(), U8_MAX, "A stone's layer list");
    writer.write_u8(n);
    for (int64_t i = 0; i < n; ++i) {
        const StoneLayerData& layer = layers[i];
        // The fixed part of a layer is 13 bytes: five single bytes, then four u16 values for
        // position, rotation and scale. _skip_layers relies on that size, so a field added here
        // must be added there and in read_layer.
        writer.write_u8(_clamp_u8(static_cast<int64_t>(layer.layout_type)));
        writer.write_u8(_clamp_u8(static_cast<int64_t>(layer.subtype)));
        writer.write_u8(_clamp_u8(layer.stamp_id));
        writer.write_u8(_clamp_u8(layer.sprite_index));
        writer.write_u8(_clamp_u8(static_cast<int64_t>(layer.crack_size)));
        writer.write_u16(_unit_quantize(layer.position_uv.x));
        writer.write_u16(_unit_quantize(layer.position_uv.y));
        writer.write_u16(_angle_quantize(layer.rotation));
        writer.write_u16(scaled_u16(layer.scale, 10000.0));
        // A value point takes 6 bytes, three u16 values, and its parts are clamped to 0..1.
        // _skip_layers uses this size as well.
        const int64_t p = _fit_count(layer.value_points.size(), U8_MAX, "A layer's value point list");
        writer.write_u8(p);
        for (int64_t k = 0; k < p; ++k) {
            writer.write_u16(_unit_quantize(layer.value_points[k].x));
            writer.write_u16(_unit_quantize(layer.value_points[k].y));
            writer.write_u16(_unit_quantize(layer.value_points[k].z));
        }
    }
}

namespace {

// `count` must not exceed the size of `refs`, as the loop indexes without a check. Callers pass
// the fitted count of the same list.
void write_crack_refs(ByteWriter& writer, const std::vector<int64_t>& refs, int64_t count) {
    writer.write_u8(count);
    for (int64_t k = 0; k < count; ++k) writer.write_u16(eng::clampi(refs[k], 0, U16_MAX));
}

// The fixed head of a record: identity, prices, counts, base and badges. Both record writers share it
// so a record written from a stone and one written from its read-back form are the same bytes.
void write_record_head(ByteWriter& w, const StoneRecord& r) {
    w.write_u32(r.stone_id);
    w.write_u32(r.seed);  // its low 32 bits
    w.write_string(r.color_profile_id);
    w.write_string(r.display_name);
    w.write_u32(eng::clampi(r.purchase_price, 0, 4294967295LL));
    // Stored in hundredths: 12.346 becomes 1235 and reads back as 12.35. The largest value that
    // fits is 42949672.95, and negative values become 0.
    w.write_u32(eng::clampi(eng::round_half_away(r.true_value * 100.0), 0, 4294967295LL));
    // The i16 field holds -32.768 .. 32.767; a bonus beyond that is stored at the nearest end.
    w.write_i16(eng::clampi(eng::round_half_away(r.quality_bonus * 1000.0), -32768, 32767));
    // Nine single bytes whose order is part of the format. A count of 300 is stored as 255.
    // Together with the bonus before them and the two offsets after them they make 15 bytes, which
    // the metric reader skips in one step.
    for (int64_t v : {r.bo_count, r.nuo_count, r.dou_count, r.color_band_count, r.small_crack_count,
                      r.big_crack_count, r.variant_index, r.base_tier, r.base_variant})
        w.write_u8(eng::clampi(v, 0, U8_MAX));
    w.write_i16(StonePackCodec::_signed_quantize(r.base_offset_uv.x, 10000.0));
    w.write_i16(StonePackCodec::_signed_quantize(r.base_offset_uv.y, 10000.0));
    w.write_string(r.market_badge_text);
    w.write_string(r.market_badge_note);
}

// The record head of a stone: every field of the record but the outline, layers and blocks.
StoneRecord head_of_stone(const StoneData& stone, int64_t stone_id) {
    StoneRecord r;
    // The id is the one passed in by the caller, not one taken from the stone.
    r.stone_id = stone_id;
    r.seed = stone.seed;
    r.color_profile_id = stone.color_profile_id;
    r.display_name = stone.display_name;
    r.purchase_price = stone.purchase_price;
    r.true_value = stone.true_value;
    r.quality_bonus = stone.quality_bonus;
    r.bo_count = stone.bo_count;
    r.nuo_count = stone.nuo_count;
    r.dou_count = stone.dou_count;
    r.color_band_count = stone.color_band_count;
    r.small_crack_count = stone.small_crack_count;
    r.big_crack_count = stone.big_crack_count;
    r.variant_index = stone.variant_index;
    r.base_tier = stone.base_tier;
    r.base_variant = stone.base_variant;
    r.base_offset_uv = stone.base_offset_uv;
    r.market_badge_text = stone.market_badge_text;
    r.market_badge_note = stone.market_badge_note;
    return r;
}

}  // namespace

void StonePackCodec::_write_sparse_block_stats(ByteWriter& writer, const StoneData& stone) {
    std::vector<StoneRecord::SparseBlock> sparse;
    for (size_t i = 0; i < stone.block_stats.size(); ++i) {
        const StoneBlockStats& b = stone.block_stats[i];
        // Leaves out blocks with neither jade nor cracks, which is why entries carry their index.
        // If just blocks 3 and 7 hold something, two entries are written, and _prepare_block_stats
        // supplies the rest on reading.
        if (!b.has_jade_or_crack()) continue;
        // Filled by position, so the order here must follow the member order of SparseBlock.
        sparse.push_back({static_cast<int64_t>(i), b.bo_count, b.nuo_count, b.dou_count, b.color_band_count,
                          b.small_crack_refs, b.big_crack_refs});
    }
    _write_sparse_block_stats_from_records(writer, sparse);
}

void StonePackCodec::_write_sparse_block_stats_from_records(ByteWriter& writer,
                                                            const std::vector<StoneRecord::SparseBlock>& sparse) {
    const int64_t n = _fit_count(sparse.size(), U16_MAX, "A stone's block list");
    writer.write_u16(n);
    for (int64_t k = 0; k < n; ++k) {
        const StoneRecord::SparseBlock& block = sparse[k];
        // The fixed part of a block is 6 bytes: a u16 index and four single bytes.
        // _skip_sparse_block_stats depends on this.
        writer.write_u16(_clamp_u16(block.block_index));
        writer.write_u8(_clamp_u8(block.bo_count));
        writer.write_u8(_clamp_u8(block.nuo_count));
        writer.write_u8(_clamp_u8(block.dou_count));
        writer.write_u8(_clamp_u8(block.color_band_count));
        write_crack_refs(writer, block.small_crack_refs,
                         _fit_count(block.small_crack_refs.size(), U8_MAX, "A block's small crack list"));
        write_crack_refs(writer, block.big_crack_refs,
                         _fit_count(block.big_crack_refs.size(), U8_MAX, "A block's big crack list"));
    }
}

// Sections go out as head, outline, layers, blocks, with no markers between them. The two record
// readers walk them in the same order, so a change in one place has to be made in all.
void StonePackCodec::_write_stone_record(ByteWriter& writer, const StoneData& stone, int64_t stone_id) {
    write_record_head(writer, head_of_stone(stone, stone_id));
    _write_outline(writer, stone.outline_radii);
    _write_layers(writer, stone.layers);
    _write_sparse_block_stats(writer, stone);
}

void StonePackCodec::_write_stone_record_from_record(ByteWriter& writer, const StoneRecord& record) {
    write_record_head(writer, record);
    _write_outline(writer, record.outline_radii);
    _write_layers(writer, record.layers);
    // The list is written as it stands; unlike the path from a stone, blocks without jade or
    // cracks are not filtered out here.
    _write_sparse_block_stats_from_records(writer, record.sparse_block_stats);
}

// ---- Readers ---------------------------------------------------------------------------------------
// Lists are filled entry by entry and stop at the first failed read (ByteReader::read_list).

namespace {

// Undoes the scale of 10000 used by _write_outline; the two must change together.
double read_radius(ByteReader& r) { return static_cast<double>(r.read_u16()) / 10000.0; }
int64_t read_crack_ref(ByteReader& r) { return r.read_u16(); }

eng::Vec3f read_value_point(ByteReader& r) {
    const double x = StonePackCodec::_unit_unquantize(r.read_u16());
    const double y = StonePackCodec::_unit_unquantize(r.read_u16());
    const double z = StonePackCodec::_unit_unquantize(r.read_u16());
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

StoneLayerData read_layer(ByteReader& r) {
    StoneLayerData layer;
    // Enumerations are kept as stored; the stone's code reads unknown values safely.
    layer.layout_type = static_cast<StoneLayerData::LayoutType>(r.read_u8());
    layer.subtype = static_cast<StoneLayerData::SeedSubtype>(r.read_u8());
    layer.stamp_id = r.read_u8();
    layer.sprite_index = r.read_u8();
    layer.crack_size = static_cast<StoneLayerData::CrackSize>(r.read_u8());
    const double x = StonePackCodec::_unit_unquantize(r.read_u16());
    const double y = StonePackCodec::_unit_unquantize(r.read_u16());
    layer.position_uv = {static_cast<float>(x), static_cast<float>(y)};
    layer.rotation = StonePackCodec::_angle_unquantize(r.read_u16());
    layer.scale = static_cast<double>(r.read_u16()) / 10000.0;
    // The count is an argument, so its byte is consumed before read_list starts on the points
    // themselves.
    layer.value_points = r.read_list(r.read_u8(), read_value_point);
    return layer;
}

StoneRecord::SparseBlock read_sparse_block(ByteReader& r) {
    StoneRecord::SparseBlock block;
    block.block_index = r.read_u16();
    block.bo_count = r.read_u8();
    block.nuo_count = r.read_u8();
    block.dou_count = r.read_u8();
    block.color_band_count = r.read_u8();
    block.small_crack_refs = r.read_list(r.read_u8(), read_crack_ref);
    // The two crack lists have separate count bytes, so the small list must be read through before
    // the big list's count can be found.
    block.big_crack_refs = r.read_list(r.read_u8(), read_crack_ref);
    return block;
}

}  // namespace

std::vector<double> StonePackCodec::_read_outline(ByteReader& reader) {
    return reader.read_list(reader.read_u8(), read_radius);
}

std::vector<StoneLayerData> StonePackCodec::_read_layers(ByteReader& reader) {
    return reader.read_list(reader.read_u8(), read_layer);
}

std::vector<StoneRecord::SparseBlock> StonePackCodec::_read_sparse_block_stats(ByteReader& reader) {
    // The count takes two bytes, unlike the one-byte counts of outlines and layers, so a stone can
    // list more than 255 blocks.
    return reader.read_list(reader.read_u16(), read_sparse_block);
}

// Mirrors the writers field by field. A short body shows up only in the reader's `failed` flag, so
// callers must check it before using the returned record, which may be partly filled.
StoneRecord StonePackCodec::_read_stone_record(ByteReader& reader) {
    StoneRecord r;
    r.stone_id = reader.read_u32();
    // The writer kept just the low 32 bits, so a seed of 4294967301 comes back as 5.
    r.seed = reader.read_u32();
    r.color_profile_id = reader.read_string();
    r.display_name = reader.read_string();
    r.purchase_price = reader.read_u32();
    r.true_value = static_cast<double>(reader.read_u32()) / 100.0;
    r.quality_bonus = static_cast<double>(reader.read_i16()) / 1000.0;
    r.bo_count = reader.read_u8();
    r.nuo_count = reader.read_u8();
    r.dou_count = reader.read_u8();
    r.color_band_count = reader.read_u8();
    r.small_crack_count = reader.read_u8();
    r.big_crack_count = reader.read_u8();
    r.variant_index = reader.read_u8();
    r.base_tier = reader.read_u8();
    r.base_variant = reader.read_u8();
    const double ox = static_cast<double>(reader.read_i16()) / 10000.0;
    const double oy = static_cast<double>(reader.read_i16()) / 10000.0;
    r.base_offset_uv = {static_cast<float>(ox), static_cast<float>(oy)};
    r.market_badge_text = reader.read_string();
    r.market_badge_note = reader.read_string();
    r.outline_radii = _read_outline(reader);
    r.layers = _read_layers(reader);
    r.sparse_block_stats = _read_sparse_block_stats(reader);
    return r;
}

void StonePackCodec::_skip_outline(ByteReader& reader) { reader.skip(2 * static_cast<int64_t>(reader.read_u8())); }

void StonePackCodec::_skip_layers(ByteReader& reader) {
    const int64_t n = reader.read_u8();
    // Testing `failed` ends the loop at the first short read, instead of going on for as many
    // rounds as a damaged count asks.
    for (int64_t i = 0; i < n && !reader.failed; ++i) {
        reader.skip(13);
        // The 13 fixed bytes are followed by the point count, then 6 bytes per point: a layer with
        // 2 points takes 13 + 1 + 12 = 26 bytes.
        reader.skip(6 * static_cast<int64_t>(reader.read_u8()));
    }
}

void StonePackCodec::_skip_sparse_block_stats(ByteReader& reader) {
    const int64_t n = reader.read_u16();
    for (int64_t i = 0; i < n && !reader.failed; ++i) {
        reader.skip(6);
        // Small crack references come first, then big ones, at 2 bytes apiece. A block with one
        // small and no big reference takes 6 + 1 + 2 + 1 = 10 bytes.
        reader.skip(2 * static_cast<int64_t>(reader.read_u8()));
        reader.skip(2 * static_cast<int64_t>(reader.read_u8()));
    }
}

// ---- Lite against full --------------------------------------------------------------------------

std::string StonePackCodec::lite_record_disagreement(const StoneLiteRecord& lite, const StoneRecord& record) {
    // Numbers are compared exactly, so both sides must have gone through the same rounding: 12.346
    // against a stored 12.35 counts as a difference. Quality bonus, base offset, layers and blocks
    // are not compared.
    const std::pair<const char*, bool> fields[] = {
        {"stone id", lite.stone_id == record.stone_id},
        {"seed", lite.seed == record.seed},
        {"name", lite.display_name == record.display_name},
        {"price", lite.purchase_price == record.purchase_price},
        {"value", lite.true_value == record.true_value},
        {"bo count", lite.bo_count == record.bo_count},
        {"nuo count", lite.nuo_count == record.nuo_count},
        {"dou count", lite.dou_count == record.dou_count},
        {"colour band count", lite.color_band_count == record.color_band_count},
        {"small crack count", lite.small_crack_count == record.small_crack_count},
        {"big crack count", lite.big_crack_count == record.big_crack_count},
        {"variant", lite.variant_index == record.variant_index},
        {"base tier", lite.base_tier == record.base_tier},
        {"base variant", lite.base_variant == record.base_variant},
        {"colour profile", lite.color_profile_id == record.color_profile_id},
        {"badge text", lite.market_badge_text == record.market_badge_text},
        {"badge note", lite.market_badge_note == record.market_badge_note},
        {"outline", lite.outline_radii == record.outline_radii},
    };
    // Reports the first difference in table order, so later ones stay hidden until it is gone. An
    // empty string means that the compared fields agree.
    for (const auto& [name, same] : fields)
        if (!same) return name;
    return "";
}

StoneMetricRecord StonePackCodec::_read_stone_metric_record(ByteReader& reader) {
    StoneMetricRecord m;
    m.stone_id = reader.read_u32();
    // Steps over the seed; the two strings after it are the colour profile and the display name.
    reader.skip(4);
    _skip_string(reader);
    _skip_string(reader);
    m.purchase_price = reader.read_u32();
    m.true_value = static_cast<double>(reader.read_u32()) / 100.0;
    // 15 bytes: the i16 bonus (2), nine single-byte counts and indices (9) and two i16 offsets
    // (4).
    reader.skip(15);
    _skip_string(reader);
    _skip_string(reader);
    // The rest holds nothing the metrics need, but it is still walked so that the reader ends at
    // the start of the next record in a chunk and a cut-off record is noticed.
    _skip_outline(reader);
    _skip_layers(reader);
    _skip_sparse_block_stats(reader);
    return m;
}

}  // namespace lm
