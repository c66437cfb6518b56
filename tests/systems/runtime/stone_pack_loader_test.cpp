// Pack loading: the fallback chain, the cache, the failure texts and their memory, the pack path rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "stone_pack_loader_fixture.h"

namespace {

using lm::StoneData;
using lm::StonePackLoader;
using lm::StoneValueTuning;
using lm::loader_fixture::Bytes;
using lm::loader_fixture::LoaderTest;
namespace fx = lm::pack_fixture;
namespace lf = lm::loader_fixture;
namespace fs = std::filesystem;

// Drives StonePackLoader through the synchronous market call and reads back its static state: the
// last error, and the path, format version and size of the pack that served. Tests write pack
// bytes to chosen paths, ask for a day 1 market and check whether stones came back and from which
// file. The loader keeps its cache and its remembered failures between calls, so a test that swaps
// files either clears them or counts on that memory. The path rules and has_pack are checked
// directly, without a market.
const eng::Json OLD_STREET = {{"id", "old_street"}};

class PackLoading : public LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        stones = fx::make_stones(9);
        // Both packs hold the same nine stones under three-bucket tables. The direct pack reports
        // format version 3 and the chunked one version 2, which lets a test tell them apart after
        // loading.
        direct = lf::direct_pack(lf::three_bucket_spec(fx::iota_ids(9, 100)), stones, fx::iota_ids(9, 100));
        chunked = lf::chunked_pack(lf::three_bucket_spec(fx::iota_ids(9)), stones);
    }
    std::vector<StoneData> market(const std::string& path = StonePackLoader::DEFAULT_PACK_PATH) {
        return StonePackLoader::generate_day_stones_from_pack(1, 230521, OLD_STREET, 0, path, &tuning);
    }

    std::vector<StoneData> stones;
    Bytes direct;
    Bytes chunked;
    StoneValueTuning tuning = StoneValueTuning::default_tuning();
};

TEST_F(PackLoading, MissingDefaultPackIsServedByTheFirstFallbackThatExists) {
    put(StonePackLoader::V4_PACK_PATH, chunked);
    put(StonePackLoader::LEGACY_PACK_PATH, direct);
    EXPECT_FALSE(market().empty());
    EXPECT_EQ(StonePackLoader::last_error(), "");
    EXPECT_EQ(StonePackLoader::last_loaded_pack_path(), StonePackLoader::V4_PACK_PATH);
    EXPECT_EQ(StonePackLoader::last_loaded_pack_format_version(), 2);
    EXPECT_EQ(StonePackLoader::last_loaded_pack_resident_bytes(), static_cast<int64_t>(chunked.size()));

    // The cache is not cleared here, and the V4 pack has already served. The switch to V5 shows
    // that a request for the default path walks the chain again instead of staying with the last
    // fallback that worked.
    put(StonePackLoader::V5_ECONOMY_PACK_PATH, direct);
    EXPECT_FALSE(market().empty());
    EXPECT_EQ(StonePackLoader::last_loaded_pack_path(), StonePackLoader::V5_ECONOMY_PACK_PATH);
    EXPECT_EQ(StonePackLoader::last_loaded_pack_format_version(), 3);
}

TEST_F(PackLoading, NoPackAtAllLeavesTheDefaultPacksReason) {
    put(StonePackLoader::V3_PACK_PATH, Bytes(10, 0));  // a fallback with a reason of its own
    EXPECT_TRUE(market().empty());
    // The zero-filled V3 file fails as well, but its reason must not replace that of the path
    // asked for.
    EXPECT_EQ(StonePackLoader::last_error(), std::string("pack missing: ") + StonePackLoader::DEFAULT_PACK_PATH);
    EXPECT_EQ(StonePackLoader::last_loaded_pack_path(), "");
    EXPECT_EQ(StonePackLoader::last_loaded_pack_format_version(), 0);
}

TEST_F(PackLoading, OtherPathsHaveNoFallback) {
    for (const char* path : {StonePackLoader::V5_ECONOMY_PACK_PATH, StonePackLoader::V4_PACK_PATH,
                             StonePackLoader::V3_PACK_PATH, StonePackLoader::LEGACY_PACK_PATH})
        put(path, direct);
    EXPECT_TRUE(market("data/stone_packs/other.lmpack").empty());
    EXPECT_EQ(StonePackLoader::last_error(), "pack missing: data/stone_packs/other.lmpack");
    EXPECT_EQ(StonePackLoader::last_loaded_pack_path(), "");
}

TEST_F(PackLoading, CachedPackServesWithoutTheFile) {
    put(StonePackLoader::DEFAULT_PACK_PATH, direct);
    const std::vector<StoneData> first = market();
    ASSERT_FALSE(first.empty());
    remove(StonePackLoader::DEFAULT_PACK_PATH);
    const std::vector<StoneData> second = market();
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(second[i].seed, first[i].seed);
    EXPECT_EQ(StonePackLoader::last_loaded_pack_path(), StonePackLoader::DEFAULT_PACK_PATH);
    EXPECT_EQ(StonePackLoader::last_loaded_pack_resident_bytes(), static_cast<int64_t>(direct.size()));
}

TEST_F(PackLoading, BrokenFilesGiveTheirReason) {
    Bytes wrong_magic = direct;
    wrong_magic[2] = 'X';
    Bytes no_buckets = chunked;  // a valid header over a bucket section that claims no bucket
    for (int i = 0; i < 4; ++i) no_buckets[34 + i] = 0;
    struct Case {
        const char* name;
        Bytes bytes;
        std::string reason;
    };
    // The reason names the stage that failed. The file cut to 48 bytes still fails at the header,
    // like the one cut to 20, while the zeroed bucket count passes the header and fails in
    // parsing.
    const std::vector<Case> cases = {
        {"empty", {}, "pack header invalid: "},
        {"short", Bytes(chunked.begin(), chunked.begin() + 20), "pack header invalid: "},
        {"wrong magic", wrong_magic, "pack header invalid: "},
        {"truncated", Bytes(direct.begin(), direct.begin() + 48), "pack header invalid: "},
        {"no buckets", no_buckets, "pack parse failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StonePackLoader::clear_cache();
        put(StonePackLoader::DEFAULT_PACK_PATH, c.bytes);
        EXPECT_TRUE(market().empty());
        EXPECT_EQ(StonePackLoader::last_error(), c.reason + StonePackLoader::DEFAULT_PACK_PATH);
    }
    StonePackLoader::clear_cache();
    remove(StonePackLoader::DEFAULT_PACK_PATH);
    // A directory at the pack's path exists but cannot be read as a file, which gives a third
    // reason. The last case's file has to go first, since no directory can be created over it.
    fs::create_directories(full(StonePackLoader::DEFAULT_PACK_PATH));
    EXPECT_TRUE(market().empty());
    EXPECT_EQ(StonePackLoader::last_error(), std::string("pack open failed: ") + StonePackLoader::DEFAULT_PACK_PATH);
}

TEST_F(PackLoading, FailedPackIsNotReadAgainUntilTheFileChanges) {
    const std::string path = StonePackLoader::DEFAULT_PACK_PATH;
    Bytes damaged = direct;
    damaged[2] = 'X';
    put(path, damaged);
    EXPECT_TRUE(market().empty());
    // Taken after the failed read, so this is the time the remembered failure belongs to. The
    // damaged and the good bytes have the same length, and only this time could tell the two files
    // apart.
    const auto stamp = fs::last_write_time(full(path));

    // Same size and time: the remembered failure stands, so the good bytes are not even looked at.
    put(path, direct);
    fs::last_write_time(full(path), stamp);
    EXPECT_TRUE(market().empty());
    EXPECT_EQ(StonePackLoader::last_error(), "pack header invalid: " + path);

    fs::last_write_time(full(path), stamp + std::chrono::seconds(5));
    EXPECT_FALSE(market().empty());
    EXPECT_EQ(StonePackLoader::last_error(), "");

    // A missing file is looked for again every time: a pack that appears is used.
    StonePackLoader::clear_cache();
    remove(path);
    EXPECT_TRUE(market().empty());
    put(path, direct);
    EXPECT_FALSE(market().empty());
}

TEST_F(PackLoading, HasPackLooksAtTheFallbacksOnlyForTheDefault) {
    EXPECT_FALSE(StonePackLoader::has_pack());
    // Three bytes are no valid pack, yet has_pack answers true: it looks for a file and not at its
    // contents, so true does not promise a market.
    put(StonePackLoader::LEGACY_PACK_PATH, Bytes(3, 1));
    EXPECT_TRUE(StonePackLoader::has_pack());
    EXPECT_TRUE(StonePackLoader::has_pack(StonePackLoader::LEGACY_PACK_PATH));
    EXPECT_FALSE(StonePackLoader::has_pack(StonePackLoader::V4_PACK_PATH));
}

TEST_F(PackLoading, OnlyPlainPackFilesInsideThePackFolderAreAllowed) {
    put("elsewhere/x.lmpack", direct);
    fs::create_symlink(fs::path(root.path()) / "elsewhere" / "x.lmpack",
                       full("data/stone_packs/link.lmpack"));
    fs::create_directory_symlink(fs::path(root.path()) / "elsewhere", full("data/stone_packs/dir"));
    struct Case {
        std::string path;
        bool allowed;
    };
    // Nothing is put at the two allowed paths, so the answer does not depend on a pack being
    // there. The two links do exist and lead to a valid pack outside the folder, which a check of
    // the text alone would let through. Dot parts and doubled slashes are refused even where they
    // would resolve inside the folder.
    const std::vector<Case> cases = {
        {StonePackLoader::DEFAULT_PACK_PATH, true},
        {"data/stone_packs/sub/extra.lmpack", true},
        {"data/stone_packs/.lmpack", false},
        {"data/stone_packs/a.lmpack.bak", false},
        {"data/stone_packs/a.LMPACK", false},
        {"data/stone_packs/../a.lmpack", false},
        {"data/stone_packs/./a.lmpack", false},
        {"data/stone_packs//a.lmpack", false},
        {"data/stone_packs/link.lmpack", false},
        {"data/stone_packs/dir/x.lmpack", false},
        {"config/a.lmpack", false},
        {"/etc/a.lmpack", false},
        {full(StonePackLoader::DEFAULT_PACK_PATH), false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(StonePackLoader::is_allowed_pack_path(c.path), c.allowed) << c.path;
}

}  // namespace
