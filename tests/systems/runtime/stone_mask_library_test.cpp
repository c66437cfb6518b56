/*
 * Exercises the mask library's static functions against small baked files that the tests write
 * into a temporary resource root. It follows a layer from its file path, through the mapping
 * between stone and sprite coordinates, to mask coverage and crack strokes, and then to the counts
 * and references stored in block statistics. The library keeps its probe answer and its loaded
 * files, failures included, for the whole process. A test that changes a file must therefore call
 * reset_for_tests or clear_runtime_caches before it can expect a new answer. The last tests drive
 * the preload task, first to its end within the call and then frame by frame on the main
 * scheduler.
 */
#include "systems/runtime/stone_mask_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "data/stone_block_stats.h"
#include "data/stone_data.h"
#include "data/stone_layer_data.h"
#include "data/stone_value_tuning.h"
#include "engine/core/clock.h"
#include "engine/core/random_stream.h"
#include "engine/core/scheduler.h"
#include "support/test_support.h"
#include "systems/runtime/baked_stone_fixture.h"

namespace {

using lm::StoneBlockStats;
using lm::StoneLayerData;
using lm::StoneMaskLibrary;
using lm::StoneValueTuning;
using lm::testing_fixture::Pixel;
using Layout = StoneLayerData::LayoutType;
using Subtype = StoneLayerData::SeedSubtype;
using testing_support::TempDir;

constexpr double PI = 3.14159265358979323846;

// The subtype is taken as a plain integer and cast, so a test can build a grade outside the enum,
// such as 7, and check how the library falls back.
StoneLayerData make_layer(Layout layout, int64_t subtype, int64_t sprite, eng::Vec2f pos = {0.5f, 0.5f},
                          double rotation = 0.0, double scale = 1.0) {
    StoneLayerData l;
    l.layout_type = layout;
    l.subtype = static_cast<Subtype>(subtype);
    l.sprite_index = sprite;
    l.position_uv = pos;
    l.rotation = rotation;
    l.scale = scale;
    return l;
}

// The layer starts without value points. Tests that expect block references must add some, because
// references are built from those points.
StoneLayerData crack_layer(int64_t sprite = 0, StoneLayerData::CrackSize size = StoneLayerData::CrackSize::BIG) {
    StoneLayerData l = make_layer(Layout::CRACK, 1, sprite);
    l.crack_size = size;
    return l;
}

// Narrows to float, so a decimal such as 0.4 + 0.1 is rounded on the way in. That is why most
// coordinate checks allow a small tolerance.
eng::Vec2f v2(double x, double y) { return eng::Vec2f(static_cast<float>(x), static_cast<float>(y)); }

// Both directories are relative to the resource root, so the same string serves for writing the
// file and for comparing with the path the library returns.
const std::string MASKS = StoneMaskLibrary::MATRIX_DIR;
const std::string CRACKS = StoneMaskLibrary::CRACK_DIR;

// A resource root of its own for each test, with the libraries reset around it.
class StoneMaskLibraryTest : public ::testing::Test {
protected:
    // Must stay declared before _root, whose initializer reads its path. Members are destroyed in
    // reverse order, so the root scope also ends before the directory object does.
    TempDir _dir;
    lm::testing_fixture::ResourceRootScope _root{_dir.path()};
    // Left at its defaults, which the expected sizes below depend on. Tests that need another
    // threshold change a copy.
    StoneValueTuning _tuning;

    // The default size of 128 is the one the library accepts. Passing another size is how the
    // refusal of a mask is tested.
    void write_mask(const std::string& name, const lm::testing_fixture::PixelFn& fn, int64_t size = 128) {
        lm::testing_fixture::write_png(_dir.path(), MASKS + "/" + name, size, size, fn);
    }
    void write_cracks(const std::string& name, const std::string& text) {
        lm::testing_fixture::write_text(_dir.path(), CRACKS + "/" + name, text);
    }
};

// ---- Probe and absence --------------------------------------------------------------------------

TEST_F(StoneMaskLibraryTest, ProbeNeedsTheFourFirstMasksAndTheFirstCrackFile) {
    lm::testing_fixture::write_probe_set(_dir.path());
    // With one of the required masks gone the probe must fail, even though the rest of the set is
    // present.
    std::remove(_dir.file(MASKS + "/Dou_00_128.png").c_str());
    EXPECT_FALSE(StoneMaskLibrary::has_baked_assets());
    // The answer holds for the process even once the file appears.
    lm::testing_fixture::write_probe_set(_dir.path());
    EXPECT_FALSE(StoneMaskLibrary::has_baked_assets());
    StoneMaskLibrary::reset_for_tests();
    // Only the reset makes the library look at the disk again. The set was completed before the
    // previous check, which still answered false.
    EXPECT_TRUE(StoneMaskLibrary::has_baked_assets());
    std::remove(_dir.file(CRACKS + "/Lie_00.json").c_str());
    // A positive answer is remembered just like a negative one: the crack file is already deleted
    // here, and only the next reset turns the answer to false.
    EXPECT_TRUE(StoneMaskLibrary::has_baked_assets());
    StoneMaskLibrary::reset_for_tests();
    EXPECT_FALSE(StoneMaskLibrary::has_baked_assets());
}

TEST_F(StoneMaskLibraryTest, WithoutBakedDataEveryTestAnswersNothing) {
    EXPECT_FALSE(StoneMaskLibrary::has_baked_assets());
    const StoneLayerData nuo = make_layer(Layout::SEED_WATER, 1, 0);
    EXPECT_EQ(StoneMaskLibrary::sample_layer_coverage(nuo, v2(0.5, 0.5), _tuning), 0.0);
    EXPECT_FALSE(StoneMaskLibrary::mask_sample_context_for_layer(nuo, _tuning).has_value());
    StoneLayerData crack = crack_layer();
    // Without a value point the crack could never produce a reference, and the empty blocks
    // checked below would prove nothing about missing data.
    crack.value_points.push_back(eng::Vec3f(0.5f, 0.5f, 0.1f));
    EXPECT_FALSE(StoneMaskLibrary::crack_layer_hits_point(crack, v2(0.5, 0.5), _tuning, 50.0));
    EXPECT_FALSE(StoneMaskLibrary::crack_layer_hits_block(crack, v2(0.5, 0.5), v2(0.1, 0.1), _tuning));
    std::vector<StoneBlockStats> blocks(64 * 48);
    StoneMaskLibrary::append_crack_refs_for_blocks(crack, 0, std::vector<uint8_t>(64 * 48, 1), 64, 48, blocks, _tuning);
    for (const auto& b : blocks) EXPECT_FALSE(b.has_jade_or_crack());
    int reports = 0;
    eng::Task<> preload = StoneMaskLibrary::preload_all_async(8, [&](double, const std::string&) { ++reports; });
    // With nothing to load, the task is finished as soon as the call returns and the progress
    // callback is never invoked.
    EXPECT_TRUE(preload.done());
    EXPECT_EQ(reports, 0);
}

// ---- Paths --------------------------------------------------------------------------------------

TEST_F(StoneMaskLibraryTest, PathsReadTheSpriteTheRenderersDraw) {
    struct Case {
        Layout layout;
        int64_t subtype;
        int64_t sprite;
        std::string want;
    };
    // Sprite indexes are clamped to 0..7, not wrapped: 12 becomes 07 and -3 becomes 00. Layouts
    // without a mask, cracks and unknown values alike, give an empty path.
    const Case cases[] = {
        {Layout::SEED_WATER, 0, 3, MASKS + "/BoLi_03_128.png"},
        {Layout::SEED_WATER, 1, 3, MASKS + "/Nuo_03_128.png"},
        {Layout::SEED_WATER, 2, 3, MASKS + "/Dou_03_128.png"},
        {Layout::SEED_WATER, 7, 3, MASKS + "/Nuo_03_128.png"},   // unknown grade: the NUO sprite
        {Layout::COLOR_BAND, 0, 12, MASKS + "/Se_07_128.png"},   // past the set: its last sprite
        {Layout::COLOR_BAND, 0, -3, MASKS + "/Se_00_128.png"},
        {Layout::CRACK, 0, 3, ""},
        {static_cast<Layout>(9), 0, 3, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StoneMaskLibrary::mask_path_for_layer(make_layer(c.layout, c.subtype, c.sprite)), c.want) << c.want;
    }
    EXPECT_EQ(StoneMaskLibrary::_crack_path(3), CRACKS + "/Lie_03.json");
    // Crack files are clamped to a shorter range than masks, 0..5, so 12 reads Lie_05.
    EXPECT_EQ(StoneMaskLibrary::_crack_path(12), CRACKS + "/Lie_05.json");
    EXPECT_EQ(StoneMaskLibrary::_crack_path(-1), CRACKS + "/Lie_00.json");
}

// ---- Sprite square ------------------------------------------------------------------------------

TEST_F(StoneMaskLibraryTest, SpriteHalfSizesFollowTheBaseScales) {
    struct Case {
        StoneLayerData layer;
        double hx, hy;
    };
    // In each row the x half is 0.75 of the y half, for example 0.45 * 0.75 = 0.3375, which
    // offsets the 64 by 48 shape of the stone grid. The last row shows that the layer's scale
    // multiplies both halves: 0.375 becomes 0.75.
    const Case cases[] = {
        {make_layer(Layout::SEED_WATER, 0, 0), 0.3375, 0.45},
        {make_layer(Layout::SEED_WATER, 1, 0), 0.375, 0.5},
        {make_layer(Layout::SEED_WATER, 2, 0), 0.24375, 0.325},
        {make_layer(Layout::COLOR_BAND, 0, 0), 0.2325, 0.31},
        {crack_layer(), 0.1875, 0.25},
        {make_layer(Layout::SEED_WATER, 1, 0, {0.5f, 0.5f}, 0.0, 2.0), 0.75, 1.0},
    };
    for (const auto& c : cases) {
        const eng::Vec2f h = StoneMaskLibrary::sprite_half_size_uv(c.layer, _tuning);
        EXPECT_NEAR(h.x, c.hx, 1e-6);
        EXPECT_NEAR(h.y, c.hy, 1e-6);
    }
}

TEST_F(StoneMaskLibraryTest, StoneAndSpriteUvMapBothWays) {
    const StoneLayerData nuo = make_layer(Layout::SEED_WATER, 1, 0);
    // The NUO half width is 0.375, so stone x = 0.5 - 0.375 = 0.125 is the left edge of the
    // sprite, u = 0. The next call checks the opposite corner.
    eng::Vec2f s = StoneMaskLibrary::sprite_uv_for_stone_uv(nuo, v2(0.125, 0.5), _tuning);
    EXPECT_FLOAT_EQ(s.x, 0.0f);
    EXPECT_FLOAT_EQ(s.y, 0.5f);
    s = StoneMaskLibrary::sprite_uv_for_stone_uv(nuo, v2(0.875, 1.0), _tuning);
    EXPECT_FLOAT_EQ(s.x, 1.0f);
    EXPECT_FLOAT_EQ(s.y, 1.0f);

    // A quarter turn maps the stone offset (ox, oy) to the sprite offset (oy, -ox) before scaling.
    const StoneLayerData turned = make_layer(Layout::SEED_WATER, 1, 0, {0.4f, 0.6f}, PI / 2);
    s = StoneMaskLibrary::sprite_uv_for_stone_uv(turned, v2(0.4 + 0.1, 0.6 + 0.2), _tuning);
    // The stone offset (0.1, 0.2) turns into (0.2, -0.1). It is then divided by the full sprite
    // size, 0.75 by 1.0, and moved by 0.5 to the sprite centre.
    EXPECT_NEAR(s.x, 0.2 / 0.75 + 0.5, 1e-6);
    EXPECT_NEAR(s.y, -0.1 / 1.0 + 0.5, 1e-6);

    // The seed is fixed, so a failure repeats with the same layers. Scales start at 0.3, because a
    // scale near zero has no usable inverse.
    eng::RandomStream rng(uint64_t(7));
    for (int i = 0; i < 50; ++i) {
        const StoneLayerData l = make_layer(Layout::COLOR_BAND, 0, 0, v2(rng.next_u01(), rng.next_u01()),
                                            rng.next_real(-4, 4), rng.next_real(0.3, 2));
        const eng::Vec2f p = v2(rng.next_u01(), rng.next_u01());
        const eng::Vec2f back = StoneMaskLibrary::_stone_uv_for_sprite_uv(l, StoneMaskLibrary::sprite_uv_for_stone_uv(l, p, _tuning), _tuning);
        EXPECT_NEAR(back.x, p.x, 1e-5);
        EXPECT_NEAR(back.y, p.y, 1e-5);
    }
    // A zero scale leaves no square to divide by. The answer is then (-1, -1), which lies outside
    // the 0..1 sprite range and so cannot be mistaken for a hit, even at the layer's own centre.
    const StoneLayerData flat = make_layer(Layout::SEED_WATER, 1, 0, {0.5f, 0.5f}, 0.0, 0.0);
    s = StoneMaskLibrary::sprite_uv_for_stone_uv(flat, v2(0.5, 0.5), _tuning);
    EXPECT_EQ(s.x, -1.0f);
    EXPECT_EQ(s.y, -1.0f);
}

TEST_F(StoneMaskLibraryTest, LayerBoundsHoldTheTurnedSquare) {
    const eng::Rect2f straight = StoneMaskLibrary::layer_bounds_uv(make_layer(Layout::SEED_WATER, 1, 0), v2(0, 0), _tuning);
    EXPECT_NEAR(straight.position.x, 0.125, 1e-6);
    EXPECT_NEAR(straight.position.y, 0.0, 1e-6);
    EXPECT_NEAR(straight.size.x, 0.75, 1e-6);
    EXPECT_NEAR(straight.size.y, 1.0, 1e-6);
    const eng::Rect2f turned =
        StoneMaskLibrary::layer_bounds_uv(make_layer(Layout::SEED_WATER, 1, 0, {0.5f, 0.5f}, PI / 2), v2(0.01, 0.02), _tuning);
    // After a quarter turn the half sizes trade places, 0.5 along x and 0.375 along y. The margin
    // is then added on both sides, which gives a width of 2 * (0.5 + 0.01).
    EXPECT_NEAR(turned.position.x, 0.5 - 0.5 - 0.01, 1e-6);
    EXPECT_NEAR(turned.position.y, 0.5 - 0.375 - 0.02, 1e-6);
    EXPECT_NEAR(turned.size.x, 2 * 0.51, 1e-6);
    EXPECT_NEAR(turned.size.y, 2 * 0.395, 1e-6);
}

// ---- Coverage -----------------------------------------------------------------------------------

TEST_F(StoneMaskLibraryTest, CoverageIsBilinearOverMaxChannelTimesAlpha) {
    // Se_00: coverage byte 2x across; Nuo_00: a red pixel at half alpha everywhere.
    write_mask("Se_00_128.png", [](int64_t x, int64_t) { return Pixel{0, uint8_t(2 * x), 0, 255}; });
    write_mask("Nuo_00_128.png", [](int64_t, int64_t) { return Pixel{200, 10, 10, 128}; });
    const StoneLayerData band = make_layer(Layout::COLOR_BAND, 0, 0);
    // Sprite u 0.5 falls between columns 63 and 64 (bytes 126 and 128).
    EXPECT_NEAR(StoneMaskLibrary::sample_layer_coverage(band, v2(0.5, 0.5), _tuning), 127.0 / 255.0, 1e-9);
    // Sprite u = 100 / 127 lies on column 100 (byte 200).
    EXPECT_NEAR(StoneMaskLibrary::sample_layer_coverage(band, v2(0.5 + (100.0 / 127.0 - 0.5) * 0.465, 0.5), _tuning),
                200.0 / 255.0, 1e-4);
    const StoneLayerData nuo = make_layer(Layout::SEED_WATER, 1, 0);
    // floor(200 * 128 / 255) = 100.
    EXPECT_DOUBLE_EQ(StoneMaskLibrary::sample_layer_coverage(nuo, v2(0.3, 0.7), _tuning), 100.0 / 255.0);
    // The edge of the square counts as inside: x = 0.125 gives u = 0 and full coverage. At x =
    // 0.12, u is about -0.007 and the answer is 0.
    EXPECT_DOUBLE_EQ(StoneMaskLibrary::sample_layer_coverage(nuo, v2(0.125, 0.5), _tuning), 100.0 / 255.0);
    EXPECT_EQ(StoneMaskLibrary::sample_layer_coverage(nuo, v2(0.12, 0.5), _tuning), 0.0);
    // Cracks have no mask, so coverage is 0 even at the layer's centre. They are tested through
    // their strokes instead.
    EXPECT_EQ(StoneMaskLibrary::sample_layer_coverage(crack_layer(), v2(0.5, 0.5), _tuning), 0.0);
    // The largest channel, 0.8, times the alpha 0.5 gives 0.4. The other two channels play no
    // part.
    EXPECT_DOUBLE_EQ(StoneMaskLibrary::_coverage_from_color(0.2, 0.8, 0.4, 0.5), 0.4);
}

TEST_F(StoneMaskLibraryTest, SampleContextAnswersLikeDirectSampling) {
    // Colour varies along both axes and alpha falls with y, so swapped axes or a wrong turn in the
    // context would change the sampled values.
    write_mask("Dou_00_128.png", [](int64_t x, int64_t y) { return Pixel{uint8_t((x * 7 + y * 3) % 256), 0, 0, uint8_t(255 - y)}; });
    eng::RandomStream rng(uint64_t(11));
    for (int n = 0; n < 10; ++n) {
        const StoneLayerData l = make_layer(Layout::SEED_WATER, 2, 0, v2(rng.next_real(0.3, 0.7), rng.next_real(0.3, 0.7)),
                                            rng.next_real(-3, 3), rng.next_real(0.5, 1.5));
        auto ctx = StoneMaskLibrary::mask_sample_context_for_layer(l, _tuning);
        ASSERT_TRUE(ctx.has_value());
        int nonzero = 0;
        for (int i = 0; i < 200; ++i) {
            const eng::Vec2f p = v2(rng.next_u01(), rng.next_u01());
            const double direct = StoneMaskLibrary::sample_layer_coverage(l, p, _tuning);
            // The context holds a prepared form of the layer's mapping for repeated sampling. It
            // has to agree with the direct route both inside the square and outside it, where both
            // answer 0.
            EXPECT_NEAR(StoneMaskLibrary::sample_mask_context_coverage(*ctx, p), direct, 1e-9);
            nonzero += direct > 0.0;
        }
        // Guards the comparison itself: if all the points missed the sprite, two zeros would match
        // each time and the test would pass without checking anything.
        EXPECT_GT(nonzero, 0);
    }
    EXPECT_FALSE(StoneMaskLibrary::mask_sample_context_for_layer(crack_layer(), _tuning).has_value());
    // A zero scale gives no context at all, in line with the mapping, which has no valid sprite
    // position for such a layer.
    EXPECT_FALSE(StoneMaskLibrary::mask_sample_context_for_layer(make_layer(Layout::SEED_WATER, 2, 0, {0.5f, 0.5f}, 0, 0), _tuning)
                     .has_value());
}

TEST_F(StoneMaskLibraryTest, MasksOfTheWrongSizeOrUnreadableAreRefusedAndRemembered) {
    // A white mask at half the expected side. If it were accepted the coverage would be 1, so the
    // 0 below can only mean that it was refused.
    write_mask("Se_00_128.png", [](int64_t, int64_t) { return Pixel{255, 255, 255, 255}; }, 64);
    lm::testing_fixture::write_text(_dir.path(), MASKS + "/Nuo_00_128.png", "not a png");
    const StoneLayerData band = make_layer(Layout::COLOR_BAND, 0, 0);
    const StoneLayerData nuo = make_layer(Layout::SEED_WATER, 1, 0);
    EXPECT_EQ(StoneMaskLibrary::sample_layer_coverage(band, v2(0.5, 0.5), _tuning), 0.0);
    EXPECT_FALSE(StoneMaskLibrary::mask_sample_context_for_layer(band, _tuning).has_value());
    EXPECT_EQ(StoneMaskLibrary::sample_layer_coverage(nuo, v2(0.5, 0.5), _tuning), 0.0);
    // The failure is cached until the caches are cleared.
    write_mask("Se_00_128.png", [](int64_t, int64_t) { return Pixel{255, 255, 255, 255}; });
    // The file on disk is now valid, yet the earlier refusal still answers. Clearing the caches is
    // what allows a second load.
    EXPECT_EQ(StoneMaskLibrary::sample_layer_coverage(band, v2(0.5, 0.5), _tuning), 0.0);
    StoneMaskLibrary::clear_runtime_caches();
    EXPECT_DOUBLE_EQ(StoneMaskLibrary::sample_layer_coverage(band, v2(0.5, 0.5), _tuning), 1.0);
}

TEST_F(StoneMaskLibraryTest, BlockClassificationCountsCoverageAtTheThreshold) {
    lm::testing_fixture::write_probe_set(_dir.path(), 100);  // uniform coverage 100 / 255
    lm::StoneData stone;
    stone.layers.push_back(make_layer(Layout::SEED_WATER, 0, 0));
    stone.layers.push_back(make_layer(Layout::SEED_WATER, 1, 0));
    stone.layers.push_back(make_layer(Layout::SEED_WATER, 7, 0));  // unknown grade counts as DOU
    stone.layers.push_back(make_layer(Layout::COLOR_BAND, 0, 0));
    StoneLayerData crack = crack_layer(0, StoneLayerData::CrackSize::SMALL);
    // The first point is far from the tested block and the second lies on its centre, so the
    // expected reference must carry index 1 and not simply the first index.
    crack.value_points = {eng::Vec3f(0.9f, 0.9f, 0.01f), eng::Vec3f(0.5f, 0.5f, 0.01f)};
    stone.layers.push_back(crack);

    StoneValueTuning at = _tuning;
    // Set to exactly the coverage of the masks, which shows that the comparison includes equality.
    at.mask_coverage_threshold = 100.0 / 255.0;
    StoneBlockStats block;
    // The half sizes are those of one cell in a 64 by 48 grid: 0.5 / 64 = 0.0078125 and 0.5 / 48 =
    // 0.0104167.
    StoneMaskLibrary::classify_block_center(stone, v2(0.5, 0.5), v2(0.0078125, 0.0104167), block, at);
    EXPECT_EQ(block.bo_count, 1);
    EXPECT_EQ(block.nuo_count, 1);
    // Comes from the layer with grade 7. It is counted as DOU here although its mask path falls
    // back to the NUO sprite, so the two fallbacks differ.
    EXPECT_EQ(block.dou_count, 1);
    EXPECT_EQ(block.color_band_count, 1);
    // A reference is the layer index times 1000 plus the point index. The crack is layer 4 and the
    // point is 1, hence 4001.
    EXPECT_EQ(block.small_crack_refs, (std::vector<int64_t>{4001}));
    EXPECT_TRUE(block.big_crack_refs.empty());

    StoneValueTuning above = _tuning;
    above.mask_coverage_threshold = 100.5 / 255.0;
    StoneBlockStats none;
    // At y = 0.1 the block is still inside the first two seed squares, so their zero counts come
    // from the raised threshold. The crack's square only begins at y = 0.25, so no reference is
    // added either.
    StoneMaskLibrary::classify_block_center(stone, v2(0.5, 0.1), v2(0.0078125, 0.0104167), none, above);
    EXPECT_EQ(none.bo_count + none.nuo_count + none.dou_count + none.color_band_count, 0);
    EXPECT_TRUE(none.small_crack_refs.empty());
}

// ---- Crack polylines ----------------------------------------------------------------------------

TEST_F(StoneMaskLibraryTest, PolylineFileBecomesStrokesInSpriteUv) {
    lm::testing_fixture::copy_fixture(_dir.path(), "Lie_00.json", CRACKS + "/Lie_00.json");
    const auto lines = StoneMaskLibrary::_load_crack_polylines(StoneMaskLibrary::_crack_path(0));
    // Must stop the test on a mismatch, because the lines below index into the list.
    ASSERT_EQ(lines->size(), 3u);  // the one-point stroke and the non-object entry are dropped
    const lm::CrackPolyline& a = (*lines)[0];
    ASSERT_EQ(a.points.size(), 3u);
    EXPECT_FLOAT_EQ(a.points[0].x, 0.125f);
    EXPECT_FLOAT_EQ(a.points[2].x, 0.875f);
    EXPECT_DOUBLE_EQ(a.radius_uv, 8.0 / 256.0);
    // The box is widened by the stroke radius, 8 / 256 = 0.03125, on each side, so a point outside
    // it cannot touch the stroke itself.
    EXPECT_FLOAT_EQ(a.bbox_min.x, 0.125f - 0.03125f);
    EXPECT_FLOAT_EQ(a.bbox_min.y, 0.5f - 0.03125f);
    EXPECT_FLOAT_EQ(a.bbox_max.x, 0.875f + 0.03125f);
    EXPECT_FLOAT_EQ(a.bbox_max.y, 0.5f + 0.03125f);
    EXPECT_EQ((*lines)[1].points.size(), 2u);  // [96, 64, 7]: the third element is ignored
    EXPECT_FLOAT_EQ((*lines)[1].points[1].y, 0.25f);
    EXPECT_DOUBLE_EQ((*lines)[2].radius_uv, 1.0 / 256.0);
    // Cached: the same list comes back without reading the file again.
    std::remove(_dir.file(CRACKS + "/Lie_00.json").c_str());
    // Compares the returned handles, not their contents, so it proves that the cached list itself
    // is shared.
    EXPECT_EQ(StoneMaskLibrary::_load_crack_polylines(StoneMaskLibrary::_crack_path(0)), lines);
    StoneMaskLibrary::clear_runtime_caches();
    // A missing file gives an empty list and not a null handle, so callers can iterate over the
    // result without a check.
    EXPECT_TRUE(StoneMaskLibrary::_load_crack_polylines(StoneMaskLibrary::_crack_path(0))->empty());
}

TEST_F(StoneMaskLibraryTest, PolylineFilesThatPlaceNothingGiveNoStrokes) {
    // Each pair holds the file text and the number of strokes expected. A grid size of zero or
    // less rejects the file, while one that is not a number is ignored and the stroke is kept. In
    // the last row 1e308 / 1e-300 overflows to infinity, and the stroke is dropped.
    const std::pair<const char*, size_t> cases[] = {
        {R"({"grid_size": 512, "polylines": [{"points": [[256, 256], [512, 0]], "radius": 8}]})", 1},
        {R"({"grid_size": 0, "polylines": [{"points": [[1, 1], [2, 2]]}]})", 0},
        {R"({"grid_size": -256, "polylines": [{"points": [[1, 1], [2, 2]]}]})", 0},
        {R"({"grid_size": "big", "polylines": [{"points": [[1, 1], [2, 2]]}]})", 1},
        {R"([{"points": [[1, 1], [2, 2]]}])", 0},
        {R"({"polylines": [{"points": [[1, 1]]}, {"points": "x"}]})", 0},
        {R"({"polylines": {"points": [[1, 1], [2, 2]]}})", 0},
        {"{ broken", 0},
        {R"({"polylines": [{"points": [[1, 1], [1e308, 1e308]], "radius": 1}], "grid_size": 1e-300})", 0},
    };
    for (const auto& [text, count] : cases) {
        // All the cases reuse one path, so without this call each would be answered from the list
        // cached for the case before it.
        StoneMaskLibrary::clear_runtime_caches();
        write_cracks("Lie_01.json", text);
        const auto lines = StoneMaskLibrary::_load_crack_polylines(StoneMaskLibrary::_crack_path(1));
        EXPECT_EQ(lines->size(), count) << text;
    }
    // grid_size 512 halves coordinates and radii.
    StoneMaskLibrary::clear_runtime_caches();
    write_cracks("Lie_01.json", std::string(cases[0].first));
    const auto half = StoneMaskLibrary::_load_crack_polylines(StoneMaskLibrary::_crack_path(1));
    EXPECT_FLOAT_EQ((*half)[0].points[0].x, 0.5f);
    EXPECT_DOUBLE_EQ((*half)[0].radius_uv, 8.0 / 512.0);
    EXPECT_TRUE(StoneMaskLibrary::_load_crack_polylines(StoneMaskLibrary::_crack_path(4))->empty());
}

TEST_F(StoneMaskLibraryTest, CrackPointTestUsesThreeQuartersOfTheStrokeRadius) {
    lm::testing_fixture::copy_fixture(_dir.path(), "Lie_00.json", CRACKS + "/Lie_00.json");
    // Lie_01: one stroke running out of the sprite square to u = 1.25.
    write_cracks("Lie_01.json", R"({"polylines": [{"points": [[250, 128], [320, 128]], "radius": 4}]})");
    const StoneLayerData crack = crack_layer(0);
    // Lets the checks state distances in sprite units, where the stroke radius is defined, while
    // the library receives the stone position it expects.
    auto at_sprite = [&](const StoneLayerData& l, double u, double v) {
        return StoneMaskLibrary::_stone_uv_for_sprite_uv(l, v2(u, v), _tuning);
    };
    // 0.03125 is the drawn radius of 8 / 256, and the reach used for hits is about 0.0234. The
    // checks at 0.95 and 1.05 of it bracket that limit from both sides.
    const double logic_r = 0.03125 * 0.75;
    EXPECT_TRUE(StoneMaskLibrary::crack_layer_hits_point(crack, at_sprite(crack, 0.5, 0.5 + logic_r * 0.95), _tuning));
    EXPECT_FALSE(StoneMaskLibrary::crack_layer_hits_point(crack, at_sprite(crack, 0.5, 0.5 + logic_r * 1.05), _tuning));
    // A query radius in pixels of the 256 grid widens the reach.
    EXPECT_TRUE(StoneMaskLibrary::crack_layer_hits_point(crack, at_sprite(crack, 0.5, 0.5 + logic_r + 1.5 / 256), _tuning, 2.0));
    // A query radius of 2 adds 2 / 256 to the reach, so an extra 1.5 / 256 still hits and 2.5 /
    // 256 does not.
    EXPECT_FALSE(StoneMaskLibrary::crack_layer_hits_point(crack, at_sprite(crack, 0.5, 0.5 + logic_r + 2.5 / 256), _tuning, 2.0));
    // Points a little outside the square are still tested; farther out they are not.
    const StoneLayerData outer = crack_layer(1);
    EXPECT_TRUE(StoneMaskLibrary::crack_layer_hits_point(outer, at_sprite(outer, 1.05, 0.5), _tuning));
    // The stroke itself runs on to u = 1.25, so this miss is due to the limit around the sprite
    // square and not to the distance from the stroke.
    EXPECT_FALSE(StoneMaskLibrary::crack_layer_hits_point(outer, at_sprite(outer, 1.2, 0.5), _tuning));
    // Far from every stroke.
    EXPECT_FALSE(StoneMaskLibrary::crack_layer_hits_point(crack, at_sprite(crack, 0.5, 0.9), _tuning));
}

TEST_F(StoneMaskLibraryTest, CrackBlockTestTouchesTheBlockRectangle) {
    lm::testing_fixture::copy_fixture(_dir.path(), "Lie_00.json", CRACKS + "/Lie_00.json");
    const StoneLayerData crack = crack_layer(0);
    const eng::Vec2f half = v2(0.0078125, 0.0104167);
    // Stroke A lies on stone y = 0.5 from x 0.359375 to 0.640625.
    EXPECT_TRUE(StoneMaskLibrary::crack_layer_hits_block(crack, v2(0.5, 0.5), half, _tuning));
    // The hit radius of 0.0234 in sprite units is about 0.0117 along stone y, as the sprite is 0.5
    // high. The block's edge is 0.005 from the stroke here and touches it; in the next check it is
    // 0.015 away and does not.
    EXPECT_TRUE(StoneMaskLibrary::crack_layer_hits_block(crack, v2(0.5, 0.5 + 0.0104 + 0.005), half, _tuning));
    EXPECT_FALSE(StoneMaskLibrary::crack_layer_hits_block(crack, v2(0.5, 0.5 + 0.0104 + 0.015), half, _tuning));
    EXPECT_FALSE(StoneMaskLibrary::crack_layer_hits_block(crack, v2(0.2, 0.5), half, _tuning));
}

TEST_F(StoneMaskLibraryTest, BlockReferencesNameValuePointsInReachOrTheNearest) {
    StoneLayerData crack = crack_layer(0, StoneLayerData::CrackSize::SMALL);
    // The third component is the reach of the point. Points 2 and 3 are close enough to the block
    // at the centre, while points 0 and 1 have a small reach and lie far away.
    crack.value_points = {eng::Vec3f(0.2f, 0.2f, 0.01f), eng::Vec3f(0.8f, 0.2f, 0.01f), eng::Vec3f(0.5f, 0.5f, 0.05f),
                          eng::Vec3f(0.52f, 0.5f, 0.05f)};
    const eng::Vec2f half = v2(0.01, 0.01);
    StoneBlockStats block;
    lm::StoneMaskLibrary::append_crack_point_refs_for_block(crack, 2, v2(0.5, 0.5), half, block);
    EXPECT_EQ(block.small_crack_refs, (std::vector<int64_t>{2002, 2003}));
    lm::StoneMaskLibrary::append_crack_point_refs_for_block(crack, 2, v2(0.5, 0.5), half, block);
    EXPECT_EQ(block.small_crack_refs.size(), 2u);  // each id once
    // Out of every reach: the nearest point, the first on a tie (points 0 and 1 are equally far).
    StoneBlockStats far;
    // Points 0 and 1 are both about 0.335 away, and point 2 is 0.45 away. The block still gets one
    // reference, so a touched block is never left without a value point when the layer has any.
    lm::StoneMaskLibrary::append_crack_point_refs_for_block(crack, 2, v2(0.5, 0.05), half, far);
    EXPECT_EQ(far.small_crack_refs, (std::vector<int64_t>{2000}));
    // Big cracks go to the other list; a layer without points adds nothing.
    crack.crack_size = StoneLayerData::CrackSize::BIG;
    StoneBlockStats big;
    lm::StoneMaskLibrary::append_crack_point_refs_for_block(crack, 0, v2(0.5, 0.5), half, big);
    // Layer 0 adds nothing to the index, so the references are the bare point numbers.
    EXPECT_EQ(big.big_crack_refs, (std::vector<int64_t>{2, 3}));
    EXPECT_TRUE(big.small_crack_refs.empty());
    crack.value_points.clear();
    StoneBlockStats empty;
    lm::StoneMaskLibrary::append_crack_point_refs_for_block(crack, 0, v2(0.5, 0.5), half, empty);
    EXPECT_FALSE(empty.has_jade_or_crack());
}

// Extracts just the lists that the grid pass fills for a big crack, so two whole grids can be
// compared with one equality.
std::vector<std::vector<int64_t>> big_refs(const std::vector<StoneBlockStats>& blocks) {
    std::vector<std::vector<int64_t>> out;
    for (const auto& b : blocks) out.push_back(b.big_crack_refs);
    return out;
}

TEST_F(StoneMaskLibraryTest, GridPassAddsReferencesToInsideBlocksTheStrokesTouch) {
    lm::testing_fixture::copy_fixture(_dir.path(), "Lie_00.json", CRACKS + "/Lie_00.json");
    StoneLayerData crack = crack_layer(0);
    // With a single point, each touched block refers to it, near or far. The references therefore
    // show which blocks the strokes touched.
    crack.value_points = {eng::Vec3f(0.5f, 0.5f, 0.02f)};
    std::vector<uint8_t> inside(64 * 48, 1);
    // Cells are stored row by row, so this clears row 24, column 40, a cell that lies on the
    // stroke.
    inside[24 * 64 + 40] = 0;
    std::vector<StoneBlockStats> blocks(64 * 48);
    StoneMaskLibrary::append_crack_refs_for_blocks(crack, 3, inside, 64, 48, blocks, _tuning);
    auto refs_at = [&](int64_t col, int64_t row) { return blocks[size_t(row * 64 + col)].big_crack_refs; };
    // Stroke A: stone y = 0.5 (the edge between rows 23 and 24), x 0.359 .. 0.641 (columns 23 .. 41).
    EXPECT_EQ(refs_at(32, 24), (std::vector<int64_t>{3000}));  // touched by both segments, added once
    EXPECT_EQ(refs_at(32, 23), (std::vector<int64_t>{3000}));
    // The lower edge of row 22 is at 23 / 48, about 0.021 above the stroke, which is more than the
    // hit radius of about 0.0117. Row 25 is just as far away on the other side.
    EXPECT_TRUE(refs_at(32, 22).empty());
    EXPECT_TRUE(refs_at(32, 25).empty());
    EXPECT_TRUE(refs_at(40, 24).empty());  // outside the stone
    // Column 41 begins at 41 / 64 = 0.640625, exactly where the stroke ends, so touching the end
    // is enough.
    EXPECT_EQ(refs_at(41, 24), (std::vector<int64_t>{3000}));
    EXPECT_TRUE(refs_at(45, 24).empty());
    // Short inside flags or block lists are never read past their end.
    std::vector<StoneBlockStats> few(100);
    // The strokes first matter around index 23 * 64 = 1472, far past both the 10 flags and the 100
    // blocks, so nothing may be written.
    StoneMaskLibrary::append_crack_refs_for_blocks(crack, 3, std::vector<uint8_t>(10, 1), 64, 48, few, _tuning);
    for (const auto& b : few) EXPECT_TRUE(b.big_crack_refs.empty());

    // The budgeted twin gives the same blocks, whatever its budget.
    for (int64_t budget : {0, 1, 8}) {
        // A fresh list for each budget, so references from an earlier round cannot hide ones that
        // this round failed to add.
        std::vector<StoneBlockStats> again(64 * 48);
        eng::Task<> task = StoneMaskLibrary::append_crack_refs_for_blocks_async(crack, 3, inside, 64, 48, again, _tuning, budget);
        // This test does not turn the main loop on, so a spent budget does not suspend the task
        // and it has finished when the call returns.
        EXPECT_TRUE(task.done());
        EXPECT_EQ(big_refs(again), big_refs(blocks)) << budget;
    }
}

// ---- Preload ------------------------------------------------------------------------------------

TEST_F(StoneMaskLibraryTest, PreloadReportsThirtyEightSteps) {
    lm::testing_fixture::write_probe_set(_dir.path());
    std::vector<std::pair<double, std::string>> reports;
    eng::Task<> task = StoneMaskLibrary::preload_all_async(0, [&](double f, const std::string& text) { reports.emplace_back(f, text); });
    ASSERT_TRUE(task.done());
    // The 38 steps are eight sprites for each of four mask sets, which makes 32, followed by six
    // crack files. Indexes 31 and 32 below are therefore the last mask and the first crack.
    ASSERT_EQ(reports.size(), 38u);
    EXPECT_DOUBLE_EQ(reports[0].first, 1.0 / 38.0);
    EXPECT_EQ(reports[0].second, "预热玉料比对表");
    EXPECT_DOUBLE_EQ(reports[31].first, 32.0 / 38.0);
    EXPECT_EQ(reports[31].second, "预热玉料比对表");
    EXPECT_EQ(reports[32].second, "预热裂纹比对表");
    // Progress is reported after a step is counted, so it starts at 1 / 38 and ends at exactly 1.
    EXPECT_DOUBLE_EQ(reports[37].first, 1.0);
    EXPECT_EQ(reports[37].second, "预热裂纹比对表");
    // The preload filled the caches: the loaded mask answers even after its file is gone.
    std::remove(_dir.file(MASKS + "/Nuo_00_128.png").c_str());
    EXPECT_DOUBLE_EQ(StoneMaskLibrary::sample_layer_coverage(make_layer(Layout::SEED_WATER, 1, 0), v2(0.5, 0.5), _tuning), 1.0);
}

TEST_F(StoneMaskLibraryTest, PreloadSpreadsOverFramesOnceTheBudgetIsSpent) {
    lm::testing_fixture::write_probe_set(_dir.path());
    eng::ManualClock clock;
    eng::Scheduler& scheduler = eng::Scheduler::main();
    // The scheduler is shared by the whole process, so it is cleared first and only then set
    // running. With the loop off, the preload would finish inside the call and no frames could be
    // counted.
    scheduler.reset_for_tests();
    scheduler.set_loop_running(true);
    int reports = 0;
    // Every step takes 3 ms of a 5 ms budget, so the task yields after every second step.
    eng::Task<> task = StoneMaskLibrary::preload_all_async(5, [&](double, const std::string&) {
        ++reports;
        clock.advance_msec(3);
    });
    EXPECT_FALSE(task.done());
    // The task starts running inside the call: two steps take 6 ms, which exceeds the 5 ms budget,
    // before the first frame is run.
    EXPECT_EQ(reports, 2);
    int frames = 0;
    // The cap turns a task that never ends into a failed check instead of a test that hangs.
    while (!task.done() && frames < 100) {
        scheduler.run_frame(1.0 / 60.0);
        ++frames;
    }
    EXPECT_TRUE(task.done());
    EXPECT_EQ(reports, 38);
    // The budget is tested after the last step too, so the nineteenth frame reports nothing and
    // only lets the task finish.
    EXPECT_EQ(frames, 19);  // a yield after steps 2, 4, ... 38
    // Clears the running loop again, because later tests in the same process expect their tasks to
    // complete without frames.
    scheduler.reset_for_tests();
}

}  // namespace
