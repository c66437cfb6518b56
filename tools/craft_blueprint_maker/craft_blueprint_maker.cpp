// Writes config/craft_blueprints.json: the six mould blueprints of the game with their collider outlines,
// area sample grids and the paths of their product pictures, computed from a few shape parameters so the
// shipped file can be rebuilt and checked.
// Usage: craft_blueprint_maker OUT.json | craft_blueprint_maker --check FILE.json
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data/craft_blueprint_def.h"
#include "engine/core/file_system.h"
#include "engine/core/numbers.h"
#include "systems/runtime/game_config.h"

namespace {

using eng::Vec2f;
using Path = std::vector<Vec2f>;

// Samples stay this far inside the outline so that a mould's samples never sit on its own edge.
constexpr double SAMPLE_INSET = 0.012;

// The collider_type value decides which fields count: "circle" reads circle_radius and
// circle_segments and leaves paths empty, while the other branch reads paths. The bounds also
// limit the grid that samples_for scans, so they must enclose the whole outline or samples near
// the edge go missing.
struct Shape {
    std::string art_name;  // file stem of the product pictures under assets/jewelry/
    std::string collider_type = "polygon";
    std::vector<Path> paths;  // polygon colliders
    double circle_radius = 0.0;
    int64_t circle_segments = 16;
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;  // local bounds
    double spacing = 0.05;                              // sample grid step
};

// The first point is not repeated at the end, because paths are treated as closed: sample_fits
// joins the last point back to the first.
Path circle(double cx, double cy, double r, int count) {
    Path out;
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * eng::PI * i / count;
        out.emplace_back(float(cx + r * std::cos(a)), float(cy + r * std::sin(a)));
    }
    return out;
}

// Arc from angle a0 to a1 (radians, counter-clockwise), both ends included.
void append_arc(Path& path, double cx, double cy, double r, double a0, double a1, int steps) {
    // Yields steps + 1 points on an empty path and steps points on one already begun. In the
    // second case the path must already end at the arc's start, since that point is skipped.
    for (int i = 0; i <= steps; ++i) {
        const double a = a0 + (a1 - a0) * i / steps;
        if (i == 0 && !path.empty()) continue;  // the previous piece ended here
        path.emplace_back(float(cx + r * std::cos(a)), float(cy + r * std::sin(a)));
    }
}

// Straight edge to (x, y) in pieces no longer than 0.1, so every stretch of outline has boundary points.
void append_line(Path& path, double x, double y) {
    // The path must already hold a point to start from. It is copied by value because the
    // emplace_back calls below may move the vector's storage.
    const Vec2f from = path.back();
    const double length = std::hypot(x - from.x, y - from.y);
    // The long side of the plain tablet is 1.78, so it becomes 18 pieces. The minimum of 1 keeps a
    // very short edge from losing its end point.
    const int pieces = std::max(1, int(std::ceil(length / 0.1)));
    for (int i = 1; i <= pieces; ++i) {
        const double t = double(i) / pieces;
        path.emplace_back(float(from.x + (x - from.x) * t), float(from.y + (y - from.y) * t));
    }
}

// Outlines that return to their starting point would otherwise carry a duplicate point and a
// zero-length closing edge. The small tolerance absorbs float rounding between the two ways of
// computing that point.
void drop_closing_point(Path& path) {
    if (path.size() > 1 && std::hypot(path.front().x - path.back().x, path.front().y - path.back().y) < 1e-6) {
        path.pop_back();
    }
}

Shape bangle() {
    Shape s;
    s.art_name = "bangle";
    // The outer ring comes first and the inner ring second. Samples keep their inset from both,
    // while the bounds follow the outer ring alone.
    s.paths = {circle(0, 0, 0.85, 64), circle(0, 0, 0.52, 40)};
    s.min_x = s.min_y = -0.85;
    s.max_x = s.max_y = 0.85;
    return s;
}

Shape safety_buckle() {
    Shape s;
    s.art_name = "safety_buckle";
    s.paths = {circle(0, 0, 0.96, 72), circle(0, 0, 0.26, 24)};
    s.min_x = s.min_y = -0.96;
    s.max_x = s.max_y = 0.96;
    return s;
}

Shape plain_tablet() {
    const double hw = 0.77, hh = 1.09, r = 0.2;
    Shape s;
    s.art_name = "plain_tablet";
    Path p;
    // The outline runs counter-clockwise from the bottom of the lower right corner, at (0.57,
    // -1.09). Each straight edge must end exactly where the next corner arc begins, because
    // append_arc skips its own first point.
    append_arc(p, hw - r, -hh + r, r, -eng::PI / 2, 0, 10);
    append_line(p, hw, hh - r);
    append_arc(p, hw - r, hh - r, r, 0, eng::PI / 2, 10);
    append_line(p, -hw + r, hh);
    append_arc(p, -hw + r, hh - r, r, eng::PI / 2, eng::PI, 10);
    append_line(p, -hw, -hh + r);
    append_arc(p, -hw + r, -hh + r, r, eng::PI, 1.5 * eng::PI, 10);
    append_line(p, hw - r, -hh);
    drop_closing_point(p);
    s.paths = {p};
    s.min_x = -hw;
    s.max_x = hw;
    s.min_y = -hh;
    s.max_y = hh;
    return s;
}

Shape drop() {
    const double cy = -0.38, r = 0.84, tip = 1.42;
    // The cosine is 0.84 / 1.80, so phi is about 62 degrees. Straight sides drawn to the tangent
    // points leave the round part without a kink.
    const double phi = std::acos(r / (tip - cy));  // angle between the tip direction and a tangent point
    Shape s;
    s.art_name = "drop";
    Path p;
    // Goes the long way round through the bottom, from the left tangent point at about 152 degrees
    // to the right one at about 388, a sweep of about 236 degrees.
    append_arc(p, 0, cy, r, eng::PI / 2 + phi, 2.5 * eng::PI - phi, 56);
    append_line(p, 0, tip);
    append_line(p, r * std::cos(eng::PI / 2 + phi), cy + r * std::sin(eng::PI / 2 + phi));
    drop_closing_point(p);
    s.paths = {p};
    s.min_x = -r;
    s.max_x = r;
    s.min_y = cy - r;
    s.max_y = tip;
    return s;
}

Shape bead() {
    Shape s;
    s.art_name = "bead";
    // No paths are filled in, so sample_fits tests the radius alone and blueprint_text writes the
    // radius and segment count instead of an outline.
    s.collider_type = "circle";
    s.circle_radius = 0.98;
    s.circle_segments = 32;
    s.min_x = s.min_y = -0.98;
    s.max_x = s.max_y = 0.98;
    return s;
}

Shape hairpin() {
    const double head_x = -1.66, head_r = 0.54, half = 0.27, shaft_end = 1.44, tip = 1.98;
    // The angle at which the head circle reaches the shaft's half width: asin(0.27 / 0.54) is 30
    // degrees. The head arc then runs from 30 to 330 degrees, leaving the gap where the shaft
    // joins.
    const double junction = std::asin(half / head_r);
    Shape s;
    s.art_name = "hairpin";
    Path p;
    // Seeds the path, since append_line needs an existing point to start from.
    p.emplace_back(float(tip), 0.0f);
    append_line(p, shaft_end, half);
    append_line(p, head_x + head_r * std::cos(junction), half);
    append_arc(p, head_x, 0, head_r, junction, 2 * eng::PI - junction, 40);
    append_line(p, shaft_end, -half);
    append_line(p, tip, 0);
    drop_closing_point(p);
    s.paths = {p};
    s.min_x = head_x - head_r;
    s.max_x = tip;
    s.min_y = -head_r;
    s.max_y = head_r;
    return s;
}

// Projects p onto the line through a and b, then clamps t to 0..1 so that points beyond an end
// measure to that end. A zero-length segment falls back to the distance to a.
double distance_to_segment(Vec2f p, Vec2f a, Vec2f b) {
    const double abx = b.x - a.x, aby = b.y - a.y;
    const double len_sq = abx * abx + aby * aby;
    double t = len_sq > 0 ? ((p.x - a.x) * abx + (p.y - a.y) * aby) / len_sq : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(p.x - (a.x + abx * t), p.y - (a.y + aby * t));
}

bool sample_fits(const Shape& s, Vec2f p) {
    if (s.collider_type == "circle") return std::hypot(p.x, p.y) <= s.circle_radius - SAMPLE_INSET;
    if (!lm::CraftBlueprintDef::paths_contain_point(s.paths, p)) return false;
    for (const Path& path : s.paths) {
        for (size_t i = 0; i < path.size(); ++i) {
            // The modulo adds the closing edge from the last point to the first. Inner rings are
            // tested as well as outer ones.
            if (distance_to_segment(p, path[i], path[(i + 1) % path.size()]) < SAMPLE_INSET) return false;
        }
    }
    return true;
}

// Position of grid cell (x, y) along a Hilbert curve over a 2^order square.
uint64_t hilbert_index(uint64_t x, uint64_t y, int order) {
    uint64_t d = 0;
    // Works from the highest bit down, choosing one quadrant per round. The order must be at least
    // 1 for the shift to be valid.
    for (uint64_t s = uint64_t(1) << (order - 1); s > 0; s >>= 1) {
        const uint64_t rx = (x & s) ? 1 : 0, ry = (y & s) ? 1 : 0;
        // Quadrants (rx, ry) are visited as (0,0), (0,1), (1,1), (1,0), numbered 0 to 3, and each
        // one passed over accounts for s * s cells.
        d += s * s * ((3 * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                // The unsigned subtraction may wrap, which is harmless: the bits below s come out
                // mirrored as needed, and later rounds look only at those.
                x = s - 1 - x;
                y = s - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

// Grid points symmetric about the local origin, in the order of a Hilbert curve over the grid: the quick
// mould tests take every n-th sample, and along the curve every n-th one spreads evenly over the area.
Path samples_for(const Shape& s) {
    // Rounding outwards to whole multiples of the spacing keeps the origin on the grid. For the
    // plain tablet, 1.09 / 0.05 = 21.8 gives rows -22 to 22.
    const int lo_y = int(std::floor(s.min_y / s.spacing)), hi_y = int(std::ceil(s.max_y / s.spacing));
    const int lo_x = int(std::floor(s.min_x / s.spacing)), hi_x = int(std::ceil(s.max_x / s.spacing));
    std::vector<std::pair<uint64_t, Vec2f>> keyed;
    for (int j = lo_y; j <= hi_y; ++j) {
        for (int i = lo_x; i <= hi_x; ++i) {
            const Vec2f p(float(i * s.spacing), float(j * s.spacing));
            // Subtracting the lower limits makes the cell numbers non-negative for the unsigned
            // curve. Order 10 covers 1024 cells a side; a wider grid would give two cells the same
            // key.
            if (sample_fits(s, p)) keyed.emplace_back(hilbert_index(uint64_t(i - lo_x), uint64_t(j - lo_y), 10), p);
        }
    }
    // Distinct cells have distinct keys, so the order is fully determined, as the byte comparison
    // of --check requires.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Path out;
    for (const auto& [key, p] : keyed) out.push_back(p);
    return out;
}

std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.4f", v);
    std::string text = buffer;
    while (!text.empty() && text.back() == '0') text.pop_back();
    // Zeros are trimmed only as far as the point, so 10.0000 becomes 10 and not 1. A tiny negative
    // such as -0.00001 passes through "-0." and "-0" to end as "0".
    if (!text.empty() && text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text;
}

std::string point_list(const Path& points, const std::string& indent) {
    std::string out = "[";
    for (size_t i = 0; i < points.size(); ++i) {
        if (i % 8 == 0) out += "\n" + indent + "  ";
        out += "[" + number(points[i].x) + ", " + number(points[i].y) + "]";
        // The eighth pair of a row takes a bare comma because a line break follows, which avoids
        // trailing spaces.
        if (i + 1 < points.size()) out += i % 8 == 7 ? "," : ", ";
    }
    return out + "\n" + indent + "]";
}

// Nothing is escaped, so the text must hold no quotes, backslashes or control characters.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The id also selects the name and workmanship value from GameConfig, so it must belong to the
// same kind of piece as the shape.
std::string blueprint_text(int64_t id, const Shape& shape) {
    const Path samples = samples_for(shape);
    const std::string in = "      ";
    std::string t = "    {\n";
    t += in + "\"id\": " + std::to_string(id) + ",\n";
    t += in + "\"name\": " + quoted(lm::GameConfig::jewelry_name(id)) + ",\n";
    // Drawn from this entry's collider by `lumatra-tool bake jewelry-art`.
    const std::string art = "assets/jewelry/" + shape.art_name;
    t += in + "\"product_texture\": " + quoted(art + "_product.png") + ",\n";
    t += in + "\"product_mask_texture\": " + quoted(art + "_mask.png") + ",\n";
    t += in + "\"product_light_texture\": " + quoted(art + "_light.png") + ",\n";
    t += in + "\"min_scale\": 0.66,\n" + in + "\"max_scale\": 1.0,\n" + in + "\"default_scale\": 0.83,\n";
    t += in + "\"workmanship_coeff\": " + number(lm::GameConfig::workmanship_for_type(id)) + ",\n";
    t += in + "\"unity_sampled_point_count\": " + std::to_string(samples.size()) + ",\n";
    t += in + "\"local_bounds\": [" + number(shape.min_x) + ", " + number(shape.min_y) + ", " + number(shape.max_x) +
         ", " + number(shape.max_y) + "],\n";
    t += in + "\"collider\": {\n";
    t += in + "  \"type\": " + quoted(shape.collider_type) + ",\n";
    if (shape.collider_type == "circle") {
        t += in + "  \"offset\": [0, 0],\n";
        t += in + "  \"radius\": " + number(shape.circle_radius) + ",\n";
        t += in + "  \"boundary_segments\": " + std::to_string(shape.circle_segments) + "\n";
    } else {
        t += in + "  \"paths\": [\n";
        for (size_t i = 0; i < shape.paths.size(); ++i) {
            t += in + "    " + point_list(shape.paths[i], in + "    ") + (i + 1 < shape.paths.size() ? ",\n" : "\n");
        }
        t += in + "  ]\n";
    }
    t += in + "},\n";
    t += in + "\"sampled_points\": " + point_list(samples, in) + "\n";
    return t + "    }";
}

std::string catalogue_text() {
    // Position in this list becomes the id, from 0 for bangle to 5 for hairpin. Reordering it
    // would pair shapes with other pieces' names and workmanship values.
    const std::vector<Shape> shapes = {bangle(), safety_buckle(), plain_tablet(), drop(), bead(), hairpin()};
    std::string t = "{\n  \"unity_world_to_uv\": 0.16,\n  \"shape_block_world_size\": 0.1,\n  \"blueprints\": [\n";
    for (size_t i = 0; i < shapes.size(); ++i) {
        t += blueprint_text(int64_t(i), shapes[i]) + (i + 1 < shapes.size() ? ",\n" : "\n");
    }
    return t + "  ]\n}\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string text = catalogue_text();
    if (args.size() == 2 && args[0] == "--check") {
        const auto current = eng::FileSystem::read_file(args[1]);
        // A file that could not be read counts as a mismatch too, and exits with 1.
        if (current && *current == text) return 0;
        std::fprintf(stderr, "craft_blueprint_maker: %s differs from the generated catalogue; rebuild it\n",
                     args[1].c_str());
        return 1;
    }
    // Refusing a leading dash keeps a lone --check or a mistyped option from becoming the name of
    // an output file.
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        std::fprintf(stderr, "usage: craft_blueprint_maker OUT.json | craft_blueprint_maker --check FILE.json\n");
        return 2;
    }
    // Binary mode keeps line endings unchanged on Windows, so the file matches the generated text
    // byte for byte.
    std::FILE* out = std::fopen(args[0].c_str(), "wb");
    const bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // Closing can fail while flushing buffered data, so its result counts. It is tested before
    // written so that the file is closed even after a short write.
    if (!out || std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "craft_blueprint_maker: cannot write %s\n", args[0].c_str());
        return 1;
    }
    return 0;
}
