// Synthetic stones and small packs for the stone pack tests: stones built directly (outline, layers,
// block contents) from a seeded stream, with every value on its quantisation grid where the test
// compares exactly, and tiny chunked and direct packs around them.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/stone_data.h"
#include "engine/core/numbers.h"
#include "engine/core/random_stream.h"
#include "systems/runtime/stone_pack_codec.h"
#include "systems/runtime/stone_record.h"

namespace lm::pack_fixture {

// Little-endian fields of a pack's bytes, for tests that damage them in place.
inline uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is cast before the shift because a value of 0x80 or more shifted by 24 as an
    // int would reach the sign bit. Bytes 78 56 34 12 read as 0x12345678. There is no bounds
    // check: at + 3 must lie inside the vector.
    return static_cast<uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    // Writes the lowest byte first, overwriting four existing bytes; the vector does not grow.
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}
inline void put_u16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A stone whose contents vary with `n`; with `on_grid` every stored value is exactly representable,
// so a written and read-back stone compares equal field by field.
inline StoneData make_stone(int64_t n, bool on_grid = true) {
    // Each stone has its own stream, so stone n is the same however many others are built. Draws
    // are taken in order: adding or moving one changes the values drawn after it.
    eng::RandomStream rng(static_cast<uint64_t>(9000 + n));
    StoneData s;
    s.seed = 100003 * n + 7;
    s.color_profile_id = n % 3 == 0 ? "" : (n % 3 == 1 ? "qing" : "hua");
    s.display_name = n % 4 == 0 ? "原石" : "老坑冰种" + std::to_string(n);
    s.purchase_price = rng.next_int(300, 12000);
    // Whole numbers are drawn and then divided, which keeps the value on the 0.01 grid, as the
    // next line does for 0.001.
    s.true_value = static_cast<double>(rng.next_int(10000, 2000000)) / 100.0;
    s.quality_bonus = static_cast<double>(rng.next_int(-250, 400)) / 1000.0;
    s.bo_count = rng.next_int(0, 3);
    s.nuo_count = rng.next_int(0, 3);
    s.dou_count = rng.next_int(0, 2);
    s.color_band_count = rng.next_int(0, 2);
    s.small_crack_count = rng.next_int(0, 2);
    s.big_crack_count = rng.next_int(0, 1);
    s.variant_index = s.seed % 32;
    s.base_tier = rng.next_int(0, 4);
    s.base_variant = rng.next_int(0, 1);
    // Elements of a braced list are evaluated left to right, so x reliably takes the first draw
    // and y the second.
    s.base_offset_uv = {static_cast<float>(rng.next_int(-1200, 1200) / 10000.0),
                        static_cast<float>(rng.next_int(-1200, 1200) / 10000.0)};
    s.market_badge_text = n % 5 == 0 ? "渠道优选" : "";
    s.market_badge_note = n % 5 == 0 ? "今日推荐" : "";
    for (int i = 0; i < 48; ++i) s.outline_radii.push_back(static_cast<double>(rng.next_int(6000, 9850)) / 10000.0);

    const auto unit = [&](int64_t lo, int64_t hi) {
        const int64_t q = rng.next_int(lo, hi);
        // The offset of 0.3 is below half a step, so rounding to the nearest step gives q again.
        // With q at 65535 the value ends up slightly above 1.
        return on_grid ? static_cast<double>(q) / 65535.0 : static_cast<double>(q) / 65535.0 + 0.3 / 65535.0;
    };
    const int64_t layer_count = rng.next_int(2, 6);
    for (int64_t i = 0; i < layer_count; ++i) {
        StoneLayerData layer;
        // Cycles through the three layout types, so a stone with three or more layers has one of
        // each.
        layer.layout_type = static_cast<StoneLayerData::LayoutType>(i % 3);
        layer.subtype = layer.layout_type == StoneLayerData::LayoutType::SEED_WATER
                            ? static_cast<StoneLayerData::SeedSubtype>(rng.next_int(0, 2))
                            : StoneLayerData::SeedSubtype::NUO;
        layer.stamp_id = rng.next_int(0, 9);
        layer.sprite_index = rng.next_int(0, 7);
        layer.crack_size = static_cast<StoneLayerData::CrackSize>(rng.next_int(0, 1));
        layer.position_uv = {static_cast<float>(unit(10000, 55000)), static_cast<float>(unit(10000, 55000))};
        // Stops at 65534 because 65535 would be a full turn, the same angle as 0, and might not
        // read back as the same number.
        layer.rotation = static_cast<double>(rng.next_int(0, 65534)) / 65535.0 * eng::TAU;
        layer.scale = static_cast<double>(rng.next_int(4000, 16000)) / 10000.0;
        // At least two points, so that a crack layer has both a start and an end.
        const int64_t points = rng.next_int(2, 5);
        for (int64_t k = 0; k < points; ++k)
            layer.value_points.push_back({static_cast<float>(unit(0, 65535)), static_cast<float>(unit(0, 65535)),
                                          static_cast<float>(unit(500, 6000))});
        s.layers.push_back(std::move(layer));
    }
    s.block_stats.assign(StoneData::SCRATCH_BLOCK_COUNT, StoneBlockStats{});
    const int64_t filled = rng.next_int(20, 60);
    for (int64_t k = 0; k < filled; ++k) {
        // Picks from rows 10 to 37, indices 640 to 2431. The same block can be hit twice, which
        // replaces its counts but can leave earlier crack refs in place, so `filled` is an upper
        // limit.
        StoneBlockStats& b = s.block_stats[rng.next_int(64 * 10, 64 * 38 - 1)];
        b.bo_count = rng.next_int(0, 2);
        b.nuo_count = rng.next_int(0, 2);
        b.dou_count = rng.next_int(0, 1);
        b.color_band_count = rng.next_int(0, 1);
        // The ref is drawn only when the one-in-four draw succeeds, so the number of draws differs
        // between stones.
        if (rng.next_int(0, 3) == 0) b.small_crack_refs = {2000 + rng.next_int(0, 3)};
        if (rng.next_int(0, 5) == 0) b.big_crack_refs = {2000, 5001};
    }
    return s;
}

inline std::vector<StoneData> make_stones(int64_t count, bool on_grid = true) {
    std::vector<StoneData> out;
    for (int64_t n = 0; n < count; ++n) out.push_back(make_stone(n, on_grid));
    return out;
}

// The pointers borrow from `stones`, which must outlive them and must not be resized meanwhile.
inline std::vector<const StoneData*> pointers(const std::vector<StoneData>& stones) {
    std::vector<const StoneData*> out;
    for (const auto& s : stones) out.push_back(&s);
    return out;
}

// The record of a stone as it reads back from a pack.
inline StoneRecord record_of(const StoneData& stone, int64_t stone_id) {
    // Writing and reading back gives the record its quantised values, just as a pack would.
    ByteWriter w;
    StonePackCodec::_write_stone_record(w, stone, stone_id);
    ByteReader r(w.data);
    return StonePackCodec::_read_stone_record(r);
}

// Market tables naming every stone once: one bucket per group of three, one context, one template
// with a slot per bucket.
struct Tables {
    // The position of a key in this list is the bucket number that the template slots refer to.
    std::vector<std::string> keys;
    std::map<std::string, std::vector<int64_t>> ids;
    std::vector<StonePack::Context> contexts;
    std::vector<StonePack::Template> templates;
};

inline Tables tables_for(const std::vector<int64_t>& stone_ids) {
    Tables t;
    for (size_t i = 0; i < stone_ids.size(); ++i) {
        const std::string key = "normal|bt2|seed:c0|color0|theme:qing|crack:none|price1|value" + std::to_string(i / 3);
        // The check has to precede the next line, because ids[key] creates the entry and the key
        // would then never be listed. Four stones give two buckets, of three and one.
        if (t.ids.find(key) == t.ids.end()) t.keys.push_back(key);
        t.ids[key].push_back(stone_ids[i]);
    }
    StonePack::Template tmpl;
    for (size_t b = 0; b < t.keys.size(); ++b) tmpl.slots.push_back({{{static_cast<int64_t>(b), 3}}});
    t.templates = {tmpl};
    t.contexts = {{"old_street", 1, 0, {{0, 5}}}};
    return t;
}

inline std::vector<int64_t> iota_ids(int64_t count, int64_t first = 0) {
    std::vector<int64_t> out;
    for (int64_t i = 0; i < count; ++i) out.push_back(first + i);
    return out;
}

inline std::vector<uint8_t> chunked_pack(const std::vector<StoneData>& stones, int64_t chunk_stones = 16) {
    // Ids are positions here: stone k of the vector gets id k, and the tables are built to match.
    const Tables t = tables_for(iota_ids(static_cast<int64_t>(stones.size())));
    return StonePackCodec::_build_sections(t.keys, t.ids, t.contexts, t.templates, pointers(stones), chunk_stones)
        .bytes;
}

// A direct pack of the stones under ids 10, 13, 16, ... (direct ids need not be consecutive).
inline std::vector<uint8_t> direct_pack(const std::vector<StoneData>& stones) {
    std::vector<StoneRecord> records;
    std::vector<int64_t> ids;
    for (size_t i = 0; i < stones.size(); ++i) {
        ids.push_back(10 + 3 * static_cast<int64_t>(i));
        records.push_back(record_of(stones[i], ids.back()));
    }
    // The tables are built from the same ids as the records, so each stone the buckets name has a
    // record in the pack.
    const Tables t = tables_for(ids);
    return StonePackCodec::_build_direct_sections(t.keys, t.ids, t.contexts, t.templates, records).bytes;
}

}  // namespace lm::pack_fixture
