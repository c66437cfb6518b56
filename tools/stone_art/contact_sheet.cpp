/*
 * Lays the baked art out on labelled sheets and writes each as a PNG. ContactSheet::write_all runs
 * a table of maker functions in order and stops at the first that fails. A maker sizes a Sheet
 * from a Grid, asks the art classes for pictures, passes them through StoneArtPreview where a
 * coloured view is wanted, and paints them cell by cell. Later painting covers earlier painting,
 * so in a cell the ground or base has to come before the translucent layer above it.
 */
#include "contact_sheet.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <functional>

#include "cairo_surface.h"
#include "crack_art.h"
#include "engine/core/file_system.h"
#include "engine/core/png_codec.h"
#include "jade_base_art.h"
#include "jade_sprite_art.h"
#include "scratch_vfx_art.h"
#include "shell_art.h"
#include "stone_art_preview.h"
#include "systems/runtime/jade_gradient_generator.h"

namespace art {

namespace {

using Family = JadeSpriteArt::Family;

// Both are in sheet pixels: PAD is the gap around and between cells, LABEL the strip kept free
// above each cell for its text.
constexpr double PAD = 8.0;
constexpr double LABEL = 14.0;

// Base scales of the default tuning: a layer's sprite side is 384 x this at layer scale 1.
double base_scale(Family f) {
    switch (f) {
        case Family::BO_LI: return 0.9;
        case Family::NUO: return 1.0;
        // In thumbnail_sheet this gives a layer side of 384 x 0.65 = 249.6.
        case Family::DOU: return 0.65;
        case Family::SE: return 0.62;
    }
    // Reached only by a value outside the four families.
    return 1.0;
}

// Indexed by tier. base_sheet walks it up to TIER_COUNT - 1, so a new tier needs an entry here
// too.
const eng::Color BASE_TIER_TINT[5] = {eng::Color(0.88, 0.9, 0.84), eng::Color(0.82, 0.79, 0.68),
                                      eng::Color(0.74, 0.74, 0.64), eng::Color(0.62, 0.65, 0.58),
                                      eng::Color(0.58, 0.55, 0.46)};
// shell_sheet wraps its variant number around these eight; thumbnail_sheet uses entry 1
// throughout.
const eng::Color OUTER_PALETTE[8] = {eng::Color(0.58, 0.54, 0.47), eng::Color(0.7, 0.63, 0.53),
                                     eng::Color(0.63, 0.66, 0.7),  eng::Color(0.74, 0.62, 0.52),
                                     eng::Color(0.64, 0.69, 0.58), eng::Color(0.78, 0.72, 0.64),
                                     eng::Color(0.55, 0.58, 0.58), eng::Color(0.72, 0.6, 0.55)};

// The remap inputs of the interior renderer for a layer kind on a base of tier 2, coloured from one
// fixed seed of a green profile.
StoneArtPreview::RemapInputs remap_inputs(Family f) {
    constexpr int64_t SEED = 4242;
    const char* profile = "qing";
    StoneArtPreview::RemapInputs in;
    // The braces below fill the inputs by position, so the gradient, the tint and the numbers must
    // keep their order.
    switch (f) {
        case Family::BO_LI:
            in = {lm::JadeGradientGenerator::generate_seed_water(SEED, 0, profile),
                  lm::JadeGradientGenerator::seed_water_tint(SEED, 0, profile), 0.96, 0.045, 0.82, 0.68, 0.26, 1.18};
            break;
        case Family::NUO:
            in = {lm::JadeGradientGenerator::generate_seed_water(SEED, 1, profile),
                  lm::JadeGradientGenerator::seed_water_tint(SEED, 1, profile), 0.94, 0.055, 0.82, 0.58, 0.2, 1.1};
            break;
        case Family::DOU:
            in = {lm::JadeGradientGenerator::generate_seed_water(SEED, 2, profile),
                  lm::JadeGradientGenerator::seed_water_tint(SEED, 2, profile), 0.76, 0.09, 1.05, 0.42, 0.06, 0.92};
            break;
        // The other families take seed water with 0, 1 or 2 as second argument; this one pairs an
        // accent gradient with a colour band tint.
        case Family::SE:
            in = {lm::JadeGradientGenerator::generate_accent(SEED, 1, profile),
                  lm::JadeGradientGenerator::color_band_tint(SEED, 1), 1.0, 0.055, 0.96, 1.0, 0.0, 1.12};
            break;
    }
    return in;
}

// One page under construction, in pixels from the top left. The constructor paints an opaque
// ground, so transparent parts of later pictures show that colour or whatever was drawn there
// before. The font is chosen once and stays in force for every label, while each drawing method
// sets its own source colour.
class Sheet {
public:
    Sheet(int64_t width, int64_t height) : _surface(width, height, CairoSurface::Kind::ARGB32) {
        cairo_set_source_rgb(cr(), 0.93, 0.9, 0.84);
        cairo_paint(cr());
        cairo_select_font_face(cr(), "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr(), 11.0);
    }
    cairo_t* cr() const { return _surface.cr(); }

    void fill(double x, double y, double w, double h, double r, double g, double b) {
        cairo_set_source_rgb(cr(), r, g, b);
        cairo_rectangle(cr(), x, y, w, h);
        cairo_fill(cr());
    }
    void checker(double x, double y, double w, double h) {
        for (double cy = 0; cy < h; cy += 8) {
            for (double cx = 0; cx < w; cx += 8) {
                // Tile column plus tile row decides the shade: (0, 0) is dark, (1, 0) and (0, 1)
                // are light, (1, 1) is dark again.
                const bool dark = (static_cast<int>(cx / 8) + static_cast<int>(cy / 8)) % 2 == 0;
                const double v = dark ? 0.32 : 0.42;
                // The last tile is cut at the edge: a width of 20 gives tiles of 8, 8 and 4.
                fill(x + cx, y + cy, std::min(8.0, w - cx), std::min(8.0, h - cy), v, v, v);
            }
        }
    }
    // Stretches the picture to exactly w x h without keeping its proportions, so a caller that
    // cares must work out a fitting size first. The picture must not be empty, because its width
    // and height are divisors. With smooth off, enlarged or reduced texels stay hard-edged.
    void image(const eng::Image& picture, double x, double y, double w, double h, bool smooth = true) {
        CairoSurface src(picture);
        cairo_save(cr());
        // Translating before scaling keeps x and y in sheet pixels; the other way round they would
        // be scaled as well.
        cairo_translate(cr(), x, y);
        cairo_scale(cr(), w / static_cast<double>(picture.width()), h / static_cast<double>(picture.height()));
        cairo_set_source_surface(cr(), src.surface(), 0, 0);
        // The filter belongs to the source pattern, so it can only be set once the surface has
        // become the source.
        cairo_pattern_set_filter(cairo_get_source(cr()), smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
        // Paints without a clip, yet touches only the target rectangle, since a surface pattern is
        // transparent beyond its edges by default.
        cairo_paint(cr());
        // Undoes the move and scale, which would otherwise shift everything drawn afterwards.
        cairo_restore(cr());
    }
    // y is the text's baseline, not its top. Callers pass the cell's top minus 3, which puts the
    // text in the LABEL strip.
    void label(const std::string& text, double x, double y) {
        cairo_set_source_rgb(cr(), 0.17, 0.14, 0.12);
        cairo_move_to(cr(), x, y);
        cairo_show_text(cr(), text.c_str());
    }
    // Goes through to_rgba because the PNG picture needs straight alpha.
    bool write(const std::string& path) const { return eng::PngCodec::write_file(path, _surface.to_rgba()); }

private:
    CairoSurface _surface;
};

// A row-major grid of cells with a label above each.
struct Grid {
    // These defaults suit family_sheet; the other makers set their own sizes, and must do so
    // before asking for width or height.
    int64_t columns = 8;
    double cell_w = 160;
    double cell_h = 160;
    // With the defaults, index 9 falls in column 1: 8 + 1 x 168 = 176.
    double x(int64_t i) const { return PAD + static_cast<double>(i % columns) * (cell_w + PAD); }
    // Top of the cell itself, below its label: index 9 is in row 1, so 8 + 1 x 182 + 14 = 204.
    // row_offset moves down by whole rows, which lets one index own several stacked cells.
    double y(int64_t i, int64_t row_offset = 0) const {
        return PAD + static_cast<double>(i / columns + row_offset) * (cell_h + PAD + LABEL) + LABEL;
    }
    int64_t width() const { return static_cast<int64_t>(PAD + static_cast<double>(columns) * (cell_w + PAD)); }
    // Three default rows need 8 + 3 x 182 = 554 pixels.
    int64_t height(int64_t rows) const { return static_cast<int64_t>(PAD + static_cast<double>(rows) * (cell_h + PAD + LABEL)); }
};

// Each shape takes one column, with its mask, grey sprite and coloured preview stacked by row
// offsets 0, 1 and 2. This relies on COUNT being at most the grid's 8 columns: index 8 would wrap
// onto the row below and paint over the grey sprites.
bool family_sheet(const std::string& path, Family f) {
    Grid g;
    Sheet sheet(g.width(), g.height(3));
    const StoneArtPreview::RemapInputs in = remap_inputs(f);
    const eng::Image base = StoneArtPreview::base_neutral(JadeBaseArt::picture(3, 0), BASE_TIER_TINT[3]);
    for (int64_t i = 0; i < JadeSpriteArt::COUNT; ++i) {
        const JadeSpriteArt shape(f, i);
        const std::string name = JadeSpriteArt::base_name(f, i);
        const eng::Image sprite = shape.sprite();
        sheet.label(name + " mask", g.x(i), g.y(i, 0) - 3);
        sheet.fill(g.x(i), g.y(i, 0), g.cell_w, g.cell_h, 0.1, 0.1, 0.1);
        // Nearest filtering keeps the mask's own values instead of blending neighbours.
        sheet.image(shape.mask(), g.x(i), g.y(i, 0), g.cell_w, g.cell_h, false);
        sheet.label(name + " grey", g.x(i), g.y(i, 1) - 3);
        sheet.checker(g.x(i), g.y(i, 1), g.cell_w, g.cell_h);
        sheet.image(sprite, g.x(i), g.y(i, 1), g.cell_w, g.cell_h);
        sheet.label(name + " remap", g.x(i), g.y(i, 2) - 3);
        sheet.image(base, g.x(i), g.y(i, 2), g.cell_w, g.cell_h);
        // Painted over the base just drawn, so the base shows through wherever the layer is
        // translucent.
        sheet.image(StoneArtPreview::remap(sprite, in), g.x(i), g.y(i, 2), g.cell_w, g.cell_h);
    }
    return sheet.write(path);
}

// Has the same stacked layout as family_sheet, with 6 columns for the CrackArt::COUNT of 6. The
// top row lays the hit-test polylines over the sprite, so a drift between the two can be seen; the
// others ink the same sprite with two sets of inputs over one base.
bool crack_sheet(const std::string& path) {
    Grid g;
    g.columns = 6;
    g.cell_w = 192;
    g.cell_h = 192;
    Sheet sheet(g.width(), g.height(3));
    const eng::Image base = StoneArtPreview::base_neutral(JadeBaseArt::picture(1, 0), BASE_TIER_TINT[1]);
    StoneArtPreview::CrackInputs small;
    small.ink = eng::Color(0.22, 0.19, 0.15);
    small.edge = eng::Color(0.5, 0.45, 0.36);
    small.opacity = 0.42;
    small.stroke_radius_px = 0.85;
    small.soft_radius_px = 1.45;
    // Keeps the defaults of CrackInputs, unlike the set above.
    const StoneArtPreview::CrackInputs big;
    for (int64_t i = 0; i < CrackArt::COUNT; ++i) {
        const CrackArt crack(i);
        const eng::Image sprite = crack.sprite();
        const std::string name = CrackArt::base_name(i);
        sheet.label(name + " grey + lines", g.x(i), g.y(i, 0) - 3);
        // A mid tone, against which both the white halo and the dark ink of the sprite stand out.
        sheet.fill(g.x(i), g.y(i, 0), g.cell_w, g.cell_h, 0.55, 0.6, 0.55);
        sheet.image(sprite, g.x(i), g.y(i, 0), g.cell_w, g.cell_h);
        cairo_t* cr = sheet.cr();
        // Polyline units to sheet pixels: 192 / 256 = 0.75, so a point at 128 lands 96 pixels into
        // the cell, matching the scaled sprite beneath.
        const double s = g.cell_w / static_cast<double>(CrackArt::GRID_SIZE);
        cairo_set_source_rgba(cr, 0.9, 0.1, 0.1, 0.6);
        cairo_set_line_width(cr, 0.6);
        for (const auto& stroke : crack.strokes()) {
            for (size_t j = 0; j < stroke.points.size(); ++j) {
                const double x = g.x(i) + stroke.points[j].x * s;
                const double y = g.y(i, 0) + stroke.points[j].y * s;
                // The first point starts a new subpath; the rest extend it.
                j == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
            }
            // Stroking also clears the path, so the next stroke does not join this one, while
            // colour and line width carry over.
            cairo_stroke(cr);
        }
        sheet.label(name + " small ink", g.x(i), g.y(i, 1) - 3);
        sheet.image(base, g.x(i), g.y(i, 1), g.cell_w, g.cell_h);
        sheet.image(StoneArtPreview::crack_ink(sprite, small), g.x(i), g.y(i, 1), g.cell_w, g.cell_h);
        sheet.label(name + " big ink", g.x(i), g.y(i, 2) - 3);
        sheet.image(base, g.x(i), g.y(i, 2), g.cell_w, g.cell_h);
        sheet.image(StoneArtPreview::crack_ink(sprite, big), g.x(i), g.y(i, 2), g.cell_w, g.cell_h);
    }
    return sheet.write(path);
}

// Tiers run across and variants down, each variant taking two rows: grey in row 2v and tinted in
// row 2v + 1, so variant 1 fills rows 2 and 3. The 5 columns and 4 rows hold five tiers and two
// variants; more would need a larger grid.
bool base_sheet(const std::string& path) {
    Grid g;
    g.columns = 5;
    g.cell_w = 256;
    g.cell_h = 256;
    Sheet sheet(g.width(), g.height(4));
    for (int64_t v = 0; v < JadeBaseArt::VARIANT_COUNT; ++v) {
        for (int64_t t = 0; t < JadeBaseArt::TIER_COUNT; ++t) {
            const eng::Image grey = JadeBaseArt::picture(t, v);
            const std::string name = JadeBaseArt::base_name(t, v);
            sheet.label(name, g.x(t), g.y(t, v * 2) - 3);
            sheet.image(grey, g.x(t), g.y(t, v * 2), g.cell_w, g.cell_h);
            sheet.label(name + " tinted", g.x(t), g.y(t, v * 2 + 1) - 3);
            sheet.image(StoneArtPreview::base_neutral(grey, BASE_TIER_TINT[t]), g.x(t), g.y(t, v * 2 + 1), g.cell_w,
                        g.cell_h);
        }
    }
    return sheet.write(path);
}

// Fills the cells in reading order, one shell each. The sheet has room for 8 x 4 = 32 variants,
// and anything beyond would fall below its bottom edge.
bool shell_sheet(const std::string& path) {
    Grid g;
    g.columns = 8;
    g.cell_w = 256;
    g.cell_h = 192;
    Sheet sheet(g.width(), g.height(4));
    for (int64_t v = 0; v < ShellArt::VARIANT_COUNT; ++v) {
        const std::string name = ShellArt::base_name(v);
        sheet.label(name, g.x(v), g.y(v) - 3);
        // Variant 9 takes colour 9 % 8 = 1.
        sheet.image(StoneArtPreview::shell(ShellArt::variant_picture(v), OUTER_PALETTE[v % 8]), g.x(v), g.y(v),
                    g.cell_w, g.cell_h);
    }
    return sheet.write(path);
}

// Puts one effect in each cell and the edge tile in the cell after the last one. The grid has 6 x
// 2 = 12 cells, so at most 11 entries fit along with the tile.
bool effect_sheet(const std::string& path) {
    Grid g;
    g.columns = 6;
    g.cell_w = 128;
    g.cell_h = 128;
    Sheet sheet(g.width(), g.height(2));
    const auto& entries = ScratchVfxArt::entries();
    for (size_t k = 0; k < entries.size(); ++k) {
        const int64_t i = static_cast<int64_t>(k);
        const eng::Image picture = ScratchVfxArt::picture(entries[k].base_name);
        // Tinted as the view draws them, over a rind-coloured ground.
        eng::Color tint(0.76, 0.68, 0.54);
        // rfind from position 0 can match only at the start, which makes it a prefix test.
        if (entries[k].base_name.rfind("debris", 0) == 0) tint = eng::Color(0.42, 0.32, 0.2);
        if (entries[k].base_name.rfind("spark", 0) == 0) tint = eng::Color(1.0, 0.76, 0.15);
        eng::Image tinted = picture;
        for (int64_t y = 0; y < tinted.height(); ++y) {
            for (int64_t x = 0; x < tinted.width(); ++x) {
                eng::Rgba8 p = tinted.get_pixel(x, y);
                // No tint component exceeds 1, so the product stays within a byte: 255 x 0.42 =
                // 107.1 becomes 107. Alpha is left alone, as the colours are straight.
                p.r = static_cast<uint8_t>(std::lround(p.r * tint.r));
                p.g = static_cast<uint8_t>(std::lround(p.g * tint.g));
                p.b = static_cast<uint8_t>(std::lround(p.b * tint.b));
                tinted.set_pixel(x, y, p);
            }
        }
        sheet.label(entries[k].base_name, g.x(i), g.y(i) - 3);
        sheet.fill(g.x(i), g.y(i), g.cell_w, g.cell_h, 0.36, 0.33, 0.28);
        // Largest size that fits the cell with the proportions kept. A 64x32 picture gets min(128,
        // 256) = 128 by 64 and is centred 32 pixels down; a 32x64 one gets 64 by 128.
        const double w = std::min(g.cell_w, g.cell_h * picture.width() / picture.height());
        const double h = w * picture.height() / picture.width();
        sheet.image(tinted, g.x(i) + (g.cell_w - w) * 0.5, g.y(i) + (g.cell_h - h) * 0.5, w, h);
    }
    const int64_t last = static_cast<int64_t>(entries.size());
    sheet.label("edge tile 2x2", g.x(last), g.y(last) - 3);
    const eng::Image tile = ShellArt::edge_tile();
    // Four copies of 64 pixels fill the 128 cell, with k = 3 at (64, 64), so any seam between
    // neighbouring tiles shows in the middle.
    for (int k = 0; k < 4; ++k) sheet.image(tile, g.x(last) + (k % 2) * 64.0, g.y(last) + (k / 2) * 64.0, 64, 64);
    return sheet.write(path);
}

// Gives each family one row and the cracks the fifth. All stones share one base, shell and shell
// colour, so only the layer differs from cell to cell.
bool thumbnail_sheet(const std::string& path) {
    Grid g;
    g.columns = 8;
    g.cell_w = 160;
    g.cell_h = 120;
    Sheet sheet(g.width(), g.height(5));
    const eng::Image base = StoneArtPreview::base_neutral(JadeBaseArt::picture(3, 0), BASE_TIER_TINT[3]);
    const eng::Image shell = ShellArt::variant_picture(4);
    const Family families[] = {Family::BO_LI, Family::NUO, Family::DOU, Family::SE};
    for (int64_t row = 0; row < 4; ++row) {
        const Family f = families[row];
        const StoneArtPreview::RemapInputs in = remap_inputs(f);
        for (int64_t i = 0; i < JadeSpriteArt::COUNT; ++i) {
            const eng::Image layer = StoneArtPreview::remap(JadeSpriteArt(f, i).sprite(), in);
            const eng::Image stone =
                StoneArtPreview::opened_stone(base, layer, 384.0 * base_scale(f), shell, OUTER_PALETTE[1]);
            // The 8 must equal g.columns for each family to start its own row: row 2, shape 3 is
            // cell 19, in column 3.
            const int64_t cell = row * 8 + i;
            sheet.label(JadeSpriteArt::base_name(f, i), g.x(cell), g.y(cell) - 3);
            sheet.fill(g.x(cell), g.y(cell), g.cell_w, g.cell_h, 0.2, 0.27, 0.22);
            sheet.image(stone, g.x(cell), g.y(cell), g.cell_w, g.cell_h);
        }
    }
    const StoneArtPreview::CrackInputs big;
    for (int64_t i = 0; i < CrackArt::COUNT; ++i) {
        const eng::Image layer = StoneArtPreview::crack_ink(CrackArt(i).sprite(), big);
        // The cracks are laid on with a side of 384 x 0.5 = 192.
        const eng::Image stone = StoneArtPreview::opened_stone(base, layer, 384.0 * 0.5, shell, OUTER_PALETTE[1]);
        // The four family rows use cells 0 to 31.
        const int64_t cell = 32 + i;
        sheet.label(CrackArt::base_name(i), g.x(cell), g.y(cell) - 3);
        sheet.fill(g.x(cell), g.y(cell), g.cell_w, g.cell_h, 0.2, 0.27, 0.22);
        sheet.image(stone, g.x(cell), g.y(cell), g.cell_w, g.cell_h);
    }
    return sheet.write(path);
}

}  // namespace

// Appends to written, leaving names already there. If the folder cannot be made nothing is added;
// if a sheet fails, those finished before it stay listed.
bool ContactSheet::write_all(const std::string& dir, std::vector<std::string>& written) {
    if (!eng::FileSystem::make_dirs(dir)) return false;
    // The table's order is the order of writing. The lambdas bind a family so that every maker has
    // the same signature.
    const std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> sheets = {
        {"sheet_BoLi.png", [](const std::string& p) { return family_sheet(p, Family::BO_LI); }},
        {"sheet_Nuo.png", [](const std::string& p) { return family_sheet(p, Family::NUO); }},
        {"sheet_Dou.png", [](const std::string& p) { return family_sheet(p, Family::DOU); }},
        {"sheet_Se.png", [](const std::string& p) { return family_sheet(p, Family::SE); }},
        {"sheet_Lie.png", crack_sheet},
        {"sheet_bases.png", base_sheet},
        {"sheet_shells.png", shell_sheet},
        {"sheet_effects.png", effect_sheet},
        {"sheet_thumbnails.png", thumbnail_sheet},
    };
    bool ok = true;
    for (const auto& [name, make] : sheets) {
        const std::string path = eng::FileSystem::join(dir, name);
        if (!make(path)) {
            ok = false;
            // Leaves the loop instead of returning, so the font caches below are released on
            // failure too.
            break;
        }
        // The result is ignored, so this step cannot make the run fail.
        eng::FileSystem::remove_file(path + ".bak");
        written.push_back(path);
    }
    // The labels' font lookups stay cached inside Cairo and fontconfig; let go of them once the sheets
    // are done.
    cairo_debug_reset_static_data();
    // Has to follow the Cairo reset, because Cairo's cached fonts still refer to fontconfig data.
    // Both calls also need every Sheet to be gone, which holds as each maker's sheet is destroyed
    // when it returns.
    FcFini();
    return ok;
}

}  // namespace art
