/*
 * Turns one blueprint's JSON entry into a shape that can be hit-tested, placed on a stone and
 * written back as JSON. Loading repairs the scale range and checks the collider paths; after that
 * the queries work in local coordinates with y up, and the placed variants share one mapping into
 * stone uv with y down. Several sources can describe the outline (sampled points, a circle or
 * paths, overlay alpha, plain bounds), and each query has its own order of preference among them.
 * Textures, the alpha region, the sample grid, the usable paths and the hull are built on first
 * use inside const methods and kept, so the fields they derive from have to be final before the
 * first query.
 */
#include "data/craft_blueprint_def.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/file_system.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/png_codec.h"
#include "engine/core/polygon2f.h"

namespace lm {

namespace {

// Width over height, about 1.333. A length that spans 0.3 of the width spans 0.4 of the height, so
// y offsets are multiplied by this on the way into uv and divided by it on the way back.
constexpr double STONE_ASPECT = 512.0 / 384.0;
// 0.03 * 255 is 7.65, so 8 is the first byte that counts as solid; both tests below include the
// value itself.
constexpr int ALPHA_THRESHOLD_BYTE = 8;  // alpha above 0.03 of 255

using eng::Json;
using eng::JsonReader;
using eng::Vec2f;

// Leaves `out` untouched on failure, so a caller's default survives. Elements after the second are
// ignored. The finite test follows the narrowing to float, so that a double too large for a float
// is refused too.
bool read_point(const Json& value, Vec2f& out) {
    if (!value.is_array() || value.size() < 2) return false;
    double x = 0.0, y = 0.0;
    if (!JsonReader::to_real(value[0], x) || !JsonReader::to_real(value[1], y)) return false;
    const Vec2f p(static_cast<float>(x), static_cast<float>(y));
    if (!p.is_finite()) return false;
    out = p;
    return true;
}

// Unreadable elements are dropped rather than failing the list, so the result can be shorter than
// the JSON array and the points on either side of a gap become neighbours.
std::vector<Vec2f> read_points(const Json& list) {
    std::vector<Vec2f> out;
    if (!list.is_array()) return out;
    out.reserve(list.size());
    for (const Json& element : list) {
        Vec2f p;
        if (read_point(element, p)) out.push_back(p);
    }
    return out;
}

// A missing key or a non-object answers a shared null value, so callers can test the type straight
// away. Otherwise the reference points into `obj` and lives only as long as it does.
const Json& member(const Json& obj, const char* key) {
    static const Json null_value;
    if (!obj.is_object()) return null_value;
    auto it = obj.find(key);
    return it == obj.end() ? null_value : *it;
}

// A float as the shortest decimal that reads back to it, so written files show 0.045 rather than
// 0.04500000178813934.
double float_json(float value) {
    // One byte is held back for the terminator, which to_chars does not write and strtod needs. A
    // plain cast to double would instead expose the float's rounding error in the written digits.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

Json point_json(Vec2f p) { return Json::array({float_json(p.x), float_json(p.y)}); }

Json points_json(const std::vector<Vec2f>& points) {
    Json list = Json::array();
    for (const Vec2f& p : points) list.push_back(point_json(p));
    return list;
}

// The fallback position matters only for an empty list, which gives a rectangle of zero size
// there.
eng::Rect2f bounds_of_points(const std::vector<Vec2f>& points, Vec2f fallback_position) {
    if (points.empty()) return eng::Rect2f(fallback_position, Vec2f());
    float min_x = points.front().x, max_x = min_x, min_y = points.front().y, max_y = min_y;
    for (const Vec2f& p : points) {
        min_x = std::fmin(min_x, p.x);
        max_x = std::fmax(max_x, p.x);
        min_y = std::fmin(min_y, p.y);
        max_y = std::fmax(max_y, p.y);
    }
    return eng::Rect2f(min_x, min_y, max_x - min_x, max_y - min_y);
}

// The points run once round without repeating the first: a count of 16 gives 0, 22.5 and so on up
// to 337.5 degrees. The count must not be negative, since it is cast to size_t for the reserve;
// both callers raise it to at least 8.
std::vector<Vec2f> circle_points(Vec2f offset, double radius, int64_t count) {
    std::vector<Vec2f> out;
    out.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        const double angle = static_cast<double>(i) / static_cast<double>(count) * eng::TAU;
        out.emplace_back(static_cast<float>(offset.x + radius * std::cos(angle)),
                         static_cast<float>(offset.y + radius * std::sin(angle)));
    }
    return out;
}

// Listed in ring order, because convex_hull() uses the result as a polygon and not just as four
// points.
std::vector<Vec2f> bounds_corners(const eng::Rect2f& r) {
    return {r.position, r.position + Vec2f(r.size.x, 0.0f), r.end(), r.position + Vec2f(0.0f, r.size.y)};
}

// p lies within the vertical span of the segment; whether it lies on it.
bool point_on_segment(Vec2f p, Vec2f a, Vec2f b) {
    // Only the horizontal span is tested, as the caller has already skipped edges wholly above or
    // below p.
    if (p.x < (a.x < b.x ? a.x : b.x) || p.x > (a.x < b.x ? b.x : a.x)) return false;
    const double abx = double(b.x) - a.x, aby = double(b.y) - a.y;
    const double apx = double(p.x) - a.x, apy = double(p.y) - a.y;
    const double length_sq = abx * abx + aby * aby;
    // With both ends equal the cross product would be 0 for every point, so equality has to
    // decide.
    if (length_sq == 0.0) return apx == 0.0 && apy == 0.0;
    const double cross = abx * apy - aby * apx;
    // The cross product is the distance from the line times the edge length, so the limit grows
    // with the edge. An edge of length 10 allows 1e-7, which is a distance of 1e-8; edges shorter
    // than 1 use the fixed 1e-9.
    return std::fabs(cross) <= 1e-9 * std::fmax(1.0, length_sq);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Configuration entry

CraftBlueprintDef CraftBlueprintDef::from_dictionary(const Json& data) {
    // Input that is not an object is read as an empty one, so the caller gets a blueprint of
    // defaults instead of a failure. The order of the reads matters, because later defaults use
    // fields set earlier.
    CraftBlueprintDef def;
    const Json& entry = data.is_object() ? data : JsonReader::empty_object();
    def.id = JsonReader::read_int(entry, "id", 0);
    def.display_name = JsonReader::read_string(entry, "name", "");
    def.edit_texture_path = JsonReader::read_string(entry, "edit_texture", "");
    def.overlay_texture_path = JsonReader::read_string(entry, "overlay_texture", "");
    def.finished_texture_path = JsonReader::read_string(entry, "finished_texture", "");
    def.mask_texture_path = JsonReader::read_string(entry, "mask_texture", "");
    // The product art defaults to the finished art and its mask, so those two paths have to be
    // read before these.
    def.product_texture_path = JsonReader::read_string(entry, "product_texture", def.finished_texture_path);
    def.product_mask_texture_path = JsonReader::read_string(entry, "product_mask_texture", def.mask_texture_path);
    def.product_light_texture_path = JsonReader::read_string(entry, "product_light_texture", "");

    def.min_scale = JsonReader::read_real(entry, "min_scale", 0.66);
    def.max_scale = JsonReader::read_real(entry, "max_scale", 1.0);
    // This default is the min_scale as read, before the repairs below. With min_scale -1 and no
    // default_scale, both start at -1 and both end at 0.66.
    def.default_scale = JsonReader::read_real(entry, "default_scale", def.min_scale);
    def.workmanship_coeff = JsonReader::read_real(entry, "workmanship_coeff", 1.0);
    // Kept as read and written back by to_dictionary, independently of how many sampled points
    // were readable.
    def.unity_sampled_point_count = JsonReader::read_int(entry, "unity_sampled_point_count", 0);
    def.sampled_points = read_points(member(entry, "sampled_points"));

    // A scale of zero or below collapses the mould to a point and a reversed range has no clamp.
    if (!(def.min_scale > 0.0)) {
        eng::Log::warning(eng::Log::format("[CraftBlueprintDef] Blueprint %lld: min_scale %g is not positive; using 0.66",
                                           static_cast<long long>(def.id), def.min_scale));
        def.min_scale = 0.66;
    }
    // Written as a negation so that NaN is caught too; `max_scale <= 0.0` would be false for it.
    if (!(def.max_scale > 0.0)) {
        eng::Log::warning(eng::Log::format("[CraftBlueprintDef] Blueprint %lld: max_scale %g is not positive; using 1.0",
                                           static_cast<long long>(def.id), def.max_scale));
        def.max_scale = 1.0;
    }
    // Runs once both ends are positive. A min_scale of 1.2 with no max_scale meets the default 1.0
    // and becomes the range 1.0 to 1.2.
    if (def.min_scale > def.max_scale) {
        eng::Log::warning(eng::Log::format("[CraftBlueprintDef] Blueprint %lld: min_scale %g above max_scale %g; swapped",
                                           static_cast<long long>(def.id), def.min_scale, def.max_scale));
        std::swap(def.min_scale, def.max_scale);
    }
    // Has to follow the swap, so that the replacement is the lower end of the final range.
    if (!(def.default_scale > 0.0)) {
        eng::Log::warning(eng::Log::format(
            "[CraftBlueprintDef] Blueprint %lld: default_scale %g is not positive; using min_scale",
            static_cast<long long>(def.id), def.default_scale));
        def.default_scale = def.min_scale;
    }

    const Json& collider = member(entry, "collider");
    if (collider.is_object()) {
        def.collider_type = JsonReader::read_string(collider, "type", "polygon");
        // Any type other than "circle" is read as paths, and the type string itself is kept for
        // writing back.
        if (def.collider_type == "circle") {
            Vec2f offset;
            if (read_point(member(collider, "offset"), offset)) def.circle_offset = offset;
            def.circle_radius = JsonReader::read_real(collider, "radius", 0.0);
            def.circle_boundary_segments = JsonReader::read_int(collider, "boundary_segments", 16);
            // The segment count sets the size of the point lists built for each placed query, and
            // transformed_collider_polygons triples it. Low or negative counts pass here because
            // the users raise them to their own minimum.
            if (def.circle_boundary_segments > MAX_CIRCLE_BOUNDARY_SEGMENTS) {
                eng::Log::warning(eng::Log::format(
                    "[CraftBlueprintDef] Blueprint %lld: boundary_segments %lld above %lld; clamped",
                    static_cast<long long>(def.id), static_cast<long long>(def.circle_boundary_segments),
                    static_cast<long long>(MAX_CIRCLE_BOUNDARY_SEGMENTS)));
                def.circle_boundary_segments = MAX_CIRCLE_BOUNDARY_SEGMENTS;
            }
        } else {
            const Json& paths = member(collider, "paths");
            if (paths.is_array()) {
                for (const Json& path : paths) {
                    std::vector<Vec2f> points = read_points(path);
                    // Paths of one or two points are kept: they hold no area for the containment
                    // tests, but they still count as boundary points and are written back.
                    if (!points.empty()) def.collider_paths.push_back(std::move(points));
                }
            }
            // A configured hull is considered only when no path has a readable point, and it needs
            // three readable points.
            if (def.collider_paths.empty()) {
                const Json& hull = member(collider, "convex_hull");
                std::vector<Vec2f> points = read_points(hull);
                if (hull.is_array() && hull.size() >= 3 && points.size() >= 3) {
                    // Marking the hull as built stops convex_hull() from deriving another one over
                    // it. Marking it as configured lets to_dictionary tell it from a derived one.
                    def._hull = std::move(points);
                    def._hull_built = true;
                    def._hull_configured = true;
                }
            }
        }
    }

    const Json& bounds = member(entry, "local_bounds");
    // The JSON holds two corners while the rectangle holds a position and a size: [-1, -0.5, 1,
    // 0.5] becomes position (-1, -0.5) and size (2, 1). If any of the four is not a number, the
    // field keeps its default.
    double b[4];
    if (bounds.is_array() && bounds.size() >= 4 && JsonReader::to_real(bounds[0], b[0]) &&
        JsonReader::to_real(bounds[1], b[1]) && JsonReader::to_real(bounds[2], b[2]) &&
        JsonReader::to_real(bounds[3], b[3])) {
        def.local_bounds = eng::Rect2f(static_cast<float>(b[0]), static_cast<float>(b[1]),
                                       static_cast<float>(b[2] - b[0]), static_cast<float>(b[3] - b[1]));
    }
    // Has to come after the collider is read: the check fills the cache of usable paths, and an
    // earlier call would cache an empty list for good.
    def._warn_unusable_paths();
    return def;
}

// Writes the layout from_dictionary reads, with the values as repaired on load. Only the collider
// keys that belong to the current type are written.
Json CraftBlueprintDef::to_dictionary() const {
    Json entry = Json::object();
    entry["id"] = id;
    entry["name"] = display_name;
    entry["edit_texture"] = edit_texture_path;
    entry["overlay_texture"] = overlay_texture_path;
    entry["finished_texture"] = finished_texture_path;
    entry["mask_texture"] = mask_texture_path;
    entry["product_texture"] = product_texture_path;
    entry["product_mask_texture"] = product_mask_texture_path;
    entry["product_light_texture"] = product_light_texture_path;
    entry["min_scale"] = min_scale;
    entry["max_scale"] = max_scale;
    entry["default_scale"] = default_scale;
    entry["workmanship_coeff"] = workmanship_coeff;
    entry["unity_sampled_point_count"] = unity_sampled_point_count;
    entry["sampled_points"] = points_json(sampled_points);
    Json collider = Json::object();
    collider["type"] = collider_type;
    if (collider_type == "circle") {
        collider["offset"] = point_json(circle_offset);
        collider["radius"] = circle_radius;
        collider["boundary_segments"] = circle_boundary_segments;
    } else {
        Json paths = Json::array();
        for (const Polygon& path : collider_paths) paths.push_back(points_json(path));
        collider["paths"] = paths;
        // A derived hull is left out. Written, it would come back as a configured one and no
        // longer follow the sampled points.
        if (_hull_configured) collider["convex_hull"] = points_json(_hull);
    }
    entry["collider"] = collider;
    // Back to the two-corner form that the loader expects.
    const Vec2f end = local_bounds.end();
    entry["local_bounds"] = Json::array({float_json(local_bounds.position.x), float_json(local_bounds.position.y),
                                         float_json(end.x), float_json(end.y)});
    return entry;
}

// ---------------------------------------------------------------------------------------------------------
// Images

CraftBlueprintDef::Texture CraftBlueprintDef::_load_texture(TextureSlot& slot, const std::string& path) const {
    // A filled slot is answered without looking at the path again. A read that gives no image
    // leaves the slot empty, so this call answers null and the next one reads the file again;
    // callers have to handle null.
    if (slot.texture || path.empty()) return slot.texture;
    eng::Image image = eng::PngCodec::read_file(eng::FileSystem::resource_path(path), eng::PixelFormat::RGBA8);
    if (!image.empty()) slot.texture = std::make_shared<const eng::Image>(std::move(image));
    return slot.texture;
}

CraftBlueprintDef::Texture CraftBlueprintDef::overlay_texture() const {
    return _load_texture(_overlay, overlay_texture_path);
}
CraftBlueprintDef::Texture CraftBlueprintDef::edit_texture() const { return _load_texture(_edit, edit_texture_path); }
CraftBlueprintDef::Texture CraftBlueprintDef::finished_texture() const {
    return _load_texture(_finished, finished_texture_path);
}

// An absent or unreadable product image falls back to the finished one, which may itself be null.
CraftBlueprintDef::Texture CraftBlueprintDef::product_texture() const {
    if (Texture own = _load_texture(_product, product_texture_path)) return own;
    return finished_texture();
}

CraftBlueprintDef::Texture CraftBlueprintDef::product_mask_texture() const {
    // With equal paths the product texture is shared instead of decoding the same file into a
    // second slot.
    if (!product_texture_path.empty() && product_mask_texture_path == product_texture_path) return product_texture();
    if (Texture mask = _load_texture(_mask, product_mask_texture_path)) return mask;
    // Without a readable mask the product texture stands in for it, so its own pixels do the
    // masking.
    return product_texture();
}

CraftBlueprintDef::Texture CraftBlueprintDef::product_light_texture() const {
    return _load_texture(_product_light, product_light_texture_path);
}

// Smallest pixel rectangle around the solid overlay pixels, computed once. No overlay gives an
// empty rectangle, and an overlay without any solid pixel gives the whole image; whichever comes
// out is kept for later calls.
eng::Rect2f CraftBlueprintDef::overlay_alpha_region() const {
    if (_alpha_region_loaded) return _alpha_region;
    _alpha_region_loaded = true;
    _alpha_region = eng::Rect2f();
    const Texture overlay = overlay_texture();
    if (!overlay) return _alpha_region;
    const int64_t w = overlay->width(), h = overlay->height();
    _alpha_region = eng::Rect2f(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
    if (overlay->empty()) return _alpha_region;
    int64_t min_x = w, min_y = h, max_x = -1, max_y = -1;
    const uint8_t* bytes = overlay->data();
    const int64_t channels = overlay->channels();
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            // Pixels without an alpha channel count as opaque.
            const uint8_t alpha = channels == 4 ? bytes[(y * w + x) * 4 + 3] : 255;
            if (alpha < ALPHA_THRESHOLD_BYTE) continue;
            if (x < min_x) min_x = x;
            if (x > max_x) max_x = x;
            if (y < min_y) min_y = y;
            if (y > max_y) max_y = y;
        }
    }
    if (max_x >= 0) {
        // The maxima are the last solid column and row themselves, hence the + 1: columns 10 to 19
        // are 10 wide.
        _alpha_region = eng::Rect2f(static_cast<float>(min_x), static_cast<float>(min_y),
                                    static_cast<float>(max_x - min_x + 1), static_cast<float>(max_y - min_y + 1));
    }
    return _alpha_region;
}

// Stretches the local bounds over the solid region of the overlay, not over the whole image, so
// transparent margins do not shift the shape. With bounds from -1 to 1 and a region that starts at
// column 10 and is 20 wide, p.x = 0 gives u = 0.5 and column 20.
bool CraftBlueprintDef::_overlay_alpha_hit(Vec2f p) const {
    if (!_in_local_bounds(p)) return false;
    const Texture overlay = overlay_texture();
    if (!overlay || overlay->empty()) return false;
    const eng::Rect2f region = overlay_alpha_region();
    // Region sizes are whole pixels, so 0.5 separates an empty region from one of a single pixel.
    if (region.size.x <= 0.5f || region.size.y <= 0.5f) return false;
    const double width = std::fmax(0.001, local_bounds.size.x);
    const double height = std::fmax(0.001, local_bounds.size.y);
    const double u = (p.x - local_bounds.position.x) / width;
    // Measured from the top edge, because local y points up while image rows run down.
    const double v = (local_bounds.end().y - p.y) / height;
    // A u or v of 1 lands one pixel past the region, which is outside the image when the region
    // reaches its border; the clamp keeps the read within it.
    const int64_t column = eng::clampi(eng::to_int64_saturating(std::floor(region.position.x + u * region.size.x)), 0,
                                       overlay->width() - 1);
    const int64_t row = eng::clampi(eng::to_int64_saturating(std::floor(region.position.y + v * region.size.y)), 0,
                                    overlay->height() - 1);
    return overlay->get_pixel(column, row).a >= ALPHA_THRESHOLD_BYTE;
}

// ---------------------------------------------------------------------------------------------------------
// Scale and transforms

double CraftBlueprintDef::clamped_scale(double value) const { return eng::clampf(value, min_scale, max_scale); }

// A positive rotation turns clockwise on screen. With scale and world_to_uv at 1 and the position
// at (0.5, 0.5), the local point (0, 0.1) lands at (0.5, 0.367) unrotated, and at (0.6, 0.5) after
// a quarter turn. The aspect has to come after the turn, or the shape would shear as it rotates.
Vec2f CraftBlueprintDef::local_to_uv(Vec2f local, Vec2f position_uv, double shape_scale, double rotation,
                                     double world_to_uv) {
    // Local y is up and stone y is down; the turn happens on screen and y then takes the stone's aspect.
    const double dx = local.x, dy = -static_cast<double>(local.y);
    const double c = std::cos(rotation), s = std::sin(rotation);
    const double k = shape_scale * world_to_uv;
    const double rx = dx * c - dy * s;
    const double ry = (dx * s + dy * c) * STONE_ASPECT;
    return Vec2f(static_cast<float>(position_uv.x + rx * k), static_cast<float>(position_uv.y + ry * k));
}

// Undoes local_to_uv in reverse order: position, scale, aspect, turn, then the y flip. The two
// have to change together, or hit tests drift away from the placed outline.
Vec2f CraftBlueprintDef::uv_to_local(Vec2f uv, Vec2f position_uv, double shape_scale, double rotation,
                                     double world_to_uv) {
    // Keeps the divisions finite for a scale of zero or below; the round trip with local_to_uv
    // holds only above this floor.
    const double k = std::fmax(0.0001, shape_scale * world_to_uv);
    const double dx = (static_cast<double>(uv.x) - position_uv.x) / k;
    const double dy = (static_cast<double>(uv.y) - position_uv.y) / k / STONE_ASPECT;
    const double c = std::cos(rotation), s = std::sin(rotation);
    const double rx = dx * c + dy * s;
    const double ry = -dx * s + dy * c;
    return Vec2f(static_cast<float>(rx), static_cast<float>(-ry));
}

// The same mapping as local_to_uv, multiplied out into four factors so that sine and cosine are
// taken once for the list. A change to either has to be made in both. Order and number of the
// points are kept.
std::vector<Vec2f> CraftBlueprintDef::_transform_all(const std::vector<Vec2f>& points, Vec2f position_uv,
                                                     double shape_scale, double rotation, double world_to_uv) {
    std::vector<Vec2f> out;
    out.reserve(points.size());
    const double c = std::cos(rotation), s = std::sin(rotation);
    const double k = shape_scale * world_to_uv;
    const double kx_x = c * k, kx_y = s * k;  // local y enters negated
    const double ky_x = s * k * STONE_ASPECT, ky_y = -c * k * STONE_ASPECT;
    for (const Vec2f& p : points) {
        out.emplace_back(static_cast<float>(position_uv.x + p.x * kx_x + p.y * kx_y),
                         static_cast<float>(position_uv.y + p.x * ky_x + p.y * ky_y));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------------
// Containment

bool CraftBlueprintDef::_in_local_bounds(Vec2f p) const { return local_bounds.has_point(p); }

// The rim belongs to the circle, and a radius of 0 holds only the centre.
bool CraftBlueprintDef::_circle_holds(Vec2f p) const {
    const double dx = double(p.x) - circle_offset.x, dy = double(p.y) - circle_offset.y;
    return dx * dx + dy * dy <= circle_radius * circle_radius;
}

double CraftBlueprintDef::loose_sample_threshold() const {
    const double w = local_bounds.size.x, h = local_bounds.size.y;
    if (w <= 0.001 || h <= 0.001) return 0.026;
    return eng::clampf(std::fmin(w, h) * 0.035, 0.026, 0.045);
}

// Tops out at 0.02, below the loose minimum of 0.026, so a grid sized for the loose radius serves
// the strict one as well.
double CraftBlueprintDef::strict_sample_threshold() const {
    const double w = local_bounds.size.x, h = local_bounds.size.y;
    if (w <= 0.001 || h <= 0.001) return 0.012;
    return eng::clampf(std::fmin(w, h) * 0.012, 0.01, 0.02);
}

int64_t CraftBlueprintDef::_sample_cell_key(int64_t gx, int64_t gy) const {
    // Coordinates far outside any sensible blueprint share the edge cells instead of overflowing.
    constexpr int64_t LIMIT = std::numeric_limits<int32_t>::max() - 2;
    gx = eng::clampi(gx, -LIMIT, LIMIT);
    gy = eng::clampi(gy, -LIMIT, LIMIT);
    // gx fills the upper half and gy the lower. Going through uint32_t keeps a negative gy from
    // spreading its sign bits over gx: (1, -1) gives 0x00000001FFFFFFFF.
    return static_cast<int64_t>(static_cast<uint64_t>(gx) << 32) ^ static_cast<int64_t>(static_cast<uint32_t>(gy));
}

void CraftBlueprintDef::_ensure_sample_index() const {
    if (_sample_index.built) return;
    _sample_index.built = true;
    const double t = loose_sample_threshold();
    _sample_index.cell_size = std::fmax(0.001, t);
    _sample_index.origin = local_bounds.position - Vec2f(static_cast<float>(t), static_cast<float>(t));
    for (const Vec2f& p : sampled_points) {
        const int64_t gx = eng::to_int64_saturating(std::floor((p.x - _sample_index.origin.x) / _sample_index.cell_size));
        const int64_t gy = eng::to_int64_saturating(std::floor((p.y - _sample_index.origin.y) / _sample_index.cell_size));
        _sample_index.cells[_sample_cell_key(gx, gy)].push_back(p);
    }
}

// True when a sample lies within `radius` of p. The radius must not exceed the loose threshold,
// because the search covers only p's cell and the eight around it, and a cell is about that wide.
bool CraftBlueprintDef::_sampled_point_hit(Vec2f p, double radius) const {
    const double t = loose_sample_threshold();
    // Points further from the bounds than the loose threshold are refused before the grid is built
    // or searched.
    if (!local_bounds.grow(static_cast<float>(t)).has_point(p)) return false;
    _ensure_sample_index();
    const double c = _sample_index.cell_size;
    // Cells far out share the edge cells (as in the index), and the neighbour loop cannot overflow.
    constexpr int64_t LIMIT = std::numeric_limits<int32_t>::max() - 2;
    const int64_t gx =
        eng::clampi(eng::to_int64_saturating(std::floor((p.x - _sample_index.origin.x) / c)), -LIMIT, LIMIT);
    const int64_t gy =
        eng::clampi(eng::to_int64_saturating(std::floor((p.y - _sample_index.origin.y) / c)), -LIMIT, LIMIT);
    const double radius_sq = radius * radius;
    for (int64_t y = gy - 1; y <= gy + 1; ++y) {
        for (int64_t x = gx - 1; x <= gx + 1; ++x) {
            auto it = _sample_index.cells.find(_sample_cell_key(x, y));
            if (it == _sample_index.cells.end()) continue;
            for (const Vec2f& s : it->second) {
                const double dx = double(s.x) - p.x, dy = double(s.y) - p.y;
                if (dx * dx + dy * dy <= radius_sq) return true;
            }
        }
    }
    return false;
}

// Even-odd test with a ray to the right; points on an edge count as inside. For the triangle
// (0,0), (4,0), (2,2) and p = (1, 0.5), the slanted edges cross at x = 0.5 and 3.5. Only 3.5 lies
// to the right, so one flip leaves p inside.
bool CraftBlueprintDef::polygon_contains_point(const Polygon& polygon, Vec2f p) {
    const size_t n = polygon.size();
    if (n < 3) return false;
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge is covered without
    // repeating the first point.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2f& a = polygon[i];
        const Vec2f& b = polygon[j];
        // An edge entirely above or below the point neither holds it nor crosses its ray.
        if ((p.y < a.y && p.y < b.y) || (p.y > a.y && p.y > b.y)) continue;
        if (point_on_segment(p, a, b)) return true;
        // Strict on one side only, so a ray through a shared corner is counted consistently for
        // both edges. It also skips horizontal edges, whose height would be a zero divisor below.
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x_cross = a.x + (double(p.y) - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
            if (p.x < x_cross) inside = !inside;
        }
    }
    return inside;
}

// Each path that holds the point flips the answer, so a path inside another cuts a hole and a
// third inside that is solid again. A point on a hole's edge counts as in the hole, hence outside
// the shape.
bool CraftBlueprintDef::paths_contain_point(const std::vector<Polygon>& paths, Vec2f p) {
    bool inside = false;
    for (const Polygon& path : paths) {
        if (polygon_contains_point(path, p)) inside = !inside;
    }
    return inside;
}

// The loose test asks the samples first, and if there are any they decide alone. Failing those, a
// solid overlay pixel accepts the point, while a transparent one only passes the question on to
// the collider or the bounds. The strict test puts the collider first and uses samples, with their
// smaller radius, only without one.
bool CraftBlueprintDef::contains_local_point(Vec2f p, bool strict) const {
    if (!strict) {
        if (!sampled_points.empty()) return _sampled_point_hit(p, loose_sample_threshold());
        if (_overlay_alpha_hit(p)) return true;
        if (collider_type == "circle") return _circle_holds(p);
        if (!collider_paths.empty()) return paths_contain_point(collider_paths, p);
        return _in_local_bounds(p);
    }
    // A circle without a positive radius counts as no collider here, so the samples or the bounds
    // get to decide.
    if (collider_type == "circle" && circle_radius > 0.0) return _circle_holds(p);
    if (!collider_paths.empty()) return paths_contain_point(collider_paths, p);
    if (!sampled_points.empty()) return _sampled_point_hit(p, strict_sample_threshold());
    if (_overlay_alpha_hit(p)) return true;
    return _in_local_bounds(p);
}

// The placement arguments have to be those the shape was placed with. Thresholds apply after
// mapping back, in local units, so the tolerance on the stone grows and shrinks with the shape.
bool CraftBlueprintDef::contains_uv(Vec2f uv, Vec2f position_uv, double shape_scale, double rotation,
                                    double world_to_uv, bool strict) const {
    return contains_local_point(uv_to_local(uv, position_uv, shape_scale, rotation, world_to_uv), strict);
}

// Differs from the strict contains_uv in asking the samples before the collider, and it does not
// consult the overlay, so it loads no image.
bool CraftBlueprintDef::contains_uv_sample_strict(Vec2f uv, Vec2f position_uv, double shape_scale, double rotation,
                                                  double world_to_uv) const {
    const Vec2f p = uv_to_local(uv, position_uv, shape_scale, rotation, world_to_uv);
    if (!sampled_points.empty()) return _sampled_point_hit(p, strict_sample_threshold());
    if (collider_type == "circle" && circle_radius > 0.0) return _circle_holds(p);
    if (!collider_paths.empty()) return paths_contain_point(collider_paths, p);
    return _in_local_bounds(p);
}

// ---------------------------------------------------------------------------------------------------------
// Placed point sets

std::vector<Vec2f> CraftBlueprintDef::transformed_sample_points(Vec2f position_uv, double shape_scale, double rotation,
                                                                double world_to_uv) const {
    return _transform_all(sampled_points, position_uv, shape_scale, rotation, world_to_uv);
}

std::vector<Vec2f> CraftBlueprintDef::transformed_strided_sample_points(Vec2f position_uv, double shape_scale,
                                                                        double rotation, double world_to_uv,
                                                                        int64_t budget) const {
    const int64_t n = static_cast<int64_t>(sampled_points.size());
    if (n == 0) return {};
    // A budget of zero or below means no limit.
    if (budget <= 0 || n <= budget) return transformed_sample_points(position_uv, shape_scale, rotation, world_to_uv);
    // The division rounds down, so the budget is a target and the result can exceed it: 250 points
    // with a budget of 100 give a step of 2 and 125 points.
    const int64_t step = std::max<int64_t>(1, n / budget);
    std::vector<Vec2f> picked;
    picked.reserve(static_cast<size_t>(n / step + 1));
    for (int64_t i = 0; i < n; i += step) picked.push_back(sampled_points[static_cast<size_t>(i)]);
    return _transform_all(picked, position_uv, shape_scale, rotation, world_to_uv);
}

std::vector<Vec2f> CraftBlueprintDef::transformed_boundary_points(Vec2f position_uv, double shape_scale,
                                                                  double rotation, double world_to_uv) const {
    // The result is a set of points, not one outline: the vertices of several paths follow each
    // other without a separator.
    std::vector<Vec2f> local;
    if (collider_type == "circle") {
        local = circle_points(circle_offset, circle_radius, std::max<int64_t>(8, circle_boundary_segments));
    } else if (!collider_paths.empty()) {
        for (const Polygon& path : collider_paths) local.insert(local.end(), path.begin(), path.end());
    } else {
        local = bounds_corners(local_bounds);
        const size_t n = sampled_points.size();
        // Adds a spread of samples to the four corners: 100 samples give a stride of 6 and 17
        // points, and fewer than 32 are all taken.
        const size_t stride = std::max<size_t>(1, n / 16);
        for (size_t i = 0; i < n; i += stride) local.push_back(sampled_points[i]);
    }
    return _transform_all(local, position_uv, shape_scale, rotation, world_to_uv);
}

// Paths with fewer than three points are not counted, so the number in the warning covers only
// those the polygon check turned down. Asking for the usable paths also fills their cache.
void CraftBlueprintDef::_warn_unusable_paths() const {
    const std::vector<Polygon>& usable = intersectable_collider_paths();
    size_t candidates = 0;
    for (const Polygon& path : collider_paths) candidates += path.size() >= 3 ? 1 : 0;
    if (usable.size() < candidates) {
        eng::Log::warning(eng::Log::format(
            "[CraftBlueprintDef] Blueprint %lld: %zu collider path(s) are not simple polygons; overlap tests leave "
            "them out",
            static_cast<long long>(id), candidates - usable.size()));
    }
}

// Holds copies of the paths that pass the polygon check; collider_paths keeps them all for
// containment and for writing back. The reference belongs to this blueprint and must not outlive
// it.
const std::vector<CraftBlueprintDef::Polygon>& CraftBlueprintDef::intersectable_collider_paths() const {
    if (_collider_checked) return _intersectable_paths;
    _collider_checked = true;
    for (const Polygon& path : collider_paths) {
        if (path.size() >= 3 && eng::Polygon2f(path).is_valid()) _intersectable_paths.push_back(path);
    }
    return _intersectable_paths;
}

// A configured hull wins, then the hull of the samples, then the corners of the bounds. It stays
// empty when there are no samples and the bounds are almost flat, so callers have to check its
// size.
const CraftBlueprintDef::Polygon& CraftBlueprintDef::convex_hull() const {
    if (_hull_built) return _hull;
    _hull_built = true;
    if (sampled_points.empty()) {
        if (local_bounds.size.x > 0.001f && local_bounds.size.y > 0.001f) _hull = bounds_corners(local_bounds);
    } else {
        _hull = eng::Polygon2f::convex_hull(sampled_points);
    }
    return _hull;
}

std::vector<CraftBlueprintDef::Polygon> CraftBlueprintDef::transformed_collider_polygons(Vec2f position_uv,
                                                                                         double shape_scale,
                                                                                         double rotation,
                                                                                         double world_to_uv) const {
    std::vector<Polygon> out;
    if (collider_type == "circle" && circle_radius > 0.0) {
        // The polygon's corners lie on the rim and its edges cut inside it, so more corners come
        // closer to the circle: 16 segments become 48 corners, and the largest gap drops from
        // about 1.9 to 0.2 percent of the radius.
        const int64_t count = std::max<int64_t>(16, 3 * circle_boundary_segments);
        out.push_back(_transform_all(circle_points(circle_offset, circle_radius, count), position_uv, shape_scale,
                                     rotation, world_to_uv));
        return out;
    }
    for (const Polygon& path : intersectable_collider_paths()) {
        out.push_back(_transform_all(path, position_uv, shape_scale, rotation, world_to_uv));
    }
    // The hull stands in only when not a single path is usable. It is checked as well, since a
    // configured one is taken from the JSON as given; the result can therefore be empty.
    if (out.empty()) {
        const Polygon& hull = convex_hull();
        if (hull.size() >= 3 && eng::Polygon2f(hull).is_valid()) {
            out.push_back(_transform_all(hull, position_uv, shape_scale, rotation, world_to_uv));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------------
// Placed rectangles

eng::Rect2f CraftBlueprintDef::transformed_local_bounds(Vec2f position_uv, double shape_scale, double rotation,
                                                        double world_to_uv) const {
    std::vector<Vec2f> points;
    // Bounds with almost no extent say nothing about the shape, so the boundary points are used
    // instead.
    if (local_bounds.size.x <= 0.001f || local_bounds.size.y <= 0.001f) {
        points = transformed_boundary_points(position_uv, shape_scale, rotation, world_to_uv);
    } else {
        points = _transform_all(bounds_corners(local_bounds), position_uv, shape_scale, rotation, world_to_uv);
    }
    if (points.empty()) return eng::Rect2f(position_uv, Vec2f());
    // Makes room for loose hits just outside the bounds. The aspect is applied to both axes, as v
    // needs it and u merely gets a wider margin: a threshold of 0.035 at scale 0.8 and world_to_uv
    // 1 grows each side by 0.037, where u needs 0.028.
    const double grow = loose_sample_threshold() * shape_scale * world_to_uv * STONE_ASPECT;
    return bounds_of_points(points, position_uv).grow(static_cast<float>(grow));
}

eng::Rect2f CraftBlueprintDef::transformed_precise_bounds(Vec2f position_uv, double shape_scale, double rotation,
                                                          double world_to_uv) const {
    // Wraps the placed points themselves, without the margin of transformed_local_bounds. Every
    // sample is included because samples can lie beyond the collider outline.
    std::vector<Vec2f> points = transformed_boundary_points(position_uv, shape_scale, rotation, world_to_uv);
    const std::vector<Vec2f> samples = transformed_sample_points(position_uv, shape_scale, rotation, world_to_uv);
    points.insert(points.end(), samples.begin(), samples.end());
    return bounds_of_points(points, position_uv);
}

}  // namespace lm
