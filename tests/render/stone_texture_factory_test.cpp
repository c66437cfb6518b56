/*
 * Checks how a stone's seed and tier choose its shell texture, silhouette and tint, and how the
 * static caches behind them are filled, trimmed and released. Texture equality means the same
 * cached object, so the tests hold old handles to tell a cache hit from a reload and compare bytes
 * where only the content matters. Failed loads are cached too, which is why tests that change the
 * files or the resource root also clear the caches. Later tests cover the material's default
 * inputs, the frame by frame warm-ups and the CPU painter.
 */
#include "render/stone_texture_factory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/stone_data.h"
#include "engine/core/file_system.h"
#include "engine/core/png_codec.h"
#include "engine/core/scheduler.h"
#include "render/stone_render_cache.h"
#include "render/stone_shell_shader.h"
#include "support/test_support.h"
#include "systems/runtime/stone_generator.h"
#include "systems/runtime/stone_variant_mask_library.h"

namespace {

using eng::Color;
using eng::Texture;
using lm::StoneData;
using lm::StoneTextureFactory;

// Sets only the two fields that select a shell and leaves the rest at their defaults, which is
// cheaper than generating a stone and lets a test choose values such as negative seeds.
StoneData stone_with(int64_t seed, int64_t tier) {
    StoneData s;
    s.seed = seed;
    s.base_tier = tier;
    return s;
}

// Points the resource root at a scratch folder for one test and puts everything back afterwards.
class ResourceRootSwap {
public:
    // The old root is saved before the swap. The caches are cleared after it, so that textures
    // already loaded from the real root cannot answer for files the scratch folder does not have.
    ResourceRootSwap() : _old(eng::FileSystem::resource_root()) {
        eng::FileSystem::set_resource_root(_dir.path());
        StoneTextureFactory::clear_runtime_caches();
    }
    // The root is put back while the scratch folder still exists, since members are destroyed only
    // after this body. Clearing afterwards drops both the textures and the remembered failures of
    // the scratch root.
    ~ResourceRootSwap() {
        eng::FileSystem::set_resource_root(_old);
        StoneTextureFactory::clear_runtime_caches();
    }
    // Copies from the saved root to the same relative path, making the parent folders first
    // because copy_file does not. Copying the same file twice throws, as copy_file refuses an
    // existing target by default.
    void copy_in(const std::string& relative) const {
        const std::filesystem::path to = std::filesystem::path(_dir.path()) / relative;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(std::filesystem::path(_old) / relative, to);
    }
    const std::string& path() const { return _dir.path(); }

private:
    testing_support::TempDir _dir;
    // Serves both as the root to restore and as the source for copy_in.
    std::string _old;
};

// Clears the static caches on both sides of a test, so counts start at zero and nothing carries
// over to the next one.
class StoneShellCaches : public ::testing::Test {
protected:
    void SetUp() override { StoneTextureFactory::clear_runtime_caches(); }
    void TearDown() override { StoneTextureFactory::clear_runtime_caches(); }
};

TEST(StoneShellTint, SeedAndBaseTierPickTheShellColourAndVariant) {
    // The tint uses floor(seed / 16) modulo the length of the tier's list, the variant uses the
    // seed modulo 32. Both must round down and not towards zero, or negative seeds would give a
    // negative index. For seed 100, 100 - 3 * 32 = 4 is the variant.
    const struct {
        int64_t seed;
        int64_t tier;
        int palette;
        int64_t variant;
    } cases[] = {
        {100, 2, 0, 4},  // floor(100 / 16) = 6, 6 mod 6 = 0
        {37, 0, 5, 5},   // floor(37 / 16) = 2: third entry of the tier 0 list
        {-1, 2, 7, 31},  // floor(-1 / 16) = -1, mod 6 = 5; variant -1 mod 32
        {-17, 1, 4, 15}, // floor(-17 / 16) = -2, mod 4 = 2
        {37, -3, 5, 5},  // tiers below 0 use the tier 0 list
        {100, 9, 2, 4},  // tiers above 4 use the tier 4 list: 6 mod 5 = 1
    };
    for (const auto& c : cases) {
        const StoneData s = stone_with(c.seed, c.tier);
        EXPECT_EQ(StoneTextureFactory::outer_tint_for_stone(s), StoneTextureFactory::OUTER_PALETTE[c.palette])
            << "seed " << c.seed << " tier " << c.tier;
        EXPECT_EQ(StoneTextureFactory::variant_index_for_stone(&s), c.variant) << "seed " << c.seed;
    }
    EXPECT_EQ(StoneTextureFactory::OUTER_PALETTE[0], Color(0.58, 0.54, 0.47));
    EXPECT_EQ(StoneTextureFactory::OUTER_PALETTE[5], Color(0.78, 0.72, 0.64));
    // A null stone falls back to variant 0 instead of failing.
    EXPECT_EQ(StoneTextureFactory::variant_index_for_stone(nullptr), 0);
    // The path wraps its index as well: -1 becomes 31.
    EXPECT_EQ(StoneTextureFactory::variant_path(-1), "assets/stone/variants/stone_31.png");
}

// Seeds 100 and 132 are both 4 modulo 32, but floor(132 / 16) = 8 and 8 mod 6 = 2, where seed 100
// gives entry 0. So the pictures are shared while the tint tells the stones apart.
TEST_F(StoneShellCaches, SeedsThirtyTwoApartShareShellAndSilhouetteButNotTint) {
    const StoneData a = stone_with(100, 2);
    const StoneData b = stone_with(132, 2);
    const Texture shell = StoneTextureFactory::variant_for_stone(&a);
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell.width(), 512);
    EXPECT_EQ(shell.height(), 384);
    EXPECT_EQ(StoneTextureFactory::variant_for_stone(&b), shell);
    EXPECT_EQ(StoneTextureFactory::create_logic_silhouette_texture(a),
              StoneTextureFactory::create_logic_silhouette_texture(b));
    EXPECT_NE(StoneTextureFactory::outer_tint_for_stone(a), StoneTextureFactory::outer_tint_for_stone(b));
}

TEST_F(StoneShellCaches, LogicSilhouetteIsTheVariantsBakedScratchableArea) {
    const StoneData stone = lm::StoneGenerator::generate_stone(100);
    const Texture t = StoneTextureFactory::create_logic_silhouette_texture(stone);
    ASSERT_TRUE(t);
    EXPECT_EQ(t.width(), 256);
    EXPECT_EQ(t.height(), 192);
    EXPECT_EQ(t.image()->format(), eng::PixelFormat::L8);
    // Seed 100 maps to variant 4, so the texture must hold that record's mask byte for byte, one
    // byte per cell of the 256 by 192 grid.
    const auto record = lm::StoneVariantMaskLibrary::data_for_variant(4);
    ASSERT_TRUE(record);
    EXPECT_EQ(t.image()->bytes(), record->scratchable_mask);
}

TEST(StoneShellSilhouetteFallback, WithoutBakedMasksTheStonesOwnMaskIsCutOrPaddedToTheGrid) {
    // The mask library keeps its own state, which clearing the texture factory's caches is not
    // relied on to reset. Without this, masks found by an earlier test could still count as
    // present under the empty root.
    lm::StoneVariantMaskLibrary::reset_for_tests();
    {
        ResourceRootSwap root;  // no baked masks there
        ASSERT_FALSE(lm::StoneVariantMaskLibrary::has_baked_assets());
        StoneData shorter = stone_with(7, 2);
        // 300 bytes cover one row of 256 and 44 cells of the next; the remaining cells must read
        // as 0.
        shorter.scratchable_mask.assign(300, 255);
        const auto bytes = StoneTextureFactory::create_logic_silhouette_texture(shorter).image()->bytes();
        ASSERT_EQ(bytes.size(), 256u * 192u);
        EXPECT_EQ(std::count(bytes.begin(), bytes.begin() + 300, 255), 300);
        EXPECT_EQ(std::count(bytes.begin() + 300, bytes.end(), 0), static_cast<long>(bytes.size() - 300));

        StoneData longer = stone_with(8, 2);
        // 50 bytes more than the 49152 cells of the grid; the surplus must be dropped.
        longer.scratchable_mask.assign(256 * 192 + 50, 255);
        const auto full = StoneTextureFactory::create_logic_silhouette_texture(longer).image()->bytes();
        EXPECT_EQ(full, std::vector<uint8_t>(256 * 192, 255));
    }
    // Done after the inner block, when the real root is back, so that later tests look for the
    // baked masks there.
    lm::StoneVariantMaskLibrary::reset_for_tests();
}

TEST_F(StoneShellCaches, TrimKeepsListedVariantsAndEdgeTileAndReleaseDropsEverything) {
    std::vector<Texture> before;
    for (int i = 0; i < 32; ++i) before.push_back(StoneTextureFactory::variant_texture(i));
    std::vector<Texture> silhouettes;
    // Seeds 0 to 31 map to variants 0 to 31, so each call fills a different silhouette entry.
    for (int i = 0; i < 32; ++i) silhouettes.push_back(StoneTextureFactory::create_logic_silhouette_texture(stone_with(i, 2)));
    const Texture edge = StoneTextureFactory::scratch_edge_tile();
    const Texture open = StoneTextureFactory::open_scratch_mask();
    ASSERT_TRUE(edge);
    EXPECT_EQ(StoneTextureFactory::cached_variant_count_for_tests(), 32);

    // The keep list takes unwrapped indices: 33 stands for variant 1 and -1 for variant 31.
    StoneTextureFactory::clear_runtime_caches({33, -1});
    // Counted before the lookups below, which would load missing entries and raise the numbers.
    EXPECT_EQ(StoneTextureFactory::cached_variant_count_for_tests(), 2);
    EXPECT_EQ(StoneTextureFactory::cached_silhouette_count_for_tests(), 2);
    EXPECT_EQ(StoneTextureFactory::variant_texture(1), before[1]);
    EXPECT_EQ(StoneTextureFactory::variant_texture(31), before[31]);
    EXPECT_EQ(StoneTextureFactory::create_logic_silhouette_texture(stone_with(1, 2)), silhouettes[1]);
    EXPECT_EQ(StoneTextureFactory::scratch_edge_tile(), edge);
    const Texture reloaded = StoneTextureFactory::variant_texture(2);
    // A dropped variant comes back as a new object with the same pixels, which proves that it was
    // evicted and reloaded.
    EXPECT_NE(reloaded, before[2]);
    EXPECT_EQ(reloaded.image()->bytes(), before[2].image()->bytes());
    // The constant masks are made again with the same content.
    const Texture open_again = StoneTextureFactory::open_scratch_mask();
    EXPECT_NE(open_again, open);
    EXPECT_EQ(open_again.image()->bytes(), open.image()->bytes());

    // Without a keep list the release is complete and takes the edge tile too, unlike the trim
    // above.
    StoneTextureFactory::clear_runtime_caches();
    EXPECT_EQ(StoneTextureFactory::cached_variant_count_for_tests(), 0);
    EXPECT_EQ(StoneTextureFactory::cached_silhouette_count_for_tests(), 0);
    EXPECT_NE(StoneTextureFactory::variant_texture(1), before[1]);
    EXPECT_NE(StoneTextureFactory::scratch_edge_tile(), edge);
}

TEST_F(StoneShellCaches, WarmingLoadsEachMissingVariantOnceAndKeepsWhatIsCached) {
    const Texture held = StoneTextureFactory::variant_texture(5);
    // Six entries name just two variants, and 5 is already loaded, so only variant 6 is left to
    // fetch.
    StoneTextureFactory::warm_variants({5, 37, 6, 6, 38, -26});
    // 37 and -26 are 5 and 6 again; 38 is 6.
    EXPECT_EQ(StoneTextureFactory::cached_variant_count_for_tests(), 2);
    // The same handle as before: warming must not replace a texture that others may already hold.
    EXPECT_EQ(StoneTextureFactory::variant_texture(5), held);
    const Texture warmed = StoneTextureFactory::variant_texture(6);
    ASSERT_TRUE(warmed);
    // The warmed picture is compared with a direct load from its path, so the two ways of loading
    // must give the same bytes.
    EXPECT_EQ(warmed.image()->bytes(), Texture::load(StoneTextureFactory::variant_path(6)).image()->bytes());
    // An empty list loads nothing and also evicts nothing.
    StoneTextureFactory::warm_variants({});
    EXPECT_EQ(StoneTextureFactory::cached_variant_count_for_tests(), 2);
}

TEST(StoneShellMissingFiles, MissingVariantAndEdgeTileAreNotProbedAgainBeforeARelease) {
    ResourceRootSwap root;
    testing_support::LogCapture log;
    EXPECT_FALSE(StoneTextureFactory::variant_texture(3));
    EXPECT_FALSE(StoneTextureFactory::scratch_edge_tile());
    // The files arrive, but the failures are remembered.
    root.copy_in("assets/stone/variants/stone_03.png");
    root.copy_in("assets/stone/scratch_edge_tile.png");
    // Index 35 wraps to 3, so it meets the remembered failure of variant 3 although the number
    // itself was never asked for.
    EXPECT_FALSE(StoneTextureFactory::variant_texture(35));
    EXPECT_FALSE(StoneTextureFactory::scratch_edge_tile());
    // A trim keeps the memory; only a full release forgets it. Warming does not probe it again either.
    StoneTextureFactory::clear_runtime_caches({3});
    StoneTextureFactory::warm_variants({3});
    EXPECT_FALSE(StoneTextureFactory::variant_texture(3));
    // Only from here on may the files copied in above be found.
    StoneTextureFactory::clear_runtime_caches();
    EXPECT_TRUE(StoneTextureFactory::variant_texture(3));
    EXPECT_TRUE(StoneTextureFactory::scratch_edge_tile());
}

TEST_F(StoneShellCaches, FreshMaterialIsClosedAndCarriesTheStonesInputs) {
    const StoneData stone = stone_with(100, 2);
    const eng::MaterialRef m = StoneTextureFactory::create_stone_material(stone);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->has_shader());
    // Seed 100 selects variant 4, and the material must carry the cached texture itself, not a
    // copy.
    EXPECT_EQ(m->get_texture("shell_variant"), StoneTextureFactory::variant_texture(4));
    EXPECT_EQ(m->get_texture("scratch_edge_tex"), StoneTextureFactory::scratch_edge_tile());
    // The silhouette stays empty unless the caller passes one.
    EXPECT_FALSE(m->get_texture("logic_silhouette"));
    EXPECT_EQ(m->get_texture("scratch_mask"), StoneTextureFactory::default_scratch_mask());
    EXPECT_EQ(m->get_texture("scratch_logic_mask"), StoneTextureFactory::default_scratch_mask());
    // One texel of a 512 by 384 mask: 1 / 512 = 0.001953125 across and 1 / 384 down.
    EXPECT_EQ(m->get_vec2("mask_texel"), eng::Vec2f(0.001953125f, 1.0f / 384.0f));
    // 9 pixels on each axis: 9 / 512 = 0.017578125 and 9 / 384 = 0.0234375. The two values differ
    // so that the rim is equally wide both ways.
    EXPECT_EQ(m->get_vec2("rim_uv"), eng::Vec2f(0.017578125f, 0.0234375f));
    EXPECT_EQ(m->get_color("outer_tint"), Color(0.58, 0.54, 0.47));
    // Each call makes its own material.
    EXPECT_NE(StoneTextureFactory::create_stone_material(stone), m);

    const Texture open = StoneTextureFactory::open_scratch_mask();
    const eng::MaterialRef given = StoneTextureFactory::create_stone_material(stone, open, StoneTextureFactory::create_logic_silhouette_texture(stone));
    EXPECT_EQ(given->get_texture("scratch_mask"), open);
    // Passing an open paint leaves the gate closed; the logic mask has to be set separately before
    // the stone can open.
    EXPECT_EQ(given->get_texture("scratch_logic_mask"), StoneTextureFactory::default_scratch_mask());
    EXPECT_TRUE(given->get_texture("logic_silhouette"));
    const auto& mask = *StoneTextureFactory::default_scratch_mask().image();
    EXPECT_EQ(mask.width(), 4);
    EXPECT_EQ(mask.get_pixel(2, 3), (eng::Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(open.image()->get_pixel(1, 1), (eng::Rgba8{255, 255, 255, 255}));
}

TEST_F(StoneShellCaches, RenderCacheSetsUpTheStoneAndIgnoresMissingMasks) {
    const StoneData stone = stone_with(37, 0);
    lm::StoneRenderCache cache;
    cache.bind_scratch_mask(StoneTextureFactory::open_scratch_mask());  // no material yet: nothing
    cache.setup(stone);
    EXPECT_EQ(cache.shell_variant, StoneTextureFactory::variant_texture(5));
    // Equal handles show that the cache took the shared silhouette and did not build its own.
    EXPECT_EQ(cache.silhouette_mask, StoneTextureFactory::create_logic_silhouette_texture(stone));
    ASSERT_TRUE(cache.material);
    EXPECT_EQ(cache.material->get_texture("logic_silhouette"), cache.silhouette_mask);
    const Texture closed = StoneTextureFactory::default_scratch_mask();
    EXPECT_EQ(cache.material->get_texture("scratch_mask"), closed);

    // An empty mask is ignored, so the closed defaults stay bound instead of being replaced by
    // nothing.
    cache.bind_scratch_mask(Texture());
    cache.bind_logic_mask(Texture());
    EXPECT_EQ(cache.material->get_texture("scratch_mask"), closed);
    EXPECT_EQ(cache.material->get_texture("scratch_logic_mask"), closed);
    const Texture open = StoneTextureFactory::open_scratch_mask();
    // Real masks do replace the defaults, each in its own slot.
    cache.bind_scratch_mask(open);
    cache.bind_logic_mask(open);
    EXPECT_EQ(cache.material->get_texture("scratch_mask"), open);
    EXPECT_EQ(cache.material->get_texture("scratch_logic_mask"), open);
}

TEST_F(StoneShellCaches, LogicMaskTextureHoldsTheOpenedMaskOnTheGrid) {
    StoneData stone = stone_with(5, 2);
    // Ten opened cells, shorter than the grid on purpose: indices 0 to 9 are open and the
    // remainder is filled with 0.
    stone.opened_mask.assign(10, 255);
    const auto bytes = StoneTextureFactory::create_logic_mask_texture(stone).image()->bytes();
    ASSERT_EQ(bytes.size(), 256u * 192u);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 255), 10);
    EXPECT_EQ(bytes[9], 255);
    EXPECT_EQ(bytes[10], 0);
}

// Adds a running main loop to the cache fixture, for tests that step a task by calling run_frame
// themselves. The loop flag is global, so it is switched off again before the base class clears
// the caches.
class StoneShellWarmups : public StoneShellCaches {
protected:
    void SetUp() override {
        StoneShellCaches::SetUp();
        eng::Scheduler::main().set_loop_running(true);
    }
    void TearDown() override {
        eng::Scheduler::main().set_loop_running(false);
        StoneShellCaches::TearDown();
    }
};

TEST_F(StoneShellWarmups, EdgeTileWarmupReportsOnceAndWaitsAFrameUnlessTheBudgetIsNegative) {
    std::vector<std::tuple<int64_t, int64_t, std::string>> reports;
    auto progress = [&](int64_t done, int64_t total, const std::string& label) { reports.emplace_back(done, total, label); };
    // The task starts inside the call and runs up to its first wait, so the tile is loaded and
    // reported before any frame has run.
    eng::Task<> task = StoneTextureFactory::preload_scratch_edge_tile_async(0, progress);
    EXPECT_TRUE(StoneTextureFactory::scratch_edge_tile());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_tuple(int64_t{1}, int64_t{1}, std::string("预热石壳贴图")));
    // The work is done but the task is not: a budget of 0 still hands one frame back before it
    // finishes.
    EXPECT_FALSE(task.done());
    eng::Scheduler::main().run_frame(0.016);
    EXPECT_TRUE(task.done());

    // A negative budget never waits, so the task is complete on return. The progress callback may
    // be left out.
    eng::Task<> at_once = StoneTextureFactory::preload_scratch_edge_tile_async(-1);
    EXPECT_TRUE(at_once.done());
}

TEST_F(StoneShellWarmups, VariantWarmupWithBudgetZeroWaitsAfterEveryPicture) {
    int64_t last_done = 0;
    std::string label;
    // The callback writes to locals by reference, so they are declared before the task and outlive
    // it.
    eng::Task<> task = StoneTextureFactory::preload_all_variants_async(0, [&](int64_t done, int64_t total, const std::string& l) {
        EXPECT_EQ(total, 32);
        last_done = done;
        label = l;
    });
    // The first picture is loaded within the call itself, before the first frame.
    EXPECT_EQ(last_done, 1);
    EXPECT_EQ(label, "预热石壳变体");
    int frames = 0;
    // The limit of 100 ends the loop even if the task never finishes; the exact count below then
    // fails.
    while (!task.done() && frames < 100) {
        eng::Scheduler::main().run_frame(0.016);
        ++frames;
    }
    // There is a wait after each of the 32 pictures, the last included, so it takes 32 frames
    // although the first picture needed none.
    EXPECT_EQ(frames, 32);
    EXPECT_EQ(StoneTextureFactory::cached_variant_count_for_tests(), 32);
}

TEST(StoneShellPainter, CpuPainterNeedsBothTilesAndFollowsTheOutline) {
    ResourceRootSwap root;
    const StoneData stone = lm::StoneGenerator::generate_stone(100);
    // The scratch root holds no tiles yet, so the painter gives an empty texture instead of a
    // partly painted one.
    EXPECT_FALSE(StoneTextureFactory::create_texture(stone, 64, 48));
    eng::Image tile(16, 16, eng::PixelFormat::RGBA8);
    for (int y = 0; y < 16; ++y) {
        // The tile is coloured on purpose: red runs from 120 to 180 and blue from 60 to 135 while
        // green stays at 90. Grey output can then only come from the painter, not from the input.
        for (int x = 0; x < 16; ++x) tile.set_pixel(x, y, eng::Rgba8{static_cast<uint8_t>(120 + x * 4), 90, static_cast<uint8_t>(60 + y * 5), 255});
    }
    // The scratch root starts without this folder, so it is made before the two files are written.
    std::filesystem::create_directories(root.path() + "/assets/stone");
    ASSERT_TRUE(eng::PngCodec::write_file(root.path() + "/assets/stone/shell_tile.png", tile));
    ASSERT_TRUE(eng::PngCodec::write_file(root.path() + "/assets/stone/speckle_tile.png", tile));
    StoneTextureFactory::clear_runtime_caches();  // the absent tiles were remembered until now

    const auto layers = StoneTextureFactory::create_static_layers(stone, 64, 48);
    ASSERT_EQ(layers.count("shell"), 1u);
    const Texture shell = layers.at("shell");
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell.width(), 64);
    const auto& img = *shell.image();
    EXPECT_EQ(img.get_pixel(32, 24).a, 255);  // the centre is inside every outline
    EXPECT_EQ(img.get_pixel(0, 0).a, 0);       // a corner is outside
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The painted shell has to be pure grey at every pixel, with no trace of the tile's
            // colours.
            const eng::Rgba8 p = img.get_pixel(x, y);
            ASSERT_TRUE(p.r == p.g && p.g == p.b) << x << "," << y;
        }
    }
    // Both entry points must paint the same picture: the single texture equals the shell layer
    // byte for byte.
    EXPECT_EQ(StoneTextureFactory::create_texture(stone, 64, 48).image()->bytes(), img.bytes());
}

}  // namespace
