// The placed geometry of one mould, cached per stone by the mould's instance id so that other moulds'
// fit and overlap tests need not place it again. Trusted only for the same mould object and factor.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/craft_blueprint_def.h"
#include "engine/core/rect2f.h"
#include "engine/core/vec2f.h"

namespace lm {

class CraftShapeGeometry {
public:
    uint64_t shape_identity = 0;  // CraftShapeData::identity() of the mould it was built for
    int64_t instance_id = 0;
    std::shared_ptr<const CraftBlueprintDef> blueprint;
    eng::Vec2f position_uv;
    double scale = 1.0;  // clamped into the blueprint's range
    double rotation = 0.0;
    double world_to_uv = 0.0;
    eng::Rect2f bounds;                              // transformed_local_bounds
    std::vector<CraftBlueprintDef::Polygon> polygons;  // transformed_collider_polygons
    std::vector<eng::Rect2f> polygon_bounds;         // the box of each polygon, for quick rejection
    std::vector<eng::Vec2f> points;                  // every sample point, placed
};

}  // namespace lm
