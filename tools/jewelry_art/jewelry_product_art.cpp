#include "jewelry_art/jewelry_product_art.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "engine/core/numbers.h"
#include "engine/core/png_codec.h"
#include "engine/core/vec2f.h"
#include "stone_art/art_raster.h"
#include "systems/runtime/craft_blueprint_library.h"

namespace art {

namespace {

constexpr double STONE_W = 512.0;
constexpr double STONE_H = 384.0;
// The stone-slice bake's spare room around the mould.
constexpr double BAKE_OVERSHOOT = 1.03;
// Transparent room between the collider and the picture's edge, in picture pixels.
constexpr double EDGE_ROOM_PX = 3.0;

// How a kind of piece is shaped in depth, and how the thumbnail turns it. A domed piece is inflated
// over its whole area (a sphere for a disc, a round tube for a ring); a flat one has a rounded rim of
// bevel width around a flat face.
struct Profile {
    bool domed = false;
    double bevel = 0.16;  // rim width of a flat piece, in local units
    double height = 0.7;  // steepness: 1 makes a disc a half sphere
    double display_rotation = 0.0;
};

Profile profile_for(const std::string& name) {
    if (name == "圆镯") return {true, 0.0, 1.0, 0.0};     // a round tube
    if (name == "平安扣") return {true, 0.0, 0.5, 0.0};   // a low domed ring
    if (name == "无事牌") return {false, 0.16, 0.8, 0.0};  // a flat tablet with a rounded rim
    if (name == "水滴") return {true, 0.0, 0.6, 0.0};     // a cabochon
    if (name == "珠子") return {true, 0.0, 1.0, 0.0};     // a sphere
    if (name == "簪子") return {true, 0.0, 0.9, -eng::PI / 4};  // a rounded rod, shown turned
    return {};
}

// Inflates the area where inside is set like a membrane under pressure (the Poisson problem
// laplace(h) = -1, h = 0 outside), solved coarse to fine by Gauss-Seidel sweeps, and answers
// sqrt(h / max h): exactly a half sphere's height over a disc, smooth everywhere else, without the
// creases a height made from the distance to the outline has along the shape's middle.
std::vector<double> inflate(const std::vector<uint8_t>& inside, int64_t w, int64_t h) {
    struct Level {
        int64_t w, h;
        std::vector<uint8_t> in;
        std::vector<double> v;
    };
    std::vector<Level> levels{{w, h, inside, std::vector<double>(size_t(w * h), 0.0)}};
    while (std::max(levels.back().w, levels.back().h) > 48) {
        const Level& f = levels.back();
        Level c{(f.w + 1) / 2, (f.h + 1) / 2, {}, {}};
        c.in.assign(size_t(c.w * c.h), 0);
        c.v.assign(size_t(c.w * c.h), 0.0);
        for (int64_t y = 0; y < c.h; ++y) {
            for (int64_t x = 0; x < c.w; ++x) {
                int count = 0;
                for (int64_t dy = 0; dy < 2; ++dy)
                    for (int64_t dx = 0; dx < 2; ++dx) {
                        const int64_t fx = std::min(f.w - 1, 2 * x + dx), fy = std::min(f.h - 1, 2 * y + dy);
                        count += f.in[size_t(fy * f.w + fx)];
                    }
                c.in[size_t(y * c.w + x)] = count >= 2 ? 1 : 0;
            }
        }
        levels.push_back(std::move(c));
    }
    for (size_t k = levels.size(); k-- > 0;) {
        Level& l = levels[k];
        const double spacing_sq = std::pow(4.0, double(k));
        if (k + 1 < levels.size()) {
            const Level& c = levels[k + 1];
            for (int64_t y = 0; y < l.h; ++y)
                for (int64_t x = 0; x < l.w; ++x)
                    l.v[size_t(y * l.w + x)] = l.in[size_t(y * l.w + x)] ? c.v[size_t((y / 2) * c.w + x / 2)] : 0.0;
        }
        const int sweeps = k + 1 == levels.size() ? 400 : 40;
        auto at = [&](int64_t x, int64_t y) {
            return x < 0 || y < 0 || x >= l.w || y >= l.h ? 0.0 : l.v[size_t(y * l.w + x)];
        };
        for (int sweep = 0; sweep < sweeps; ++sweep) {
            for (int64_t y = 0; y < l.h; ++y) {
                for (int64_t x = 0; x < l.w; ++x) {
                    double& v = l.v[size_t(y * l.w + x)];
                    if (!l.in[size_t(y * l.w + x)]) continue;
                    const double target = (at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1) + spacing_sq) * 0.25;
                    v += 1.8 * (target - v);
                }
            }
        }
    }
    std::vector<double>& v = levels.front().v;
    const double top = std::max(1e-12, *std::max_element(v.begin(), v.end()));
    for (double& x : v) x = std::sqrt(std::max(0.0, x) / top);
    return v;
}

// One outline edge with the outline normals at its ends (the mean of the neighbouring edges' normals), so
// the rounded rim is shaded smoothly along a many-sided outline instead of in facets.
struct Segment {
    eng::Vec2f a;
    eng::Vec2f b;
    double nax = 0, nay = 0, nbx = 0, nby = 0;
};

// The collider outline as segments (the bounds rectangle for a blueprint with neither circle nor paths).
std::vector<lm::CraftBlueprintDef::Polygon> outline_paths(const lm::CraftBlueprintDef& bp) {
    if (!bp.collider_paths.empty()) return bp.collider_paths;
    const eng::Rect2f r = bp.local_bounds;
    return {{r.position, eng::Vec2f(r.position.x + r.size.x, r.position.y), r.position + r.size,
             eng::Vec2f(r.position.x, r.position.y + r.size.y)}};
}

bool is_circle(const lm::CraftBlueprintDef& bp) { return bp.collider_type == "circle" && bp.circle_radius > 0.0; }

// Largest distance of the collider from the local origin along x and y.
eng::Vec2f collider_extent(const lm::CraftBlueprintDef& bp) {
    double ex = 0.0, ey = 0.0;
    if (is_circle(bp)) {
        ex = std::fabs(bp.circle_offset.x) + bp.circle_radius;
        ey = std::fabs(bp.circle_offset.y) + bp.circle_radius;
    } else {
        for (const auto& path : outline_paths(bp)) {
            for (const eng::Vec2f& p : path) {
                ex = std::max(ex, std::fabs(double(p.x)));
                ey = std::max(ey, std::fabs(double(p.y)));
            }
        }
    }
    return eng::Vec2f(float(ex), float(ey));
}

double smoothstep(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Signed distance to the collider's outline in picture pixels (positive inside) and the unit direction,
// in picture axes (y down), in which the distance grows.
struct FieldSample {
    double distance = 0.0;
    double dx = 0.0;
    double dy = 0.0;
};

class DistanceField {
public:
    DistanceField(const lm::CraftBlueprintDef& bp, const JewelryProductArt::Frame& frame)
        : _bp(bp), _frame(frame), _circle(is_circle(bp)) {
        if (_circle) return;
        _paths = outline_paths(bp);
        for (const auto& path : _paths) {
            const size_t n = path.size();
            auto edge_normal = [&](size_t i, double& nx, double& ny) {
                const eng::Vec2f a = path[i % n], b = path[(i + 1) % n];
                const double len = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
                nx = len > 0 ? -(double(b.y) - a.y) / len : 0.0;
                ny = len > 0 ? (double(b.x) - a.x) / len : 0.0;
            };
            auto vertex_normal = [&](size_t i, double& nx, double& ny) {
                double px, py, qx, qy;
                edge_normal(i + n - 1, px, py);
                edge_normal(i, qx, qy);
                const double len = std::hypot(px + qx, py + qy);
                nx = len > 1e-9 ? (px + qx) / len : qx;
                ny = len > 1e-9 ? (py + qy) / len : qy;
            };
            for (size_t i = 0; i < n; ++i) {
                Segment seg{path[i], path[(i + 1) % n]};
                vertex_normal(i, seg.nax, seg.nay);
                vertex_normal(i + 1, seg.nbx, seg.nby);
                _segments.push_back(seg);
            }
        }
    }

    FieldSample at(int64_t px, int64_t py) const {
        const double c = _frame.pixels_per_unit;
        const double lx = (double(px) + 0.5 - _frame.width * 0.5) / c;
        const double ly = (_frame.height * 0.5 - (double(py) + 0.5)) / c;
        FieldSample s;
        if (_circle) {
            const double vx = lx - _bp.circle_offset.x, vy = ly - _bp.circle_offset.y;
            const double d = std::hypot(vx, vy);
            s.distance = (_bp.circle_radius - d) * c;
            if (d > 1e-9) {
                s.dx = -vx / d;
                s.dy = vy / d;  // local y up, picture y down
            }
            return s;
        }
        double best = std::numeric_limits<double>::infinity();
        double bx = lx, by = ly, best_t = 0.0;
        const Segment* nearest = nullptr;
        for (const Segment& seg : _segments) {
            const double abx = double(seg.b.x) - seg.a.x, aby = double(seg.b.y) - seg.a.y;
            const double len_sq = abx * abx + aby * aby;
            double t = len_sq > 0 ? ((lx - seg.a.x) * abx + (ly - seg.a.y) * aby) / len_sq : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const double qx = seg.a.x + abx * t, qy = seg.a.y + aby * t;
            const double d_sq = (lx - qx) * (lx - qx) + (ly - qy) * (ly - qy);
            if (d_sq < best) {
                best = d_sq;
                bx = qx;
                by = qy;
                best_t = t;
                nearest = &seg;
            }
        }
        const double d = std::sqrt(best);
        const bool inside = lm::CraftBlueprintDef::paths_contain_point(_paths, eng::Vec2f(float(lx), float(ly)));
        s.distance = (inside ? d : -d) * c;
        if (d <= 1e-9 || !nearest) return s;
        // Towards the point from the outline: the interpolated outline normal along an edge, the true
        // direction where a corner is nearest.
        double vx = (lx - bx) / d, vy = (ly - by) / d;
        if (best_t > 0.0 && best_t < 1.0) {
            const double nx = nearest->nax + (nearest->nbx - nearest->nax) * best_t;
            const double ny = nearest->nay + (nearest->nby - nearest->nay) * best_t;
            const double len = std::hypot(nx, ny);
            if (len > 1e-9) {
                const double side = nx * vx + ny * vy >= 0.0 ? 1.0 : -1.0;
                vx = side * nx / len;
                vy = side * ny / len;
            }
        }
        const double sign = inside ? 1.0 : -1.0;
        s.dx = sign * vx;
        s.dy = -sign * vy;
        return s;
    }

private:
    const lm::CraftBlueprintDef& _bp;
    JewelryProductArt::Frame _frame;
    bool _circle;
    std::vector<lm::CraftBlueprintDef::Polygon> _paths;
    std::vector<Segment> _segments;
};

struct Vec3 {
    double x, y, z;
};

Vec3 normalized(Vec3 v) {
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return n > 0 ? Vec3{v.x / n, v.y / n, v.z / n} : Vec3{0, 0, 1};
}

}  // namespace

JewelryProductArt::Frame JewelryProductArt::frame_for(const lm::CraftBlueprintDef& bp, double world_to_uv) {
    // The box the bake frames, in local units: the mould's upright bounds (grown as the mould code grows
    // them) measured in stone pixels, where one local unit spans world_to_uv × 512 pixels on both axes.
    const double unit_px = std::max(1e-6, world_to_uv) * STONE_W;
    const eng::Rect2f grown = bp.transformed_local_bounds(eng::Vec2f(0.5f, 0.5f), 1.0, 0.0, world_to_uv);
    const double box_hx = BAKE_OVERSHOOT * grown.size.x * STONE_W / unit_px * 0.5;
    const double box_hy = BAKE_OVERSHOOT * grown.size.y * STONE_H / unit_px * 0.5;
    const eng::Vec2f extent = collider_extent(bp);
    auto halves = [&](double room) {
        return std::pair<double, double>(std::max(box_hx, extent.x + room), std::max(box_hy, extent.y + room));
    };
    auto [hx, hy] = halves(0.0);
    const double rough_ppu = double(LONG_SIDE) / (2.0 * std::max({hx, hy, 1e-6}));
    std::tie(hx, hy) = halves(EDGE_ROOM_PX / rough_ppu);
    Frame frame;
    frame.pixels_per_unit = double(LONG_SIDE) / (2.0 * std::max({hx, hy, 1e-6}));
    frame.width = std::clamp<int64_t>(std::llround(2.0 * hx * frame.pixels_per_unit), 8, LONG_SIDE);
    frame.height = std::clamp<int64_t>(std::llround(2.0 * hy * frame.pixels_per_unit), 8, LONG_SIDE);
    return frame;
}

JewelryProductArt::Pictures JewelryProductArt::draw(const lm::CraftBlueprintDef& bp, double world_to_uv) {
    const Frame frame = frame_for(bp, world_to_uv);
    const Profile profile = profile_for(bp.display_name);
    const int64_t w = frame.width, h = frame.height;
    const DistanceField field(bp, frame);

    std::vector<FieldSample> samples(size_t(w * h));
    double deepest = 1.0;
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            samples[size_t(y * w + x)] = field.at(x, y);
            deepest = std::max(deepest, samples[size_t(y * w + x)].distance);
        }
    }
    const double bevel_px = std::max(1.0, std::min(deepest, profile.bevel * frame.pixels_per_unit));
    std::vector<double> dome;
    if (profile.domed) {
        std::vector<uint8_t> inside(samples.size());
        for (size_t i = 0; i < samples.size(); ++i) inside[i] = samples[i].distance > 0.0 ? 1 : 0;
        dome = inflate(inside, w, h);
    }
    auto dome_at = [&](int64_t x, int64_t y) {
        return x < 0 || y < 0 || x >= w || y >= h ? 0.0 : dome[size_t(y * w + x)];
    };

    // Light from the upper left of the screen, turned into the picture's own axes.
    const double turn = -profile.display_rotation;
    const Vec3 screen_light = normalized({-0.52, -0.62, 0.58});
    const Vec3 light{screen_light.x * std::cos(turn) - screen_light.y * std::sin(turn),
                     screen_light.x * std::sin(turn) + screen_light.y * std::cos(turn), screen_light.z};
    const Vec3 half_vector = normalized({light.x, light.y, light.z + 1.0});
    const double flat_broad = std::pow(half_vector.z, 8.0);
    const double l2 = std::hypot(light.x, light.y);
    const double lx = light.x / l2, ly = light.y / l2;

    // The sheen band runs across the piece, a third of the way toward the light from its middle.
    const eng::Rect2f b = bp.local_bounds;
    const double cx = frame.x_of(b.position.x + b.size.x * 0.5), cy = frame.y_of(b.position.y + b.size.y * 0.5);
    const double reach = 0.5 * std::hypot(b.size.x, b.size.y) * frame.pixels_per_unit;
    const double edge_px = 1.2 + 0.012 * double(std::min(w, h));

    ArtRaster product(w, h), mask(w, h), light_picture(w, h);
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            const FieldSample& s = samples[size_t(y * w + x)];
            const double coverage = std::clamp(0.5 + s.distance, 0.0, 1.0);
            Vec3 n{0, 0, 1};
            if (profile.domed) {
                // Height deepest × dome, so a disc of radius r becomes a half sphere of radius r.
                const double k = profile.height * deepest * 0.5;
                const double gx = std::clamp(k * (dome_at(x + 1, y) - dome_at(x - 1, y)), -6.0, 6.0);
                const double gy = std::clamp(k * (dome_at(x, y + 1) - dome_at(x, y - 1)), -6.0, 6.0);
                n = s.distance > 0.0 ? normalized({-gx, -gy, 1.0}) : normalized({-6.0 * s.dx, -6.0 * s.dy, 1.0});
            } else {
                // Rounded rim: the height rises as a quarter circle over bevel_px from the edge.
                const double u = std::clamp(s.distance / bevel_px, 0.0, 1.0);
                const double fall = 1.0 - u;
                const double slope =
                    std::min(6.0, profile.height * fall / std::sqrt(std::max(1e-6, 1.0 - fall * fall)));
                n = normalized({-slope * s.dx, -slope * s.dy, 1.0});
            }

            const double diffuse = std::max(0.0, n.x * light.x + n.y * light.y + n.z * light.z);
            const double nh = std::max(0.0, n.x * half_vector.x + n.y * half_vector.y + n.z * half_vector.z);
            const double spec = std::pow(nh, 70.0);
            const double broad = std::max(0.0, std::pow(nh, 8.0) - flat_broad);
            const double along = ((double(x) + 0.5 - cx) * lx + (double(y) + 0.5 - cy) * ly) / std::max(1.0, reach) +
                                 0.35 * (n.x * lx + n.y * ly);
            const double band_t = (along - 0.34) / 0.13;
            const double band = std::exp(-band_t * band_t) * (0.4 + 0.6 * n.z);
            const double fresnel = std::pow(1.0 - n.z, 1.3);
            const double edge = std::exp(-std::max(0.0, s.distance) / edge_px);
            const double away = std::max(0.0, -(n.x * lx + n.y * ly)) * (1.0 - n.z);
            const double lit = (diffuse - light.z) / (1.0 - light.z);

            mask.lum(x, y) = 1.0;
            mask.alpha(x, y) = coverage;

            product.lum(x, y) = std::clamp(0.74 + 0.14 * lit + 0.45 * spec + 0.22 * broad + 0.16 * band -
                                               0.24 * fresnel - 0.22 * edge - 0.18 * away,
                                           0.0, 1.0);
            product.alpha(x, y) = coverage;

            const double value = 1.1 * spec + 0.5 * broad + 0.42 * band - 0.36 * fresnel - 0.3 * edge - 0.45 * away +
                                 0.08 * smoothstep(0.0, 1.0, lit);
            light_picture.lum(x, y) = value >= 0.0 ? 1.0 : 0.0;
            light_picture.alpha(x, y) = coverage * (value >= 0.0 ? std::min(1.0, value) : std::min(0.7, -value));
        }
    }
    return {product.to_rgba(), mask.to_rgba(), light_picture.to_rgba()};
}

std::vector<JewelryProductArt::File> JewelryProductArt::bake_catalogue() {
    std::vector<File> files;
    std::set<std::string> taken;
    const double world_to_uv = lm::CraftBlueprintLibrary::world_to_uv();
    for (const auto& bp : lm::CraftBlueprintLibrary::all_blueprints()) {
        if (bp->product_texture_path.empty() && bp->product_mask_texture_path.empty() &&
            bp->product_light_texture_path.empty()) {
            continue;
        }
        const Pictures pictures = draw(*bp, world_to_uv);
        const std::pair<const std::string*, const eng::Image*> outputs[] = {
            {&bp->product_texture_path, &pictures.product},
            {&bp->product_mask_texture_path, &pictures.mask},
            {&bp->product_light_texture_path, &pictures.light}};
        for (const auto& [path, picture] : outputs) {
            // A path named twice (a mask that is the product picture itself) is drawn once, first use wins.
            if (path->empty() || !taken.insert(*path).second) continue;
            files.push_back({*path, eng::PngCodec::encode_grey_alpha(*picture)});
        }
    }
    return files;
}

}  // namespace art
