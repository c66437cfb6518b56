// The stone pack reader over its committed seed corpus (the libFuzzer target's seeds), over every
// truncation and every single-bit flip of small packs, through the same entry point the fuzzer uses.
//
// Corpus files are named by what a reader must make of them:
//   valid_*   every stone reads back (the tool accepts them)
//   refs_*    every stone reads back, but a table names something the pack lacks (the tool refuses them)
//   damaged_* not every stone reads back
//   record_*  raw stone records, seeds for the record readers
// Regenerate them after a format change with
//   build/tests/logic_tests --gtest_also_run_disabled_tests --gtest_filter='StonePackCorpus.DISABLED_*'
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "stone_pack_fixture.h"
#include "support/stone_pack_fuzz_entry.h"
#include "support/test_support.h"
#include "systems/runtime/stone_pack_codec.h"

namespace {

using lm::ByteWriter;
using lm::StonePack;
using lm::StonePackCodec;
using lm::StoneRecord;
using testing_support::read_stone_pack_every_way;
using testing_support::StonePackReadOutcome;
using Bytes = std::vector<uint8_t>;
namespace fx = lm::pack_fixture;
using fx::put_u16;
using fx::put_u32;
using fx::u32_at;

const char* CORPUS_DIR = "stone_packs/corpus";


StonePackReadOutcome read(const Bytes& b, int64_t max_full_stones = 8) {
    return read_stone_pack_every_way(b.data(), b.size(), max_full_stones);
}

// Every stone record of a pack, re-encoded, by stone id.
std::map<int64_t, Bytes> record_bytes_of(const Bytes& bytes) {
    std::map<int64_t, Bytes> out;
    const auto pack = StonePackCodec::parse_pack(bytes);
    if (!pack) return out;
    std::vector<int64_t> ids;
    for (const auto& c : pack->chunks)
        for (int64_t k = 0; k < c.count; ++k) ids.push_back(c.first_id + k);
    for (const auto& e : pack->record_index) ids.push_back(e.stone_id);
    for (const auto& [id, record] : StonePackCodec::decode_selected_stone_records_from_pack(*pack, ids)) {
        ByteWriter w;
        StonePackCodec::_write_stone_record_from_record(w, record);
        out[id] = w.data;
    }
    return out;
}

// ---- Corpus generator ------------------------------------------------------------------------------

// Offsets of a chunked pack's header fields.
constexpr size_t CHUNK_TABLE_OFFSET = 26, PAYLOAD_OFFSET = 30;
// And of a direct pack's.
constexpr size_t LITE_OFFSET = 26, RECORD_INDEX_OFFSET = 30;

Bytes valid_chunked() { return fx::chunked_pack(fx::make_stones(6), 4); }
Bytes valid_direct() { return fx::direct_pack(fx::make_stones(4)); }

// A pack built from its parts, so that table entries can say anything.
Bytes chunked_from(const fx::Tables& t, const std::vector<StonePack::ChunkEntry>& chunks, const Bytes& payload) {
    return StonePackCodec::compose_pack_sections(StonePackCodec::_write_bucket_section(t.keys, t.ids),
                                                 StonePackCodec::_write_context_section(t.contexts),
                                                 StonePackCodec::_write_template_section(t.templates),
                                                 StonePackCodec::_write_chunk_table(chunks), payload);
}

Bytes raw_chunk(const std::vector<lm::StoneData>& stones, int64_t stated_count) {
    ByteWriter raw;
    raw.write_u16(stated_count);
    for (size_t i = 0; i < stones.size(); ++i) StonePackCodec::_write_stone_record(raw, stones[i], i);
    return raw.data;
}

// A one-chunk pack around a raw chunk body, stored as given.
Bytes one_chunk_pack(const Bytes& raw, int64_t count, bool compress) {
    const Bytes stored = compress ? StonePackCodec::_store_body(raw) : raw;
    return chunked_from(fx::tables_for(fx::iota_ids(count)),
                        {{0, 0, count, 0, static_cast<int64_t>(stored.size()), static_cast<int64_t>(raw.size()),
                          StonePackCodec::_crc32(raw)}},
                        stored);
}

// The n-th chunk table entry of a chunked pack (absolute position of its first byte).
size_t chunk_entry_at(const Bytes& pack, size_t n) { return u32_at(pack, CHUNK_TABLE_OFFSET) + 4 + 22 * n; }
size_t record_entry_at(const Bytes& pack, size_t n) { return u32_at(pack, RECORD_INDEX_OFFSET) + 4 + 24 * n; }

std::vector<std::pair<std::string, Bytes>> corpus_cases() {
    std::vector<std::pair<std::string, Bytes>> out;
    const auto add = [&](const std::string& name, Bytes bytes) { out.emplace_back(name, std::move(bytes)); };
    const auto chunked_with = [&](const std::function<void(Bytes&)>& damage) {
        Bytes b = valid_chunked();
        damage(b);
        return b;
    };
    const auto direct_with = [&](const std::function<void(Bytes&)>& damage) {
        Bytes b = valid_direct();
        damage(b);
        return b;
    };

    add("valid_chunked.lmpack", valid_chunked());
    add("valid_direct.lmpack", valid_direct());
    add("valid_chunk_per_stone.lmpack", fx::chunked_pack(fx::make_stones(3), 1));
    add("valid_chunk_stored_raw.lmpack", one_chunk_pack(raw_chunk(fx::make_stones(2), 2), 2, false));
    {
        // Ill-formed UTF-8 in a field id and a display name: read back cleaned, nothing refused.
        std::vector<lm::StoneData> stones = fx::make_stones(2);
        stones[1].display_name = "QQQQ";
        fx::Tables t = fx::tables_for(fx::iota_ids(2));
        t.contexts[0].field_id = "ZZZZ";
        Bytes b = StonePackCodec::_build_sections(t.keys, t.ids, t.contexts, t.templates, fx::pointers(stones), 1).bytes;
        const std::string bytes(b.begin(), b.end());
        const size_t field = bytes.find("ZZZZ");
        b[field] = 0xC3;
        b[field + 1] = 0x28;
        add("valid_cleaned_text.lmpack", b);
        // The display name sits inside a compressed chunk: store that chunk raw to patch it.
        Bytes raw = raw_chunk(stones, 2);
        const std::string raw_text(raw.begin(), raw.end());
        raw[raw_text.find("QQQQ")] = 0xFF;
        add("valid_cleaned_record_text.lmpack", one_chunk_pack(raw, 2, true));
    }

    add("damaged_short_header.lmpack", chunked_with([](Bytes& b) { b.resize(20); }));
    add("damaged_magic.lmpack", chunked_with([](Bytes& b) { b[5] = '2'; }));
    add("damaged_version.lmpack", chunked_with([](Bytes& b) { put_u16(b, 6, 3); }));
    add("damaged_schema.lmpack", direct_with([](Bytes& b) { put_u32(b, 8, StonePackCodec::SCHEMA_HASH - 1); }));
    add("damaged_compression_mode.lmpack", chunked_with([](Bytes& b) { put_u16(b, 12, 1); }));
    add("damaged_equal_offsets.lmpack", chunked_with([](Bytes& b) { put_u32(b, 22, u32_at(b, 18)); }));
    add("damaged_payload_past_end.lmpack",
        chunked_with([](Bytes& b) { put_u32(b, PAYLOAD_OFFSET, static_cast<uint32_t>(b.size() + 1)); }));
    add("damaged_payload_at_end.lmpack",
        chunked_with([](Bytes& b) { put_u32(b, PAYLOAD_OFFSET, static_cast<uint32_t>(b.size())); }));
    add("damaged_bucket_count_overrun.lmpack", chunked_with([](Bytes& b) { put_u32(b, 34, 0xFFFFFFF0u); }));
    {
        fx::Tables t = fx::tables_for(fx::iota_ids(2));
        t.templates.clear();
        add("damaged_no_templates.lmpack",
            StonePackCodec::_build_sections(t.keys, t.ids, t.contexts, t.templates, fx::pointers(fx::make_stones(2)), 4)
                .bytes);
    }
    add("damaged_chunk_crc.lmpack", chunked_with([](Bytes& b) {
            const size_t e = chunk_entry_at(b, 1);
            put_u32(b, e + 18, u32_at(b, e + 18) ^ 0x00010000u);
        }));
    add("damaged_chunk_raw_size_huge.lmpack", chunked_with([](Bytes& b) { put_u32(b, chunk_entry_at(b, 0) + 14, 0xFFFFFFFFu); }));
    add("damaged_chunk_raw_size_off_by_one.lmpack", chunked_with([](Bytes& b) {
            const size_t e = chunk_entry_at(b, 0);
            put_u32(b, e + 14, u32_at(b, e + 14) - 1);
        }));
    add("damaged_chunk_offset_past_end.lmpack", chunked_with([](Bytes& b) { put_u32(b, chunk_entry_at(b, 1) + 6, 0x7FFFFFFFu); }));
    add("damaged_chunk_payload_flipped.lmpack", chunked_with([](Bytes& b) { b[u32_at(b, PAYLOAD_OFFSET) + 20] ^= 0x04; }));
    add("damaged_truncated_payload.lmpack", chunked_with([](Bytes& b) { b.resize(b.size() - 9); }));
    add("damaged_chunk_record_count_overrun.lmpack", one_chunk_pack(raw_chunk(fx::make_stones(3), 4), 3, true));
    add("damaged_chunk_record_cut.lmpack", [] {
        Bytes raw = raw_chunk(fx::make_stones(2), 2);
        raw.resize(raw.size() - 5);
        return one_chunk_pack(raw, 2, true);
    }());
    add("damaged_direct_record_crc.lmpack", direct_with([](Bytes& b) { b[record_entry_at(b, 2) + 16] ^= 0x01; }));
    add("damaged_direct_lite_count_overrun.lmpack",
        direct_with([](Bytes& b) { put_u32(b, u32_at(b, LITE_OFFSET), 5); }));
    add("damaged_direct_lite_price.lmpack", direct_with([](Bytes& b) {
            // The first lite record's price: after its id, seed and display name.
            const size_t lite = u32_at(b, LITE_OFFSET) + 4;
            const size_t name = b[lite + 8] | (b[lite + 9] << 8);
            b[lite + 10 + name] ^= 0x01;
        }));
    add("damaged_direct_unparsable_record.lmpack", direct_with([](Bytes& b) {
            // Replace record 1's body by a cut record stored raw, with a checksum that matches it.
            ByteWriter w;
            StonePackCodec::_write_stone_record(w, fx::make_stone(1), 13);
            const Bytes cut(w.data.begin(), w.data.end() - 4);
            const size_t e = record_entry_at(b, 1);
            put_u32(b, e + 4, static_cast<uint32_t>(b.size() - u32_at(b, 34)));
            put_u32(b, e + 8, static_cast<uint32_t>(cut.size()));
            put_u32(b, e + 12, static_cast<uint32_t>(cut.size()));
            put_u32(b, e + 16, StonePackCodec::_crc32(cut));
            b.insert(b.end(), cut.begin(), cut.end());
        }));

    {
        fx::Tables t = fx::tables_for(fx::iota_ids(3));
        t.templates[0].slots[0].bucket_weights.push_back({40, 1});
        add("refs_template_bucket_out_of_range.lmpack",
            StonePackCodec::_build_sections(t.keys, t.ids, t.contexts, t.templates, fx::pointers(fx::make_stones(3)), 4)
                .bytes);
    }
    {
        fx::Tables t = fx::tables_for(fx::iota_ids(3));
        t.contexts[0].templates.push_back({7, 1});
        add("refs_context_template_out_of_range.lmpack",
            StonePackCodec::_build_sections(t.keys, t.ids, t.contexts, t.templates, fx::pointers(fx::make_stones(3)), 4)
                .bytes);
    }
    {
        fx::Tables t = fx::tables_for(fx::iota_ids(3));
        t.ids[t.keys[0]].push_back(3000);
        add("refs_bucket_stone_missing.lmpack",
            StonePackCodec::_build_sections(t.keys, t.ids, t.contexts, t.templates, fx::pointers(fx::make_stones(3)), 4)
                .bytes);
    }
    add("damaged_direct_lite_index_out_of_range.lmpack",
        direct_with([](Bytes& b) { put_u32(b, record_entry_at(b, 3) + 20, 900); }));

    {
        ByteWriter w;
        for (int64_t n = 0; n < 3; ++n) StonePackCodec::_write_stone_record(w, fx::make_stone(n), n);
        add("record_stream.bin", w.data);
    }
    {
        // Values no writer of ours produces: unknown layer kinds, a crack with one point, crack
        // references to layers that do not exist, a block index past the grid.
        StoneRecord r = fx::record_of(fx::make_stone(2), 5);
        r.layers[0].layout_type = static_cast<lm::StoneLayerData::LayoutType>(200);
        r.layers[0].subtype = static_cast<lm::StoneLayerData::SeedSubtype>(9);
        r.layers[1].layout_type = lm::StoneLayerData::LayoutType::CRACK;
        r.layers[1].value_points.resize(1);
        r.outline_radii.assign(3, 6.5);
        r.sparse_block_stats.push_back({65535, 255, 255, 255, 255, {65535, 0}, {64999}});
        r.sparse_block_stats.push_back({3071, 1, 0, 0, 0, {99000 % 65536}, {}});
        ByteWriter w;
        StonePackCodec::_write_stone_record_from_record(w, r);
        add("record_strange_values.bin", w.data);
    }
    return out;
}

std::string category(const std::string& name) { return name.substr(0, name.find('_')); }

void expect_outcome(const std::string& name, const StonePackReadOutcome& o) {
    EXPECT_EQ(o.broken, "") << name;
    const std::string kind = category(name);
    if (kind == "valid" || kind == "refs") {
        EXPECT_TRUE(o.intact()) << name << ": " << o.bodies_ok << "/" << o.bodies << " bodies, " << o.stones_read << "/"
                                << o.stones_listed << " stones";
    } else if (kind == "damaged") {
        EXPECT_FALSE(o.intact()) << name;
    } else {
        EXPECT_EQ(kind, "record") << name;
    }
}

// Stones with little in them, so that every byte of their packs can be damaged in turn quickly.
std::vector<lm::StoneData> small_stones(int64_t count) {
    std::vector<lm::StoneData> stones = fx::make_stones(count);
    for (lm::StoneData& s : stones) {
        s.outline_radii.resize(6);
        s.layers.resize(2);
        int64_t kept = 0;
        for (auto& b : s.block_stats)
            if (b.has_jade_or_crack() && ++kept > 3) b = lm::StoneBlockStats{};
    }
    return stones;
}

// ---- Tests -----------------------------------------------------------------------------------------

TEST(StonePackCorpus, DISABLED_RegenerateCorpus) {
    const std::string dir = testing_support::fixture_path(CORPUS_DIR);
    ASSERT_TRUE(eng::FileSystem::make_dirs(dir));
    for (const std::string& old : eng::FileSystem::list_dir(dir)) eng::FileSystem::remove_file(eng::FileSystem::join(dir, old));
    for (const auto& [name, bytes] : corpus_cases())
        ASSERT_TRUE(eng::FileSystem::atomic_write(eng::FileSystem::join(dir, name), std::string(bytes.begin(), bytes.end())));
    for (const std::string& name : eng::FileSystem::list_dir(dir))
        if (name.size() > 4 && name.substr(name.size() - 4) == ".bak") eng::FileSystem::remove_file(eng::FileSystem::join(dir, name));
}

TEST(StonePackCorpus, CommittedSeedsAreReadAsTheirNamesSay) {
    const std::string dir = testing_support::fixture_path(CORPUS_DIR);
    const std::vector<std::string> names = eng::FileSystem::list_dir(dir);
    std::map<std::string, int> kinds;
    for (const std::string& name : names) {
        const auto bytes = eng::FileSystem::read_bytes(eng::FileSystem::join(dir, name));
        ASSERT_TRUE(bytes.has_value()) << name;
        expect_outcome(name, read(*bytes));
        ++kinds[category(name)];
    }
    EXPECT_GE(kinds["valid"], 4);
    EXPECT_GE(kinds["damaged"], 15);
    EXPECT_GE(kinds["refs"], 3);
    EXPECT_GE(kinds["record"], 2);
    EXPECT_EQ(names.size(), corpus_cases().size());
}

TEST(StonePackCorpus, GeneratorCasesStillMeanWhatTheirNamesSay) {
    for (const auto& [name, bytes] : corpus_cases()) expect_outcome(name, read(bytes));
}

TEST(StonePackCorpus, EveryTruncationOfASmallPackIsRefused) {
    for (const Bytes& pack : {fx::chunked_pack(small_stones(3), 2), fx::direct_pack(small_stones(2))}) {
        ASSERT_TRUE(read(pack, 0).intact());
        for (size_t length = 0; length < pack.size(); ++length) {
            const StonePackReadOutcome o = read_stone_pack_every_way(pack.data(), length, 0);
            EXPECT_FALSE(o.intact()) << length;
            EXPECT_EQ(o.broken, "") << length;
        }
    }
}

TEST(StonePackCorpus, SingleBitFlipsNeverBreakTheReader) {
    struct Layout {
        Bytes pack;
        size_t guarded_from;  // chunk table or record index: from here on every flip must be noticed
    };
    const Bytes chunked = fx::chunked_pack(small_stones(3), 2);
    const Bytes direct = fx::direct_pack(small_stones(2));
    for (const Layout& layout : {Layout{chunked, u32_at(chunked, CHUNK_TABLE_OFFSET)},
                                 Layout{direct, u32_at(direct, RECORD_INDEX_OFFSET)}}) {
        const Bytes& pack = layout.pack;
        const size_t payload_field = layout.pack == chunked ? PAYLOAD_OFFSET : 34;
        const std::map<int64_t, Bytes> original = record_bytes_of(pack);
        int64_t refused = 0;
        for (size_t at = 0; at < pack.size(); ++at) {
            for (int bit = 0; bit < 8; ++bit) {
                Bytes b = pack;
                b[at] ^= static_cast<uint8_t>(1u << bit);
                const StonePackReadOutcome o = read(b, 0);
                ASSERT_EQ(o.broken, "") << at << ":" << bit;
                const bool guarded = at < 14 || (at >= payload_field && at < payload_field + 4) ||
                                     at >= layout.guarded_from;
                // A flip there is refused, unless it leaves every stone exactly as it was (a frame
                // header bit that the decoder ignores, say).
                if (guarded && o.intact()) {
                    EXPECT_EQ(record_bytes_of(b), original) << "flip at byte " << at << " bit " << bit << " went unnoticed";
                }
                refused += !o.intact();
            }
        }
        EXPECT_GT(refused, static_cast<int64_t>(pack.size()) * 4);
    }
}

}  // namespace
