/*
 * Runs "pack info" on pack files and checks its report: JSON with header, sections and counts for
 * a sound pack, exit code 1 with a one-line reason for a damaged one. Most packs are fixtures
 * found through corpus(). Two more are made in memory with the codec, written to a temporary
 * folder and run against a time limit. Wrong arguments exit with 2, which keeps them apart from a
 * bad pack.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "support/test_support.h"
#include "systems/runtime/stone_pack_codec.h"

namespace {

using testing_support::run_tool;

std::string corpus(const std::string& name) { return testing_support::fixture_path("stone_packs/corpus/" + name); }

TEST(PackVerb, InfoPrintsHeaderSectionsAndCountsOfASoundPack) {
    // The field bodies is compared with the number of checksums the tool checked. A chunked pack
    // has one body per chunk, so 6 stones give 2; a direct pack has one per stone, so 4 stones
    // give 4. The direct layout also has a sixth section and a header 4 bytes longer.
    struct Case {
        const char* file;
        const char* layout;
        int64_t header_size, sections, stones, bodies;
    };
    const Case cases[] = {{"valid_chunked.lmpack", "chunked", 34, 5, 6, 2},
                          {"valid_direct.lmpack", "direct", 38, 6, 4, 4},
                          {"valid_chunk_stored_raw.lmpack", "chunked", 34, 5, 2, 1}};
    for (const Case& c : cases) {
        std::string out, err;
        ASSERT_EQ(run_tool({"pack", "info", corpus(c.file)}, &out, &err), 0) << c.file << ": " << err;
        EXPECT_EQ(err, "") << c.file;
        const eng::Json info = eng::JsonReader::parse(out);
        ASSERT_TRUE(info.is_object()) << out;
        EXPECT_EQ(info["layout"], c.layout);
        EXPECT_EQ(info["header"]["header_size"], c.header_size);
        EXPECT_EQ(info["header"]["schema_hash"], 637932041);
        // The count is asserted before the first section is read by index.
        ASSERT_EQ(info["sections"].size(), static_cast<size_t>(c.sections));
        EXPECT_EQ(info["sections"][0]["offset"], c.header_size);
        // The sections tile the file from the header to its end.
        int64_t at = c.header_size;
        for (const auto& s : info["sections"]) {
            EXPECT_EQ(s["offset"], at) << c.file << " " << s["name"];
            // Each section must begin where the one before it ended. A gap or an overlap fails at
            // the next offset, and bytes left over at the end fail against the file length after
            // the loop.
            at += s["bytes"].get<int64_t>();
        }
        EXPECT_EQ(at, eng::FileSystem::file_length(corpus(c.file)));
        EXPECT_EQ(info["counts"]["stones"], c.stones);
        EXPECT_EQ(info["crc"]["checked"], c.bodies);
    }
}

TEST(PackVerb, DamagedPacksFailWithOneLineReason) {
    // The reason is only a piece of the expected message, searched for anywhere in it, so the
    // words around it may change without breaking the case.
    struct Case {
        const char* file;
        const char* reason;
    };
    // The cases go from the header through section offsets, chunk and record bodies to references
    // between sections, and end with a file that is no pack and one that does not exist. A new
    // check in the reader needs a case here whose damage gets past the checks before it.
    const Case cases[] = {
        {"damaged_short_header.lmpack", "shorter than a pack header"},
        {"damaged_magic.lmpack", "not a stone pack"},
        {"damaged_version.lmpack", "LMP1 pack with format version 3"},
        {"damaged_schema.lmpack", "schema tag 637932040"},
        {"damaged_compression_mode.lmpack", "compression mode 1"},
        {"damaged_equal_offsets.lmpack", "section offsets do not increase"},
        {"damaged_payload_past_end.lmpack", "lies past the end of the file"},
        {"damaged_bucket_count_overrun.lmpack", "bucket section is empty or runs past the end"},
        {"damaged_no_templates.lmpack", "template section is empty"},
        {"damaged_chunk_crc.lmpack", "chunk 1 (stones 4..5): checksum mismatch"},
        {"damaged_chunk_raw_size_huge.lmpack", "larger than a reader accepts"},
        {"damaged_chunk_raw_size_off_by_one.lmpack", "decompresses to the wrong size"},
        {"damaged_truncated_payload.lmpack", "runs past the end of the file"},
        {"damaged_chunk_record_cut.lmpack", "record 1 does not parse"},
        {"damaged_direct_record_crc.lmpack", "record of stone 16: checksum mismatch"},
        {"damaged_direct_unparsable_record.lmpack", "record of stone 13: does not parse"},
        {"damaged_direct_lite_price.lmpack", "lite record gives another price"},
        {"refs_template_bucket_out_of_range.lmpack", "names bucket 40 of 1"},
        {"refs_context_template_out_of_range.lmpack", "names template 7 of 1"},
        {"refs_bucket_stone_missing.lmpack", "names stone 3000"},
        {"record_stream.bin", "not a stone pack"},
        {"no_such_file.lmpack", "no such file"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(run_tool({"pack", "info", corpus(c.file)}, &out, &err), 1) << c.file;
        EXPECT_EQ(out, "") << c.file;
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the message begins with the verb and the path.
        EXPECT_EQ(err.rfind("lumatra-tool pack info: " + corpus(c.file) + ": ", 0), 0u) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.file << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST(PackVerb, LiteRecordOrBodiesThatCannotBeTrustedAreRefusedQuickly) {
    testing_support::TempDir dir;
    using lm::StonePackCodec;
    // A missing fixture makes value() throw, which fails the test here instead of letting it go on
    // with an empty pack.
    const std::vector<uint8_t> direct = eng::FileSystem::read_bytes(corpus("valid_direct.lmpack")).value();
    const StonePackCodec::Header h = StonePackCodec::read_header(direct, static_cast<int64_t>(direct.size()));
    std::vector<uint8_t> seed_flipped = direct;
    // Flipping one bit is certain to change the seed, while the length and all other bytes stay
    // those of the valid pack. The refusal must then come from comparing the lite record with the
    // full one.
    seed_flipped[static_cast<size_t>(h.offsets[3]) + 4 + 4] ^= 0x01;  // the first lite record's seed
    dir.write("lite_seed.lmpack", std::string(seed_flipped.begin(), seed_flipped.end()));

    // A bomb: hundreds of chunks of one tiny stored frame, each claiming 64 MiB.
    const std::vector<uint8_t> chunked = eng::FileSystem::read_bytes(corpus("valid_chunked.lmpack")).value();
    // The first three sections are borrowed from a valid pack, so only the chunk table and the
    // payload are unusual.
    const auto sections = StonePackCodec::split_pack_sections(chunked);
    ASSERT_TRUE(sections.has_value());
    const std::vector<uint8_t> zeros(static_cast<size_t>(StonePackCodec::MAX_RAW_BODY_BYTES), 0);
    const std::vector<uint8_t> stored = StonePackCodec::_store_body(zeros);
    // The checksum is taken over the raw zeros and the claimed size is the largest one allowed, so
    // a chunk looked at alone is in order. Only the sum over all chunks gives the pack away.
    const uint32_t crc = StonePackCodec::_crc32(zeros);
    std::vector<lm::StonePack::ChunkEntry> entries;
    for (int64_t k = 0; k < 400; ++k) {
        // Chunk k starts at stone k * 16, so the stone ranges follow each other without overlap,
        // while every entry points at the same stored bytes. 400 entries of 67108864 raw bytes
        // claim 26843545600 in all, the number the message below must name.
        entries.push_back({k, k * 16, 16, 0, static_cast<int64_t>(stored.size()), StonePackCodec::MAX_RAW_BODY_BYTES, crc});
    }
    const std::vector<uint8_t> bomb = StonePackCodec::compose_pack_sections(
        sections->bucket, sections->context, sections->template_section, StonePackCodec::write_chunk_table(entries), stored);
    dir.write("bomb.lmpack", std::string(bomb.begin(), bomb.end()));

    const std::pair<const char*, const char*> cases[] = {
        {"lite_seed.lmpack", ": its lite record gives another seed (lite record 0)"},
        {"bomb.lmpack", "its bodies claim 26843545600 raw bytes in all, larger than a reader accepts"},
    };
    for (const auto& [file, reason] : cases) {
        std::string out, err;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(run_tool({"pack", "info", dir.file(file)}, &out, &err), 1) << file;
        // The limit shows that the claimed total is refused before the bodies are unpacked;
        // expanding all 400 would take far longer than this.
        EXPECT_LT(std::chrono::steady_clock::now() - start, testing_support::time_limit(std::chrono::milliseconds(1000)));
        EXPECT_NE(err.find(reason), std::string::npos) << err;
    }
}

TEST(PackVerb, BadArgumentsExitWithTwo) {
    // The files "a" and "b" need not exist: a missing file would give 1, so the 2 shows that the
    // arguments are refused before anything is opened. In the last case "--json" must not be taken
    // for a file name.
    const std::vector<std::vector<std::string>> cases = {
        {"pack"}, {"pack", "info"}, {"pack", "info", "a", "b"}, {"pack", "frob", "x"}, {"pack", "info", "--json"}};
    for (const auto& args : cases) {
        std::string out;
        EXPECT_EQ(run_tool(args, &out), 2) << args.back();
        EXPECT_EQ(out, "") << args.back();
    }
}

}  // namespace
