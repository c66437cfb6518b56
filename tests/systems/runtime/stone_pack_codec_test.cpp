/*
 * Checks the stone pack codec from single quantized fields up to whole packs, by writing bytes,
 * reading them back and comparing both with literal offsets and hand-worked numbers. Two layouts
 * are covered: a chunked pack, where a table points at bodies holding several stones, and a direct
 * pack, where an index leads to single records. Fixture stones and market tables feed the section
 * writers, and the parsed pack is then queried or has its bodies fetched. Damage is made by
 * overwriting header fields or by pairing hand-made table entries with a payload, so each refusal
 * can be tied to one cause. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/numbers.h"
#include "stone_pack_fixture.h"
#include "support/test_support.h"
#include "systems/runtime/stone_pack_codec.h"

namespace {

using lm::ByteReader;
using lm::ByteWriter;
using lm::StoneData;
using lm::StonePack;
using lm::StonePackCodec;
using lm::StoneRecord;
using Bytes = std::vector<uint8_t>;
namespace fx = lm::pack_fixture;
using fx::put_u16;
using fx::put_u32;
using fx::u32_at;


// Goes through the writer that takes a StoneRecord. Tests compare its output with the writer that
// takes StoneData, so a field added to one writer must be added to the other in the same place.
Bytes record_bytes(const StoneRecord& record) {
    ByteWriter w;
    StonePackCodec::_write_stone_record_from_record(w, record);
    return w.data;
}

// A chunked pack from hand-made chunk entries and payload, around valid market tables.
Bytes chunked_pack_from(const std::vector<StonePack::ChunkEntry>& chunks, const Bytes& payload) {
    // The market tables only have to be non-empty here, because a pack with an empty table does
    // not parse. Chunk entries go in as given, with offsets counted from the start of the payload,
    // so a test can claim sizes the payload does not have.
    const fx::Tables t = fx::tables_for({0});
    return StonePackCodec::compose_pack_sections(StonePackCodec::_write_bucket_section(t.keys, t.ids),
                                                 StonePackCodec::_write_context_section(t.contexts),
                                                 StonePackCodec::_write_template_section(t.templates),
                                                 StonePackCodec::_write_chunk_table(chunks), payload);
}

// ---- Keys ------------------------------------------------------------------------------------------

TEST(StonePackKeys, DayBucketsAndContextKeys) {
    // Days 0 and 1 share bucket 1, and a late day such as 17 lands in bucket 4.
    EXPECT_EQ(StonePackCodec::day_bucket(0), 1);
    EXPECT_EQ(StonePackCodec::day_bucket(1), 1);
    EXPECT_EQ(StonePackCodec::day_bucket(2), 2);
    EXPECT_EQ(StonePackCodec::day_bucket(3), 3);
    EXPECT_EQ(StonePackCodec::day_bucket(17), 4);
    EXPECT_EQ(StonePackCodec::context_key("old_street", 1, 0), "old_street|d1|s0");
    // The supplier level is held to 0..10 inside the key, so 14 becomes s10 and -1 becomes s0. Two
    // different levels can therefore produce the same key.
    EXPECT_EQ(StonePackCodec::context_key("old_street", 2, 14), "old_street|d2|s10");
    EXPECT_EQ(StonePackCodec::context_key("old_street", 2, -1), "old_street|d2|s0");
    EXPECT_EQ(StonePackCodec::context_key("old_street", 9, 3), "old_street|d9|s3");  // day bucket not clamped
}

// The first part of a key is taken as the field id whatever letter it starts with. The later parts
// are told apart by their prefix, d or s, and may come in either order. A missing day gives 4 and
// a missing supplier level gives 0.
TEST(StonePackKeys, ContextEntryReadsBackTheKeyItCameFrom) {
    struct Case {
        std::string key, field;
        int64_t day, supplier;
    };
    const Case cases[] = {
        {StonePackCodec::context_key("old_street", 3, 2), "old_street", 3, 2},
        {"dock|d2|s1", "dock", 2, 1},       // a field id beginning with "d" stays the field id
        {"s_market|s7|d1", "s_market", 1, 7},
        {"x", "x", 4, 0},                   // defaults
        {"x||d2|d3", "x", 3, 0},            // empty parts skipped, the later part wins
        {"", "", 4, 0},
    };
    for (const Case& c : cases) {
        // The single template weight passed along has nothing to do with the key; it shows that
        // the list is carried into the entry.
        const StonePack::Context e = StonePackCodec::_context_entry_from_key(c.key, {{1, 2}});
        EXPECT_EQ(e.field_id, c.field) << c.key;
        EXPECT_EQ(e.day_bucket, c.day) << c.key;
        EXPECT_EQ(e.supplier_level, c.supplier) << c.key;
        ASSERT_EQ(e.templates.size(), 1u);
    }
    // The entries go in as b, a, c and must come out ordered by key, so that the same dictionary
    // gives the same section bytes. c has no templates and yields no entry.
    const auto entries = StonePackCodec::_context_entries_from_context_dictionary(
        {{"b|d2|s0", {{0, 1}}}, {"a|d1|s0", {{1, 1}}}, {"c|d1|s0", {}}});
    ASSERT_EQ(entries.size(), 2u);  // sorted, the one without templates dropped
    EXPECT_EQ(entries[0].field_id, "a");
    EXPECT_EQ(entries[1].field_id, "b");
}

// ---- Quantizers and the stone record ---------------------------------------------------------------

TEST(StonePackRecord, QuantizerWorkedExamples) {
    // Units are clamped to 0..1, scaled by 65535 and rounded: 0.5 gives 32767.5, which becomes
    // 32768. NaN passes no range comparison, so it needs its own answer, 0.
    EXPECT_EQ(StonePackCodec::_unit_quantize(1.2), 65535);
    EXPECT_EQ(StonePackCodec::_unit_quantize(-0.1), 0);
    EXPECT_EQ(StonePackCodec::_unit_quantize(0.5), 32768);
    EXPECT_EQ(StonePackCodec::_unit_quantize(std::nan("")), 0);
    EXPECT_DOUBLE_EQ(StonePackCodec::_unit_unquantize(65535), 1.0);
    // A negative angle is first wrapped into one turn: -pi/2 becomes 3/4 of a turn. Dropping the
    // 0.25 of a step costs about 0.000024 radians when the angle is read back, hence 4.71237 and
    // not 4.71239.
    EXPECT_EQ(StonePackCodec::_angle_quantize(-std::numbers::pi / 2), 49151);  // 0.75 x 65535 = 49151.25
    EXPECT_NEAR(StonePackCodec::_angle_unquantize(49151), 4.71237, 5e-6);
    // The top code stands for a full turn and not for the step just before it, because the divisor
    // is 65535 and not 65536. Codes 0 and 65535 thus describe the same direction.
    EXPECT_DOUBLE_EQ(StonePackCodec::_angle_unquantize(65535), eng::TAU);
    // Three whole turns wrap to 0. Infinity cannot be wrapped into a turn, so it is given 0 as
    // well.
    EXPECT_EQ(StonePackCodec::_angle_quantize(eng::TAU * 3 + 0.0), 0);
    EXPECT_EQ(StonePackCodec::_angle_quantize(std::numeric_limits<double>::infinity()), 0);
    // 4.0 x 10000 is 40000, beyond an int16, so it stops at 32767. The negative side reaches one
    // step further, to -32768.
    EXPECT_EQ(StonePackCodec::_signed_quantize(4.0, 10000.0), 32767);
    EXPECT_EQ(StonePackCodec::_signed_quantize(-4.0, 10000.0), -32768);
}

// Fixes the smallest size of a record. Both writers must agree on it, and the byte offsets used in
// the next test count on the same layout with an empty display name.
TEST(StonePackRecord, EmptyRecordTakesFortyThreeBytes) {
    StoneRecord r;
    r.display_name = "";
    EXPECT_EQ(record_bytes(r).size(), 43u);
    StoneData plain;  // no layers, no blocks: both counts are 0
    plain.display_name = "";
    ByteWriter w;
    StonePackCodec::_write_stone_record(w, plain, 0);
    EXPECT_EQ(w.data.size(), 43u);
    // These four bytes end the record: 39 bytes of fixed fields, one for the outline count, one
    // for the layer count and two for the block count make 43.
    EXPECT_EQ(w.data[39], 0);                    // outline count
    EXPECT_EQ(w.data[40], 0);                    // layer count
    EXPECT_EQ(w.data[41] | (w.data[42] << 8), 0);  // block count
}

TEST(StonePackRecord, EncodedRecordWorkedExamples) {
    StoneRecord r;
    r.display_name = "";
    // A seed is stored as 32 unsigned bits, so -1 is written as 4294967295 and comes back as that
    // positive number. The sign is not restored.
    r.seed = -1;
    r.true_value = 987.654;
    // Stored in thousandths as a signed 16-bit number, low byte first: -250 is 0xFF06, so byte 20
    // holds 0x06 and byte 21 holds 0xFF.
    r.quality_bonus = -0.25;
    // Both values lie outside what the field can hold. At 10000 steps per unit the range is
    // -3.2768 to 3.2767, and that is what the read-back must show.
    r.base_offset_uv = {4.0f, -4.0f};
    r.layers.resize(1);
    r.layers[0].position_uv = {1.2f, -0.1f};
    r.layers[0].rotation = -std::numbers::pi / 2;
    const Bytes b = record_bytes(r);
    EXPECT_EQ(u32_at(b, 4), 4294967295u);   // seed
    EXPECT_EQ(u32_at(b, 16), 98765u);       // true value x 100
    EXPECT_EQ(b[20], 0x06);                 // quality bonus -250
    EXPECT_EQ(b[21], 0xFF);
    EXPECT_EQ(b[31] | (b[32] << 8), 32767);  // base offset x
    EXPECT_EQ(b[33] | (b[34] << 8), 32768);  // -32768 as u16
    // The outline is empty, so its count sits at byte 39 with nothing after it, the layer count
    // follows at 40 and the first layer starts at 41. A single outline entry would shift this
    // offset.
    const size_t layer = 41;  // after the outline count
    EXPECT_EQ(b[layer + 5] | (b[layer + 6] << 8), 65535);
    EXPECT_EQ(b[layer + 7] | (b[layer + 8] << 8), 0);
    EXPECT_EQ(b[layer + 9] | (b[layer + 10] << 8), 49151);

    ByteReader reader(b);
    const StoneRecord back = StonePackCodec::_read_stone_record(reader);
    EXPECT_FALSE(reader.failed);
    // Ending exactly at the last byte shows that reader and writer agree on every field width,
    // even for fields whose values are not compared here.
    EXPECT_EQ(reader.pos, static_cast<int64_t>(b.size()));
    EXPECT_EQ(back.seed, 4294967295LL);
    // Remainders taken from the seed depend on the unsigned reading: 4294967295 % 32 is 31, while
    // -1 % 32 would be -1 in C++.
    EXPECT_EQ(back.seed % 32, 31);
    // 987.654 is kept in hundredths as 98765, so the third decimal is gone after one write.
    EXPECT_DOUBLE_EQ(back.true_value, 987.65);
    EXPECT_DOUBLE_EQ(back.quality_bonus, -0.25);
    EXPECT_FLOAT_EQ(back.base_offset_uv.x, 3.2767f);
    EXPECT_FLOAT_EQ(back.base_offset_uv.y, -3.2768f);
    ASSERT_EQ(back.layers.size(), 1u);
    EXPECT_FLOAT_EQ(back.layers[0].position_uv.x, 1.0f);
    EXPECT_FLOAT_EQ(back.layers[0].position_uv.y, 0.0f);
    EXPECT_NEAR(back.layers[0].rotation, 4.71237, 5e-6);
}

// Wrapping would turn a bad value into a plausible one: 300 in a byte would read as 44, and 70000
// in 16 bits as 4464. Clamping leaves the nearest value the field can hold.
TEST(StonePackRecord, OutOfRangeValuesAreClampedNotWrapped) {
    StoneRecord r;
    r.purchase_price = -5;
    r.true_value = -1.0;
    // 40.0 x 1000 is 40000 and stops at 32767, which reads back as 32.767. The layer scale below
    // works the same way without a sign: 7.0 x 10000 stops at 65535, or 6.5535.
    r.quality_bonus = 40.0;
    r.bo_count = 300;
    r.base_tier = -2;
    r.layers.resize(1);
    r.layers[0].scale = 7.0;
    r.layers[0].stamp_id = 999;
    // The block index and the crack references are clamped one by one, so a bad reference keeps
    // its place in the list and does not shorten it.
    r.sparse_block_stats = {{70000, 1, 0, 0, 0, {-3, 70000}, {}}};
    const Bytes bytes = record_bytes(r);
    ByteReader reader(bytes);
    const StoneRecord back = StonePackCodec::_read_stone_record(reader);
    EXPECT_FALSE(reader.failed);
    EXPECT_EQ(back.purchase_price, 0);
    EXPECT_EQ(back.true_value, 0.0);
    EXPECT_DOUBLE_EQ(back.quality_bonus, 32.767);
    EXPECT_EQ(back.bo_count, 255);
    EXPECT_EQ(back.base_tier, 0);
    EXPECT_DOUBLE_EQ(back.layers[0].scale, 6.5535);
    EXPECT_EQ(back.layers[0].stamp_id, 255);
    ASSERT_EQ(back.sparse_block_stats.size(), 1u);
    EXPECT_EQ(back.sparse_block_stats[0].block_index, 65535);
    EXPECT_EQ(back.sparse_block_stats[0].small_crack_refs, (std::vector<int64_t>{0, 65535}));
}

TEST(StonePackRecord, OverlongListsWriteTheirFirstEntriesAndWarn) {
    testing_support::LogCapture log;
    StoneData stone = fx::make_stone(1);
    stone.outline_radii.assign(300, 0.8);
    // Index 254 is the last outline entry that fits. Its distinct value proves that the list is
    // cut after 255 entries, and neither resampled nor cut one short.
    stone.outline_radii[254] = 0.7;
    stone.layers[0].value_points.assign(300, {0.5f, 0.5f, 0.1f});
    stone.block_stats[5].small_crack_refs.clear();
    // Each reference equals its own position, so the last one read back, 254, shows which entries
    // were kept.
    for (int64_t i = 0; i < 300; ++i) stone.block_stats[5].small_crack_refs.push_back(i);
    ByteWriter w;
    StonePackCodec::_write_stone_record(w, stone, 3);
    const auto warnings = log.count(eng::LogLevel::WARNING);
    // One warning for each overlong list: the outline, the value points of layer 0 and the small
    // crack references of block 5.
    EXPECT_EQ(warnings, 3);
    EXPECT_TRUE(log.contains("An outline holds 300 entries; only the first 255 fit")) << log.lines().front().second;

    ByteReader reader(w.data);
    const StoneRecord back = StonePackCodec::_read_stone_record(reader);
    EXPECT_FALSE(reader.failed);
    // The written count must match the entries really written. A count of 300 squeezed into a byte
    // would read as 44, and the reader would take the remaining entries for the next fields.
    EXPECT_EQ(reader.pos, static_cast<int64_t>(w.data.size()));
    ASSERT_EQ(back.outline_radii.size(), 255u);
    EXPECT_DOUBLE_EQ(back.outline_radii[254], 0.7);
    EXPECT_EQ(back.layers[0].value_points.size(), 255u);
    ASSERT_EQ(back.sparse_block_stats.front().block_index, 5);
    EXPECT_EQ(back.sparse_block_stats.front().small_crack_refs.size(), 255u);
    EXPECT_EQ(back.sparse_block_stats.front().small_crack_refs.back(), 254);
}

// Rewriting a record must change nothing, since values already on the grid quantize to the same
// codes. This also ties the two writers together byte for byte.
TEST(StonePackRecord, StoneAndItsReadBackRecordWriteTheSameBytes) {
    for (const StoneData& stone : fx::make_stones(6)) {
        ByteWriter from_stone;
        // The id is handed in beside the stone, so it can be checked apart from the stone's own
        // fields.
        StonePackCodec::_write_stone_record(from_stone, stone, 77);
        ByteReader reader(from_stone.data);
        const StoneRecord record = StonePackCodec::_read_stone_record(reader);
        ASSERT_FALSE(reader.failed);
        EXPECT_EQ(record_bytes(record), from_stone.data);

        // Every field of an on-grid stone survives exactly.
        EXPECT_EQ(record.stone_id, 77);
        EXPECT_EQ(record.seed, stone.seed);
        EXPECT_EQ(record.color_profile_id, stone.color_profile_id);
        EXPECT_EQ(record.display_name, stone.display_name);
        EXPECT_EQ(record.purchase_price, stone.purchase_price);
        EXPECT_DOUBLE_EQ(record.true_value, stone.true_value);
        EXPECT_DOUBLE_EQ(record.quality_bonus, stone.quality_bonus);
        EXPECT_EQ(record.base_offset_uv, stone.base_offset_uv);
        EXPECT_EQ(record.market_badge_text, stone.market_badge_text);
        EXPECT_EQ(record.outline_radii.size(), stone.outline_radii.size());
        for (size_t i = 0; i < stone.outline_radii.size(); ++i)
            EXPECT_DOUBLE_EQ(record.outline_radii[i], stone.outline_radii[i]);
        ASSERT_EQ(record.layers.size(), stone.layers.size());
        for (size_t i = 0; i < stone.layers.size(); ++i) {
            EXPECT_EQ(record.layers[i].layout_type, stone.layers[i].layout_type);
            EXPECT_EQ(record.layers[i].position_uv, stone.layers[i].position_uv);
            // The angle passes through a multiplication and a division by a full turn, so it is
            // compared with a small tolerance where other fields must match exactly.
            EXPECT_NEAR(record.layers[i].rotation, stone.layers[i].rotation, 1e-12);
            EXPECT_DOUBLE_EQ(record.layers[i].scale, stone.layers[i].scale);
            EXPECT_EQ(record.layers[i].value_points, stone.layers[i].value_points);
        }
        // The stone has a dense list of blocks, while the record keeps only those with jade or a
        // crack. i walks the dense list and k the stored one: if only blocks 5 and 9 had content,
        // k = 0 would carry index 5 and k = 1 index 9.
        size_t k = 0;
        for (size_t i = 0; i < stone.block_stats.size(); ++i) {
            if (!stone.block_stats[i].has_jade_or_crack()) continue;
            ASSERT_LT(k, record.sparse_block_stats.size());
            EXPECT_EQ(record.sparse_block_stats[k].block_index, static_cast<int64_t>(i));
            EXPECT_EQ(record.sparse_block_stats[k].small_crack_refs, stone.block_stats[i].small_crack_refs);
            EXPECT_EQ(record.sparse_block_stats[k].big_crack_refs, stone.block_stats[i].big_crack_refs);
            ++k;
        }
        // Catches stored blocks left over at the end, which the loop would not visit.
        EXPECT_EQ(k, record.sparse_block_stats.size());
    }
}

// Records lie back to back, so the metric reader must step over the fields it does not return with
// the same widths as the full reader. One byte of difference would make it start the next record
// in the wrong place.
TEST(StonePackRecord, MetricReaderEndsWhereTheFullReaderEnds) {
    const std::vector<StoneData> stones = fx::make_stones(5);
    ByteWriter w;
    for (size_t i = 0; i < stones.size(); ++i) StonePackCodec::_write_stone_record(w, stones[i], 40 + i);
    ByteReader full(w.data), metric(w.data);
    for (size_t i = 0; i < stones.size(); ++i) {
        const StoneRecord r = StonePackCodec::_read_stone_record(full);
        const lm::StoneMetricRecord m = StonePackCodec::_read_stone_metric_record(metric);
        // Compared after each record, so a mismatch shows at the stone that causes it and not only
        // at the end of the buffer.
        EXPECT_EQ(full.pos, metric.pos);
        EXPECT_EQ(m.stone_id, r.stone_id);
        EXPECT_EQ(m.purchase_price, r.purchase_price);
        EXPECT_DOUBLE_EQ(m.true_value, r.true_value);
    }
    EXPECT_FALSE(full.failed);
    EXPECT_FALSE(metric.failed);
    EXPECT_EQ(full.remaining(), 0);

    // Cut inside the last record: both readers notice.
    const Bytes cut(w.data.begin(), w.data.end() - 3);
    ByteReader a(cut), b(cut);
    for (size_t i = 0; i < stones.size(); ++i) {
        StonePackCodec::_read_stone_record(a);
        StonePackCodec::_read_stone_metric_record(b);
    }
    EXPECT_TRUE(a.failed);
    EXPECT_TRUE(b.failed);
}

// ---- Sections --------------------------------------------------------------------------------------

TEST(StonePackSections, TablesReadBackWithWeightsOfAtLeastOne) {
    // A key without an entry in the map still gets an empty bucket. Dropping it would move later
    // buckets to other positions in the table.
    const Bytes buckets = StonePackCodec::_write_bucket_section({"a", "empty", "missing"},
                                                                {{"a", {4, 9}}, {"empty", {}}});
    const auto read_buckets = StonePackCodec::_read_buckets(buckets, 0);
    ASSERT_EQ(read_buckets.size(), 3u);
    EXPECT_EQ(read_buckets[0].stone_ids, (std::vector<int64_t>{4, 9}));
    EXPECT_TRUE(read_buckets[1].stone_ids.empty());
    EXPECT_TRUE(read_buckets[2].stone_ids.empty());

    // Weights 0 and -7 are both raised to 1. Levels 10 and 12 both end up as s10, so the third
    // entry, template 1 with weight 9, replaces the second.
    const Bytes contexts = StonePackCodec::_write_context_section(
        {{"old_street", 1, 0, {{0, 0}, {1, -7}}}, {"old_street", 2, 10, {{0, 4}}}, {"old_street", 2, 12, {{1, 9}}}});
    const auto read_contexts = StonePackCodec::_read_contexts(contexts, 0);
    ASSERT_EQ(read_contexts.size(), 2u);  // supplier levels 10 and 12 share one key; the later one stays
    EXPECT_EQ(read_contexts.at("old_street|d1|s0")[0].weight, 1);
    EXPECT_EQ(read_contexts.at("old_street|d1|s0")[1].weight, 1);
    EXPECT_EQ(read_contexts.at("old_street|d2|s10")[0].template_id, 1);
    EXPECT_EQ(read_contexts.at("old_street|d2|s10")[0].weight, 9);

    // One template with two slots: the first holds bucket 2 with weight 0 and bucket 1 with weight
    // 5, the second holds nothing. An empty slot is kept, so the slots after it would not move.
    const Bytes templates = StonePackCodec::_write_template_section({{{{{{2, 0}, {1, 5}}}, {}}}});
    const auto read_templates = StonePackCodec::_read_templates(templates, 0);
    ASSERT_EQ(read_templates.size(), 1u);
    ASSERT_EQ(read_templates[0].slots.size(), 2u);
    EXPECT_EQ(read_templates[0].slots[0].bucket_weights[0].bucket_id, 2);
    EXPECT_EQ(read_templates[0].slots[0].bucket_weights[0].weight, 1);
    EXPECT_EQ(read_templates[0].slots[0].bucket_weights[1].weight, 5);
    EXPECT_TRUE(read_templates[0].slots[1].bucket_weights.empty());

    // An empty string still costs its two length bytes, which is part of why an empty record is
    // not shorter.
    ByteWriter empty;
    empty.write_string("");
    EXPECT_EQ(empty.data, (Bytes{0, 0}));
}

TEST(StonePackSections, ListsTooLongForTheirFieldsAreCappedAndLogged) {
    testing_support::LogCapture log;
    StonePack::Template big;
    big.slots.resize(300);
    // A bucket id too large for its field is left out, unlike the clamped block index of a record,
    // because 65535 could name a different bucket. The pair {3, 4} after it must survive.
    big.slots[0].bucket_weights = {{70000, 2}, {3, 4}};
    const auto read = StonePackCodec::_read_templates(StonePackCodec::_write_template_section({big}), 0);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].slots.size(), 255u);
    ASSERT_EQ(read[0].slots[0].bucket_weights.size(), 1u);  // the id that a u16 cannot hold is left out
    EXPECT_EQ(read[0].slots[0].bucket_weights[0].bucket_id, 3);
    EXPECT_TRUE(log.contains("A template holds 300 entries; only the first 255 fit"));
    EXPECT_TRUE(log.contains("Bucket id 70000 does not fit"));

    // 70000 ids exceed what a 16-bit count can express, so the bucket stops at 65535.
    std::vector<int64_t> ids(70000);
    const auto buckets = StonePackCodec::_read_buckets(StonePackCodec::_write_bucket_section({"k"}, {{"k", ids}}), 0);
    ASSERT_EQ(buckets.size(), 1u);
    EXPECT_EQ(buckets[0].stone_ids.size(), 65535u);
}

TEST(StonePackSections, CountBeyondTheBytesEmptiesTheSection) {
    Bytes buckets = StonePackCodec::_write_bucket_section({"a", "b"}, {{"a", {1}}, {"b", {2}}});
    // The section begins with its 32-bit entry count. A huge claim has to end as an empty result,
    // not as an attempt to read or reserve that many buckets.
    put_u32(buckets, 0, 0xFFFFFFFFu);
    EXPECT_TRUE(StonePackCodec::_read_buckets(buckets, 0).empty());
    // Claiming three buckets where two are stored discards the two good ones as well, so a caller
    // does not mistake a partly read table for a whole one.
    put_u32(buckets, 0, 3);
    EXPECT_TRUE(StonePackCodec::_read_buckets(buckets, 0).empty());
    // Start offsets outside the buffer, one past its end or negative, give an empty result too.
    EXPECT_TRUE(StonePackCodec::_read_buckets(buckets, static_cast<int64_t>(buckets.size()) + 1).empty());
    EXPECT_TRUE(StonePackCodec::_read_chunks(buckets, -4, 0).empty());
}

TEST(StonePackChunks, ThirtyThreeStonesMakeChunksOfSixteenSixteenAndOne) {
    const std::vector<StoneData> stones = fx::make_stones(33);
    // Stones are numbered by position from 0, so each chunk's first id is the number of stones
    // before it: 0, 16 and 32.
    const auto write = StonePackCodec::_write_chunks(fx::pointers(stones), StonePackCodec::DEFAULT_CHUNK_STONES);
    ASSERT_EQ(write.chunks.size(), 3u);
    EXPECT_EQ(write.chunks[0].first_id, 0);
    EXPECT_EQ(write.chunks[1].first_id, 16);
    EXPECT_EQ(write.chunks[2].first_id, 32);
    EXPECT_EQ(write.chunks[0].count, 16);
    EXPECT_EQ(write.chunks[2].count, 1);
    EXPECT_EQ(write.chunks[0].offset, 0);
    // Offsets count from the start of the payload and the bodies touch each other. The last offset
    // plus its size must therefore equal the payload size.
    EXPECT_EQ(write.chunks[1].offset, write.chunks[0].compressed_size);
    EXPECT_EQ(write.chunks[2].offset + write.chunks[2].compressed_size, static_cast<int64_t>(write.payload.size()));
    // A 4-byte count and 22 bytes for each entry: 4 + 3 x 22 = 70. A change to the entry layout
    // shows here.
    EXPECT_EQ(write.table.size(), 4u + 3u * 22u);
}

TEST(StonePackChunks, BuildLogHasTheFirstChunkAndEveryThirtySecond) {
    testing_support::TempDir dir;
    // Time stands still under this clock, so the elapsed time in the log is exactly 0ms and the
    // line can be compared as text.
    eng::ManualClock clock(5'000'000);
    std::vector<StoneData> stones(70);
    // One stone per chunk gives 70 chunks, and ids starting at 100 make the last first_id 169.
    const auto write =
        StonePackCodec::_write_chunks(fx::pointers(stones), 1, dir.file("build.log"), eng::Clock::ticks_msec(), 100);
    ASSERT_EQ(write.chunks.size(), 70u);
    EXPECT_EQ(write.chunks.back().first_id, 169);
    const auto text = eng::FileSystem::read_file(dir.file("build.log"));
    ASSERT_TRUE(text.has_value());
    const std::string line1 = eng::Log::format("[0ms] chunk index=1/70 compressed=%lld raw=%lld\n",
                                               static_cast<long long>(write.chunks[0].compressed_size),
                                               static_cast<long long>(write.chunks[0].raw_size));
    // rfind with position 0 matches at the very start only, so this is a prefix test and not a
    // search through the log.
    EXPECT_EQ(text->rfind(line1, 0), 0u) << *text;
    EXPECT_NE(text->find("chunk index=32/70"), std::string::npos);
    EXPECT_NE(text->find("chunk index=64/70"), std::string::npos);
    // Three lines for chunks 1, 32 and 64. The last chunk, 70, gets no line of its own because it
    // is neither the first nor a multiple of 32.
    EXPECT_EQ(std::count(text->begin(), text->end(), '\n'), 3);
}

TEST(StonePackChunks, LaterChunksWinAndClaimedRangesCostTheirEntriesOnly) {
    StonePack pack;
    // Chunk 2 overlaps chunk 0; chunk 3 claims the largest range a table entry can.
    pack.chunks = {{0, 0, 16, 0, 1, 1, 0}, {1, 16, 16, 0, 1, 1, 0}, {2, 10, 10, 0, 1, 1, 0}, {3, 4000000000LL, 65535, 0, 1, 1, 0}};
    // 19996 more entries claim the same range as chunk 3. A map with one element per stone would
    // have to take about 1.3 billion assignments, so the lookup must work on ranges.
    for (int64_t i = 4; i < 20000; ++i) pack.chunks.push_back({i, 4000000000LL, 65535, 0, 1, 1, 0});
    pack.build_stone_to_chunk();
    // Four ranges are left once later entries have covered earlier ones: 0 to 9, 10 to 19, 20 to
    // 31 and the far one. The covered claims must not pile up.
    EXPECT_LT(pack.stone_to_chunk.size(), 10u);
    EXPECT_EQ(pack.chunk_for_stone(0), 0);
    EXPECT_EQ(pack.chunk_for_stone(9), 0);
    EXPECT_EQ(pack.chunk_for_stone(10), 2);
    EXPECT_EQ(pack.chunk_for_stone(19), 2);
    // Chunk 1 claims 16 to 31 but loses 16 to 19 to chunk 2, so 20 is the first stone it still
    // answers for.
    EXPECT_EQ(pack.chunk_for_stone(20), 1);
    EXPECT_EQ(pack.chunk_for_stone(31), 1);
    EXPECT_EQ(pack.chunk_for_stone(32), -1);
    EXPECT_EQ(pack.chunk_for_stone(-1), -1);
    // A range ends before first_id + count: with 65535 stones the offset 65534 is the last inside,
    // and 65535 is already outside. The last entry in the table owns the range.
    EXPECT_EQ(pack.chunk_for_stone(4000000000LL + 65534), 19999);
    EXPECT_EQ(pack.chunk_for_stone(4000000000LL + 65535), -1);
}

// ---- Header and parse ------------------------------------------------------------------------------

TEST(StonePackHeader, WrittenHeadersHaveTheirSizes) {
    const std::vector<StoneData> stones = fx::make_stones(4);
    const Bytes chunked = fx::chunked_pack(stones);
    const Bytes direct = fx::direct_pack(stones);
    // The bucket section starts straight after the header, so its offset equals the header size. A
    // direct header is one 32-bit offset longer.
    EXPECT_EQ(u32_at(chunked, 14), 34u);
    EXPECT_EQ(u32_at(direct, 14), 38u);
    EXPECT_EQ(std::string(chunked.begin() + 2, chunked.begin() + 6), "LMP1");
    EXPECT_EQ(std::string(direct.begin() + 2, direct.begin() + 6), "LMP3");
    // The last header field is the payload offset, which is also the length of everything before
    // the stone bodies. It sits at byte 30 in a chunked pack and at byte 34 in a direct one.
    EXPECT_EQ(StonePackCodec::index_size_from_header(chunked, chunked.size()), u32_at(chunked, 30));
    EXPECT_EQ(StonePackCodec::index_size_from_header(direct, direct.size()), u32_at(direct, 34));
    // The leading bytes are enough as long as the full file size is passed beside them, so a
    // caller can learn how much to read before loading the index.
    const Bytes head(chunked.begin(), chunked.begin() + StonePackCodec::MAX_HEADER_SIZE);
    EXPECT_GT(StonePackCodec::index_size_from_header(head, chunked.size()), 0);

    const auto pack = StonePackCodec::parse_pack(chunked);
    ASSERT_TRUE(pack.has_value());
    EXPECT_EQ(pack->format_version, 2);
    EXPECT_EQ(pack->chunks.size(), 1u);
    // The table stores offsets relative to the payload, and parsing adds the payload start to
    // them. Code that writes a parsed entry back has to subtract it again.
    EXPECT_EQ(pack->chunks[0].offset, u32_at(chunked, 30));  // absolute
    EXPECT_EQ(pack->chunk_for_stone(3), 0);
    const auto dpack = StonePackCodec::parse_pack(direct);
    ASSERT_TRUE(dpack.has_value());
    EXPECT_EQ(dpack->format_version, 3);
    ASSERT_EQ(dpack->record_index.size(), 4u);
    // Ids in a direct pack need not match positions: the fourth record belongs to stone 19.
    // Lookups go by id, so 11, which has no record, gives a null pointer.
    EXPECT_EQ(dpack->record_index[3].stone_id, 19);
    EXPECT_EQ(dpack->record_index[3].lite_index, 3);
    ASSERT_NE(dpack->lite_for_stone(19), nullptr);
    EXPECT_EQ(dpack->lite_for_stone(19)->purchase_price, stones[3].purchase_price);
    EXPECT_EQ(dpack->lite_for_stone(19)->display_name, stones[3].display_name);
    EXPECT_EQ(dpack->record_entry_for_stone(11), nullptr);
}

TEST(StonePackHeader, DamagedHeadersAreRefusedByBothTests) {
    const std::vector<StoneData> stones = fx::make_stones(2);
    const Bytes chunked = fx::chunked_pack(stones);
    const Bytes direct = fx::direct_pack(stones);
    struct Case {
        const char* name;
        bool direct;
        std::function<void(Bytes&)> damage;
        // Whether the header test alone lets the bytes through. A payload offset equal to the file
        // size passes it, since that merely describes an empty payload, while one byte more does
        // not.
        bool header_passes;
    };
    // Each case spoils one thing in an otherwise good pack. Magic and version must fit together,
    // the bucket offset may not lie inside the header, and section offsets must rise strictly, so
    // two equal ones are refused.
    const Case cases[] = {
        {"33 bytes", false, [](Bytes& b) { b.resize(33); }, false},
        {"LMP1 with version 3", false, [](Bytes& b) { put_u16(b, 6, 3); }, false},
        {"LMP3 with version 2", true, [](Bytes& b) { put_u16(b, 6, 2); }, false},
        {"magic LMP2", false, [](Bytes& b) { b[5] = '2'; }, false},
        {"schema one below", false, [](Bytes& b) { put_u32(b, 8, StonePackCodec::SCHEMA_HASH - 1); }, false},
        {"compression mode 1", true, [](Bytes& b) { put_u16(b, 12, 1); }, false},
        {"bucket offset 33", false, [](Bytes& b) { put_u32(b, 14, 33); }, false},
        {"bucket offset 37 direct", true, [](Bytes& b) { put_u32(b, 14, 37); }, false},
        {"equal offsets", false, [](Bytes& b) { put_u32(b, 22, u32_at(b, 18)); }, false},
        {"payload past the end", false, [](Bytes& b) { put_u32(b, 30, static_cast<uint32_t>(b.size() + 1)); }, false},
        {"payload at the end", false, [](Bytes& b) { put_u32(b, 30, static_cast<uint32_t>(b.size())); }, true},
        {"direct payload at the end", true, [](Bytes& b) { put_u32(b, 34, static_cast<uint32_t>(b.size())); }, true},
    };
    for (const Case& c : cases) {
        Bytes b = c.direct ? direct : chunked;
        c.damage(b);
        EXPECT_EQ(StonePackCodec::index_size_from_header(b, b.size()) > 0, c.header_passes) << c.name;
        // What the header test refuses, the parser must refuse too. For the cases that pass,
        // nothing is asserted about the parser here.
        if (!c.header_passes) {
            EXPECT_FALSE(StonePackCodec::parse_pack(b).has_value()) << c.name;
        }
    }
    // A direct header needs all 38 bytes.
    EXPECT_EQ(StonePackCodec::index_size_from_header(Bytes(direct.begin(), direct.begin() + 36), direct.size()), 0);
}

// The header test looks at offsets and not at table contents, so it accepts these packs. Refusing
// an empty table is left to the parser, which makes both checks necessary.
TEST(StonePackParse, PackWithAnEmptyTableIsRefused) {
    const std::vector<StoneData> stones = fx::make_stones(3);
    const fx::Tables t = fx::tables_for(fx::iota_ids(3));
    const auto build = [&](const fx::Tables& tables, const std::vector<StoneData>& s) {
        return StonePackCodec::_build_sections(tables.keys, tables.ids, tables.contexts, tables.templates,
                                               fx::pointers(s), 16)
            .bytes;
    };
    // The same builder with full tables must parse; otherwise the refusals below could come from
    // the builder's input and prove nothing.
    EXPECT_TRUE(StonePackCodec::parse_pack(build(t, stones)).has_value());
    fx::Tables no_buckets = t, no_contexts = t, no_templates = t;
    no_buckets.keys.clear();
    no_contexts.contexts.clear();
    no_templates.templates.clear();
    for (const Bytes& b : {build(no_buckets, stones), build(no_contexts, stones), build(no_templates, stones),
                           build(t, {})}) {
        EXPECT_GT(StonePackCodec::index_size_from_header(b, b.size()), 0);
        EXPECT_FALSE(StonePackCodec::parse_pack(b).has_value());
    }
    const Bytes no_records = StonePackCodec::_build_direct_sections(t.keys, t.ids, t.contexts, t.templates, {}).bytes;
    EXPECT_GT(StonePackCodec::index_size_from_header(no_records, no_records.size()), 0);
    EXPECT_FALSE(StonePackCodec::parse_pack(no_records).has_value());
}

TEST(StonePackParse, IndexParsesFromTheLeadingBytesOfTheFile) {
    const Bytes full = fx::chunked_pack(fx::make_stones(3));
    const int64_t index_size = StonePackCodec::index_size_from_header(full, full.size());
    const Bytes lead(full.begin(), full.begin() + index_size);
    // The true file size is passed separately, because the payload offset equals the length of
    // these bytes and the chunk bodies lie beyond them.
    const auto pack = StonePackCodec::parse_pack_index(lead, full.size());
    ASSERT_TRUE(pack.has_value());
    EXPECT_EQ(pack->bytes.size(), lead.size());
    // With one byte less, the payload offset points past the end of the data, so the header no
    // longer holds.
    EXPECT_FALSE(StonePackCodec::parse_pack(Bytes(full.begin(), full.begin() + index_size - 1)).has_value());
}

// ---- Split, compose, rebuild -----------------------------------------------------------------------

TEST(StonePackSplit, ComposeOfTheSplitGivesBackTheSameBytes) {
    const Bytes pack = fx::chunked_pack(fx::make_stones(5));
    const auto sections = StonePackCodec::split_pack_sections(pack);
    ASSERT_TRUE(sections.has_value());
    EXPECT_EQ(sections->bucket_offset, 34);
    EXPECT_EQ(StonePackCodec::compose_pack_sections(sections->bucket, sections->context, sections->template_section,
                                                    sections->chunk, sections->payload),
              pack);
    // Splitting handles the chunked layout only. A direct pack, or bytes shorter than the 34-byte
    // header, gives no sections.
    EXPECT_FALSE(StonePackCodec::split_pack_sections(fx::direct_pack(fx::make_stones(2))).has_value());
    Bytes short_pack(pack.begin(), pack.begin() + 30);
    EXPECT_FALSE(StonePackCodec::split_pack_sections(short_pack).has_value());
}

TEST(StonePackSplit, RebuildReplacesOnlyTheMarketTables) {
    const Bytes source = fx::chunked_pack(fx::make_stones(5));
    StonePack::Template tmpl;
    tmpl.slots = {{{{0, 2}, {1, 0}}}};
    // The second context is left at its defaults and must still be written: no field id, day 4 and
    // supplier level 0, which makes the key |d4|s0.
    const Bytes rebuilt = StonePackCodec::rebuild_pack_with_context_tables(
        source, {{"jade_lane", 3, 4, {{0, 0}}}, {}}, {tmpl});
    const auto pack = StonePackCodec::parse_pack(rebuilt);
    ASSERT_TRUE(pack.has_value());
    ASSERT_EQ(pack->contexts.size(), 2u);
    EXPECT_EQ(pack->contexts.at("jade_lane|d3|s4")[0].weight, 1);
    EXPECT_TRUE(pack->contexts.count("|d4|s0"));  // the defaults of an empty entry
    EXPECT_EQ(pack->templates[0].slots[0].bucket_weights[1].weight, 1);
    const auto old_pack = StonePackCodec::parse_pack(source);
    ASSERT_EQ(pack->buckets.size(), old_pack->buckets.size());
    // New tables can change the length of the index and so move the payload. Comparing the
    // unpacked chunk shows that its offset still leads to the same stones.
    EXPECT_EQ(StonePackCodec::_chunk_raw_bytes(*pack, 0), StonePackCodec::_chunk_raw_bytes(*old_pack, 0));
    // A failed fetch returns empty bytes, so two failures would also compare equal above. This
    // line rules that out.
    EXPECT_FALSE(StonePackCodec::_chunk_raw_bytes(*pack, 0).empty());
    EXPECT_TRUE(StonePackCodec::rebuild_pack_with_context_tables(fx::direct_pack(fx::make_stones(1)), {}, {}).empty());
}

// ---- Stored bodies ---------------------------------------------------------------------------------

TEST(StonePackBodies, CrcIsTheIeeeOne) {
    // The nine digits are the customary check input for CRC-32, and 0xCBF43926 is its published
    // result.
    EXPECT_EQ(StonePackCodec::_crc32(Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 0xCBF43926u);
    EXPECT_EQ(StonePackCodec::_crc32({}), 0u);
}

TEST(StonePackBodies, ChunkStoredUncompressedReadsBack) {
    ByteWriter raw;
    // A chunk body begins with a 16-bit record count, followed by the records.
    raw.write_u16(1);
    StonePackCodec::_write_stone_record(raw, fx::make_stone(2), 0);
    // Compressed and raw size are equal and the payload is the plain body, which must come back
    // unchanged.
    const Bytes pack_bytes = chunked_pack_from(
        {{0, 0, 1, 0, static_cast<int64_t>(raw.data.size()), static_cast<int64_t>(raw.data.size()),
          StonePackCodec::_crc32(raw.data)}},
        raw.data);
    const auto pack = StonePackCodec::parse_pack(pack_bytes);
    ASSERT_TRUE(pack.has_value());
    const auto body = StonePackCodec::_fetch_chunk_body(*pack, 0);
    EXPECT_TRUE(body.ok()) << StonePackCodec::body_failure_text(body.failure);
    EXPECT_EQ(body.raw, raw.data);
}

TEST(StonePackBodies, DamagedBodiesAreRefusedWithTheirReason) {
    ByteWriter raw_writer;
    raw_writer.write_u16(1);
    StonePackCodec::_write_stone_record(raw_writer, fx::make_stone(4), 0);
    const Bytes raw = raw_writer.data;
    const Bytes stored = StonePackCodec::_store_body(raw);
    // The frame must really be smaller than the raw bytes, or the cases below would not exercise
    // decompression.
    ASSERT_LT(stored.size(), raw.size());
    const auto n = static_cast<int64_t>(stored.size());
    const auto r = static_cast<int64_t>(raw.size());
    // The checksum covers the raw bytes and not the stored frame, so it can be compared only after
    // decompression.
    const uint32_t crc = StonePackCodec::_crc32(raw);
    using F = StonePackCodec::BodyFailure;
    struct Case {
        const char* name;
        StonePack::ChunkEntry entry;
        Bytes payload;
        F failure;
    };
    Bytes flipped = stored;
    flipped[flipped.size() / 2] ^= 0x10;
    Bytes truncated(stored.begin(), stored.end() - 1);
    // Each entry reads as index, first id, stone count, offset, stored size, raw size and
    // checksum. The frame is intact in the size and range cases, so the reason must come from the
    // entry itself. With two stones the cap doubles, so the same oversized claim passes it and
    // fails as SIZE instead.
    const Case cases[] = {
        {"intact", {0, 0, 1, 0, n, r, crc}, stored, F::NONE},
        {"checksum off by one", {0, 0, 1, 0, n, r, crc + 1}, stored, F::CRC},
        {"raw size smaller than the frame says", {0, 0, 1, 0, n, r - 1, crc}, stored, F::SIZE},
        {"raw size larger than the frame says", {0, 0, 1, 0, n, r + 1, crc}, stored, F::SIZE},
        {"raw size above the cap", {0, 0, 1, 0, n, StonePackCodec::MAX_RAW_BODY_BYTES + 1, crc}, stored, F::TOO_LARGE},
        // The cap of a chunk is one stone's worth per record it holds.
        {"more than a stone's worth for one record", {0, 0, 1, 0, n, StonePackCodec::MAX_RAW_STONE_BYTES + 1, crc},
         stored, F::TOO_LARGE},
        {"within two stones' worth for two records", {0, 0, 2, 0, n, StonePackCodec::MAX_RAW_STONE_BYTES + 1, crc},
         stored, F::SIZE},
        {"stored size zero", {0, 0, 1, 0, 0, r, crc}, stored, F::BAD_ENTRY},
        {"runs past the end", {0, 0, 1, 1, n, r, crc}, stored, F::OUT_OF_RANGE},
        {"offset far past the end", {0, 0, 1, 4000000000LL, n, r, crc}, stored, F::OUT_OF_RANGE},
        {"frame cut short", {0, 0, 1, 0, n - 1, r, crc}, truncated, F::DECOMPRESS},
        {"frame with a flipped bit", {0, 0, 1, 0, n, r, crc}, flipped, F::NONE /* either kind */},
    };
    for (const Case& c : cases) {
        // Parsing accepts all of these packs. Body damage comes to light when a chunk is fetched,
        // so callers have to check each fetch.
        const auto pack = StonePackCodec::parse_pack(chunked_pack_from({c.entry}, c.payload));
        ASSERT_TRUE(pack.has_value()) << c.name;
        const auto body = StonePackCodec::_fetch_chunk_body(*pack, 0);
        // A flipped bit may break the frame or merely change its output, so either the
        // decompressor or the checksum can report it. Only the refusal is fixed.
        if (std::string(c.name) == "frame with a flipped bit") {
            EXPECT_FALSE(body.ok()) << c.name;
        } else {
            EXPECT_EQ(body.failure, c.failure) << c.name << ": " << StonePackCodec::body_failure_text(body.failure);
        }
        // A failed fetch hands out no partial bytes, and a good one is not empty.
        EXPECT_EQ(body.raw.empty(), !body.ok()) << c.name;
    }
    const auto pack = StonePackCodec::parse_pack(chunked_pack_from({{0, 0, 1, 0, n, r, crc}}, stored));
    EXPECT_EQ(StonePackCodec::_fetch_chunk_body(*pack, 1).failure, F::NO_ENTRY);
    EXPECT_EQ(StonePackCodec::_fetch_chunk_body(*pack, -1).failure, F::NO_ENTRY);
}

// A bomb: hundreds of chunk entries, each a tiny stored frame that claims 64 MiB of raw bytes. Reading
// every record of it (what the direct-pack builder does with its source) is refused before any body is
// decompressed, and a direct record is held to one stone's worth.
TEST(StonePackBodies, BodiesClaimingFarMoreThanAnyPackAreRefusedBeforeAnyIsRead) {
    const Bytes zeros(static_cast<size_t>(StonePackCodec::MAX_RAW_BODY_BYTES), 0);
    const Bytes stored = StonePackCodec::_store_body(zeros);
    ASSERT_LT(stored.size(), 16384u);
    const uint32_t crc = StonePackCodec::_crc32(zeros);
    std::vector<StonePack::ChunkEntry> chunks;
    // All 400 entries point at the same small frame at offset 0. Together they claim 400 x 64 MiB,
    // or 25 GiB, although each stays within the cap for one body.
    for (int64_t k = 0; k < 400; ++k) {
        chunks.push_back({k, k * 16, 16, 0, static_cast<int64_t>(stored.size()), StonePackCodec::MAX_RAW_BODY_BYTES, crc});
    }
    const Bytes bomb = chunked_pack_from(chunks, stored);

    const auto start = std::chrono::steady_clock::now();
    const std::optional<StonePack> pack = StonePackCodec::parse_pack(bomb);
    // Runs only if the parser lets the pack through. Decoding every stone then makes the time
    // limit below fail as well, which shows the cost of a missing total check.
    if (pack) {
        std::vector<int64_t> every_id;
        for (int64_t id = 0; id < 400 * 16; ++id) every_id.push_back(id);
        StonePackCodec::decode_selected_stone_records_from_pack(*pack, every_id);
    }
    EXPECT_FALSE(pack.has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - start, testing_support::time_limit(std::chrono::milliseconds(1000)));

    // What the bodies of a sound pack claim stays far below the bound.
    const std::optional<StonePack> sound = StonePackCodec::parse_pack(fx::chunked_pack(fx::make_stones(20), 8));
    ASSERT_TRUE(sound.has_value());
    EXPECT_LT(StonePackCodec::claimed_raw_bytes(*sound), StonePackCodec::MAX_TOTAL_RAW_BYTES / 1000);
    // The entry is made by hand and passed straight to the fetch, so it need not be in the pack.
    // One byte above the limit for a single stone is enough for a refusal.
    StonePack::RecordIndexEntry entry{0, 0, 0, 1, StonePackCodec::MAX_RAW_STONE_BYTES + 1, 0, 0};
    EXPECT_EQ(StonePackCodec::_fetch_record_entry_body(*sound, entry).failure, StonePackCodec::BodyFailure::TOO_LARGE);
}

TEST(StonePackBodies, PackWithoutBytesReadsFromItsFile) {
    testing_support::TempDir dir;
    // Twenty stones at eight per chunk make chunks of 8, 8 and 4, so chunk 2 is the last one.
    const Bytes bytes = fx::chunked_pack(fx::make_stones(20), 8);
    ASSERT_TRUE(eng::FileSystem::atomic_write(dir.file("p.lmpack"), std::string(bytes.begin(), bytes.end())));
    auto pack = StonePackCodec::parse_pack(bytes);
    ASSERT_TRUE(pack.has_value());
    const Bytes expected = StonePackCodec::_chunk_raw_bytes(*pack, 2);
    ASSERT_FALSE(expected.empty());
    // With no bytes in memory and no path set, there is nowhere to read from. Setting the path
    // afterwards must give the same body, because chunk offsets count from the start of the file.
    pack->bytes.clear();
    EXPECT_EQ(StonePackCodec::_fetch_chunk_body(*pack, 2).failure, StonePackCodec::BodyFailure::NO_FILE);
    pack->path = dir.file("p.lmpack");
    EXPECT_EQ(StonePackCodec::_chunk_raw_bytes(*pack, 2), expected);
    // Growing the stored size by the whole file length makes the body run past the end wherever it
    // starts, so reads from a file need the same range check as reads from memory.
    pack->chunks[2].compressed_size += static_cast<int64_t>(bytes.size());
    EXPECT_EQ(StonePackCodec::_fetch_chunk_body(*pack, 2).failure, StonePackCodec::BodyFailure::OUT_OF_RANGE);
}

}  // namespace
