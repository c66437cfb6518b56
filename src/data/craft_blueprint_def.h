// One mould blueprint: the shape of one kind of jewelry piece with its images, scale range, workmanship and
// geometry. Answers every geometric question the mould code asks about a mould placed on a stone.
// Loaded by CraftBlueprintLibrary and shared read-only by every stone; its caches fill on first use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/image.h"
#include "engine/core/json_reader.h"
#include "engine/core/rect2f.h"
#include "engine/core/vec2f.h"

namespace lm {

class CraftBlueprintDef {
public:
    using Polygon = std::vector<eng::Vec2f>;
    using Texture = std::shared_ptr<const eng::Image>;  // null: no image

    // Longest circle outline a configured blueprint may ask for (more only costs time).
    static constexpr int64_t MAX_CIRCLE_BOUNDARY_SEGMENTS = 512;

    // Identity.
    int64_t id = 0;  // also the jewelry type
    std::string display_name;

    // Image paths under the resource root.
    std::string edit_texture_path;
    std::string overlay_texture_path;
    std::string finished_texture_path;
    std::string mask_texture_path;
    std::string product_texture_path;
    std::string product_mask_texture_path;
    std::string product_light_texture_path;

    // Scale range and price.
    double min_scale = 0.66;
    double max_scale = 1.0;
    double default_scale = 0.83;
    double workmanship_coeff = 1.0;
    int64_t unity_sampled_point_count = 0;  // carried along; nothing computes with it

    // Geometry in mould-local units (x right, y up).
    std::vector<eng::Vec2f> sampled_points;  // cover the mould's area
    std::string collider_type = "polygon";   // "circle" or anything else for polygon paths
    std::vector<Polygon> collider_paths;     // closed; a path inside another cuts a hole
    eng::Vec2f circle_offset{0.0f, 0.0f};
    double circle_radius = 0.0;
    int64_t circle_boundary_segments = 16;
    eng::Rect2f local_bounds{-0.5f, -0.5f, 1.0f, 1.0f};

    // Builds a blueprint from one configuration entry; malformed values take their defaults. Values that
    // would break the geometry (scales of zero or below, a reversed scale range, huge circle segment counts)
    // are corrected with a warning.
    static CraftBlueprintDef from_dictionary(const eng::Json& data);
    // The entry that from_dictionary reads back into this blueprint.
    eng::Json to_dictionary() const;

    // Images, loaded from their paths on first use. A missing or unreadable file gives null and is tried
    // again on the next call.
    Texture overlay_texture() const;
    Texture edit_texture() const;
    Texture finished_texture() const;
    Texture product_texture() const;       // falls back to finished_texture()
    Texture product_mask_texture() const;  // the product image when both paths agree, else the mask
    Texture product_light_texture() const;
    // Rectangle in overlay pixels holding every pixel with alpha above 0.03.
    eng::Rect2f overlay_alpha_region() const;

    // Scale.
    double clamped_scale(double value) const;

    // Placement transforms between mould-local points and stone UV.
    static eng::Vec2f local_to_uv(eng::Vec2f local_point, eng::Vec2f position_uv, double shape_scale, double rotation,
                                  double world_to_uv);
    static eng::Vec2f uv_to_local(eng::Vec2f uv, eng::Vec2f position_uv, double shape_scale, double rotation,
                                  double world_to_uv);

    // Containment, from loose to tight.
    bool contains_uv(eng::Vec2f uv, eng::Vec2f position_uv, double shape_scale, double rotation, double world_to_uv,
                     bool strict = false) const;
    bool contains_uv_sample_strict(eng::Vec2f uv, eng::Vec2f position_uv, double shape_scale, double rotation,
                                   double world_to_uv) const;
    bool contains_local_point(eng::Vec2f local_point, bool strict = false) const;

    // Placed point sets in stone UV.
    std::vector<eng::Vec2f> transformed_sample_points(eng::Vec2f position_uv, double shape_scale, double rotation,
                                                      double world_to_uv) const;
    // Every floor(n / budget)-th sample (all of them for budget <= 0 or n <= budget): up to nearly twice the budget.
    std::vector<eng::Vec2f> transformed_strided_sample_points(eng::Vec2f position_uv, double shape_scale,
                                                              double rotation, double world_to_uv,
                                                              int64_t budget) const;
    std::vector<eng::Vec2f> transformed_boundary_points(eng::Vec2f position_uv, double shape_scale, double rotation,
                                                        double world_to_uv) const;
    std::vector<Polygon> transformed_collider_polygons(eng::Vec2f position_uv, double shape_scale, double rotation,
                                                       double world_to_uv) const;

    // Placed rectangles in stone UV.
    eng::Rect2f transformed_local_bounds(eng::Vec2f position_uv, double shape_scale, double rotation,
                                         double world_to_uv) const;
    eng::Rect2f transformed_bounds(eng::Vec2f position_uv, double shape_scale, double rotation,
                                   double world_to_uv) const {
        return transformed_local_bounds(position_uv, shape_scale, rotation, world_to_uv);
    }
    eng::Rect2f transformed_precise_bounds(eng::Vec2f position_uv, double shape_scale, double rotation,
                                           double world_to_uv) const;

    // Sample distance thresholds from the smaller side of local_bounds.
    double loose_sample_threshold() const;
    double strict_sample_threshold() const;
    // Mould-local convex hull used as the collider of a blueprint without paths; empty when it has none.
    const Polygon& convex_hull() const;
    // Collider paths that are simple polygons of positive area; only these take part in polygon
    // intersection, while containment and boundary points use every path.
    const std::vector<Polygon>& intersectable_collider_paths() const;

    // Even-odd containment over several paths (a point on an edge counts as inside).
    static bool paths_contain_point(const std::vector<Polygon>& paths, eng::Vec2f point);
    static bool polygon_contains_point(const Polygon& polygon, eng::Vec2f point);

private:
    struct SampleIndex {
        bool built = false;
        double cell_size = 0.001;
        eng::Vec2f origin;
        std::unordered_map<int64_t, std::vector<eng::Vec2f>> cells;
    };
    struct TextureSlot {
        Texture texture;
    };

    bool _sampled_point_hit(eng::Vec2f local_point, double radius) const;
    void _ensure_sample_index() const;
    int64_t _sample_cell_key(int64_t gx, int64_t gy) const;
    bool _overlay_alpha_hit(eng::Vec2f local_point) const;
    bool _in_local_bounds(eng::Vec2f p) const;
    bool _circle_holds(eng::Vec2f p) const;
    Texture _load_texture(TextureSlot& slot, const std::string& path) const;
    static std::vector<eng::Vec2f> _transform_all(const std::vector<eng::Vec2f>& points, eng::Vec2f position_uv,
                                                  double shape_scale, double rotation, double world_to_uv);
    void _warn_unusable_paths() const;

    // Caches, filled on first use.
    mutable TextureSlot _overlay, _edit, _finished, _mask, _product, _product_light;
    mutable bool _alpha_region_loaded = false;
    mutable eng::Rect2f _alpha_region;
    mutable SampleIndex _sample_index;
    mutable bool _hull_built = false;
    bool _hull_configured = false;  // the configuration gave the hull
    mutable Polygon _hull;
    mutable bool _collider_checked = false;
    mutable std::vector<Polygon> _intersectable_paths;
};

}  // namespace lm
