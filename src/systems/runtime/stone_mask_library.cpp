/*
 * Tells which seed water, color bands and cracks of a stone cover a point or a block, using baked
 * coverage pictures and crack polylines. A layer's position, rotation and scale become a Frame,
 * which maps between stone UV and sprite UV; masks are then sampled at one point, while cracks are
 * tested by distance to their line segments. Files load on first use into one shared cache, which
 * also remembers unusable files as shared empty values. Blocks can be classified one at a time
 * across a stone's layers, or a crack layer can be run over a whole grid, at once or spread over
 * frames; both ways record crack hits through the same reference routine. The cache has no lock,
 * so calls that load or clear must not overlap on different threads.
 */
#include "systems/runtime/stone_mask_library.h"
#include "systems/runtime/runtime_cache_release.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "data/stone_block_stats.h"
#include "data/stone_data.h"
#include "data/stone_layer_data.h"
#include "data/stone_value_tuning.h"
#include "engine/core/file_system.h"
#include "engine/core/frame_budget.h"
#include "engine/core/image.h"
#include "engine/core/json_reader.h"
#include "engine/core/png_codec.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/unusable_file_log.h"
#include "systems/runtime/game_config.h"

namespace lm {

namespace {

using Layer = StoneLayerData;

// Mostly compared with cross products, which grow with segment length, so it is not a fixed
// distance: a short segment tolerates a point farther off its line than a long one does.
constexpr double EPS = 0.000001;
// 64 MiB, or 67108864 bytes. The loader checks the file length against it and also passes it to
// the read as a cap.
constexpr uint64_t MAX_POLYLINE_FILE_BYTES = 64ull << 20;

// Both maps are keyed by resource path and hold shared pointers, so a caller that still holds a
// mask or crack list keeps it alive after the maps are cleared. The probe result is separate from
// the maps and outlives a clear.
struct Caches {
    bool probed = false;
    bool has_assets = false;
    std::map<std::string, StoneMaskLibrary::CoverageBytes> coverage;
    std::map<std::string, StoneMaskLibrary::CrackPolylines> polylines;
};

Caches& caches() {
    // Built on the first call, so the cache does not depend on the order in which static objects
    // of different source files are set up.
    static Caches c;
    return c;
}

// The one shared "no mask" value. The loader compares pointers with it to notice a failed load, so
// it has to return the same object on each call; callers can dereference it without a null check.
const StoneMaskLibrary::CoverageBytes& empty_bytes() {
    static const StoneMaskLibrary::CoverageBytes empty = std::make_shared<const std::vector<uint8_t>>();
    return empty;
}

// Plays the same part for crack lists: a failed load is recognised by this pointer, and loops over
// it simply do nothing.
const StoneMaskLibrary::CrackPolylines& empty_polylines() {
    static const StoneMaskLibrary::CrackPolylines empty = std::make_shared<const std::vector<CrackPolyline>>();
    return empty;
}

// Sprite indices outside the shipped set read the nearest shipped sprite, as the renderers draw them.
int64_t clamp_sprite(int64_t index, int64_t count) { return eng::clampi(index, 0, count - 1); }

// Matches the numbering in the asset names: 7 gives "07" and 12 stays "12". Callers clamp the
// index first, so no minus sign gets here.
std::string two_digits(int64_t v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

// Family of a layer's coverage mask; empty for cracks and unknown kinds. Seed water that is neither BO
// nor DOU reads the NUO sprite, which is the one the interior renderer draws for it.
const char* mask_family(const Layer& layer) {
    if (layer.layout_type == Layer::LayoutType::COLOR_BAND) return "Se";
    if (layer.layout_type != Layer::LayoutType::SEED_WATER) return "";
    if (layer.subtype == Layer::SeedSubtype::BO) return "BoLi";
    if (layer.subtype == Layer::SeedSubtype::DOU) return "Dou";
    return "Nuo";
}

// The family must not be empty; callers test for that first. A sprite index of -1 leads to the
// "_00" file rather than to a missing one.
std::string mask_path(const char* family, int64_t sprite_index) {
    return std::string(StoneMaskLibrary::MATRIX_DIR) + "/" + family + "_" +
           two_digits(clamp_sprite(sprite_index, StoneMaskLibrary::MASK_SPRITE_COUNT)) + "_128.png";
}

// ---- Sprite frame -------------------------------------------------------------------------------

// A layer's sprite square in stone UV, in double precision so every mapping agrees.
struct Frame {
    double px = 0.0;
    double py = 0.0;
    double cos_r = 1.0;
    double sin_r = 0.0;
    // Half the sprite's width and height in stone UV. They differ when the stone texture is not
    // square, and the zero defaults mean "no size".
    double hx = 0.0;
    double hy = 0.0;
};

struct P2 {
    double x = 0.0;
    double y = 0.0;
};

Frame frame_of(const Layer& layer, const StoneValueTuning& tuning) {
    Frame f;
    f.px = layer.position_uv.x;
    f.py = layer.position_uv.y;
    f.cos_r = std::cos(layer.rotation);
    f.sin_r = std::sin(layer.rotation);
    // The sprite is square in pixels, sized from the shorter texture side. Dividing by width and
    // height separately keeps it square on screen: a side of 100 px on a 400x200 texture would
    // give hx = 0.125 and hy = 0.25.
    const double side_px = static_cast<double>(std::min(GameConfig::STONE_TEXTURE_WIDTH, GameConfig::STONE_TEXTURE_HEIGHT)) *
                           tuning.base_scale_for_layer(layer) * layer.scale;
    f.hx = side_px * 0.5 / static_cast<double>(GameConfig::STONE_TEXTURE_WIDTH);
    f.hy = side_px * 0.5 / static_cast<double>(GameConfig::STONE_TEXTURE_HEIGHT);
    return f;
}

// Also false for a negative or NaN scale, since NaN fails the comparison.
bool has_size(const Frame& f) { return f.hx > 0.0 && f.hy > 0.0; }

// Moves the point relative to the sprite's center, turns it back by the layer's rotation and
// divides by the full size, so the sprite covers 0 to 1 on both axes. Unrotated at px = 0.5 with
// hx = 0.1, stone x 0.55 becomes 0.05 / 0.2 + 0.5 = 0.75. A layer without size gives (-1, -1),
// which the unit range tests reject.
P2 to_sprite(const Frame& f, P2 stone) {
    if (!has_size(f)) return {-1.0, -1.0};
    const double ox = stone.x - f.px;
    const double oy = stone.y - f.py;
    const double lx = ox * f.cos_r + oy * f.sin_r;
    const double ly = -ox * f.sin_r + oy * f.cos_r;
    return {lx / std::max(0.0001, 2.0 * f.hx) + 0.5, ly / std::max(0.0001, 2.0 * f.hy) + 0.5};
}

P2 to_stone(const Frame& f, P2 sprite) {
    const double lx = (sprite.x - 0.5) * 2.0 * f.hx;
    const double ly = (sprite.y - 0.5) * 2.0 * f.hy;
    return {f.px + lx * f.cos_r - ly * f.sin_r, f.py + lx * f.sin_r + ly * f.cos_r};
}

P2 p2(const eng::Vec2f& v) { return {v.x, v.y}; }

// ---- Coverage -----------------------------------------------------------------------------------

double bilinear(const std::vector<uint8_t>& bytes, double u, double v) {
    // The outer texels sit exactly on the edges, so UV is scaled by the last index and not by the
    // size. On a 128 wide mask u = 0.5 lands on 63.5, halfway between columns 63 and 64. The bytes
    // must hold a full square, as nothing here checks the index.
    const int64_t last = StoneMaskLibrary::MATRIX_SIZE - 1;
    const double x = eng::clampf(u, 0.0, 1.0) * static_cast<double>(last);
    const double y = eng::clampf(v, 0.0, 1.0) * static_cast<double>(last);
    const int64_t x0 = eng::clampi(static_cast<int64_t>(std::floor(x)), 0, last);
    const int64_t y0 = eng::clampi(static_cast<int64_t>(std::floor(y)), 0, last);
    // On the far edge the neighbor would lie outside the mask; the clamp reuses the last column,
    // and the weight is 0 there anyway.
    const int64_t x1 = std::min<int64_t>(x0 + 1, last);
    const int64_t y1 = std::min<int64_t>(y0 + 1, last);
    const double tx = x - static_cast<double>(x0);
    const double ty = y - static_cast<double>(y0);
    auto q = [&](int64_t row, int64_t col) {
        return static_cast<double>(bytes[static_cast<size_t>(row * StoneMaskLibrary::MATRIX_SIZE + col)]) / 255.0;
    };
    const double top = eng::lerp(q(y0, x0), q(y0, x1), tx);
    const double bottom = eng::lerp(q(y1, x0), q(y1, x1), tx);
    return eng::lerp(top, bottom, ty);
}

bool inside_unit(double v) { return v >= 0.0 && v <= 1.0; }

// ---- Planar tests (sprite or stone UV) ----------------------------------------------------------

double cross(P2 a, P2 b) { return a.x * b.y - a.y * b.x; }
P2 sub(P2 a, P2 b) { return {a.x - b.x, a.y - b.y}; }
double dot(P2 a, P2 b) { return a.x * b.x + a.y * b.y; }
double len2(P2 a) { return dot(a, a); }

// A point is inside when it does not lie to the left of one edge and to the right of another.
// Tracking both signs makes the winding direction irrelevant, and a point within EPS of an edge
// line takes no side, so borders count as inside. The polygon must have corners: an empty one
// would answer true.
bool point_in_convex_polygon(P2 p, const std::vector<P2>& poly) {
    bool pos = false;
    bool neg = false;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P2& a = poly[i];
        const P2& b = poly[(i + 1) % poly.size()];
        const double c = cross(sub(b, a), sub(p, a));
        if (c > EPS) pos = true;
        if (c < -EPS) neg = true;
        if (pos && neg) return false;
    }
    return true;
}

// Being on the line through a and b is not enough, so the second test limits the point to the
// segment's own box, widened by EPS for horizontal and vertical segments.
bool point_on_segment(P2 p, P2 a, P2 b) {
    if (std::fabs(cross(sub(b, a), sub(p, a))) > EPS) return false;
    return p.x >= std::min(a.x, b.x) - EPS && p.x <= std::max(a.x, b.x) + EPS && p.y >= std::min(a.y, b.y) - EPS &&
           p.y <= std::max(a.y, b.y) + EPS;
}

// Turns near zero into 0, so a product of two sides is negative only when the points are clearly
// on opposite sides.
int side_of(double o) { return o > EPS ? 1 : (o < -EPS ? -1 : 0); }

// The four values tell on which side of one segment the ends of the other lie. For (0,0)-(1,0) and
// (0.5,-1)-(0.5,1) they are -1, 1, 1 and -1: opposite signs in both pairs, so the segments cross.
// Touching ends and overlapping collinear segments give a zero there, which is why they are tested
// first.
bool segments_intersect(P2 a, P2 b, P2 c, P2 d) {
    const double o1 = cross(sub(b, a), sub(c, a));
    const double o2 = cross(sub(b, a), sub(d, a));
    const double o3 = cross(sub(d, c), sub(a, c));
    const double o4 = cross(sub(d, c), sub(b, c));
    if (std::fabs(o1) <= EPS && point_on_segment(c, a, b)) return true;
    if (std::fabs(o2) <= EPS && point_on_segment(d, a, b)) return true;
    if (std::fabs(o3) <= EPS && point_on_segment(a, c, d)) return true;
    if (std::fabs(o4) <= EPS && point_on_segment(b, c, d)) return true;
    const int s1 = side_of(o1);
    const int s2 = side_of(o2);
    const int s3 = side_of(o3);
    const int s4 = side_of(o4);
    return s1 * s2 < 0 && s3 * s4 < 0;
}

// Squared distance, to be compared with squared radii, which saves the root. The clamp keeps the
// nearest point on the segment: for p = (2,1) and a segment from (0,0) to (1,0), t falls from 2 to
// 1 and the result is 1 + 1 = 2.
double point_segment_dist2(P2 p, P2 a, P2 b) {
    const P2 ab = sub(b, a);
    const double l2 = len2(ab);
    // A segment this short is treated as the point a, which also keeps the division below away
    // from zero.
    if (l2 <= 0.0000001) return len2(sub(p, a));
    const double t = eng::clampf(dot(sub(p, a), ab) / l2, 0.0, 1.0);
    return len2(sub(p, P2{a.x + t * ab.x, a.y + t * ab.y}));
}

// When two segments do not meet, the closest pair of points includes an end of one of them, so
// four end-to-segment distances are enough.
double segment_segment_dist2(P2 a, P2 b, P2 c, P2 d) {
    if (segments_intersect(a, b, c, d)) return 0.0;
    return std::min({point_segment_dist2(a, c, d), point_segment_dist2(b, c, d), point_segment_dist2(c, a, b),
                     point_segment_dist2(d, a, b)});
}

// True when the segment, thickened by the radius, meets the polygon. An end inside covers segments
// that lie wholly within; the edge tests cover the rest. The polygon has to be convex and listed
// in order around its border.
bool segment_hits_polygon(P2 a, P2 b, const std::vector<P2>& poly, double radius) {
    if (poly.size() < 3) return false;
    if (point_in_convex_polygon(a, poly) || point_in_convex_polygon(b, poly)) return true;
    const double r = std::max(0.0, radius);
    const double r2 = r * r;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P2& c = poly[i];
        const P2& d = poly[(i + 1) % poly.size()];
        if (segments_intersect(a, b, c, d)) return true;
        // With a radius of zero this test is skipped, because touching an edge was already caught
        // by the intersection test.
        if (r2 > 0.0 && segment_segment_dist2(a, b, c, d) <= r2) return true;
    }
    return false;
}

struct Box {
    double min_x = 0.0;
    double min_y = 0.0;
    double max_x = 0.0;
    double max_y = 0.0;
};

Box bounds_of(const std::vector<P2>& pts) {
    if (pts.empty()) return {};
    // Starts from the first point, since a box starting at zero would stretch to the origin. An
    // empty list gives the zero box.
    Box b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (const P2& p : pts) {
        b.min_x = std::min(b.min_x, p.x);
        b.min_y = std::min(b.min_y, p.y);
        b.max_x = std::max(b.max_x, p.x);
        b.max_y = std::max(b.max_y, p.y);
    }
    return b;
}

bool boxes_overlap(const Box& a, const Box& b) {
    // Boxes that merely touch count as overlapping, so the quick reject does not drop a contact
    // that the exact test would accept.
    return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

// The corners run around the rectangle in order; the polygon tests join each corner to the next,
// and the last to the first, as edges.
std::vector<P2> block_polygon(P2 center, P2 half) {
    return {{center.x - half.x, center.y - half.y},
            {center.x + half.x, center.y - half.y},
            {center.x + half.x, center.y + half.y},
            {center.x - half.x, center.y + half.y}};
}

// A grid coordinate from a real one; NaN and values beyond the grid land on its edges.
int64_t grid_cell(double v, int64_t count) {
    const double f = std::floor(v);
    if (!(f > 0.0)) return 0;
    // Compared as doubles before the cast, because converting a double outside the integer's range
    // is undefined. The count must be at least 1; the grid pass checks this before it asks for a
    // cell.
    if (f >= static_cast<double>(count - 1)) return count - 1;
    return static_cast<int64_t>(f);
}

StoneMaskLibrary::CrackPolylines polylines_of(const Layer& layer) {
    return StoneMaskLibrary::_load_crack_polylines(StoneMaskLibrary::_crack_path(layer.sprite_index));
}

// Several segments of one crack can reach the same value point in a block, so the id is looked up
// first and stays unique. The list keeps first-seen order.
void add_ref(std::vector<int64_t>& refs, int64_t id) {
    if (std::find(refs.begin(), refs.end(), id) == refs.end()) refs.push_back(id);
}

// Reads one polyline file; an empty list for anything that is not a usable file.
std::vector<CrackPolyline> parse_polylines(const std::string& text, std::string& why) {
    std::vector<CrackPolyline> out;
    // Set in advance for a file whose structure is fine but whose strokes are all skipped below;
    // the earlier exits replace it with a more exact reason.
    why = "no usable polyline";
    const eng::Json root = eng::JsonReader::parse(text);
    if (!root.is_object()) {
        why = "not a JSON object";
        return out;
    }
    double grid = static_cast<double>(StoneMaskLibrary::CRACK_GRID_SIZE);
    auto g = root.find("grid_size");
    if (g != root.end()) eng::JsonReader::to_real(*g, grid);
    // Coordinates are divided by the grid; a grid of zero or below cannot place anything.
    if (!(grid > 0.0)) {
        why = "grid_size is not above 0";
        return out;
    }
    auto lines = root.find("polylines");
    if (lines == root.end() || !lines->is_array()) {
        why = "no polylines list";
        return out;
    }
    for (const auto& stroke : *lines) {
        if (!stroke.is_object()) continue;
        double radius = 1.0;
        auto r = stroke.find("radius");
        if (r != stroke.end()) eng::JsonReader::to_real(*r, radius);
        CrackPolyline line;
        line.radius_uv = radius / grid;
        // Written as a negated comparison so that NaN is dropped as well. The limit is far below
        // the largest float, so the box corners computed from radius and points still fit.
        if (!(std::fabs(line.radius_uv) < 1e30)) continue;
        auto pts = stroke.find("points");
        if (pts != stroke.end() && pts->is_array()) {
            for (const auto& entry : *pts) {
                // A bad point is left out but its stroke goes on, so the points before and after
                // it become joined by one straight segment.
                if (!entry.is_array() || entry.size() < 2) continue;
                double x = 0.0;
                double y = 0.0;
                if (!eng::JsonReader::to_real(entry[0], x) || !eng::JsonReader::to_real(entry[1], y)) continue;
                x /= grid;
                y /= grid;
                // Keeps every stored coordinate within float range.
                if (!(std::fabs(x) < 1e30 && std::fabs(y) < 1e30)) continue;
                line.points.push_back(eng::Vec2f(static_cast<float>(x), static_cast<float>(y)));
            }
        }
        // The crack tests work on pairs of neighboring points, so a stroke with a single point
        // would have nothing to test.
        if (line.points.size() < 2) continue;
        std::vector<P2> as_p2;
        as_p2.reserve(line.points.size());
        for (const auto& p : line.points) as_p2.push_back(p2(p));
        const Box b = bounds_of(as_p2);
        // The box already includes the stroke's radius, because the point test widens it by the
        // query radius alone before rejecting a stroke.
        line.bbox_min = eng::Vec2f(static_cast<float>(b.min_x - line.radius_uv), static_cast<float>(b.min_y - line.radius_uv));
        line.bbox_max = eng::Vec2f(static_cast<float>(b.max_x + line.radius_uv), static_cast<float>(b.max_y + line.radius_uv));
        out.push_back(std::move(line));
    }
    return out;
}

// Coverage bytes of one decoded mask; empty when it is not a 128x128 picture.
std::vector<uint8_t> coverage_of(const eng::Image& image, std::string& why) {
    std::vector<uint8_t> out;
    const int64_t size = StoneMaskLibrary::MATRIX_SIZE;
    if (image.width() != size || image.height() != size) {
        // For an empty image the reason is left as the decoder set it, and a wrong size is
        // reported just for a picture that was really decoded.
        if (!image.empty()) {
            why = eng::Log::format("the picture is %lldx%lld, not %lldx%lld", static_cast<long long>(image.width()),
                                   static_cast<long long>(image.height()), static_cast<long long>(size),
                                   static_cast<long long>(size));
        }
        return out;
    }
    out.resize(static_cast<size_t>(size * size));
    for (int64_t y = 0; y < size; ++y) {
        for (int64_t x = 0; x < size; ++x) {
            const eng::Rgba8 px = image.get_pixel(x, y);
            // Coverage is the brightest channel weighted by alpha, cut to a whole number: red 200,
            // green 50, blue 0 with alpha 128 gives 200 * 128 / 255 = 100.4, stored as 100.
            const double c = std::max({px.r, px.g, px.b}) * static_cast<double>(px.a) / 255.0;
            out[static_cast<size_t>(y * size + x)] = static_cast<uint8_t>(eng::clampi(static_cast<int64_t>(c), 0, 255));
        }
    }
    return out;
}

}  // namespace

// ---- Baked data and caches ----------------------------------------------------------------------

bool StoneMaskLibrary::has_baked_assets() {
    // Looks at the disk once and keeps the answer, even a negative one, until the test reset. The
    // first sprite of each mask family and the first crack file stand for the whole set, so a true
    // result does not promise that the other files exist.
    Caches& c = caches();
    if (c.probed) return c.has_assets;
    c.probed = true;
    const std::string probes[] = {
        std::string(MATRIX_DIR) + "/BoLi_00_128.png", std::string(MATRIX_DIR) + "/Nuo_00_128.png",
        std::string(MATRIX_DIR) + "/Dou_00_128.png", std::string(MATRIX_DIR) + "/Se_00_128.png",
        std::string(CRACK_DIR) + "/Lie_00.json"};
    c.has_assets = true;
    for (const auto& path : probes) {
        if (!eng::FileSystem::resource_exists(path)) {
            c.has_assets = false;
            break;
        }
    }
    return c.has_assets;
}

namespace {

// The masks serve every stone of every day: only a full release drops them.
[[maybe_unused]] const bool release_registered =
    RuntimeCacheRelease::add("stone_masks", [](const RuntimeCacheRelease::Keep& keep) {
        if (keep.empty()) StoneMaskLibrary::clear_runtime_caches();
    });

}  // namespace

// Masks and crack lists already handed out stay valid through their shared pointers. The next use
// reads the files again, and an unusable file is then reported again. The asset probe is kept.
void StoneMaskLibrary::clear_runtime_caches() {
    caches().coverage.clear();
    caches().polylines.clear();
}

// Goes further than the runtime clear: it forgets the asset probe too, so the next query looks at
// the disk again.
void StoneMaskLibrary::reset_for_tests() { caches() = Caches(); }

std::string StoneMaskLibrary::mask_path_for_layer(const StoneLayerData& layer) {
    // Cracks have no coverage picture and yield an empty path, which the mask loader accepts
    // quietly as "no mask".
    const char* family = mask_family(layer);
    if (*family == '\0') return "";
    return mask_path(family, layer.sprite_index);
}

std::string StoneMaskLibrary::_crack_path(int64_t sprite_index) {
    return std::string(CRACK_DIR) + "/Lie_" + two_digits(clamp_sprite(sprite_index, CRACK_SPRITE_COUNT)) + ".json";
}

// Returns either a full square of bytes or the shared empty value, not null. The outcome is cached
// in both cases, so a missing or broken file costs one read and one report until the cache is
// cleared, not one per sample.
StoneMaskLibrary::CoverageBytes StoneMaskLibrary::_load_coverage_bytes(const std::string& path) {
    Caches& c = caches();
    auto it = c.coverage.find(path);
    if (it != c.coverage.end()) return it->second;
    CoverageBytes bytes = empty_bytes();
    if (!path.empty()) {
        std::string why = "file not found";
        if (eng::FileSystem::resource_exists(path)) {
            const eng::Image image =
                eng::PngCodec::read_file(eng::FileSystem::resource_path(path), eng::PixelFormat::RGBA8, &why);
            std::vector<uint8_t> cov = coverage_of(image, why);
            if (!cov.empty()) bytes = std::make_shared<const std::vector<uint8_t>>(std::move(cov));
        }
        // This compares pointers, not contents. An empty path does not come here, since having no
        // mask is normal for a crack layer.
        if (bytes == empty_bytes()) eng::UnusableFileLog::report("StoneMaskLibrary", "coverage mask", path, why);
    }
    c.coverage[path] = bytes;
    return bytes;
}

StoneMaskLibrary::CrackPolylines StoneMaskLibrary::_load_crack_polylines(const std::string& path) {
    Caches& c = caches();
    auto it = c.polylines.find(path);
    if (it != c.polylines.end()) return it->second;
    CrackPolylines lines = empty_polylines();
    if (!path.empty()) {
        std::string why = "file not found";
        const std::string file = eng::FileSystem::resource_path(path);
        if (eng::FileSystem::resource_exists(path)) {
            // Checked ahead of the read so that the report can name the size as the reason.
            if (eng::FileSystem::file_length(file) > static_cast<int64_t>(MAX_POLYLINE_FILE_BYTES)) {
                why = "larger than " + std::to_string(MAX_POLYLINE_FILE_BYTES) + " bytes";
            } else if (auto text = eng::FileSystem::read_file(file, MAX_POLYLINE_FILE_BYTES)) {
                // An empty file skips the parser and gets its own reason afterwards; otherwise the
                // report would still say that the file was not found.
                std::vector<CrackPolyline> parsed = text->empty() ? std::vector<CrackPolyline>{} : parse_polylines(*text, why);
                if (text->empty()) why = "empty file";
                if (!parsed.empty()) lines = std::make_shared<const std::vector<CrackPolyline>>(std::move(parsed));
            } else {
                why = "file unreadable";
            }
        }
        if (lines == empty_polylines()) eng::UnusableFileLog::report("StoneMaskLibrary", "crack polylines", path, why);
    }
    // Stored for failures too, so later queries for a bad file end at the lookup above.
    c.polylines[path] = lines;
    return lines;
}

// ---- Sprite square ------------------------------------------------------------------------------

eng::Vec2f StoneMaskLibrary::sprite_half_size_uv(const StoneLayerData& layer, const StoneValueTuning& tuning) {
    const Frame f = frame_of(layer, tuning);
    return eng::Vec2f(static_cast<float>(f.hx), static_cast<float>(f.hy));
}

eng::Vec2f StoneMaskLibrary::sprite_uv_for_stone_uv(const StoneLayerData& layer, const eng::Vec2f& stone_uv,
                                                    const StoneValueTuning& tuning) {
    // The mapping runs in double and is rounded to float just for the result. A layer without size
    // gives (-1, -1).
    const P2 s = to_sprite(frame_of(layer, tuning), p2(stone_uv));
    return eng::Vec2f(static_cast<float>(s.x), static_cast<float>(s.y));
}

eng::Vec2f StoneMaskLibrary::_stone_uv_for_sprite_uv(const StoneLayerData& layer, const eng::Vec2f& sprite_uv,
                                                     const StoneValueTuning& tuning) {
    const P2 s = to_stone(frame_of(layer, tuning), p2(sprite_uv));
    return eng::Vec2f(static_cast<float>(s.x), static_cast<float>(s.y));
}

eng::Rect2f StoneMaskLibrary::layer_bounds_uv(const StoneLayerData& layer, const eng::Vec2f& margin,
                                              const StoneValueTuning& tuning) {
    const Frame f = frame_of(layer, tuning);
    // The upright box around a turned rectangle takes a share of both half sizes on each axis.
    // With hx = 0.1, hy = 0.2 and a quarter turn, cos is 0 and sin is 1, so ex = 0.2 and ey = 0.1
    // before the margin. Absolute values make the direction of the turn irrelevant.
    const double c = std::fabs(f.cos_r);
    const double s = std::fabs(f.sin_r);
    const double ex = c * f.hx + s * f.hy + margin.x;
    const double ey = s * f.hx + c * f.hy + margin.y;
    return eng::Rect2f(static_cast<float>(f.px - ex), static_cast<float>(f.py - ey), static_cast<float>(2.0 * ex),
                       static_cast<float>(2.0 * ey));
}

// ---- Coverage -----------------------------------------------------------------------------------

double StoneMaskLibrary::_coverage_from_color(double r, double g, double b, double a) { return std::max({r, g, b}) * a; }

// Returns 0 to 1. Cracks, layers without size, points outside the sprite square and unusable masks
// all read as 0.
double StoneMaskLibrary::sample_layer_coverage(const StoneLayerData& layer, const eng::Vec2f& stone_uv,
                                               const StoneValueTuning& tuning) {
    const char* family = mask_family(layer);
    if (*family == '\0') return 0.0;
    const P2 s = to_sprite(frame_of(layer, tuning), p2(stone_uv));
    // Tested before the mask is fetched, so a point outside the square does not cause a file to
    // load.
    if (!inside_unit(s.x) || !inside_unit(s.y)) return 0.0;
    const CoverageBytes bytes = _load_coverage_bytes(mask_path(family, layer.sprite_index));
    if (bytes->empty()) return 0.0;
    return bilinear(*bytes, s.x, s.y);
}

// Does the per-layer work of sample_layer_coverage once, for callers that sample many points.
// Nothing is returned where the coverage would be 0 everywhere: cracks, unusable masks and layers
// without size. The context is a snapshot, so it must be rebuilt after the layer moves, turns or
// is scaled; it shares ownership of the bytes and survives a cache clear.
std::optional<StoneMaskLibrary::MaskSampleContext> StoneMaskLibrary::mask_sample_context_for_layer(
    const StoneLayerData& layer, const StoneValueTuning& tuning) {
    const char* family = mask_family(layer);
    if (*family == '\0') return std::nullopt;
    CoverageBytes bytes = _load_coverage_bytes(mask_path(family, layer.sprite_index));
    if (bytes->empty()) return std::nullopt;
    const Frame f = frame_of(layer, tuning);
    if (!has_size(f)) return std::nullopt;
    MaskSampleContext ctx;
    ctx.bytes = std::move(bytes);
    ctx.position_x = f.px;
    ctx.position_y = f.py;
    ctx.cos_rotation = f.cos_r;
    ctx.sin_rotation = f.sin_r;
    // Uses the same lower limit as to_sprite, so both ways of sampling agree apart from rounding.
    ctx.inv_width_uv = 1.0 / std::max(0.0001, 2.0 * f.hx);
    ctx.inv_height_uv = 1.0 / std::max(0.0001, 2.0 * f.hy);
    return ctx;
}

double StoneMaskLibrary::sample_mask_context_coverage(const MaskSampleContext& context, const eng::Vec2f& stone_uv) {
    // A context can also be default built or filled by hand, and the bilinear read does not check
    // its index, so the size is checked here.
    if (!context.bytes || context.bytes->size() != static_cast<size_t>(MATRIX_SIZE * MATRIX_SIZE)) return 0.0;
    const double ox = stone_uv.x - context.position_x;
    const double oy = stone_uv.y - context.position_y;
    const double u = (ox * context.cos_rotation + oy * context.sin_rotation) * context.inv_width_uv + 0.5;
    if (!inside_unit(u)) return 0.0;
    const double v = (-ox * context.sin_rotation + oy * context.cos_rotation) * context.inv_height_uv + 0.5;
    if (!inside_unit(v)) return 0.0;
    return bilinear(*context.bytes, u, v);
}

// ---- Crack tests and references -----------------------------------------------------------------

bool StoneMaskLibrary::crack_layer_hits_point(const StoneLayerData& layer, const eng::Vec2f& stone_uv,
                                              const StoneValueTuning& tuning, double query_radius_px) {
    // The test runs in sprite UV, where the polylines are stored, so a crack's thickness scales
    // with its layer.
    const P2 p = to_sprite(frame_of(layer, tuning), p2(stone_uv));
    // The margin of 0.1 lets a stroke near the border still be hit from just outside the square.
    // The negated form rejects NaN as well.
    if (!(p.x >= -0.1 && p.x <= 1.1 && p.y >= -0.1 && p.y <= 1.1)) return false;
    const CrackPolylines lines = polylines_of(layer);
    if (lines->empty()) return false;
    // The query radius is in pixels of the standard crack grid, not of the stone texture or of a
    // file's own grid_size. A negative radius counts as 0.
    const double q = std::max(0.0, query_radius_px) / static_cast<double>(CRACK_GRID_SIZE);
    for (const CrackPolyline& line : *lines) {
        if (p.x < line.bbox_min.x - q || p.x > line.bbox_max.x + q || p.y < line.bbox_min.y - q ||
            p.y > line.bbox_max.y + q) {
            continue;
        }
        const double r = line.radius_uv * CRACK_LOGIC_RADIUS_FACTOR + q;
        const double r2 = r * r;
        for (size_t i = 0; i + 1 < line.points.size(); ++i) {
            if (point_segment_dist2(p, p2(line.points[i]), p2(line.points[i + 1])) <= r2) return true;
        }
    }
    return false;
}

bool StoneMaskLibrary::crack_layer_hits_block(const StoneLayerData& layer, const eng::Vec2f& block_center,
                                              const eng::Vec2f& block_half_uv, const StoneValueTuning& tuning) {
    const CrackPolylines lines = polylines_of(layer);
    if (lines->empty()) return false;
    const Frame f = frame_of(layer, tuning);
    std::vector<P2> poly = block_polygon(p2(block_center), p2(block_half_uv));
    // Moving four corners into sprite UV is cheaper than moving each crack point into stone UV.
    // The rectangle may come out as a slanted parallelogram, but it stays convex, which the
    // polygon test relies on.
    for (P2& corner : poly) corner = to_sprite(f, corner);
    const Box poly_box = bounds_of(poly);
    for (const CrackPolyline& line : *lines) {
        const double r = line.radius_uv * CRACK_LOGIC_RADIUS_FACTOR;
        // Grown by the stroke's reach, so that the quick box check keeps segments that pass beside
        // the block but within the radius.
        const Box grown{poly_box.min_x - r, poly_box.min_y - r, poly_box.max_x + r, poly_box.max_y + r};
        for (size_t i = 0; i + 1 < line.points.size(); ++i) {
            const P2 a = p2(line.points[i]);
            const P2 b = p2(line.points[i + 1]);
            if (!boxes_overlap(bounds_of({a, b}), grown)) continue;
            if (segment_hits_polygon(a, b, poly, r)) return true;
        }
    }
    return false;
}

void StoneMaskLibrary::classify_block_center(const StoneData& stone, const eng::Vec2f& block_center,
                                             const eng::Vec2f& block_half_uv, StoneBlockStats& block,
                                             const StoneValueTuning& tuning) {
    // Adds to whatever the block already holds and resets nothing, so the caller decides whether
    // it starts empty. Seed water and color bands are judged at the block's center alone, while
    // cracks are tested against the whole block, since a thin line would often miss the center.
    for (size_t i = 0; i < stone.layers.size(); ++i) {
        const StoneLayerData& layer = stone.layers[i];
        switch (layer.layout_type) {
            case Layer::LayoutType::SEED_WATER:
                if (sample_layer_coverage(layer, block_center, tuning) >= tuning.mask_coverage_threshold) {
                    if (layer.subtype == Layer::SeedSubtype::BO) {
                        ++block.bo_count;
                    } else if (layer.subtype == Layer::SeedSubtype::NUO) {
                        ++block.nuo_count;
                    } else {
                        ++block.dou_count;
                    }
                }
                break;
            case Layer::LayoutType::COLOR_BAND:
                if (sample_layer_coverage(layer, block_center, tuning) >= tuning.mask_coverage_threshold) {
                    ++block.color_band_count;
                }
                break;
            case Layer::LayoutType::CRACK:
                // The hit test has to come first: the append below adds a reference for a layer
                // with value points even when none of them is within reach.
                if (crack_layer_hits_block(layer, block_center, block_half_uv, tuning)) {
                    // The layer's index becomes part of the reference, so references can be
                    // compared between blocks only while the stone's layer order stays the same.
                    append_crack_point_refs_for_block(layer, static_cast<int64_t>(i), block_center, block_half_uv,
                                                      block);
                }
                break;
            default: break;
        }
    }
}

// Expects a block that the crack is already known to hit. It adds the value points whose reach
// touches the block, or else the nearest one, so a hit block ends up with at least one reference.
// A layer without value points adds none.
void StoneMaskLibrary::append_crack_point_refs_for_block(const StoneLayerData& layer, int64_t layer_index,
                                                         const eng::Vec2f& block_center,
                                                         const eng::Vec2f& block_half_uv, StoneBlockStats& block) {
    if (layer.value_points.empty()) return;
    std::vector<int64_t>& refs =
        layer.crack_size == Layer::CrackSize::SMALL ? block.small_crack_refs : block.big_crack_refs;
    bool added = false;
    size_t nearest = 0;
    double nearest_d2 = 0.0;
    for (size_t i = 0; i < layer.value_points.size(); ++i) {
        const eng::Vec3f& vp = layer.value_points[i];
        // Distance from the value point to the block's rectangle along x, zero within its span:
        // with center 0.5, half 0.05 and a point at 0.58 it is 0.08 - 0.05 = 0.03.
        const double dx = std::max(std::fabs(static_cast<double>(vp.x) - block_center.x) - block_half_uv.x, 0.0);
        const double dy = std::max(std::fabs(static_cast<double>(vp.y) - block_center.y) - block_half_uv.y, 0.0);
        const double d2 = dx * dx + dy * dy;
        // The first point has to be taken unconditionally, because the starting distance of 0
        // would otherwise beat every candidate.
        if (i == 0 || d2 < nearest_d2) {
            nearest = i;
            nearest_d2 = d2;
        }
        // A value point's z is its reach in stone UV. The lower limit keeps a point with a zero or
        // negative reach usable.
        const double reach = std::max(0.001, static_cast<double>(vp.z));
        if (d2 <= reach * reach) {
            // The id depends on the layer and point indices and not on the block, so blocks that
            // share a value point hold the same id and it can be recognised as one.
            add_ref(refs, eng::seed_mix(layer_index, 1000, static_cast<int64_t>(i)));
            added = true;
        }
    }
    if (!added) add_ref(refs, eng::seed_mix(layer_index, 1000, static_cast<int64_t>(nearest)));
}

namespace {

// One layer's reference pass, segment by segment, so the budgeted twin can yield between segments.
class CrackGridPass {
public:
    // Keeps references to the layer, the inside flags and the blocks, so these must outlive the
    // pass; the tuning is needed during construction alone.
    CrackGridPass(const StoneLayerData& layer, int64_t layer_index, const std::vector<uint8_t>& inside,
                  int64_t blocks_x, int64_t blocks_y, std::vector<StoneBlockStats>& blocks, const StoneValueTuning& tuning)
        : _layer(layer), _layer_index(layer_index), _inside(inside), _bx(blocks_x), _by(blocks_y), _blocks(blocks),
          _lines(polylines_of(layer)), _frame(frame_of(layer, tuning)) {
        _active = !_lines->empty() && blocks_x > 0 && blocks_y > 0 && has_size(_frame);
        // Turns a radius in sprite UV into stone UV. One number has to serve both axes, so the
        // larger side is used and the stroke is not made thinner than its mapping on either axis.
        _radius_scale = std::max(2.0 * _frame.hx, 2.0 * _frame.hy);
    }

    bool active() const { return _active; }
    const std::vector<CrackPolyline>& lines() const { return *_lines; }

    // Works in stone UV, the other way round from crack_layer_hits_block: the two end points are
    // mapped once and then compared with many upright blocks.
    void segment(const CrackPolyline& line, size_t i) {
        const P2 half{static_cast<double>(GameConfig::SCRATCH_BLOCK_SIZE) * 0.5 / static_cast<double>(GameConfig::SCRATCH_MASK_WIDTH),
                      static_cast<double>(GameConfig::SCRATCH_BLOCK_SIZE) * 0.5 / static_cast<double>(GameConfig::SCRATCH_MASK_HEIGHT)};
        const double r = line.radius_uv * _radius_scale * StoneMaskLibrary::CRACK_LOGIC_RADIUS_FACTOR;
        const double bx = static_cast<double>(_bx);
        const double by = static_cast<double>(_by);
        const P2 a = to_stone(_frame, p2(line.points[i]));
        const P2 b = to_stone(_frame, p2(line.points[i + 1]));
        // Limits the work to blocks near the segment. With 10 columns, x from 0.32 to 0.41 and r =
        // 0.03, the range is 2.9 to 4.4, so columns 2 to 4 are tested. A segment off the stone is
        // clamped to the edge cells and left to the exact test below.
        const int64_t col0 = grid_cell((std::min(a.x, b.x) - r) * bx, _bx);
        const int64_t col1 = grid_cell((std::max(a.x, b.x) + r) * bx, _bx);
        const int64_t row0 = grid_cell((std::min(a.y, b.y) - r) * by, _by);
        const int64_t row1 = grid_cell((std::max(a.y, b.y) + r) * by, _by);
        for (int64_t row = row0; row <= row1; ++row) {
            for (int64_t col = col0; col <= col1; ++col) {
                const size_t index = static_cast<size_t>(row) * static_cast<size_t>(_bx) + static_cast<size_t>(col);
                // Blocks outside the stone are skipped, and so are cells beyond the end of either
                // list if these are shorter than the grid.
                if (index >= _blocks.size() || index >= _inside.size() || _inside[index] == 0) continue;
                const P2 center{(static_cast<double>(col) + 0.5) / bx, (static_cast<double>(row) + 0.5) / by};
                // The cell range is an upright box, so a slanted segment leaves many of its cells
                // untouched; this test sorts them out.
                if (!segment_hits_polygon(a, b, block_polygon(center, half), r)) continue;
                // A block may be hit again by the next segment of the same crack. That is
                // harmless, because references are added without duplicates.
                StoneMaskLibrary::append_crack_point_refs_for_block(
                    _layer, _layer_index, eng::Vec2f(static_cast<float>(center.x), static_cast<float>(center.y)),
                    eng::Vec2f(static_cast<float>(half.x), static_cast<float>(half.y)), _blocks[index]);
            }
        }
    }

private:
    // Borrowed, not copied: in the async version it refers to the coroutine's own parameter.
    const StoneLayerData& _layer;
    int64_t _layer_index;
    const std::vector<uint8_t>& _inside;
    int64_t _bx;
    int64_t _by;
    std::vector<StoneBlockStats>& _blocks;
    StoneMaskLibrary::CrackPolylines _lines;  // held, so a cache clear mid-pass does no harm
    Frame _frame;
    double _radius_scale = 0.0;
    bool _active = false;
};

}  // namespace

void StoneMaskLibrary::append_crack_refs_for_blocks(const StoneLayerData& layer, int64_t layer_index,
                                                    const std::vector<uint8_t>& inside_blocks, int64_t blocks_x,
                                                    int64_t blocks_y, std::vector<StoneBlockStats>& blocks,
                                                    const StoneValueTuning& tuning) {
    // Runs the whole layer without a pause and adds to the references already in the blocks, so it
    // can be called once per crack layer on the same list.
    CrackGridPass pass(layer, layer_index, inside_blocks, blocks_x, blocks_y, blocks, tuning);
    if (!pass.active()) return;
    for (const CrackPolyline& line : pass.lines()) {
        for (size_t i = 0; i + 1 < line.points.size(); ++i) pass.segment(line, i);
    }
}

// The layer, flags and tuning are taken by value, so the coroutine keeps its own copies while it
// is suspended. The blocks are taken by reference and must stay alive until the task ends; in
// between they hold a partial result.
eng::Task<> StoneMaskLibrary::append_crack_refs_for_blocks_async(StoneLayerData layer, int64_t layer_index,
                                                                 std::vector<uint8_t> inside_blocks, int64_t blocks_x,
                                                                 int64_t blocks_y, std::vector<StoneBlockStats>& blocks,
                                                                 StoneValueTuning tuning, int64_t frame_budget_ms) {
    eng::FrameBudget budget(frame_budget_ms);
    CrackGridPass pass(layer, layer_index, inside_blocks, blocks_x, blocks_y, blocks, tuning);
    if (!pass.active()) co_return;
    for (const CrackPolyline& line : pass.lines()) {
        for (size_t i = 0; i + 1 < line.points.size(); ++i) {
            pass.segment(line, i);
            // Yields after a complete segment, so no block is left halfway through an update. The
            // order of segments matches the synchronous version, and so does the order of the
            // references.
            co_await budget.yield_if_spent();
        }
    }
}

// ---- Preload ------------------------------------------------------------------------------------

eng::Task<> StoneMaskLibrary::preload_all_async(int64_t frame_budget_ms, ProgressCallback progress) {
    // Without the baked files the task ends at once and does not call the progress callback, so a
    // caller must go by the end of the task and not wait for a progress of 1.
    if (!has_baked_assets()) co_return;
    // Four mask families plus the cracks; the factor has to match the number of entries in
    // FAMILIES, or progress would not end at exactly 1.
    const int64_t total = 4 * MASK_SPRITE_COUNT + CRACK_SPRITE_COUNT;
    int64_t done = 0;
    auto report = [&](const char* text) {
        // Counted before reporting, so the first report is 1 / total and the last is total /
        // total. The callback may be empty.
        ++done;
        if (progress) progress(static_cast<double>(done) / static_cast<double>(std::max<int64_t>(1, total)), text);
    };
    eng::FrameBudget budget(frame_budget_ms);
    // These names have to match the ones mask_family returns, because the path built from them is
    // the cache key that later samples look up.
    static constexpr const char* FAMILIES[] = {"BoLi", "Nuo", "Dou", "Se"};
    for (const char* family : FAMILIES) {
        for (int64_t i = 0; i < MASK_SPRITE_COUNT; ++i) {
            // The result is dropped on purpose: the call is made to fill the cache. A file that
            // cannot be used still counts as progress and is remembered as empty.
            _load_coverage_bytes(mask_path(family, i));
            report("预热玉料比对表");
            co_await budget.yield_if_spent();
        }
    }
    for (int64_t i = 0; i < CRACK_SPRITE_COUNT; ++i) {
        _load_crack_polylines(_crack_path(i));
        report("预热裂纹比对表");
        // The pause comes between files, so a single large file can still run past the frame
        // budget.
        co_await budget.yield_if_spent();
    }
}

}  // namespace lm
