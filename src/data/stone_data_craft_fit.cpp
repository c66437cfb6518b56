// Mould geometry cache, the layer hit tests, the blocking crack test and the two overlap tests between
// moulds. Shared by the fit-only and full evaluations and by the automatic placement.
#include <algorithm>
#include <cmath>

#include "data/stone_data.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "systems/runtime/stone_mask_library.h"

namespace lm {

namespace {

bool is_material_layer(const StoneLayerData& layer) {
    return layer.layout_type == StoneLayerData::LayoutType::SEED_WATER ||
           layer.layout_type == StoneLayerData::LayoutType::COLOR_BAND;
}

// Treats each value point as a circle, with x and y as its centre and z as its radius, and asks
// whether any of them covers uv. The rim counts: a point at (0.5, 0.5) with z 0.25 still reaches
// (0.75, 0.5), because 0.0625 <= 0.0625. A layer without value points is never hit.
bool value_points_reach(const StoneLayerData& layer, eng::Vec2f uv) {
    for (const eng::Vec3f& vp : layer.value_points) {
        const double dx = double(uv.x) - vp.x, dy = double(uv.y) - vp.y;
        if (dx * dx + dy * dy <= double(vp.z) * vp.z) return true;
    }
    return false;
}

eng::Rect2f box_of(const CraftBlueprintDef::Polygon& polygon) {
    if (polygon.empty()) return {};
    // The box starts with zero size on the first corner, so it grows only over the polygon's own
    // corners. Starting from a default rect would pull in a point the polygon need not contain.
    eng::Rect2f box(polygon.front(), eng::Vec2f());
    for (const eng::Vec2f& p : polygon) box = box.expand(p);
    return box;
}

// Polygons with their boxes, for many point tests against few polygons.
class BoxedPolygons {
public:
    // Keeps only a reference to the list, so the list must outlive this object. The boxes are
    // worked out here once, in list order, so that box i belongs to polygon i.
    explicit BoxedPolygons(const std::vector<CraftBlueprintDef::Polygon>& list) : _polygons(list) {
        _own_boxes.reserve(list.size());
        for (const auto& polygon : list) _own_boxes.push_back(box_of(polygon));
        _boxes = &_own_boxes;
    }
    // Borrows boxes that were already computed, as the cached geometry has them. Both lists must
    // stay alive and unchanged, and boxes needs one entry per polygon in the same order, since
    // holds() uses one index for both.
    BoxedPolygons(const std::vector<CraftBlueprintDef::Polygon>& list, const std::vector<eng::Rect2f>& boxes)
        : _polygons(list), _boxes(&boxes) {}
    // _boxes may point at this object's own _own_boxes. A copied object would keep pointing into
    // the source and dangle once the source is gone.
    BoxedPolygons(const BoxedPolygons&) = delete;
    BoxedPolygons& operator=(const BoxedPolygons&) = delete;

    bool holds(eng::Vec2f p) const {
        for (size_t i = 0; i < _polygons.size(); ++i) {
            const eng::Rect2f& box = (*_boxes)[i];
            // Points on the box edge go on to the polygon test; only points clearly outside skip
            // it. This keeps the costly test for the few polygons near the point.
            if (p.x < box.position.x || p.y < box.position.y || p.x > box.end().x || p.y > box.end().y) continue;
            if (CraftBlueprintDef::polygon_contains_point(_polygons[i], p)) return true;
        }
        return false;
    }
    bool any_holds(const std::vector<eng::Vec2f>& points) const {
        return std::any_of(points.begin(), points.end(), [this](const eng::Vec2f& p) { return holds(p); });
    }
    // The box around every polygon; false when there is none.
    bool bounds(eng::Rect2f& out) const {
        // The first box is taken as it is and later ones are merged into it, so whatever out held
        // before does not count. With no polygons out stays untouched, and the caller must look at
        // the result first.
        bool any = false;
        for (size_t i = 0; i < _polygons.size(); ++i) {
            out = any ? out.merge((*_boxes)[i]) : (*_boxes)[i];
            any = true;
        }
        return any;
    }

private:
    const std::vector<CraftBlueprintDef::Polygon>& _polygons;
    std::vector<eng::Rect2f> _own_boxes;
    const std::vector<eng::Rect2f>* _boxes = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Geometry entries

StoneData::GeometryPtr StoneData::_get_shape_geom(const CraftShapeData& shape, double world_to_uv) const {
    // Although const, this method fills the geometry cache. There is one entry per mould id, and a
    // hit needs every input that shaped the entry to match exactly, so the slightest move, turn or
    // rescale builds a new one.
    auto it = _craft_shape_geom_cache.find(shape.instance_id);
    // An entry serves the same mould object at the same placement: the stone view moves a dragged mould
    // by writing its fields between evaluations.
    if (it != _craft_shape_geom_cache.end() && it->second->shape_identity == shape.identity() &&
        it->second->world_to_uv == world_to_uv && it->second->position_uv == shape.position_uv &&
        it->second->rotation == shape.rotation && it->second->scale == it->second->blueprint->clamped_scale(shape.scale)) {
        return it->second;
    }
    // Reached when there is no entry or a stale one. A mould whose blueprint cannot be found also
    // loses its old entry, so the cache keeps no geometry for it, and callers must be ready for
    // null.
    const BlueprintPtr blueprint = CraftBlueprintLibrary::get_blueprint(shape.blueprint_id);
    if (!blueprint) {
        if (it != _craft_shape_geom_cache.end()) _craft_shape_geom_cache.erase(it);
        return nullptr;
    }
    auto entry = std::make_shared<CraftShapeGeometry>();
    entry->shape_identity = shape.identity();
    entry->instance_id = shape.instance_id;
    entry->blueprint = blueprint;
    entry->position_uv = shape.position_uv;
    // The clamped scale is stored, and the hit test above clamps the mould's scale before
    // comparing. Comparing the raw value instead would miss on every call for a mould whose scale
    // lies outside the blueprint's range.
    entry->scale = blueprint->clamped_scale(shape.scale);
    entry->rotation = shape.rotation;
    entry->world_to_uv = world_to_uv;
    entry->bounds = blueprint->transformed_local_bounds(shape.position_uv, entry->scale, shape.rotation, world_to_uv);
    entry->polygons = blueprint->transformed_collider_polygons(shape.position_uv, entry->scale, shape.rotation, world_to_uv);
    // One box per polygon in the same order, which the borrowing BoxedPolygons constructor relies
    // on in both overlap tests.
    for (const auto& polygon : entry->polygons) entry->polygon_bounds.push_back(box_of(polygon));
    entry->points = blueprint->transformed_sample_points(shape.position_uv, entry->scale, shape.rotation, world_to_uv);
    GeometryPtr stored = std::move(entry);
    // Replaces a stale entry under the same id. Callers that still hold the old pointer keep the
    // old geometry, since entries are swapped and not edited.
    _craft_shape_geom_cache[shape.instance_id] = stored;
    return stored;
}

void StoneData::_invalidate_shape_geom(int64_t instance_id) const { _craft_shape_geom_cache.erase(instance_id); }

void StoneData::_invalidate_all_shape_geom() const { _craft_shape_geom_cache.clear(); }

// Gathers the geometry of all moulds once, so that many candidate placements can be tested against
// it. The mould under test is included as well; _shape_overlaps_via_samples skips it by id. Moulds
// without geometry are left out, so positions here need not match those in craft_shapes.
std::vector<StoneData::GeometryPtr> StoneData::_build_other_shape_geometry_cache(double world_to_uv) const {
    std::vector<GeometryPtr> out;
    out.reserve(craft_shapes.size());
    for (const auto& shape : craft_shapes) {
        if (!shape) continue;
        if (GeometryPtr entry = _get_shape_geom(*shape, world_to_uv)) out.push_back(std::move(entry));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------------
// Layer hit tests

bool StoneData::_material_layer_hits_sample(const StoneLayerData& layer, eng::Vec2f uv, const StoneValueTuning& tuning) {
    if (!is_material_layer(layer)) return false;
    if (StoneMaskLibrary::has_baked_assets()) {
        return StoneMaskLibrary::sample_layer_coverage(layer, uv, tuning) >= tuning.mask_coverage_threshold;
    }
    return value_points_reach(layer, uv);
}

// Does not check the layer type, so the caller has to pass a crack layer. The blocking test does
// so through layer indices collected from big cracks only.
bool StoneData::_crack_layer_hits_uv(const StoneLayerData& layer, eng::Vec2f uv, const StoneValueTuning& tuning) {
    if (StoneMaskLibrary::has_baked_assets()) {
        return StoneMaskLibrary::crack_layer_hits_point(layer, uv, tuning, StoneMaskLibrary::CRACK_VISUAL_HIT_RADIUS_PX);
    }
    return value_points_reach(layer, uv);
}

// ---------------------------------------------------------------------------------------------------------
// Blocking cracks

const std::vector<BlockingCrackInfo>& StoneData::_ensure_blocking_crack_info() const {
    const int64_t layer_count = static_cast<int64_t>(layers.size());
    if (_blocking_crack_info_layer_count == layer_count) return _blocking_crack_info_cache;
    _blocking_crack_info_cache.clear();
    const StoneValueTuning& tuning = _value_tuning();
    for (int64_t i = 0; i < layer_count; ++i) {
        const StoneLayerData& layer = layers[static_cast<size_t>(i)];
        if (!layer.is_crack() || layer.crack_size != StoneLayerData::CrackSize::BIG) continue;
        BlockingCrackInfo info;
        info.layer_index = i;
        info.position = layer.position_uv;
        const eng::Vec2f half = StoneMaskLibrary::sprite_half_size_uv(layer, tuning);
        const double reach = std::max(half.x, half.y);
        info.radius_sq = reach * reach;
        // Sine and cosine of the negated angle turn an offset from the crack's centre back into
        // the unrotated sprite, so the sample loop needs no trigonometry.
        info.cos_inv = std::cos(-layer.rotation);
        info.sin_inv = std::sin(-layer.rotation);
        // Full sprite width and height, used as divisors later. The floor of 0.0001 prevents a
        // division by zero for a sprite without size.
        info.hs2_x = std::max(0.0001, 2.0 * half.x);
        info.hs2_y = std::max(0.0001, 2.0 * half.y);
        const auto lines = StoneMaskLibrary::_load_crack_polylines(StoneMaskLibrary::_crack_path(layer.sprite_index));
        for (const CrackPolyline& line : *lines) {
            // A line with fewer than two points has no segment and adds nothing to the box. The
            // first usable line sets the box and the others widen it; if there is none,
            // has_poly_bbox stays false and the box check is skipped.
            if (line.points.size() < 2) continue;
            if (!info.has_poly_bbox) {
                info.poly_min = line.bbox_min;
                info.poly_max = line.bbox_max;
                info.has_poly_bbox = true;
                continue;
            }
            info.poly_min = {std::min(info.poly_min.x, line.bbox_min.x), std::min(info.poly_min.y, line.bbox_min.y)};
            info.poly_max = {std::max(info.poly_max.x, line.bbox_max.x), std::max(info.poly_max.y, line.bbox_max.y)};
        }
        _blocking_crack_info_cache.push_back(info);
    }
    _blocking_crack_info_layer_count = layer_count;
    return _blocking_crack_info_cache;
}

void StoneData::_invalidate_blocking_crack_info() const {
    _blocking_crack_info_cache.clear();
    // No layer list has a count of -1, so the next request rebuilds even when the number of layers
    // is unchanged, zero included.
    _blocking_crack_info_layer_count = -1;
}

bool StoneData::_shape_hits_blocking_crack_cached(const std::vector<eng::Vec2f>& samples,
                                                  const std::vector<BlockingCrackInfo>& cracks) const {
    const StoneValueTuning& tuning = _value_tuning();
    for (const BlockingCrackInfo& crack : cracks) {
        // The crack list comes from the caller and may have been collected before the layers
        // changed, so an index past the end is passed over.
        if (crack.layer_index < 0 || crack.layer_index >= static_cast<int64_t>(layers.size())) continue;
        const StoneLayerData& layer = layers[static_cast<size_t>(crack.layer_index)];
        for (const eng::Vec2f& p : samples) {
            const double dx = double(p.x) - crack.position.x, dy = double(p.y) - crack.position.y;
            if (dx * dx + dy * dy > crack.radius_sq) continue;
            // Turns the offset into the sprite's frame and scales it so that the sprite spans 0 to
            // 1 with its centre at 0.5. With hs2_x 0.2 and a quarter turn, cos_inv is 0 and
            // sin_inv is -1, so an offset of (0, 0.05) gives lx = 0.05 / 0.2 + 0.5 = 0.75.
            const double lx = (dx * crack.cos_inv - dy * crack.sin_inv) / crack.hs2_x + 0.5;
            const double ly = (dx * crack.sin_inv + dy * crack.cos_inv) / crack.hs2_y + 0.5;
            // A margin of 5 percent of the sprite size is left on each side, so samples just off
            // the edge still reach the later checks.
            if (lx < -0.05 || lx > 1.05 || ly < -0.05 || ly > 1.05) continue;
            if (crack.has_poly_bbox &&
                (lx < crack.poly_min.x || lx > crack.poly_max.x || ly < crack.poly_min.y || ly > crack.poly_max.y)) {
                continue;
            }
            if (_crack_layer_hits_uv(layer, p, tuning)) return true;
        }
    }
    return false;
}

bool StoneData::_shape_hits_blocking_crack(const std::vector<eng::Vec2f>& samples) const {
    return _shape_hits_blocking_crack_cached(samples, _ensure_blocking_crack_info());
}

// ---------------------------------------------------------------------------------------------------------
// Overlap between moulds

bool StoneData::_samples_in_any_polygon(const std::vector<eng::Vec2f>& points,
                                        const std::vector<CraftBlueprintDef::Polygon>& polygons) {
    return BoxedPolygons(polygons).any_holds(points);
}

// Quick test that answers true as soon as one probe lies in another mould or one of that mould's
// samples lies in this one. The probes must have been made for the same placement, clamped scale
// and world_to_uv as passed here. Because others may hold an entry for this same mould, entries
// with its id are skipped.
bool StoneData::_shape_overlaps_via_samples(const CraftBlueprintDef& blueprint, const CraftShapeData& shape,
                                            double clamped_scale, const std::vector<eng::Vec2f>& probe_samples,
                                            double world_to_uv, const std::vector<GeometryPtr>& others) const {
    if (others.empty()) return false;
    const eng::Rect2f own_rect =
        blueprint.transformed_local_bounds(shape.position_uv, clamped_scale, shape.rotation, world_to_uv);
    bool own_built = false;
    std::vector<CraftBlueprintDef::Polygon> own_polygons;
    for (const GeometryPtr& other : others) {
        if (!other || other->instance_id == shape.instance_id) continue;
        if (!own_rect.intersects(other->bounds, true) || other->polygons.empty()) continue;
        const BoxedPolygons theirs(other->polygons, other->polygon_bounds);
        for (const eng::Vec2f& p : probe_samples) {
            if (other->bounds.has_point(p) && theirs.holds(p)) return true;
        }
        // The own polygons are built at most once, and only after the probes have missed a nearby
        // mould. The reverse check is needed because a small mould can sit between the probes of a
        // large one.
        if (!own_built) {
            own_polygons =
                blueprint.transformed_collider_polygons(shape.position_uv, clamped_scale, shape.rotation, world_to_uv);
            own_built = true;
        }
        if (own_polygons.empty()) continue;
        const BoxedPolygons mine(own_polygons);
        const size_t count = other->points.size();
        // Thins the other mould's samples towards the budget. The division rounds down, so more
        // than the budget may be visited: with a budget of 100, 250 points give a step of 2 and
        // 125 tests. Fewer points than the budget give a step of 1.
        const size_t step = std::max<size_t>(1, count / static_cast<size_t>(FAST_EVAL_SAMPLE_BUDGET));
        for (size_t i = 0; i < count; i += step) {
            const eng::Vec2f& q = other->points[i];
            if (own_rect.has_point(q) && mine.holds(q)) return true;
        }
    }
    return false;
}

// Stricter than the quick test when both moulds have collider polygons: the shared region must
// hold a sample of each, and a sample of one alone is not enough. The shape may be a moved
// candidate, since the placed mould with the same id is skipped.
bool StoneData::_shape_overlaps_other_shape(const CraftBlueprintDef& blueprint, const CraftShapeData& shape,
                                            const std::vector<eng::Vec2f>& samples, double world_to_uv) const {
    const double scale = blueprint.clamped_scale(shape.scale);
    const eng::Rect2f own_rect = blueprint.transformed_local_bounds(shape.position_uv, scale, shape.rotation, world_to_uv);
    const std::vector<CraftBlueprintDef::Polygon> own_polygons =
        blueprint.transformed_collider_polygons(shape.position_uv, scale, shape.rotation, world_to_uv);
    const BoxedPolygons mine(own_polygons);
    for (const auto& placed : craft_shapes) {
        if (!placed || placed->instance_id == shape.instance_id) continue;
        const GeometryPtr other = _get_shape_geom(*placed, world_to_uv);
        if (!other || !own_rect.intersects(other->bounds, true)) continue;
        if (!own_polygons.empty() && !other->polygons.empty()) {
            // The region both colliders share holds samples of both moulds. A point lies in one of the
            // pieces that intersecting every own polygon with every other one gives exactly when it lies
            // in an own polygon and in an other one, so the pieces need not be built.
            const BoxedPolygons theirs(other->polygons, other->polygon_bounds);
            eng::Rect2f own_box, their_box;
            if (!mine.bounds(own_box) || !theirs.bounds(their_box) || !own_box.intersects(their_box, true)) continue;
            // Corners of the rectangle common to both boxes. With own x from 0.2 to 0.5 and theirs
            // from 0.4 to 0.7, only x from 0.4 to 0.5 can be shared, and all other samples drop
            // out before the polygon tests.
            const eng::Vec2f lo(std::max(own_box.position.x, their_box.position.x),
                                std::max(own_box.position.y, their_box.position.y));
            const eng::Vec2f hi(std::min(own_box.end().x, their_box.end().x), std::min(own_box.end().y, their_box.end().y));
            auto in_shared_region = [&](const eng::Vec2f& p) {
                return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && theirs.holds(p) && mine.holds(p);
            };
            if (std::any_of(samples.begin(), samples.end(), in_shared_region) &&
                std::any_of(other->points.begin(), other->points.end(), in_shared_region)) {
                return true;
            }
            // With polygons on both sides their answer is final, and the sample tests below do not
            // get a second say.
            continue;
        }
        // Used when at least one mould has no collider polygons. The blueprints are asked
        // directly, in both directions, and here a single sample inside the other mould is enough.
        for (const eng::Vec2f& p : samples) {
            if (other->blueprint->contains_uv_sample_strict(p, other->position_uv, other->scale, other->rotation,
                                                            world_to_uv)) {
                return true;
            }
        }
        for (const eng::Vec2f& q : other->points) {
            if (blueprint.contains_uv_sample_strict(q, shape.position_uv, scale, shape.rotation, world_to_uv)) return true;
        }
    }
    return false;
}

}  // namespace lm
