// One entry point that drives every stone pack reader over arbitrary bytes: header test, index parse,
// split and compose, every stored body, every record by the full and the metric reader, lite records,
// and full stones. The libFuzzer target and the corpus tests both call it, so the corpus run in plain CI
// exercises exactly what the fuzzer does. It reports what it saw and any broken invariant.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "systems/runtime/stone_pack_codec.h"

namespace testing_support {

struct StonePackReadOutcome {
    bool header_ok = false;
    bool parsed = false;
    int64_t bodies = 0;     // stored chunks or records listed by the pack
    int64_t bodies_ok = 0;  // of those, the ones that verified and parsed whole
    int64_t stones_listed = 0;
    int64_t stones_read = 0;  // stones whose record came back (and, in a direct pack, whose lite record agrees)
    std::string broken;       // an invariant a reader broke; empty when none

    // Every listed stone reads back: what an undamaged pack gives.
    bool intact() const {
        return parsed && bodies > 0 && bodies_ok == bodies && stones_listed > 0 && stones_read == stones_listed;
    }
};

namespace stone_pack_fuzz_detail {

// Ids tried per pack, so that a table claiming billions of stones costs bounded time.
constexpr int64_t MAX_IDS = 4096;

inline void note(StonePackReadOutcome& out, const std::string& what) {
    if (out.broken.empty()) out.broken = what;
}

// Reads the bytes as a stream of stone records: the full and the metric reader must agree.
inline void read_as_records(const std::vector<uint8_t>& bytes, StonePackReadOutcome& out, int64_t max_full_stones) {
    lm::ByteReader full(bytes);
    for (int i = 0; i < 64 && full.remaining() > 0; ++i) {
        const int64_t start = full.pos;
        const lm::StoneRecord record = lm::StonePackCodec::_read_stone_record(full);
        lm::ByteReader metric(bytes);
        metric.seek(start);
        const lm::StoneMetricRecord m = lm::StonePackCodec::_read_stone_metric_record(metric);
        if (full.failed) {
            if (!metric.failed) note(out, "metric reader accepted a record the full reader refused");
            return;
        }
        if (metric.failed || metric.pos != full.pos || m.stone_id != record.stone_id ||
            m.purchase_price != record.purchase_price || m.true_value != record.true_value)
            note(out, "metric and full record readers disagree");
        if (i < max_full_stones) {
            // A decoded stone is then played with: whatever the record held, scratching, opening and
            // appraising it must stay inside its arrays.
            lm::StoneData stone = lm::StonePackCodec::_stone_from_record(record, nullptr);
            if (stone.block_stats.size() != 3072u) note(out, "decoded stone without a full block grid");
            stone.stamp_scratch_detailed({0.5f, 0.5f}, 0.08);
            stone.force_open();
            stone.raw_appraisal_range();
        }
        if (full.pos == start) return;
    }
}

inline void read_chunked(lm::StonePack& pack, StonePackReadOutcome& out, int64_t max_full_stones) {
    std::vector<int64_t> ids;
    for (const auto& c : pack.chunks) {
        ++out.bodies;
        const auto body = lm::StonePackCodec::_fetch_chunk_body(pack, c.index);
        if (body.ok() && body.raw.size() != static_cast<size_t>(c.raw_size)) note(out, "body of the wrong size passed");
        // Whole: it verifies, its records parse, and they carry exactly the ids its table entry promises.
        if (body.ok()) {
            const auto records = lm::StonePackCodec::_decode_chunk_records(pack, c.index);
            bool whole = records && static_cast<int64_t>(records->size()) == c.count;
            for (int64_t k = 0; whole && k < c.count; ++k) whole = records->count(c.first_id + k) > 0;
            out.bodies_ok += whole;
        }
        for (int64_t k = 0; k < c.count && static_cast<int64_t>(ids.size()) < MAX_IDS; ++k) ids.push_back(c.first_id + k);
    }
    out.stones_listed = static_cast<int64_t>(ids.size());
    const auto records = lm::StonePackCodec::decode_selected_stone_records_from_pack(pack, ids);
    const auto metrics = lm::StonePackCodec::decode_selected_stone_metric_records_from_pack(pack, ids);
    for (int64_t id : ids) {
        auto r = records.find(id);
        if (r == records.end()) continue;
        ++out.stones_read;
        auto m = metrics.find(id);
        if (m == metrics.end() || m->second.purchase_price != r->second.purchase_price)
            note(out, "metric records disagree with stone records");
    }
    for (int64_t i = 0; i < max_full_stones && i < static_cast<int64_t>(ids.size()); ++i) {
        const auto stone = lm::StonePackCodec::decode_stone_from_chunk(pack, ids[i], nullptr);
        if (static_cast<bool>(stone) != static_cast<bool>(records.count(ids[i])))
            note(out, "single and selected decodes disagree");
    }
    if (!lm::StonePackCodec::decode_selected_lite_records_from_direct_pack(pack, ids).empty())
        note(out, "a chunked pack answered lite records");
}

inline void read_direct(lm::StonePack& pack, StonePackReadOutcome& out, int64_t max_full_stones) {
    std::vector<int64_t> ids;
    for (const auto& e : pack.record_index) {
        ++out.bodies;
        const auto body = lm::StonePackCodec::_fetch_body(pack, e.offset, e.compressed_size, e.raw_size, e.crc32);
        // Whole: it verifies, parses, carries its entry's id and its lite index names the same stone.
        if (body.ok()) {
            lm::ByteReader reader(body.raw);
            const lm::StoneRecord record = lm::StonePackCodec::_read_stone_record(reader);
            const bool lite_ok = e.lite_index >= 0 && e.lite_index < static_cast<int64_t>(pack.market_lite.size()) &&
                                 pack.market_lite[e.lite_index].stone_id == e.stone_id;
            out.bodies_ok += !reader.failed && record.stone_id == e.stone_id && lite_ok;
        }
        if (static_cast<int64_t>(ids.size()) < MAX_IDS) ids.push_back(e.stone_id);
    }
    out.stones_listed = static_cast<int64_t>(ids.size());
    const auto metrics = lm::StonePackCodec::decode_selected_stone_metric_records_from_pack(pack, ids);
    const auto lites = lm::StonePackCodec::decode_selected_lite_records_from_direct_pack(pack, ids);
    for (int64_t id : ids) {
        auto m = metrics.find(id);
        auto l = lites.find(id);
        if (m != metrics.end() && l != lites.end() && l->second.purchase_price == m->second.purchase_price &&
            l->second.true_value == m->second.true_value)
            ++out.stones_read;
    }
    lm::StonePackCodec::decode_selected_stone_records_from_pack(pack, ids);
    for (int64_t i = 0; i < max_full_stones && i < static_cast<int64_t>(ids.size()); ++i)
        lm::StonePackCodec::decode_stone_from_chunk(pack, ids[i], nullptr);
    for (const auto& lite : pack.market_lite)
        if (lite.lite_index < 0 || lite.lite_index >= static_cast<int64_t>(pack.market_lite.size()))
            note(out, "lite record with a position outside its section");
}

}  // namespace stone_pack_fuzz_detail

// max_full_stones bounds how many full StoneData objects are built (the costly part).
inline StonePackReadOutcome read_stone_pack_every_way(const uint8_t* data, size_t size, int64_t max_full_stones = 8) {
    using lm::StonePackCodec;
    namespace d = stone_pack_fuzz_detail;
    StonePackReadOutcome out;
    const std::vector<uint8_t> bytes(data, data + size);
    const auto file_size = static_cast<int64_t>(size);

    const std::vector<uint8_t> head(bytes.begin(),
                                    bytes.begin() + std::min<int64_t>(file_size, StonePackCodec::MAX_HEADER_SIZE));
    const int64_t index_size = StonePackCodec::index_size_from_header(head, file_size);
    out.header_ok = index_size > 0;
    if (index_size > file_size) d::note(out, "index size beyond the file");

    if (const auto sections = StonePackCodec::split_pack_sections(bytes)) {
        if (sections->bucket_offset == StonePackCodec::HEADER_SIZE &&
            StonePackCodec::compose_pack_sections(sections->bucket, sections->context, sections->template_section,
                                                  sections->chunk, sections->payload) != bytes)
            d::note(out, "compose of a split changed the bytes");
        StonePackCodec::rebuild_pack_with_context_tables(bytes, {}, {});
    }

    std::optional<lm::StonePack> pack = StonePackCodec::parse_pack(bytes);
    out.parsed = pack.has_value();
    if (out.parsed && !out.header_ok) d::note(out, "parse accepted a pack whose header is refused");
    if (index_size > 0 && index_size <= file_size) {
        // More bytes never make a read fail: an index that parses from the leading bytes parses whole.
        const std::vector<uint8_t> lead(bytes.begin(), bytes.begin() + index_size);
        if (StonePackCodec::parse_pack_index(lead, file_size) && !pack) d::note(out, "the leading bytes parse, the file not");
    }
    if (pack) {
        if (pack->is_direct()) {
            d::read_direct(*pack, out, max_full_stones);
        } else {
            d::read_chunked(*pack, out, max_full_stones);
        }
    }
    d::read_as_records(bytes, out, max_full_stones > 0 ? 1 : 0);
    return out;
}

}  // namespace testing_support
