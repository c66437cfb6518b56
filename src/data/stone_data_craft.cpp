// Placed moulds: adding, moving, removing and clearing them, the fit-only evaluation, the refreshes, the
// cross-mould overlap refresh after a move, crack repair and the automatic placement.
#include <algorithm>
#include <cmath>

#include "data/stone_data.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "systems/runtime/craft_blueprint_library.h"

namespace lm {

namespace {


// Positions come from pointer and slider maths; a value that is not a number falls back to the centre,
// the default scale or no turn instead of reaching the pixel lookups.
eng::Vec2f clamped_position(eng::Vec2f p) {
    // Each axis is judged alone, so (NaN, 0.3) becomes (0.5, 0.3) and (1.7, -0.2) becomes (1, 0).
    // An infinite value also goes to the centre, not to the nearer edge.
    const float x = std::isfinite(p.x) ? static_cast<float>(eng::clampf(p.x, 0.0, 1.0)) : 0.5f;
    const float y = std::isfinite(p.y) ? static_cast<float>(eng::clampf(p.y, 0.0, 1.0)) : 0.5f;
    return {x, y};
}

// The default scale takes the same way through clamped_scale as a given one, so whatever is stored
// has been through the blueprint's limits.
double stored_scale(const CraftBlueprintDef& blueprint, double scale) {
    return blueprint.clamped_scale(std::isfinite(scale) ? scale : blueprint.default_scale);
}

// A finite angle is kept as given and is not reduced to one turn.
double stored_rotation(double rotation) { return std::isfinite(rotation) ? rotation : 0.0; }

void print_perf(const std::string& line) { eng::Log::print(line); }

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Adding, moving, removing

CraftShapeData* StoneData::add_craft_shape(int64_t blueprint_id) {
    // Null comes back just for an unknown blueprint. When no free spot exists, the search answers
    // with the centre and the mould is added there all the same, so the caller has to read the fit
    // result on the returned mould.
    const BlueprintPtr blueprint = CraftBlueprintLibrary::get_blueprint(blueprint_id);
    if (!blueprint) return nullptr;
    CraftPlacement placement;
    placement.position = _find_auto_craft_position(*blueprint);
    placement.scale = blueprint->default_scale;
    placement.rotation = 0.0;
    return add_craft_shape(blueprint_id, placement);
}

// Takes the position as given, without a search; the placement overload clamps it and evaluates
// the fit.
CraftShapeData* StoneData::add_craft_shape(int64_t blueprint_id, eng::Vec2f position) {
    const BlueprintPtr blueprint = CraftBlueprintLibrary::get_blueprint(blueprint_id);
    if (!blueprint) return nullptr;
    CraftPlacement placement;
    placement.position = position;
    placement.scale = blueprint->default_scale;
    placement.rotation = 0.0;
    return add_craft_shape(blueprint_id, placement);
}

// Both other overloads end here, so this is where ids, clamping and the first evaluation happen.
// The returned pointer is not owned by the caller: craft_shapes holds the mould through a
// unique_ptr, so the address survives growth of the vector but not remove_craft_shape or
// clear_craft_shapes.
CraftShapeData* StoneData::add_craft_shape(int64_t blueprint_id, const CraftPlacement& placement) {
    const BlueprintPtr blueprint = CraftBlueprintLibrary::get_blueprint(blueprint_id);
    if (!blueprint) return nullptr;
    auto shape = std::make_unique<CraftShapeData>();
    shape->instance_id = next_craft_shape_id;
    next_craft_shape_id = eng::wrap_add(next_craft_shape_id, 1);
    shape->blueprint_id = blueprint->id;
    shape->position_uv = clamped_position(placement.position);
    shape->scale = stored_scale(*blueprint, placement.scale);
    shape->rotation = stored_rotation(placement.rotation);
    // The count before the insertion, so the first mould gets 0 and the third gets 2.
    shape->sorting_order = static_cast<int64_t>(craft_shapes.size());
    // Taken before the move below, which leaves shape empty.
    CraftShapeData* added = shape.get();
    craft_shapes.push_back(std::move(shape));
    // From here the mould is in the list and counts in craft_shapes.size(), which is why the fit
    // evaluation looks for overlaps from a size of 2 on. Geometry cached under this id is dropped
    // before anything can read it.
    _invalidate_shape_geom(added->instance_id);
    added->apply_fit_only_evaluation(evaluate_craft_shape_fit_only(*added));
    return added;
}

// Stores the new placement, drops the cached geometry, then evaluates, in that order. An unknown
// id or a missing blueprint gives null and leaves the mould as it was. With fit_only set,
// refresh_all has no effect because the method returns before that step.
CraftShapeData* StoneData::update_craft_shape(int64_t instance_id, eng::Vec2f position, double scale, double rotation,
                                              bool refresh_all, bool fit_only) {
    CraftShapeData* shape = find_craft_shape(instance_id);
    if (!shape) return nullptr;
    const BlueprintPtr blueprint = CraftBlueprintLibrary::get_blueprint(shape->blueprint_id);
    if (!blueprint) return nullptr;
    shape->position_uv = clamped_position(position);
    shape->scale = stored_scale(*blueprint, scale);
    shape->rotation = stored_rotation(rotation);
    // The cached geometry still describes the old placement; left in place, later overlap tests on
    // this id could work with the outline from before the move.
    _invalidate_shape_geom(instance_id);
    // The short form for frequent updates: no region value or quality is computed, and the overlap
    // flags of the other moulds keep their state until a full update with refresh_all or another
    // refresh.
    if (fit_only) {
        shape->apply_fit_only_evaluation(evaluate_craft_shape_fit_only(*shape));
        return shape;
    }
    shape->apply_evaluation(evaluate_craft_shape(*shape));
    if (refresh_all) _refresh_other_shapes_overlap_after_move(*shape);
    return shape;
}

// Erasing destroys the mould, so pointers handed out for this id dangle afterwards. Returns false,
// with nothing changed, when the id is not in the list.
bool StoneData::remove_craft_shape(int64_t instance_id, bool refresh_evaluations) {
    auto it = std::find_if(craft_shapes.begin(), craft_shapes.end(),
                           [&](const auto& shape) { return shape && shape->instance_id == instance_id; });
    if (it == craft_shapes.end()) return false;
    craft_shapes.erase(it);
    _invalidate_shape_geom(instance_id);
    // Taking a mould away can end a neighbour's overlap. Without this refresh the neighbours keep
    // their stored results, so a caller that passes false has to refresh later.
    if (refresh_evaluations) refresh_craft_shape_evaluations();
    return true;
}

// Ids start again at 1, so the whole geometry cache has to go too: an entry left from the old
// mould 1 would otherwise be found for the new one.
void StoneData::clear_craft_shapes() {
    craft_shapes.clear();
    next_craft_shape_id = 1;
    _invalidate_all_shape_geom();
}

// Walks the list from the front, skips empty entries and gives null when no mould has the id.
CraftShapeData* StoneData::find_craft_shape(int64_t instance_id) {
    for (auto& shape : craft_shapes) {
        if (shape && shape->instance_id == instance_id) return shape.get();
    }
    return nullptr;
}

// The shared lookup changes nothing, so casting const away here has no effect on the stone; the
// return type puts const back on the result.
const CraftShapeData* StoneData::find_craft_shape(int64_t instance_id) const {
    return const_cast<StoneData*>(this)->find_craft_shape(instance_id);
}

// ---------------------------------------------------------------------------------------------------------
// Refreshes

void StoneData::refresh_craft_shape_evaluations() {
    // Runs the full evaluation for each mould in list order, so the cost grows with the number of
    // moulds. The clock serves the log line alone and has no influence on results.
    const int64_t started = eng::Clock::ticks_usec();
    for (auto& shape : craft_shapes) {
        if (shape) shape->apply_evaluation(evaluate_craft_shape(*shape));
    }
    const int64_t elapsed = eng::Clock::ticks_usec() - started;
    if (elapsed > CRAFT_PERF_THRESHOLD_USEC) {
        print_perf(eng::Log::format("[CraftPerf] refresh_craft_shape_evaluations n=%lld elapsed=%lldus",
                                    static_cast<long long>(craft_shapes.size()), static_cast<long long>(elapsed)));
    }
}

// An empty list answers false, although all_of alone would say true. Stored flags may be stale
// after fit-only updates or removals without a refresh, so everything is evaluated first; this
// makes the question as costly as a full refresh.
bool StoneData::all_craft_shapes_valid() {
    if (craft_shapes.empty()) return false;
    refresh_craft_shape_evaluations();
    return std::all_of(craft_shapes.begin(), craft_shapes.end(), [](const auto& s) { return s && s->is_valid; });
}

// Moving one mould can change the others just through overlap, so shell and crack verdicts are not
// repeated. A valid mould that is now covered gets its flag and reason changed and keeps its old
// figures; one that was invalid through overlap and is now free is evaluated in full.
void StoneData::_refresh_other_shapes_overlap_after_move(const CraftShapeData& moved) {
    if (craft_shapes.size() <= 1) return;
    const int64_t started = eng::Clock::ticks_usec();
    const double world_to_uv = CraftBlueprintLibrary::world_to_uv();
    _get_shape_geom(moved, world_to_uv);
    int64_t reevaluated = 0;
    for (auto& other : craft_shapes) {
        // The moved mould is recognised by address, so the argument has to be the element of
        // craft_shapes itself; a copy would make the original be tested as one of the others.
        if (!other || other.get() == &moved) continue;
        const BlueprintPtr blueprint = CraftBlueprintLibrary::get_blueprint(other->blueprint_id);
        if (!blueprint) continue;
        const GeometryPtr entry = _get_shape_geom(*other, world_to_uv);
        if (!entry) continue;
        const bool invalid_by_overlap = !other->is_valid && other->invalid_reason == CraftShapeData::FIT_REASON_OVERLAP;
        const bool overlaps = _shape_overlaps_other_shape(*blueprint, *other, entry->points, world_to_uv);
        // A mould already invalid for another reason matches neither branch and keeps that reason,
        // even while it overlaps.
        if (overlaps && other->is_valid) {
            other->is_valid = false;
            other->invalid_reason = CraftShapeData::FIT_REASON_OVERLAP;
        } else if (!overlaps && invalid_by_overlap) {
            // The earlier evaluation stopped at the overlap, before cracks and region value were
            // looked at, so clearing the flag would not be enough.
            other->apply_evaluation(evaluate_craft_shape(*other));
            ++reevaluated;
        }
    }
    const int64_t elapsed = eng::Clock::ticks_usec() - started;
    if (elapsed > CRAFT_PERF_THRESHOLD_USEC) {
        print_perf(eng::Log::format("[CraftPerf] cross_shape_overlap_after_move n=%lld reeval=%lld elapsed=%lldus",
                                    static_cast<long long>(craft_shapes.size()), static_cast<long long>(reevaluated),
                                    static_cast<long long>(elapsed)));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Evaluations on trial moulds and the fit-only form

CraftFitResult StoneData::evaluate_craft_shape_fit_only(const CraftShapeData& shape) const {
    // Tests shell, then cracks, then overlap, and stops at the first failure. The full evaluation
    // tests overlap before cracks, so a mould that lies both on a blocking crack and on another
    // mould reports the crack here and the overlap there.
    CraftFitResult result;
    const BlueprintPtr blueprint = CraftBlueprintLibrary::get_blueprint(shape.blueprint_id);
    if (!blueprint) {
        result.reason = CraftShapeData::FIT_REASON_NO_BLUEPRINT;
        return result;
    }
    const double world_to_uv = CraftBlueprintLibrary::world_to_uv();
    const double scale = blueprint->clamped_scale(shape.scale);
    if (!_shell_holds(blueprint->transformed_boundary_points(shape.position_uv, scale, shape.rotation, world_to_uv))) {
        result.reason = CraftShapeData::FIT_REASON_OUTSIDE_SHELL;
        return result;
    }
    const std::vector<eng::Vec2f> samples = blueprint->transformed_strided_sample_points(
        shape.position_uv, scale, shape.rotation, world_to_uv, FAST_EVAL_SAMPLE_BUDGET);
    if (_shape_hits_blocking_crack(samples)) {
        result.reason = CraftShapeData::FIT_REASON_ON_CRACK;
        return result;
    }
    // With at most one stored mould the geometry list for the others is not even built.
    if (craft_shapes.size() > 1 &&
        _shape_overlaps_via_samples(*blueprint, shape, scale, samples, world_to_uv,
                                    _build_other_shape_geometry_cache(world_to_uv))) {
        result.reason = CraftShapeData::FIT_REASON_OVERLAP;
        return result;
    }
    result.valid = true;
    return result;
}

// Evaluates a mould that is never added to the list. Id 0 lies below the ids handed out from 1
// after a clear. The position is not clamped as it is for stored moulds, so one off the stone is
// reported as outside the shell instead of being pulled in.
CraftShapeEvaluation StoneData::_trial_evaluation(eng::Vec2f position, double scale, int64_t blueprint_id,
                                                  double rotation) const {
    CraftShapeData trial;
    trial.instance_id = 0;
    trial.blueprint_id = blueprint_id;
    trial.position_uv = position;
    trial.scale = scale;
    trial.rotation = rotation;
    return evaluate_craft_shape(trial);
}

// This and the three methods below each run a complete evaluation and keep one figure, so reading
// two figures of the same placement costs two evaluations.
bool StoneData::shape_is_valid(eng::Vec2f position, double scale, int64_t blueprint_id, double rotation) const {
    return _trial_evaluation(position, scale, blueprint_id, rotation).valid;
}

// A mould stopped by a big crack still has its region value here, since that value is computed
// before the crack verdict.
double StoneData::shape_region_value(eng::Vec2f position, double scale, int64_t blueprint_id, double rotation) const {
    return _trial_evaluation(position, scale, blueprint_id, rotation).region_value;
}

double StoneData::shape_crack_penalty(eng::Vec2f position, double scale, int64_t blueprint_id, double rotation) const {
    return _trial_evaluation(position, scale, blueprint_id, rotation).crack_penalty;
}

double StoneData::shape_perfect_multiplier(eng::Vec2f position, double scale, int64_t blueprint_id,
                                           double rotation) const {
    return _trial_evaluation(position, scale, blueprint_id, rotation).perfect_multiplier;
}

// ---------------------------------------------------------------------------------------------------------
// Crack repair

bool StoneData::repair_cracks() {
    // Becomes true if any trace of a crack was found. The return value does not gate the work: the
    // bonus is set and the moulds are evaluated again even when there was nothing to remove.
    bool removed = false;
    const size_t before = layers.size();
    layers.erase(std::remove_if(layers.begin(), layers.end(), [](const StoneLayerData& l) { return l.is_crack(); }),
                 layers.end());
    removed = layers.size() != before;
    // The blocking-crack data comes from the layers just erased; it has to be dropped before the
    // final refresh evaluates against it.
    _invalidate_blocking_crack_info();
    for (StoneBlockStats& stats : block_stats) {
        removed = removed || !stats.small_crack_refs.empty() || !stats.big_crack_refs.empty();
        stats.small_crack_refs.clear();
        stats.big_crack_refs.clear();
    }
    // Has to read the counters before they are set to zero below.
    removed = removed || small_crack_count != 0 || big_crack_count != 0 || revealed_small_cracks != 0 ||
              revealed_big_cracks != 0;
    small_crack_count = 0;
    big_crack_count = 0;
    crack_starts.clear();
    crack_ends.clear();
    crack_sizes.clear();
    // Ids of revealed cracks start from the layer index, as _reveal_cracks_at_uv builds them, and
    // the erase has shifted those indices, so old ids must not stay.
    revealed_small_crack_refs.clear();
    revealed_big_crack_refs.clear();
    revealed_small_cracks = 0;
    revealed_big_cracks = 0;
    // Set before the refresh at the end, because the crack penalty of each mould reads it.
    repair_bonus = true;
    _refresh_true_value_without_cracks();
    _invalidate_appraisal_memo();
    refresh_craft_shape_evaluations();
    return removed;
}

// ---------------------------------------------------------------------------------------------------------
// Automatic placement

std::vector<eng::Vec2f> StoneData::_auto_craft_position_candidates() {
    // Candidates are the centre, rings around it and a grid, ordered from the centre outwards, so
    // a search that takes the first fit takes the most central one. They depend on no stone, which
    // lets the callers keep them in a static.
    std::vector<eng::Vec2f> points;
    auto append = [&points](double x, double y) {
        const eng::Vec2f p(static_cast<float>(eng::clampf(x, 0.05, 0.95)), static_cast<float>(eng::clampf(y, 0.05, 0.95)));
        for (const eng::Vec2f& q : points) {
            const double dx = double(p.x) - q.x, dy = double(p.y) - q.y;
            // Squared distance against 0.02 squared. (0.51, 0.51) is 0.0002 from the centre in
            // this measure and is dropped, while (0.52, 0.52) gives 0.0008 and stays.
            if (dx * dx + dy * dy < 0.0004) return;
        }
        points.push_back(p);
    };
    append(0.5, 0.5);
    for (double r : AUTO_CRAFT_POSITION_RADII) {
        // Twelve directions 30 degrees apart; i = 3 is a quarter turn and gives (0.5, 0.5 + r).
        for (int i = 0; i < 12; ++i) {
            const double angle = i * eng::PI / 6.0;
            append(0.5 + r * std::cos(angle), 0.5 + r * std::sin(angle));
        }
    }
    for (double y : AUTO_CRAFT_GRID_Y) {
        for (double x : AUTO_CRAFT_GRID_X) append(x, y);
    }
    auto distance_sq = [](const eng::Vec2f& p) {
        const double dx = double(p.x) - 0.5, dy = double(p.y) - 0.5;
        return dx * dx + dy * dy;
    };
    // Stable, so points at the same distance keep the order in which they were appended and the
    // search result does not vary.
    std::stable_sort(points.begin(), points.end(),
                     [&](const eng::Vec2f& a, const eng::Vec2f& b) { return distance_sq(a) < distance_sq(b); });
    return points;
}

// The same three tests as the fit-only evaluation, with the other moulds' geometry and the cracks
// passed in. A search can call it for each candidate without gathering them again, as long as
// neither changes meanwhile.
bool StoneData::_craft_shape_placement_available_with_cache(const CraftBlueprintDef& blueprint,
                                                            const CraftShapeData& probe, double world_to_uv,
                                                            const std::vector<GeometryPtr>& others,
                                                            const std::vector<BlockingCrackInfo>& cracks) const {
    const double scale = blueprint.clamped_scale(probe.scale);
    if (!_shell_holds(blueprint.transformed_boundary_points(probe.position_uv, scale, probe.rotation, world_to_uv))) {
        return false;
    }
    const std::vector<eng::Vec2f> samples = blueprint.transformed_strided_sample_points(
        probe.position_uv, scale, probe.rotation, world_to_uv, FAST_EVAL_SAMPLE_BUDGET);
    if (_shape_hits_blocking_crack_cached(samples, cracks)) return false;
    return !_shape_overlaps_via_samples(blueprint, probe, scale, samples, world_to_uv, others);
}

// The single-probe form: it gathers cracks and neighbours itself, and it transforms all sample
// points before thinning them.
bool StoneData::_craft_shape_placement_available(const CraftBlueprintDef& blueprint, const CraftShapeData& probe,
                                                 double world_to_uv) const {
    const double scale = blueprint.clamped_scale(probe.scale);
    if (!_shell_holds(blueprint.transformed_boundary_points(probe.position_uv, scale, probe.rotation, world_to_uv))) {
        return false;
    }
    const std::vector<eng::Vec2f> samples = _stride_sample_points(
        blueprint.transformed_sample_points(probe.position_uv, scale, probe.rotation, world_to_uv),
        FAST_EVAL_SAMPLE_BUDGET);
    if (_shape_hits_blocking_crack(samples)) return false;
    return !_shape_overlaps_other_shape(blueprint, probe, samples, world_to_uv);
}

// Tries the default scale without a turn and nothing else. The centre is returned when no
// candidate fits, which looks the same as a real fit at the centre.
eng::Vec2f StoneData::_find_auto_craft_position(const CraftBlueprintDef& blueprint) const {
    static const std::vector<eng::Vec2f> candidates = _auto_craft_position_candidates();
    const double world_to_uv = CraftBlueprintLibrary::world_to_uv();
    CraftShapeData probe;
    probe.instance_id = PROBE_INSTANCE_ID;
    probe.blueprint_id = blueprint.id;
    probe.scale = blueprint.default_scale;
    probe.rotation = 0.0;
    const std::vector<GeometryPtr> others = _build_other_shape_geometry_cache(world_to_uv);
    const std::vector<BlockingCrackInfo>& cracks = _ensure_blocking_crack_info();
    for (const eng::Vec2f& candidate : candidates) {
        probe.position_uv = candidate;
        if (_craft_shape_placement_available_with_cache(blueprint, probe, world_to_uv, others, cracks)) return candidate;
    }
    return {0.5f, 0.5f};
}

// Scale is the outer loop, then rotation, then position: the default scale is tried with all turns
// at all candidates before another scale is. Empty when the blueprint is unknown or no combination
// fits.
std::optional<CraftPlacement> StoneData::auto_craft_position(int64_t blueprint_id) const {
    static const std::vector<eng::Vec2f> candidates = _auto_craft_position_candidates();
    const BlueprintPtr blueprint = CraftBlueprintLibrary::get_blueprint(blueprint_id);
    if (!blueprint) return std::nullopt;
    const double world_to_uv = CraftBlueprintLibrary::world_to_uv();
    const std::vector<GeometryPtr> others = _build_other_shape_geometry_cache(world_to_uv);
    const std::vector<BlockingCrackInfo>& cracks = _ensure_blocking_crack_info();
    std::vector<double> scales = {blueprint->default_scale, blueprint->max_scale};
    // The smallest scale comes last, as the final resort, and is left out when it is not below the
    // default.
    if (blueprint->min_scale < blueprint->default_scale) scales.push_back(blueprint->min_scale);
    // In degrees 0, 90, 45 and 135, so the straight turns come before the diagonal ones.
    const double rotations[] = {0.0, eng::PI / 2.0, eng::PI / 4.0, 3.0 * eng::PI / 4.0};
    CraftShapeData probe;
    probe.instance_id = PROBE_INSTANCE_ID;
    probe.blueprint_id = blueprint->id;
    for (double raw_scale : scales) {
        probe.scale = blueprint->clamped_scale(raw_scale);
        for (double rotation : rotations) {
            probe.rotation = rotation;
            for (const eng::Vec2f& candidate : candidates) {
                probe.position_uv = candidate;
                if (_craft_shape_placement_available_with_cache(*blueprint, probe, world_to_uv, others, cracks)) {
                    CraftPlacement placement;
                    placement.position = candidate;
                    // Already clamped above, so the placement carries the scale that was actually
                    // tested.
                    placement.scale = probe.scale;
                    placement.rotation = rotation;
                    return placement;
                }
            }
        }
    }
    return std::nullopt;
}

// Runs the whole search and drops the placement. The answer false is the dearest one, since every
// combination has to fail first.
bool StoneData::has_available_auto_craft_position(int64_t blueprint_id) const {
    return auto_craft_position(blueprint_id).has_value();
}

}  // namespace lm
