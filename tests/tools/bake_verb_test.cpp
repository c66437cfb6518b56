/*
 * Runs the tool's bake verb and judges it by exit code, the JSON report on stdout, the text on
 * stderr and the files left in a temporary directory. The three art tests bake into a fresh
 * directory first, then spoil one or two files and run again, so the second report has to name
 * exactly the spoiled ones. The out and err strings are shared by the runs of a test, so a report
 * has to be parsed before the next run.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "support/test_support.h"

namespace {

using testing_support::run_tool;
using testing_support::TempDir;

// Pads with one zero at most, so 3 gives stone_03_mask_256.png and 12 gives stone_12_mask_256.png.
// The width stays at two digits for 0 to 99, which covers the 0 to 31 used here.
std::string name_of(int i) { return "stone_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "_mask_256.png"; }

TEST(BakeVerb, SilhouettesMatchTheCommittedPicturesAndRebakingChangesNothing) {
    TempDir dir;
    std::string out, err;
    ASSERT_EQ(run_tool({"bake", "silhouettes", "--out", dir.path()}, &out, &err), 0) << err;
    const eng::Json first = eng::JsonReader::parse(out);
    ASSERT_TRUE(first.is_object()) << out;
    EXPECT_EQ(first["written"].size(), 32u);
    const std::string shipped = testing_support::source_dir() + "/assets/stone/variant_masks";
    for (int i = 0; i < 32; ++i) {
        const auto baked = eng::FileSystem::read_bytes(eng::FileSystem::join(dir.path(), name_of(i)));
        const auto committed = eng::FileSystem::read_bytes(eng::FileSystem::join(shipped, name_of(i)));
        // Has to stop the test here, because the next line dereferences both results.
        ASSERT_TRUE(baked && committed) << name_of(i);
        // Compares file bytes, not pixels: a change in how the PNG is encoded fails this too, even
        // if the picture looks the same.
        EXPECT_TRUE(*baked == *committed) << name_of(i) << " differs from the committed picture";
    }

    // Over an older picture: rewritten, and no backup is left behind.
    dir.write(name_of(3), "old");
    // The option is joined with an equals sign here and given as two arguments in the first run,
    // so both spellings are exercised.
    ASSERT_EQ(run_tool({"bake", "silhouettes", "--out=" + dir.path()}, &out, &err), 0) << err;
    const eng::Json second = eng::JsonReader::parse(out);
    // Only picture 3 was overwritten, so the 32 pictures must split into 1 written and 31
    // unchanged.
    EXPECT_EQ(second["written"], eng::Json::array({name_of(3)}));
    EXPECT_EQ(second["unchanged"].size(), 31u);
    // A backup next to the rewritten picture would make this 33.
    EXPECT_EQ(eng::FileSystem::list_dir(dir.path()).size(), 32u);
}

TEST(BakeVerb, StoneArtWritesEveryFileAndCheckNamesTheOnesThatDiffer) {
    TempDir dir;
    std::string out, err;
    ASSERT_EQ(run_tool({"bake", "stone-art", "--out", dir.path()}, &out, &err), 0) << err;
    const eng::Json baked = eng::JsonReader::parse(out);
    ASSERT_TRUE(baked.is_object()) << out;
    EXPECT_EQ(baked["written"].size(), 130u);
    const std::string sprite = "assets/stone/jade_sprites/Nuo_00.png";
    const std::string mask = "assets/stone/mask_coefficients/Se_07_128.png";
    const std::string lines = "assets/stone/crack_polylines/Lie_05.json";
    for (const std::string& f : {sprite, mask, lines, std::string("assets/vfx/scratch/sparks/spark_point_01.png")}) {
        EXPECT_TRUE(eng::FileSystem::exists(eng::FileSystem::join(dir.path(), f))) << f;
    }
    EXPECT_TRUE(eng::JsonReader::parse(*eng::FileSystem::read_file(eng::FileSystem::join(dir.path(), lines)))
                    .contains("polylines"));

    // A changed and a missing file fail the check by name; the check writes nothing.
    ASSERT_TRUE(eng::FileSystem::atomic_write(eng::FileSystem::join(dir.path(), sprite), "changed"));
    // One file is altered and another removed, so the report must keep the two kinds of trouble in
    // separate lists.
    ASSERT_TRUE(eng::FileSystem::remove_file(eng::FileSystem::join(dir.path(), mask)));
    EXPECT_EQ(run_tool({"bake", "stone-art", "--check", "--out", dir.path()}, &out, &err), 1);
    const eng::Json checked = eng::JsonReader::parse(out);
    ASSERT_TRUE(checked.is_object()) << out;
    // Counts the expected files, not those found: 129 are left on disk after the removal, yet 130
    // are checked.
    EXPECT_EQ(checked["checked"], 130);
    EXPECT_EQ(checked["differ"], eng::Json::array({sprite}));
    EXPECT_EQ(checked["missing"], eng::Json::array({mask}));
    EXPECT_NE(err.find(sprite), std::string::npos);
    // The removed mask is still absent, which shows that the check did not bake it again.
    EXPECT_FALSE(eng::FileSystem::exists(eng::FileSystem::join(dir.path(), mask)));
}

TEST(BakeVerb, JewelryArtWritesThePicturesTheCatalogueNamesAndFailsWithoutAny) {
    TempDir dir;
    std::string out, err;
    ASSERT_EQ(run_tool({"bake", "jewelry-art", "--out", dir.path()}, &out, &err), 0) << err;
    const eng::Json baked = eng::JsonReader::parse(out);
    ASSERT_TRUE(baked.is_object()) << out;
    EXPECT_EQ(baked["written"].size(), 18u);
    const std::string light = "assets/jewelry/hairpin_light.png";
    EXPECT_TRUE(eng::FileSystem::exists(eng::FileSystem::join(dir.path(), light)));
    ASSERT_TRUE(eng::FileSystem::atomic_write(eng::FileSystem::join(dir.path(), light), "changed"));
    // The bake just succeeded in the same directory, so the altered picture alone accounts for
    // this exit code.
    EXPECT_EQ(run_tool({"bake", "jewelry-art", "--check", "--out", dir.path()}, &out, &err), 1);
    EXPECT_EQ(eng::JsonReader::parse(out)["differ"], eng::Json::array({light}));

    // A catalogue whose blueprints name no product pictures has nothing to draw.
    TempDir root;
    root.write("config/craft_blueprints.json", R"({"blueprints": [{"id": 0, "name": "a"}]})");
    // The arguments are valid and the data is what fails, so the exit code is 1 and not the 2 used
    // for bad arguments.
    EXPECT_EQ(run_tool({"--data-root", root.path(), "bake", "jewelry-art"}, &out, &err), 1);
    EXPECT_NE(err.find("names product pictures"), std::string::npos) << err;
}

TEST(BakeVerb, BadArgumentsExitWithTwo) {
    // Options belong to particular targets: --check is refused for silhouettes and --contact-sheet
    // for both kinds of art. Stdout must stay empty, so a caller never takes a usage error for a
    // report.
    for (const auto& args : std::vector<std::vector<std::string>>{{"bake"},
                                                                  {"bake", "masks"},
                                                                  {"bake", "silhouettes", "--out"},
                                                                  {"bake", "silhouettes", "--size", "2"},
                                                                  {"bake", "silhouettes", "--check"},
                                                                  {"bake", "stone-art", "--contact-sheet"},
                                                                  {"bake", "stone-art", "silhouettes"},
                                                                  {"bake", "jewelry-art", "--contact-sheet", "x"}}) {
        std::string out, err;
        EXPECT_EQ(run_tool(args, &out, &err), 2) << args.back();
        EXPECT_TRUE(out.empty());
    }
}

}  // namespace
