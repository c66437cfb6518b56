// Test helpers for the mould code: a blueprint catalogue swapped in for one test, and a small fully
// opened stone with an elliptic outline that layers can be added to.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "data/stone_data.h"
#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "support/test_support.h"
#include "systems/runtime/baked_stone_fixture.h"
#include "systems/runtime/craft_blueprint_library.h"

namespace craft_testing {

// Points the resource root at a folder whose config/craft_blueprints.json holds the given text (none
// when empty) and reloads the catalogue; the folder holds no baked stone data, so the layer tests use
// value points. Restores the previous root and catalogue on exit.
class CatalogueScope {
public:
    explicit CatalogueScope(const std::string& catalogue_text) : _root(_dir.path()) {
        if (!catalogue_text.empty()) _dir.write("config/craft_blueprints.json", catalogue_text);
        lm::CraftBlueprintLibrary::reset_cache();
    }
    ~CatalogueScope() { lm::CraftBlueprintLibrary::reset_cache(); }
    CatalogueScope(const CatalogueScope&) = delete;
    CatalogueScope& operator=(const CatalogueScope&) = delete;
    const testing_support::TempDir& dir() const { return _dir; }

private:
    testing_support::TempDir _dir;
    lm::testing_fixture::ResourceRootScope _root;
};

inline std::string catalogue_with(const eng::Json& blueprints) {
    eng::Json root = eng::Json::object();
    root["blueprints"] = blueprints;
    return root.dump();
}

// A rectangle blueprint of half sides (hx, hy) with a sample grid of the given step (none for step 0).
inline eng::Json box_blueprint(int64_t id, double hx, double hy, double step, double default_scale = 0.83,
                               double max_scale = 1.0) {
    eng::Json samples = eng::Json::array();
    if (step > 0) {
        for (double y = -hy + step / 2; y < hy; y += step)
            for (double x = -hx + step / 2; x < hx; x += step) samples.push_back({x, y});
    }
    eng::Json path = eng::Json::array({{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}});
    return {{"id", id},
            {"name", "box" + std::to_string(id)},
            {"min_scale", 0.5},
            {"max_scale", max_scale},
            {"default_scale", default_scale},
            {"sampled_points", samples},
            {"collider", {{"type", "polygon"}, {"paths", eng::Json::array({path})}}},
            {"local_bounds", {-hx, -hy, hx, hy}}};
}

// A circle blueprint of the given radius with samples on a grid inside it.
inline eng::Json disc_blueprint(int64_t id, double radius, double step) {
    eng::Json samples = eng::Json::array();
    for (double y = -radius; y <= radius; y += step)
        for (double x = -radius; x <= radius; x += step)
            if (std::hypot(x, y) < radius - step / 4) samples.push_back({x, y});
    return {{"id", id},
            {"name", "disc" + std::to_string(id)},
            {"min_scale", 0.5},
            {"max_scale", 1.0},
            {"default_scale", 0.83},
            {"sampled_points", samples},
            {"collider", {{"type", "circle"}, {"radius", radius}, {"boundary_segments", 16}}},
            {"local_bounds", {-radius, -radius, radius, radius}}};
}

// The test catalogue: 0 a unit square, 1 a small disc, 2 a square without samples, 3 a long bar whose
// default scale is its largest, 4 a point without any collider.
inline std::string test_catalogue() {
    const eng::Json dot = {{"id", 4}, {"name", "dot"}, {"local_bounds", {0, 0, 0, 0}}};
    return catalogue_with(eng::Json::array({box_blueprint(0, 0.5, 0.5, 0.05), disc_blueprint(1, 0.1, 0.02),
                                            box_blueprint(2, 0.3, 0.3, 0.0), box_blueprint(3, 1.2, 0.15, 0.05, 1.0),
                                            dot}));
}

// A stone with an elliptic outline (every outline radius equal), fully opened, without layers.
inline lm::StoneData opened_stone(double radius = 0.9) {
    lm::StoneData stone;
    stone.seed = 77;
    stone.color_profile_id = "qing";
    stone.purchase_price = 1000;
    stone.outline_radii.assign(192, radius);
    stone.initialize_scratch_runtime();
    stone.force_open();
    return stone;
}

// A layer at a stone point, of the given kind and sprite scale, with value points (u, v, r).
inline lm::StoneLayerData layer_at(lm::StoneLayerData::LayoutType type, eng::Vec2f position, double scale,
                                   std::vector<eng::Vec3f> points) {
    lm::StoneLayerData layer;
    layer.layout_type = type;
    layer.position_uv = position;
    layer.scale = scale;
    layer.value_points = std::move(points);
    return layer;
}

inline lm::StoneLayerData crack_at(lm::StoneLayerData::CrackSize size, eng::Vec2f position,
                                   std::vector<eng::Vec3f> points, double scale = 2.0) {
    lm::StoneLayerData layer = layer_at(lm::StoneLayerData::LayoutType::CRACK, position, scale, std::move(points));
    layer.crack_size = size;
    return layer;
}

inline lm::StoneLayerData seed_at(lm::StoneLayerData::SeedSubtype subtype, eng::Vec2f position,
                                  std::vector<eng::Vec3f> points, double scale = 1.0) {
    lm::StoneLayerData layer = layer_at(lm::StoneLayerData::LayoutType::SEED_WATER, position, scale, std::move(points));
    layer.subtype = subtype;
    return layer;
}

}  // namespace craft_testing
