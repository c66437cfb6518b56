// The shipped stone art as the game reads it: every picture has its size and pixel kind, the shells
// follow the variant silhouettes with a solid rim, the jade sprites show what their masks count, and
// the crack sprites ink exactly the strokes the crack tests use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/stone_layer_data.h"
#include "data/stone_value_tuning.h"
#include "engine/core/file_system.h"
#include "engine/core/image.h"
#include "engine/core/json_reader.h"
#include "engine/core/png_codec.h"
#include "support/test_support.h"
#include "systems/runtime/stone_mask_library.h"
#include "systems/runtime/stone_variant_mask_library.h"

namespace {

using lm::StoneLayerData;
using lm::StoneMaskLibrary;
using lm::StoneValueTuning;
using lm::StoneVariantMaskLibrary;
using Layout = StoneLayerData::LayoutType;
using Subtype = StoneLayerData::SeedSubtype;

// Pads to the two digits used in the art file names: 3 gives "03" and 31 gives "31". Numbers from
// 100 up would keep all their digits.
std::string two(int64_t i) { return (i < 10 ? "0" : "") + std::to_string(i); }

// Reads the art from the source tree with the baked-data libraries starting fresh.
class ShippedArt : public ::testing::Test {
protected:
    // Saves the old root before replacing it, then resets both libraries, so that data they loaded
    // under another root is not used by the test.
    void SetUp() override {
        _previous = eng::FileSystem::resource_root();
        eng::FileSystem::set_resource_root(testing_support::source_dir());
        StoneMaskLibrary::reset_for_tests();
        StoneVariantMaskLibrary::reset_for_tests();
    }
    // Puts the root back and resets the libraries once more, so that tests running later in the
    // same process do not see masks loaded from the source tree.
    void TearDown() override {
        eng::FileSystem::set_resource_root(_previous);
        StoneMaskLibrary::reset_for_tests();
        StoneVariantMaskLibrary::reset_for_tests();
    }

    // The path is joined to the source directory here, so pictures are found whatever the resource
    // root is. RGBA8 is requested so that the tests can read four channels from every picture.
    static eng::Image picture(const std::string& relative) {
        return eng::PngCodec::read_file(eng::FileSystem::join(testing_support::source_dir(), relative),
                                        eng::PixelFormat::RGBA8);
    }
    // Scales alpha to 0..1. A test against 0.5 therefore splits between the bytes 127 (0.498) and
    // 128 (0.502).
    static double a(const eng::Image& img, int64_t x, int64_t y) { return img.get_pixel(x, y).a / 255.0; }
    // Reads the red channel as the grey value. This holds because the size and pixel kind test
    // requires red, green and blue to be equal in every picture it lists.
    static double g(const eng::Image& img, int64_t x, int64_t y) { return img.get_pixel(x, y).r / 255.0; }

    // The built-in defaults, not the values of a config file, so changing the shipped config does
    // not move the expected coverage.
    const StoneValueTuning tuning = StoneValueTuning::default_tuning();

private:
    std::string _previous;
};

// Builds a layer at the centre of the stone and leaves the other fields at their defaults. The
// jade and crack tests pass the same layer to the coordinate mapping and to the hit test, so both
// work from one placement.
StoneLayerData layer_of(Layout layout, Subtype subtype, int64_t sprite) {
    StoneLayerData l;
    l.layout_type = layout;
    l.subtype = subtype;
    l.sprite_index = sprite;
    l.position_uv = eng::Vec2f(0.5f, 0.5f);
    return l;
}

// ---- Sizes and pixel kinds ----------------------------------------------------------------------

struct FileKind {
    std::string pattern;  // "%" stands for the index
    // Both ends of the range are read, so 0 to 7 means eight files. A pattern without an index
    // uses 0 to 0 and is read once.
    int64_t first = 0;
    int64_t last = 0;
    int64_t width = 0;
    int64_t height = 0;
    bool grey = true;           // red = green = blue everywhere
    bool white = false;         // red = green = blue = 255 everywhere
    bool opaque = false;        // alpha 255 everywhere
    bool clear_border = false;  // alpha 0 along the picture's border
};

// Deviating pixels are counted per picture and compared after the loops, so a bad picture gives
// one failure with a count instead of one failure per pixel.
TEST_F(ShippedArt, EveryPictureHasItsSizeAndPixelKind) {
    // The columns follow the field order of FileKind. Each row asks for either full opacity or a
    // clear border, because a picture with alpha 255 everywhere cannot have alpha 0 along its
    // edge.
    const std::vector<FileKind> kinds = {
        {"assets/stone/mask_coefficients/BoLi_%_128.png", 0, 7, 128, 128, true, true, false, true},
        {"assets/stone/mask_coefficients/Nuo_%_128.png", 0, 7, 128, 128, true, true, false, true},
        {"assets/stone/mask_coefficients/Dou_%_128.png", 0, 7, 128, 128, true, true, false, true},
        {"assets/stone/mask_coefficients/Se_%_128.png", 0, 7, 128, 128, true, true, false, true},
        {"assets/stone/jade_sprites/BoLi_%.png", 0, 7, 256, 256, true, false, false, true},
        {"assets/stone/jade_sprites/Nuo_%.png", 0, 7, 256, 256, true, false, false, true},
        {"assets/stone/jade_sprites/Dou_%.png", 0, 7, 256, 256, true, false, false, true},
        {"assets/stone/jade_sprites/Se_%.png", 0, 7, 256, 256, true, false, false, true},
        {"assets/stone/jade_sprites/Lie_%.png", 0, 5, 256, 256, true, false, false, true},
        {"assets/stone/jade_bases/jade_base_ice_%.png", 0, 1, 512, 512, true, false, true, false},
        {"assets/stone/jade_bases/jade_base_fog_%.png", 0, 1, 512, 512, true, false, true, false},
        {"assets/stone/jade_bases/jade_base_cotton_%.png", 0, 1, 512, 512, true, false, true, false},
        {"assets/stone/jade_bases/jade_base_uniform_%.png", 0, 1, 512, 512, true, false, true, false},
        {"assets/stone/jade_bases/jade_base_crystal_%.png", 0, 1, 512, 512, true, false, true, false},
        {"assets/stone/variants/stone_%.png", 0, 31, 512, 384, true, false, false, true},
        {"assets/stone/scratch_edge_tile.png", 0, 0, 128, 128, true, false, true, false},
        {"assets/vfx/scratch/dust/dust_puff_soft_%.png", 3, 5, 128, 128, true, false, false, true},
        {"assets/vfx/scratch/debris/debris_dirt_cluster_%.png", 0, 2, 64, 64, true, false, false, true},
        {"assets/vfx/scratch/sparks/spark_streak_%.png", 0, 2, 32, 128, true, false, false, true},
        {"assets/vfx/scratch/sparks/spark_point_%.png", 0, 1, 64, 64, true, false, false, true},
    };
    int64_t files = 0;
    for (const FileKind& kind : kinds) {
        for (int64_t i = kind.first; i <= kind.last; ++i) {
            std::string path = kind.pattern;
            // Replaces the first "%" with the padded index, so "stone_%.png" with 7 becomes
            // "stone_07.png". A pattern without "%" stays as it is.
            if (const size_t at = path.find('%'); at != std::string::npos) path.replace(at, 1, two(i));
            SCOPED_TRACE(path);
            const eng::Image img = picture(path);
            // An ASSERT leaves the whole test, so the pictures after an unreadable one are not
            // looked at. The EXPECT checks below let the loop go on.
            ASSERT_FALSE(img.empty());
            EXPECT_EQ(img.width(), kind.width);
            EXPECT_EQ(img.height(), kind.height);
            int64_t not_grey = 0, not_white = 0, not_opaque = 0, border = 0, visible = 0;
            for (int64_t y = 0; y < img.height(); ++y) {
                for (int64_t x = 0; x < img.width(); ++x) {
                    const eng::Rgba8 p = img.get_pixel(x, y);
                    not_grey += p.r != p.g || p.r != p.b;
                    // Red alone is enough for white: each row that asks for white also asks for
                    // grey, which ties green and blue to red.
                    not_white += p.r != 255;
                    not_opaque += p.a != 255;
                    visible += p.a > 0;
                    // One flag for all four sides, so a corner pixel is counted once although it
                    // lies on two of them.
                    const bool edge = x == 0 || y == 0 || x == img.width() - 1 || y == img.height() - 1;
                    border += edge && p.a != 0;
                }
            }
            if (kind.grey) {
                EXPECT_EQ(not_grey, 0);
            }
            if (kind.white) {
                EXPECT_EQ(not_white, 0);
            }
            if (kind.opaque) {
                EXPECT_EQ(not_opaque, 0);
            }
            if (kind.clear_border) {
                EXPECT_EQ(border, 0) << "a shape is cut by the picture's edge";
            }
            // More than one percent of the pixels must have some alpha. For 128 x 128 the integer
            // division gives 163, so 164 visible pixels are the least that pass.
            EXPECT_GT(visible, img.width() * img.height() / 100) << "nearly empty picture";
            ++files;
        }
    }
    // 4 x 8 masks, 4 x 8 + 6 jade sprites, 5 x 2 bases, 32 shells, one tile and 3 + 3 + 3 + 2
    // effect pictures. The sum has to be changed together with the table, which catches a range
    // cut short by mistake.
    EXPECT_EQ(files, 32 + 38 + 10 + 32 + 1 + 11);
}

// ---- Shells -------------------------------------------------------------------------------------

TEST_F(ShippedArt, ShellAlphaFollowsTheSilhouetteAndKeepsASolidRim) {
    ASSERT_TRUE(StoneVariantMaskLibrary::has_baked_assets());
    const int64_t sw = StoneVariantMaskLibrary::MASK_WIDTH;
    const int64_t sh = StoneVariantMaskLibrary::MASK_HEIGHT;
    for (int64_t v = 0; v < StoneVariantMaskLibrary::VARIANT_COUNT; ++v) {
        SCOPED_TRACE("stone_" + two(v));
        const eng::Image shell = picture("assets/stone/variants/stone_" + two(v) + ".png");
        const auto record = StoneVariantMaskLibrary::data_for_variant(v);
        ASSERT_TRUE(record != nullptr);
        // One mask texel covers a block of 2 x 2 shell pixels. The halved coordinates below depend
        // on this, so a size mismatch ends the test here.
        ASSERT_EQ(shell.width(), 2 * sw);
        ASSERT_EQ(shell.height(), 2 * sh);
        // Looks up the row-major mask. Coordinates off the grid are clamped, so column -1 reads
        // column 0, and the border of the mask does not count as a contour by itself.
        auto inside = [&](int64_t gx, int64_t gy) {
            gx = std::clamp<int64_t>(gx, 0, sw - 1);
            gy = std::clamp<int64_t>(gy, 0, sh - 1);
            return record->scratchable_mask[static_cast<size_t>(gy * sw + gx)] != 0;
        };
        // Away from the contour the shell is opaque exactly where the stone can be scratched. Within one
        // silhouette texel of the contour the silhouette's nearest sampling and the picture's
        // anti-aliasing may part by a pixel, so there most pixels, not all, agree.
        int64_t away_wrong = 0, contour = 0, contour_wrong = 0;
        for (int64_t y = 0; y < shell.height(); ++y) {
            for (int64_t x = 0; x < shell.width(); ++x) {
                // Integer halving finds the mask texel of a shell pixel: pixel (11, 7) lies in
                // texel (5, 3).
                const bool in = inside(x / 2, y / 2);
                bool mixed = false;
                // Compares the texel with its eight neighbours. For texel (5, 3) these are columns
                // 4 to 6 and rows 2 to 4, and one differing texel is enough to treat the pixel as
                // part of the contour.
                for (int64_t dy = -1; dy <= 1; ++dy)
                    for (int64_t dx = -1; dx <= 1; ++dx) mixed |= inside(x / 2 + dx, y / 2 + dy) != in;
                const uint8_t alpha = shell.get_pixel(x, y).a;
                if (!mixed) {
                    // No half-transparent value is accepted away from the contour: alpha has to be
                    // exactly 255 inside and exactly 0 outside.
                    away_wrong += in ? alpha != 255 : alpha != 0;
                } else {
                    ++contour;
                    // On the contour the anti-aliased alpha is cut at half, so 128 counts as stone
                    // and 127 does not.
                    contour_wrong += (alpha >= 128) != in;
                }
            }
        }
        EXPECT_EQ(away_wrong, 0);
        // Fewer than a fifth may disagree: 1004 contour pixels allow 199. The strict comparison
        // also fails a mask without any contour, since 0 is not below 0.
        EXPECT_LT(contour_wrong, contour / 5);

        // The shell function's rim: its nine-point erosion of the shell alpha by 9 px leaves the same
        // window as the same erosion of the silhouette, and most of the stone stays openable.
        const double rx = 9.0 / 512.0, ry = 9.0 / 384.0;
        // The centre, four steps along the axes and four diagonal steps. A diagonal step moves 9
        // px on both axes and so reaches about 12.7 px.
        const double offsets[9][2] = {{0, 0}, {rx, 0}, {-rx, 0}, {0, ry}, {0, -ry}, {rx, ry}, {-rx, -ry}, {rx, -ry}, {-rx, ry}};
        int64_t window_shell = 0, window_mask = 0, window_differ = 0, body = 0;
        for (int64_t y = 0; y < shell.height(); ++y) {
            for (int64_t x = 0; x < shell.width(); ++x) {
                const double u = (x + 0.5) / shell.width();
                const double w = (y + 0.5) / shell.height();
                double e_shell = 1.0, e_mask = 1.0;
                for (const auto& o : offsets) {
                    const double pu = u + o[0], pv = w + o[1];
                    // A sample beyond the picture counts as transparent. Pixel column 4 shifted
                    // left lands at (4.5 - 9) / 512, below zero. Without this flag the clamping
                    // below would read the border pixel in its place.
                    const bool out = pu < 0.0 || pv < 0.0 || pu > 1.0 || pv > 1.0;
                    const int64_t px = std::clamp<int64_t>(static_cast<int64_t>(pu * shell.width()), 0, shell.width() - 1);
                    const int64_t py = std::clamp<int64_t>(static_cast<int64_t>(pv * shell.height()), 0, shell.height() - 1);
                    // The smallest of the nine alphas decides, so a pixel stays in the window only
                    // if all nine samples are at least half opaque.
                    e_shell = std::min(e_shell, out ? 0.0 : a(shell, px, py));
                    // The mask is either 0 or 1 here, so a single sample off the stone closes the
                    // window at this pixel.
                    e_mask = std::min(e_mask, out || !inside(px / 2, py / 2) ? 0.0 : 1.0);
                }
                const bool open_shell = e_shell >= 0.5;
                const bool open_mask = e_mask >= 0.5;
                window_shell += open_shell;
                window_mask += open_mask;
                window_differ += open_shell != open_mask;
                // Counts the stone without erosion, as the base for the share that stays openable.
                body += a(shell, x, y) >= 0.5;
            }
        }
        // The two windows may differ in less than one percent of the mask window: 50000 window
        // pixels allow 499 differences. An empty window fails as well.
        EXPECT_LT(window_differ, window_mask / 100);
        // More than 60 percent of the shell's own body has to survive the erosion. The factor
        // comes before the division so that the integer result does not round down to zero.
        EXPECT_GT(window_shell, body * 6 / 10);
    }
}

// ---- Jade sprites and their masks ---------------------------------------------------------------

struct JadeFamily {
    // The name prefix shared by the sprite file and its mask file.
    const char* name;
    Layout layout;
    Subtype subtype;
    double edge_threshold;  // where the interior renderer's remap cuts the sprite's alpha
};

TEST_F(ShippedArt, JadeSpritesShowWhatTheirMasksCount) {
    ASSERT_TRUE(StoneMaskLibrary::has_baked_assets());
    // Nuo and Se have the same subtype and threshold and differ in the layout alone. The mask path
    // check below proves that the layout leads each of them to its own mask.
    const JadeFamily families[] = {{"BoLi", Layout::SEED_WATER, Subtype::BO, 0.045},
                                   {"Nuo", Layout::SEED_WATER, Subtype::NUO, 0.055},
                                   {"Dou", Layout::SEED_WATER, Subtype::DOU, 0.09},
                                   {"Se", Layout::COLOR_BAND, Subtype::NUO, 0.055}};
    for (const JadeFamily& f : families) {
        for (int64_t i = 0; i < 8; ++i) {
            SCOPED_TRACE(std::string(f.name) + "_" + two(i));
            const eng::Image sprite = picture("assets/stone/jade_sprites/" + std::string(f.name) + "_" + two(i) + ".png");
            ASSERT_EQ(sprite.width(), 256);
            const StoneLayerData layer = layer_of(f.layout, f.subtype, i);
            // Makes sure the layer picks the mask that belongs to this sprite, for example
            // "BoLi_03_128.png" for sprite 3. Otherwise the pixel comparison could measure the
            // wrong pair.
            ASSERT_EQ(StoneMaskLibrary::mask_path_for_layer(layer),
                      std::string(StoneMaskLibrary::MATRIX_DIR) + "/" + f.name + "_" + two(i) + "_128.png");
            // Each sprite texel against the coverage the game samples at the same place on a stone.
            int64_t visible = 0, covered = 0, both = 0, either = 0;
            for (int64_t y = 0; y < 256; ++y) {
                for (int64_t x = 0; x < 256; ++x) {
                    // Half a texel is added to sample at texel centres, so column 0 is read at 0.5
                    // / 256 and not on the picture's edge.
                    const eng::Vec2f sprite_uv((x + 0.5f) / 256.0f, (y + 0.5f) / 256.0f);
                    // The coverage sampler takes a point on the stone, so the sprite point is
                    // mapped there first. Both calls need the same layer and tuning, or the two
                    // shapes would be compared at different places.
                    const eng::Vec2f stone_uv = StoneMaskLibrary::_stone_uv_for_sprite_uv(layer, sprite_uv, tuning);
                    const bool c = StoneMaskLibrary::sample_layer_coverage(layer, stone_uv, tuning) >=
                                   tuning.mask_coverage_threshold;
                    const bool s = a(sprite, x, y) >= f.edge_threshold;
                    visible += s;
                    covered += c;
                    both += s && c;
                    either += s || c;
                }
            }
            // At least 3277 of the 65536 texels must be covered, so a nearly empty mask cannot
            // pass by matching a nearly empty sprite.
            EXPECT_GT(covered, 256 * 256 / 20);
            // The difference is the number of texels found in just one of the shapes. It is
            // measured against their union, not the whole picture: a union of 10000 texels allows
            // 399.
            EXPECT_LT(either - both, either * 4 / 100) << "visible " << visible << ", covered " << covered;
        }
    }
}

// ---- Cracks -------------------------------------------------------------------------------------

TEST_F(ShippedArt, CrackSpritesInkExactlyTheStrokesTheGameTests) {
    ASSERT_TRUE(StoneMaskLibrary::has_baked_assets());
    for (int64_t i = 0; i < 6; ++i) {
        SCOPED_TRACE("Lie_" + two(i));
        const eng::Image sprite = picture("assets/stone/jade_sprites/Lie_" + two(i) + ".png");
        ASSERT_EQ(sprite.width(), 256);
        const auto lines = StoneMaskLibrary::_load_crack_polylines(StoneMaskLibrary::_crack_path(i));
        ASSERT_GE(lines->size(), 3u) << "a main stroke and branches";
        StoneLayerData layer = layer_of(Layout::CRACK, Subtype::NUO, i);
        // Ink is dark and at least half opaque. A light texel with any alpha counts as halo below,
        // and a dark but faint one, such as alpha 0.3 with grey 0.2, counts as neither.
        auto ink = [&](int64_t x, int64_t y) { return a(sprite, x, y) >= 0.5 && g(sprite, x, y) < 0.5; };

        // Every inked texel is one the game's point test counts as on the crack.
        int64_t inked = 0, halo = 0, off_crack = 0;
        for (int64_t y = 0; y < 256; ++y) {
            for (int64_t x = 0; x < 256; ++x) {
                halo += a(sprite, x, y) > 0.0 && g(sprite, x, y) >= 0.5;
                if (!ink(x, y)) continue;
                ++inked;
                const eng::Vec2f uv = StoneMaskLibrary::_stone_uv_for_sprite_uv(
                    layer, eng::Vec2f((x + 0.5f) / 256.0f, (y + 0.5f) / 256.0f), tuning);
                // Passes the very layer that mapped the point, so the hit test undoes the same
                // placement.
                off_crack += !StoneMaskLibrary::crack_layer_hits_point(layer, uv, tuning);
            }
        }
        // Keeps the next check from passing on a blank sprite, which would have no ink off the
        // crack either.
        EXPECT_GT(inked, 150);
        EXPECT_EQ(off_crack, 0);
        EXPECT_GT(halo, inked / 2) << "a lighter halo beside the ink";

        // And every stroke is inked along its whole length.
        int64_t samples = 0, bare = 0;
        for (const auto& line : *lines) {
            // Written as j + 1 < size so that a line of no points or one point gives no segment
            // and the unsigned size is not taken below zero.
            for (size_t j = 0; j + 1 < line.points.size(); ++j) {
                const eng::Vec2f p = line.points[j] * 256.0f;
                const eng::Vec2f q = line.points[j + 1] * 256.0f;
                // About one sample per texel: a segment 12.7 texels long gets 12 steps. At least
                // one step is kept, because the step count is a divisor below.
                const int64_t steps = std::max<int64_t>(1, static_cast<int64_t>(std::sqrt((q - p).length_squared())));
                for (int64_t k = 0; k <= steps; ++k) {
                    const eng::Vec2f s = p + (q - p) * (static_cast<float>(k) / static_cast<float>(steps));
                    // Texel centres lie at half positions, so this finds the upper left of the
                    // four texels around the sample. For x = 10.2 the floor of 9.7 gives column 9,
                    // and columns 9 and 10 have their centres at 9.5 and 10.5.
                    const int64_t x0 = static_cast<int64_t>(std::floor(s.x - 0.5f));
                    const int64_t y0 = static_cast<int64_t>(std::floor(s.y - 0.5f));
                    bool hit = false;
                    for (int64_t dy = 0; dy <= 1; ++dy)
                        for (int64_t dx = 0; dx <= 1; ++dx) hit |= ink(x0 + dx, y0 + dy);
                    ++samples;
                    bare += !hit;
                }
            }
        }
        // Guards the zero check that follows, which would hold for a file with hardly any stroke
        // length.
        EXPECT_GT(samples, 100);
        EXPECT_EQ(bare, 0);
    }
}

// ---- Edge tile ----------------------------------------------------------------------------------

TEST_F(ShippedArt, ScratchEdgeTileRepeatsWithoutASeam) {
    const eng::Image tile = picture("assets/stone/scratch_edge_tile.png");
    ASSERT_EQ(tile.width(), 128);
    // The step across the wrap is no larger than a typical step between neighbours inside.
    auto column_step = [&](int64_t x0, int64_t x1) {
        double sum = 0.0;
        for (int64_t y = 0; y < 128; ++y) sum += std::fabs(g(tile, x0, y) - g(tile, x1, y));
        return sum / 128.0;
    };
    auto row_step = [&](int64_t y0, int64_t y1) {
        double sum = 0.0;
        for (int64_t x = 0; x < 128; ++x) sum += std::fabs(g(tile, x, y0) - g(tile, x, y1));
        return sum / 128.0;
    };
    double inner_x = 0.0, inner_y = 0.0;
    // There are 127 pairs of neighbours in 128 columns or rows. Dividing each term by 127 makes
    // the sums means.
    for (int64_t k = 0; k < 127; ++k) {
        inner_x += column_step(k, k + 1) / 127.0;
        inner_y += row_step(k, k + 1) / 127.0;
    }
    // When the tile repeats, column 127 touches column 0. With a mean inner step of 0.02 the step
    // across this joint has to stay below 0.03.
    EXPECT_LT(column_step(127, 0), inner_x * 1.5);
    EXPECT_LT(row_step(127, 0), inner_y * 1.5);
    // On the 0..1 scale this is a little over one grey level of 255. A flat tile has steps of zero
    // and would not show whether the wrap works.
    EXPECT_GT(inner_x, 0.005) << "the tile holds some texture";
}

}  // namespace
