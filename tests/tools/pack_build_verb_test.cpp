/*
 * Runs the tool's "pack build" verb through run_tool and judges it by its exit code, its two
 * output streams and the files it leaves: 0 with JSON metrics for a build, 2 for bad arguments, 1
 * for a target that cannot be written. Packs built in a temporary folder are read back as raw
 * bytes and compared. The last test builds nothing: it opens the pack kept in the source tree,
 * first through "pack info" and then directly with the builder's check and the codec.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "systems/runtime/stone_pack_builder.h"
#include "systems/runtime/stone_pack_codec.h"
#include "support/test_support.h"

namespace {

using testing_support::run_tool;
using testing_support::TempDir;

const std::string SHIPPED_PACK =
    testing_support::source_dir() + "/data/stone_packs/jade_stone_pool_pc_expanded_v3.lmpack";

// A file that cannot be read gives the same empty vector as an empty file. The build test
// therefore asserts that its first pack has bytes before comparing, or two missing packs would
// count as equal.
std::vector<uint8_t> read(const std::string& path) {
    const auto bytes = eng::FileSystem::read_bytes(path);
    return bytes ? *bytes : std::vector<uint8_t>{};
}

TEST(PackBuildVerb, SameOptionsWriteIdenticalPacksThatPackInfoAccepts) {
    TempDir dir;
    for (const std::string builder : {"direct", "pack"}) {
        // Both runs share every option, the trace path included, and differ only in --out, so a
        // difference between the packs must come from the build itself.
        const std::vector<std::string> common = {"pack", "build", "--builder", builder, "--days", "2", "--runs", "1",
                                                 "--seed", "77", "--trace", dir.file(builder + ".trace")};
        std::string out_a, out_b, err;
        std::vector<std::string> a = common, b = common;
        a.insert(a.end(), {"--out", dir.file(builder + "_a.lmpack")});
        b.insert(b.end(), {"--out", dir.file(builder + "_b.lmpack")});
        ASSERT_EQ(run_tool(a, &out_a, &err), 0) << err;
        ASSERT_EQ(run_tool(b, &out_b, &err), 0) << err;

        const std::vector<uint8_t> first = read(dir.file(builder + "_a.lmpack"));
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first, read(dir.file(builder + "_b.lmpack"))) << builder;
        // Equal metrics mean that nothing tied to one run, such as the output path, may be printed
        // there.
        EXPECT_EQ(out_a, out_b);
        // The tag of the layout follows two leading bytes, so it is cut from positions 2 to 5.
        EXPECT_EQ(std::string(first.begin() + 2, first.begin() + 6), builder == "direct" ? "LMP3" : "LMP1");

        const eng::Json metrics = eng::JsonReader::parse(out_a);
        ASSERT_TRUE(metrics.is_object()) << out_a;
        EXPECT_EQ(metrics["pack_bytes"], static_cast<int64_t>(first.size()));
        EXPECT_GT(metrics["canonical_stones"].get<int64_t>(), 0);
        EXPECT_EQ(metrics["context_count"], 2 * 11);  // two day buckets, supplier levels 0..10

        std::string info;
        EXPECT_EQ(run_tool({"pack", "info", dir.file(builder + "_a.lmpack")}, &info, &err), 0) << err;
        const auto trace = eng::FileSystem::read_file(dir.file(builder + ".trace"));
        ASSERT_TRUE(trace);
        // Position 0 means the trace opens with this line; 22 markets match the 2 * 11 contexts at
        // one run each.
        EXPECT_EQ(trace->find("[0ms] start markets=22\n"), 0u) << *trace;
        EXPECT_NE(trace->find("] sections bytes="), std::string::npos);
    }
}

TEST(PackBuildVerb, BadArgumentsExitWithTwoAndWriteNothing) {
    TempDir dir;
    const std::string out = dir.file("x.lmpack");
    // The cases that name a target share one path, so the single check after the loop covers them
    // all.
    const std::vector<std::vector<std::string>> cases = {
        {"pack", "build"},
        {"pack", "build", "--out"},
        {"pack", "build", "--out", out, "--builder", "zip"},
        {"pack", "build", "--out", out, "--days", "0"},
        {"pack", "build", "--out", out, "--runs", "zero"},
        {"pack", "build", "--out", out, "--representatives", "0"},
        {"pack", "build", "--out", out, "--key-mode", "fancy"},
        {"pack", "build", "--out", out, "--field", "no_such_field"},
        {"pack", "build", "--out", out, "--colour"},
        {"pack", "build", "--out", out, "extra"},
    };
    for (const auto& args : cases) {
        std::string stdout_text, err;
        EXPECT_EQ(run_tool(args, &stdout_text, &err), 2) << args.back();
        EXPECT_EQ(stdout_text, "");
    }
    EXPECT_FALSE(eng::FileSystem::exists(out));
}

TEST(PackBuildVerb, UnwritableTargetFailsWithOne) {
    TempDir dir;
    // A path below a plain file cannot be created whatever rights the user has, so the write fails
    // on every machine.
    dir.write("plain_file", "not a folder");
    std::string out, err;
    EXPECT_EQ(run_tool({"pack", "build", "--out", dir.file("plain_file/x.lmpack"), "--days", "1", "--runs", "1"},
                       &out, &err),
              1);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
}

TEST(ShippedStonePack, IsASoundDirectPackForEveryDayAndSupplierLevelOfTheDefaultField) {
    std::string out, err;
    ASSERT_EQ(run_tool({"pack", "info", SHIPPED_PACK}, &out, &err), 0) << err;
    const std::vector<uint8_t> bytes = read(SHIPPED_PACK);
    // The check answers with its complaint as text; an empty string means it found none.
    EXPECT_EQ(lm::StonePackBuilder::check_pack_bytes(bytes), "");
    const auto pack = lm::StonePackCodec::parse_pack(bytes);
    ASSERT_TRUE(pack);
    EXPECT_TRUE(pack->is_direct());
    for (int64_t day = 1; day <= 6; ++day)
        for (int64_t supplier = 0; supplier <= 11; ++supplier) {
            // Contexts are keyed by the day's bucket, not by the day itself, so the loop asks for
            // each day the way a lookup has to.
            const std::string key =
                lm::StonePackCodec::context_key("old_street", lm::StonePackCodec::day_bucket(day), supplier);
            EXPECT_EQ(pack->contexts.count(key), 1u) << key;
        }
    EXPECT_GE(pack->record_index.size(), 1000u);
}

}  // namespace
