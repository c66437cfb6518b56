// The full mould evaluation: shell, polygon overlap, region value over cells of the shape block size,
// crack points, material quality and perfect scores; plus the layer snapshots a jewelry item keeps and
// the crack reveal at one point.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "data/stone_data.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "systems/runtime/item_config.h"
#include "systems/runtime/monetization_config.h"
#include "systems/runtime/stone_mask_library.h"

namespace lm {

namespace {

using LayoutType = StoneLayerData::LayoutType;
using SeedSubtype = StoneLayerData::SeedSubtype;

// One layer prepared for classifying many samples: its bounding circle and its hit test. With baked data a
// seed-water or colour-band layer keeps its mask sampling frame and a crack asks the polylines; without,
// only the value points that can reach one of the samples are kept, which changes no answer.
class PreparedLayer {
public:
    // Points into the layer list the object was prepared from, so that list must not change while
    // it is in use.
    const StoneLayerData* layer = nullptr;
    // Square of the larger half side of the sprite, compared with squared distances to avoid a
    // root per sample.
    double reach_sq = 0.0;
    // True for seed water and colour bands, false for a crack.
    bool material = false;
    bool baked = false;
    std::optional<StoneMaskLibrary::MaskSampleContext> mask;
    // Centre in x and y, radius in z; filled without baked data only.
    std::vector<eng::Vec3f> points;
    double min_x = 0.0, min_y = 0.0, max_x = 0.0, max_y = 0.0;  // box of the kept points' circles
    // A baked crack misses every point outside the box of its polylines in sprite units.
    double cos_inv = 1.0, sin_inv = 0.0, hs2_x = 1.0, hs2_y = 1.0;
    // Sprite units: the sprite's centre is at 0.5 and its full width or height is 1.
    eng::Vec2f poly_min, poly_max;

    // The layer's bounding circle holds the point and its hit test passes.
    bool hits(eng::Vec2f p, const StoneValueTuning& tuning) const {
        // Baked layers never fill this box and it stays at zero, so without the baked test nearly
        // every point would miss them.
        if (!baked && (p.x < min_x || p.x > max_x || p.y < min_y || p.y > max_y)) return false;
        const double dx = double(p.x) - layer->position_uv.x, dy = double(p.y) - layer->position_uv.y;
        if (dx * dx + dy * dy > reach_sq) return false;
        if (baked) {
            if (!material) {
                // Turns the offset back by the layer's rotation, divides by the full sprite size
                // and moves the centre to 0.5. Unrotated, with a width of 0.2, an offset of 0.05
                // gives 0.05 / 0.2 + 0.5 = 0.75.
                const double lx = (dx * cos_inv - dy * sin_inv) / hs2_x + 0.5;
                const double ly = (dx * sin_inv + dy * cos_inv) / hs2_y + 0.5;
                // A quick rejection; the polyline test after it gives the verdict.
                if (lx < poly_min.x || lx > poly_max.x || ly < poly_min.y || ly > poly_max.y) return false;
                return StoneData::_crack_layer_hits_uv(*layer, p, tuning);
            }
            // A material layer for which no mask context could be made hits nothing.
            return mask && StoneMaskLibrary::sample_mask_context_coverage(*mask, p) >= tuning.mask_coverage_threshold;
        }
        for (const eng::Vec3f& vp : points) {
            const double dx = double(p.x) - vp.x, dy = double(p.y) - vp.y;
            // The radius is squared, so its sign does not matter, and a point exactly on the edge
            // counts as a hit.
            if (dx * dx + dy * dy <= double(vp.z) * vp.z) return true;
        }
        return false;
    }
};

// Does the work per layer once, so that the loops over samples and layers stay cheap. The result
// holds for the samples passed in, since value points out of their reach are dropped; other
// samples need their own preparation. With materials_only cracks are skipped.
std::vector<PreparedLayer> prepare_layers(const std::vector<StoneLayerData>& layers, const StoneValueTuning& tuning,
                                          const std::vector<eng::Vec2f>& samples, bool materials_only) {
    std::vector<PreparedLayer> out;
    // The bounding box below starts from the first sample, so there has to be one.
    if (samples.empty()) return out;
    const bool baked = StoneMaskLibrary::has_baked_assets();
    float min_x = samples.front().x, max_x = min_x, min_y = samples.front().y, max_y = min_y;
    for (const eng::Vec2f& p : samples) {
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
    out.reserve(layers.size());
    for (const StoneLayerData& layer : layers) {
        const bool material = layer.layout_type == LayoutType::SEED_WATER || layer.layout_type == LayoutType::COLOR_BAND;
        if (!material && (materials_only || !layer.is_crack())) continue;
        PreparedLayer prepared;
        prepared.layer = &layer;
        prepared.material = material;
        prepared.baked = baked;
        const eng::Vec2f half = StoneMaskLibrary::sprite_half_size_uv(layer, tuning);
        const double reach = std::max(half.x, half.y);
        prepared.reach_sq = reach * reach;
        if (baked && material) {
            prepared.mask = StoneMaskLibrary::mask_sample_context_for_layer(layer, tuning);
        } else if (baked) {
            const auto lines = StoneMaskLibrary::_load_crack_polylines(StoneMaskLibrary::_crack_path(layer.sprite_index));
            bool any = false;
            for (const CrackPolyline& line : *lines) {
                // The first polyline sets the box and later ones widen it, so the initial values
                // of the box never take part.
                prepared.poly_min = any ? eng::Vec2f(std::min(prepared.poly_min.x, line.bbox_min.x),
                                                     std::min(prepared.poly_min.y, line.bbox_min.y))
                                        : line.bbox_min;
                prepared.poly_max = any ? eng::Vec2f(std::max(prepared.poly_max.x, line.bbox_max.x),
                                                     std::max(prepared.poly_max.y, line.bbox_max.y))
                                        : line.bbox_max;
                any = true;
            }
            if (!any) continue;  // no polyline: the layer never hits
            // A hair of slack so that rounding apart from the exact test never drops a hit.
            prepared.poly_min -= eng::Vec2f(1e-4f, 1e-4f);
            prepared.poly_max += eng::Vec2f(1e-4f, 1e-4f);
            // The negated angle gives the inverse turn that hits applies to its offsets.
            prepared.cos_inv = std::cos(-layer.rotation);
            prepared.sin_inv = std::sin(-layer.rotation);
            // The lower bound keeps the division in hits away from zero for a sprite without
            // extent.
            prepared.hs2_x = std::max(0.0001, 2.0 * half.x);
            prepared.hs2_y = std::max(0.0001, 2.0 * half.y);
        } else {
            for (const eng::Vec3f& vp : layer.value_points) {
                const double r = std::fabs(double(vp.z));
                // Keeps circles whose box touches the samples' box. With samples from x = 0.4, a
                // point at 0.35 with radius 0.04 ends at 0.39 and goes, with radius 0.06 it
                // reaches 0.41 and stays. Written as a negation, the test also drops points that
                // are not numbers.
                if (!(vp.x + r >= min_x && vp.x - r <= max_x && vp.y + r >= min_y && vp.y - r <= max_y)) continue;
                // The first kept point starts the box; otherwise its initial zeros would stretch
                // it to the origin.
                if (prepared.points.empty()) {
                    prepared.min_x = vp.x - r, prepared.max_x = vp.x + r;
                    prepared.min_y = vp.y - r, prepared.max_y = vp.y + r;
                }
                prepared.min_x = std::min(prepared.min_x, vp.x - r);
                prepared.max_x = std::max(prepared.max_x, vp.x + r);
                prepared.min_y = std::min(prepared.min_y, vp.y - r);
                prepared.max_y = std::max(prepared.max_y, vp.y + r);
                prepared.points.push_back(vp);
            }
            if (prepared.points.empty()) continue;  // nothing of it reaches a sample
        }
        out.push_back(std::move(prepared));
    }
    return out;
}

// Sums over the samples of one cell. The first four count layer hits, so stacked layers add up;
// the two areas count samples. A sample under two BO layers adds 2 to bo and 1 to seed_area.
struct CellCounts {
    int64_t bo = 0, nuo = 0, dou = 0, color = 0, seed_area = 0, color_area = 0, sample_count = 0;
};

// Crack points are samples that touch a crack of that size, not numbers of cracks.
struct RegionResult {
    double value = 0.0;
    int64_t small_crack_points = 0;
    int64_t big_crack_points = 0;
};

// Cell of every sample, numbered in order of first appearance. The cells of a sensible mould fit a small
// dense grid over its rectangle; samples outside it (a blueprint whose samples leave its bounds) go
// through a map keyed like the cells.
std::vector<size_t> cells_of_samples(const std::vector<eng::Vec2f>& samples, const eng::Rect2f& rect, double side,
                                     size_t& cell_count) {
    constexpr int64_t DENSE_LIMIT = 1 << 16;
    std::vector<size_t> cell_of(samples.size());
    std::vector<int64_t> gx(samples.size()), gy(samples.size());
    // One more column than the width needs, for samples on the far edge: width 0.5 with side 0.25
    // gives 2 + 1 columns, and a sample at the right edge falls in column 2. The clamp keeps nx *
    // ny from overflowing before it is compared with the limit.
    const int64_t nx = eng::clampi(eng::to_int64_saturating(std::ceil(rect.size.x / side)), -1, DENSE_LIMIT) + 1;
    const int64_t ny = eng::clampi(eng::to_int64_saturating(std::ceil(rect.size.y / side)), -1, DENSE_LIMIT) + 1;
    bool dense = nx > 0 && ny > 0 && nx * ny <= DENSE_LIMIT;
    for (size_t i = 0; i < samples.size(); ++i) {
        // Rounds down, not towards zero: a sample a little left of the rectangle gets -1 and is
        // seen as outside, where a plain cast would put it in column 0.
        gx[i] = eng::to_int64_saturating(std::floor((double(samples[i].x) - rect.position.x) / side));
        gy[i] = eng::to_int64_saturating(std::floor((double(samples[i].y) - rect.position.y) / side));
        // A single sample outside the grid sends the whole set through the map.
        dense = dense && gx[i] >= 0 && gy[i] >= 0 && gx[i] < nx && gy[i] < ny;
    }
    cell_count = 0;
    if (dense) {
        // -1 marks a cell without a sample so far. Numbers are given out as cells appear, as in
        // the map below, so both ways hand over the cells in the same order.
        std::vector<int64_t> number(static_cast<size_t>(nx * ny), -1);
        for (size_t i = 0; i < samples.size(); ++i) {
            int64_t& n = number[static_cast<size_t>(gy[i] * nx + gx[i])];
            if (n < 0) n = static_cast<int64_t>(cell_count++);
            cell_of[i] = static_cast<size_t>(n);
        }
        return cell_of;
    }
    std::unordered_map<int64_t, size_t> numbers;
    numbers.reserve(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // Cells beyond the signed 16-bit range are merged into the outermost one before the key is
        // made.
        const int64_t key =
            StoneData::_sample_bucket_key(eng::clampi(gx[i], -32768, 32767), eng::clampi(gy[i], -32768, 32767));
        // The size is read before the insertion, so a new cell gets the next free number, while a
        // known cell keeps the one it has.
        cell_of[i] = numbers.emplace(key, numbers.size()).first->second;
    }
    cell_count = numbers.size();
    return cell_of;
}

// Classifies each sample against all prepared layers, gathers the hits per cell and adds up the
// cells' values. Crack points are counted over the whole mould, apart from the cells.
RegionResult region_value(const StoneData& stone, const std::vector<eng::Vec2f>& samples, const eng::Rect2f& rect,
                          double cell_side, const StoneValueTuning& tuning) {
    RegionResult result;
    const std::vector<PreparedLayer> prepared = prepare_layers(stone.layers, tuning, samples, false);
    size_t cell_count = 0;
    // The lower bound keeps the divisions by the cell side away from zero.
    const std::vector<size_t> cell_of = cells_of_samples(samples, rect, std::max(0.001, cell_side), cell_count);
    std::vector<CellCounts> cells(cell_count);
    for (size_t i = 0; i < samples.size(); ++i) {
        const eng::Vec2f p = samples[i];
        int64_t bo = 0, nuo = 0, dou = 0, color = 0;
        // Flags, not counters: three small cracks crossing one sample make one small crack point,
        // while a small and a big one make one point of each kind.
        bool small = false, big = false;
        for (const PreparedLayer& layer : prepared) {
            if (!layer.hits(p, tuning)) continue;
            if (!layer.material) {
                (layer.layer->crack_size == StoneLayerData::CrackSize::SMALL ? small : big) = true;
            } else if (layer.layer->layout_type == LayoutType::COLOR_BAND) {
                ++color;
            } else if (layer.layer->subtype == SeedSubtype::BO) {
                ++bo;
            } else if (layer.layer->subtype == SeedSubtype::NUO) {
                ++nuo;
            } else {
                ++dou;
            }
        }
        CellCounts& counts = cells[cell_of[i]];
        counts.bo += bo;
        counts.nuo += nuo;
        counts.dou += dou;
        counts.color += color;
        counts.seed_area += (bo + nuo + dou) > 0 ? 1 : 0;
        counts.color_area += color > 0 ? 1 : 0;
        ++counts.sample_count;
        result.small_crack_points += small ? 1 : 0;
        result.big_crack_points += big ? 1 : 0;
    }

    // Cells add up in order of their first sample; a cell without material has the blank value.
    const double color_multiplier = stone.color_profile_multiplier();
    // Depends on the stone alone, so it is computed once for all the empty cells.
    const double blank_cell_value =
        tuning.jewelry_region_value_for_stack_coverage(0, 0, 0, 0, 0, 0, stone.base_tier, color_multiplier);
    for (const CellCounts& counts : cells) {
        if (counts.bo + counts.nuo + counts.dou + counts.color == 0) {
            result.value += blank_cell_value;
            continue;
        }
        // Turns sums into averages per sample. With 4 samples, 6 bo hits and a seed_area of 3, the
        // tuning gets a stack of 1.5 and a coverage of 0.75, so a cell cut by the mould's edge is
        // judged by the samples it has.
        const double n = static_cast<double>(std::max<int64_t>(1, counts.sample_count));
        result.value += tuning.jewelry_region_value_for_stack_coverage(
            counts.bo / n, counts.nuo / n, counts.dou / n, counts.color / n, counts.seed_area / n, counts.color_area / n,
            stone.base_tier, color_multiplier);
    }
    return result;
}

// Quality and perfect score of a mould over its perfect samples.
void perfect_result(const StoneData& stone, const CraftBlueprintDef& blueprint, double clamped_scale,
                    const std::vector<eng::Vec2f>& samples, int64_t small_points, int64_t big_points,
                    const StoneValueTuning& tuning, CraftShapeEvaluation& out) {
    // Cracks are left out of the preparation; they enter through the two point counts that the
    // region pass has already made.
    const std::vector<PreparedLayer> prepared = prepare_layers(stone.layers, tuning, samples, true);
    double quality_sum = 0.0;
    int64_t seed = 0, high_seed = 0, bo = 0, color = 0, blank = 0;
    for (const eng::Vec2f& p : samples) {
        double seed_score = 0.0;
        bool any_seed = false, any_high = false, any_bo = false, any_color = false;
        for (const PreparedLayer& layer : prepared) {
            if (!layer.hits(p, tuning)) continue;
            if (layer.layer->layout_type == LayoutType::COLOR_BAND) {
                any_color = true;
                continue;
            }
            any_seed = true;
            double score = tuning.jewelry_quality_score_dou;
            if (layer.layer->subtype == SeedSubtype::BO) {
                score = tuning.jewelry_quality_score_bo;
                any_bo = any_high = true;
            } else if (layer.layer->subtype == SeedSubtype::NUO) {
                score = tuning.jewelry_quality_score_nuo;
                any_high = true;
            }
            // The best seed layer decides; unlike in the region value, stacked layers do not add
            // up.
            seed_score = std::max(seed_score, score);
        }
        // The colour bonus counts once however many bands hit, and the sum is capped: a seed score
        // of 0.9 with a bonus of 0.2 counts as 1.0.
        const double bonus = any_color ? tuning.jewelry_quality_score_color_bonus : 0.0;
        quality_sum += eng::clampf(seed_score + bonus, 0.0, 1.0);
        // Coverages overlap, because a sample can be both seed and colour, so seed and colour
        // coverage may add up to more than 1. Blank samples have neither.
        seed += any_seed;
        high_seed += any_high;
        bo += any_bo;
        color += any_color;
        blank += (!any_seed && !any_color);
    }
    // Without samples the divisor is 1 and quality and coverages come out as 0.
    const double n = static_cast<double>(std::max<size_t>(1, samples.size()));
    out.quality_score = quality_sum / n;
    out.seed_coverage = seed / n;
    out.high_seed_coverage = high_seed / n;
    out.bo_coverage = bo / n;
    out.color_coverage = color / n;
    out.blank_coverage = blank / n;

    // The share of the blueprint's largest scale that is used: 1.0 out of 2.0 scores 0.5.
    const double size_score = eng::clampf(clamped_scale / std::max(0.001, blueprint.max_scale), 0.0, 1.0);
    // Starts at 1 and loses a fixed part per crack point. evaluate_craft_shape returns before this
    // for moulds with big crack points, so the big count it passes is 0.
    const double integrity =
        eng::clampf(1.0 - static_cast<double>(std::max<int64_t>(0, small_points)) *
                              tuning.jewelry_perfect_small_crack_integrity_penalty -
                        static_cast<double>(std::max<int64_t>(0, big_points)) * tuning.jewelry_perfect_big_crack_integrity_penalty,
                    0.0, 1.0);
    const double weights = tuning.jewelry_perfect_quality_weight + tuning.jewelry_perfect_size_weight +
                           tuning.jewelry_perfect_integrity_weight;
    // A weighted mean, so the weights need not sum to 1. Weights 2, 1, 1 with scores 0.8, 0.5, 1.0
    // give (1.6 + 0.5 + 1.0) / 4 = 0.775.
    out.perfect_score = eng::clampf((out.quality_score * tuning.jewelry_perfect_quality_weight +
                                     size_score * tuning.jewelry_perfect_size_weight +
                                     integrity * tuning.jewelry_perfect_integrity_weight) /
                                        std::max(0.001, weights),
                                    0.0, 1.0);
    // A fixed value: the perfect score does not feed into the multiplier.
    out.perfect_multiplier = 1.0;
}

// Sets the reason and leaves all figures at their defaults; callers pass the result through
// _shape_eval_result for the crack penalty.
CraftShapeEvaluation invalid(const char* reason) {
    CraftShapeEvaluation result;
    result.reason = reason;
    return result;
}

}  // namespace

// Stops at the first point off the stone. An empty list counts as held.
bool StoneData::_shell_holds(const std::vector<eng::Vec2f>& points) const {
    for (const eng::Vec2f& p : points) {
        // A point that is not a number lies nowhere on the stone.
        if (!p.is_finite() || !is_inside_mask(p)) return false;
    }
    return true;
}

// Fills in the crack penalty, the share of value that remains, and wraps each return of
// evaluate_craft_shape so that failed results have one too. As an example, 0.1 for the first crack
// and 0.05 per small point leave 1 - 0.1 - 0.1 = 0.8 for two small points.
CraftShapeEvaluation StoneData::_shape_eval_result(CraftShapeEvaluation result) const {
    const StoneValueTuning& tuning = _value_tuning();
    const int64_t s = result.small_crack_points, b = result.big_crack_points;
    const double first = s + b > 0 ? tuning.jewelry_first_crack_penalty : 0.0;
    double penalty = std::max(tuning.jewelry_min_crack_penalty, 1.0 - first - s * tuning.jewelry_small_crack_penalty -
                                                                     b * tuning.jewelry_big_crack_penalty);
    // Repair gives back part of what was lost, using the larger of the two recoveries, not their
    // sum. A penalty of 0.8 with a recovery of 0.5 becomes 0.8 + 0.2 * 0.5 = 0.9.
    if (repair_bonus) {
        const double recovery =
            std::max(ItemConfig::resin_recovery(), MonetizationConfig::repair_crack_penalty_recovery());
        penalty += (1.0 - penalty) * recovery;
    }
    result.crack_penalty = penalty;
    return result;
}

// Goes from shell to overlap to region value to big cracks, and each failure ends it. The stone
// and the mould are not changed; the caller applies the result. A fast run thins the samples and
// leaves out quality and perfect score.
CraftShapeEvaluation StoneData::evaluate_craft_shape(const CraftShapeData& shape, bool fast) const {
    const BlueprintPtr blueprint = CraftBlueprintLibrary::get_blueprint(shape.blueprint_id);
    if (!blueprint) return _shape_eval_result(invalid(CraftShapeData::FIT_REASON_NO_BLUEPRINT));
    const double world_to_uv = CraftBlueprintLibrary::world_to_uv();
    const double scale = blueprint->clamped_scale(shape.scale);
    if (!_shell_holds(blueprint->transformed_boundary_points(shape.position_uv, scale, shape.rotation, world_to_uv))) {
        return _shape_eval_result(invalid(CraftShapeData::FIT_REASON_OUTSIDE_SHELL));
    }
    std::vector<eng::Vec2f> samples =
        blueprint->transformed_sample_points(shape.position_uv, scale, shape.rotation, world_to_uv);
    if (fast && static_cast<int64_t>(samples.size()) > FAST_EVAL_SAMPLE_BUDGET) {
        samples = _stride_sample_points(samples, FAST_EVAL_SAMPLE_BUDGET);
    }
    // Ends before the region pass, so an overlapping mould reports no value and no crack points.
    if (_shape_overlaps_other_shape(*blueprint, shape, samples, world_to_uv)) {
        return _shape_eval_result(invalid(CraftShapeData::FIT_REASON_OVERLAP));
    }

    const StoneValueTuning& tuning = _value_tuning();
    const eng::Rect2f rect = blueprint->transformed_bounds(shape.position_uv, scale, shape.rotation, world_to_uv);
    const RegionResult region = region_value(*this, samples, rect, CraftBlueprintLibrary::shape_block_uv_size(), tuning);
    CraftShapeEvaluation result;
    result.region_value = region.value;
    result.small_crack_points = region.small_crack_points;
    result.big_crack_points = region.big_crack_points;
    // Decided after the region pass, because that pass counts the points. Unlike the earlier
    // failures, this result keeps its region value and counts, and they go into the penalty.
    if (region.big_crack_points > 0) {
        result.reason = CRAFT_CRACK_CONFLICT_REASON;
        return _shape_eval_result(result);
    }
    if (!fast) {
        // Quality is judged on thinned samples, but the crack counts come from the full set.
        perfect_result(*this, *blueprint, scale, _stride_sample_points(samples, FAST_EVAL_SAMPLE_BUDGET),
                       region.small_crack_points, region.big_crack_points, tuning, result);
    }
    result.valid = true;
    return _shape_eval_result(result);
}

// Takes evenly spaced points over the whole list, with the stride rounded up: 10 points and a
// budget of 4 give stride 3 and the points 0, 3, 6, 9. It may return fewer than the budget, as
// 1000 points with a budget of 300 give 250. A budget of 0 or less means no thinning.
std::vector<eng::Vec2f> StoneData::_stride_sample_points(const std::vector<eng::Vec2f>& points, int64_t budget) {
    const int64_t count = static_cast<int64_t>(points.size());
    if (budget <= 0 || count == 0 || count <= budget) return points;
    const int64_t stride = std::max<int64_t>(1, (count + budget - 1) / budget);
    std::vector<eng::Vec2f> out;
    out.reserve(static_cast<size_t>(budget));
    for (int64_t i = 0; i < count && static_cast<int64_t>(out.size()) < budget; i += stride) {
        out.push_back(points[static_cast<size_t>(i)]);
    }
    return out;
}

// An index outside the table uses the nearest end: with three entries, 5 reads the last and -1 the
// first.
double StoneData::_coverage_threshold(const std::vector<double>& table, int64_t index, double fallback) {
    if (table.empty()) return fallback;
    return table[static_cast<size_t>(eng::clampi(index, 0, static_cast<int64_t>(table.size()) - 1))];
}

// Blank coverage has an upper limit, the others lower ones. The fallbacks 0.0 and 1.0 make an
// empty table no obstacle for coverages between 0 and 1.
bool StoneData::_jewelry_perfect_tier_coverage_pass(const StoneValueTuning& tuning, int64_t tier_index,
                                                    double seed_coverage, double high_seed_coverage,
                                                    double color_coverage, double blank_coverage) {
    return seed_coverage >= _coverage_threshold(tuning.jewelry_perfect_tier_seed_coverage_mins, tier_index, 0.0) &&
           high_seed_coverage >=
               _coverage_threshold(tuning.jewelry_perfect_tier_high_seed_coverage_mins, tier_index, 0.0) &&
           color_coverage >= _coverage_threshold(tuning.jewelry_perfect_tier_color_coverage_mins, tier_index, 0.0) &&
           blank_coverage <= _coverage_threshold(tuning.jewelry_perfect_tier_blank_coverage_maxs, tier_index, 1.0);
}

// ---------------------------------------------------------------------------------------------------------
// Layers under a mould

bool StoneData::_layer_overlaps_shape(const StoneLayerData& layer, const CraftBlueprintDef& blueprint,
                                      const CraftShapeData& shape, const std::vector<eng::Vec2f>& samples,
                                      double world_to_uv) const {
    // Cracks, and all layers once baked data exists, are decided by the samples. Material layers
    // without baked data are compared by geometry in both directions: layer points inside the
    // mould, then samples inside the value circles.
    const StoneValueTuning& tuning = _value_tuning();
    const bool material = layer.layout_type == LayoutType::SEED_WATER || layer.layout_type == LayoutType::COLOR_BAND;
    if (!layer.is_crack() && !material) return false;
    if (layer.is_crack() || StoneMaskLibrary::has_baked_assets()) {
        const eng::Vec2f half = StoneMaskLibrary::sprite_half_size_uv(layer, tuning);
        const double reach = std::max(half.x, half.y);
        for (const eng::Vec2f& p : samples) {
            const double dx = double(p.x) - layer.position_uv.x, dy = double(p.y) - layer.position_uv.y;
            // Skips the dearer hit test for samples beyond the sprite's reach.
            if (dx * dx + dy * dy > reach * reach) continue;
            if (layer.is_crack() ? _crack_layer_hits_uv(layer, p, tuning) : _material_layer_hits_sample(layer, p, tuning)) {
                return true;
            }
        }
        return false;
    }
    // Catches layers so small that they lie between the samples.
    if (blueprint.contains_uv(layer.position_uv, shape.position_uv, shape.scale, shape.rotation, world_to_uv)) return true;
    for (const eng::Vec3f& vp : layer.value_points) {
        if (blueprint.contains_uv({vp.x, vp.y}, shape.position_uv, shape.scale, shape.rotation, world_to_uv)) return true;
    }
    // Catches the opposite case, a large circle that covers part of the mould while its centre
    // lies outside.
    for (const eng::Vec2f& p : samples) {
        for (const eng::Vec3f& vp : layer.value_points) {
            const double dx = double(p.x) - vp.x, dy = double(p.y) - vp.y;
            if (dx * dx + dy * dy <= double(vp.z) * vp.z) return true;
        }
    }
    return false;
}

std::vector<eng::Json> StoneData::capture_layer_snapshots_for_shape(const CraftShapeData& shape) const {
    std::vector<eng::Json> snapshots;
    // An unknown blueprint gives an empty list, the same answer as a mould with no layer under it.
    const BlueprintPtr blueprint = CraftBlueprintLibrary::get_blueprint(shape.blueprint_id);
    if (!blueprint) return snapshots;
    const int64_t started = eng::Clock::ticks_usec();
    const double world_to_uv = CraftBlueprintLibrary::world_to_uv();
    // The snapshot keeps the mould's scale as stored, as the jewelry item records it.
    const std::vector<eng::Vec2f> samples = blueprint->transformed_strided_sample_points(
        shape.position_uv, shape.scale, shape.rotation, world_to_uv, FAST_EVAL_SAMPLE_BUDGET);
    // Length in stone coordinates of one local unit, used to convert radii. Scale 2 with
    // world_to_uv 0.1 gives 0.2, so a radius of 0.05 becomes 0.25. The lower bound avoids a
    // division by zero.
    const double unit = std::max(0.0001, shape.scale * world_to_uv);
    for (const StoneLayerData& layer : layers) {
        if (!_layer_overlaps_shape(layer, *blueprint, shape, samples, world_to_uv)) continue;
        const eng::Vec2f local =
            CraftBlueprintDef::uv_to_local(layer.position_uv, shape.position_uv, shape.scale, shape.rotation, world_to_uv);
        eng::Json points = eng::Json::array();
        for (const eng::Vec3f& vp : layer.value_points) {
            const eng::Vec2f at =
                CraftBlueprintDef::uv_to_local({vp.x, vp.y}, shape.position_uv, shape.scale, shape.rotation, world_to_uv);
            points.push_back(eng::Json::array({double(at.x), double(at.y), double(vp.z) / unit}));
        }
        eng::Json snapshot = eng::Json::object();
        // Layout type, subtype and crack size are written as enum numbers, so renumbering those
        // enums changes what existing snapshots mean.
        snapshot["layout_type"] = static_cast<int64_t>(layer.layout_type);
        snapshot["subtype"] = static_cast<int64_t>(layer.subtype);
        snapshot["stamp_id"] = layer.stamp_id;
        snapshot["sprite_index"] = layer.sprite_index;
        snapshot["position_uv"] = _local_array(layer.position_uv);
        snapshot["shape_local_position"] = _local_array(local);
        // Relative to the mould, so the layer turns and scales with it: a layer at 1.2 under a
        // mould turned by 0.5 keeps 0.7, and scale 3 under scale 1.5 keeps 2.
        snapshot["rotation"] = layer.rotation - shape.rotation;
        snapshot["scale"] = layer.scale / std::max(0.001, shape.scale);
        snapshot["crack_size"] = static_cast<int64_t>(layer.crack_size);
        snapshot["value_points"] = points;
        snapshots.push_back(std::move(snapshot));
    }
    const int64_t elapsed = eng::Clock::ticks_usec() - started;
    if (elapsed > CRAFT_PERF_THRESHOLD_USEC) {
        eng::Log::print(eng::Log::format("[CraftPerf] capture_layer_snapshots layers=%lld kept=%lld elapsed=%lldus",
                                         static_cast<long long>(layers.size()), static_cast<long long>(snapshots.size()),
                                         static_cast<long long>(elapsed)));
    }
    return snapshots;
}

// ---------------------------------------------------------------------------------------------------------
// Crack reveal at one point

int64_t StoneData::_nearest_layer_value_point_index(const StoneLayerData& layer, eng::Vec2f uv) {
    // Compares distances to the centres and ignores the radii. Equal distances keep the lower
    // index, and a layer without value points gives -1.
    int64_t best = -1;
    double best_sq = 0.0;
    for (size_t i = 0; i < layer.value_points.size(); ++i) {
        const double dx = double(uv.x) - layer.value_points[i].x, dy = double(uv.y) - layer.value_points[i].y;
        const double d = dx * dx + dy * dy;
        if (best < 0 || d < best_sq) {
            best = static_cast<int64_t>(i);
            best_sq = d;
        }
    }
    return best;
}

// Records each crack layer that the point hits and returns true if at least one reference was new,
// so revealing the same spot again returns false.
bool StoneData::_reveal_cracks_at_uv(eng::Vec2f uv, const StoneValueTuning& tuning) {
    bool added = false;
    for (size_t i = 0; i < layers.size(); ++i) {
        const StoneLayerData& layer = layers[i];
        if (!layer.is_crack() || !_crack_layer_hits_uv(layer, uv, tuning)) continue;
        // A crack without value points is recorded under point 0, since -1 would shift the id into
        // the previous layer's range.
        const int64_t point = std::max<int64_t>(0, _nearest_layer_value_point_index(layer, uv));
        // Layer 3 with point 7 becomes 3007, which stays unambiguous up to 1000 points per layer.
        // The call stands before the || on purpose of order: the other way round, later layers
        // would be skipped once one had been added.
        added = _append_revealed_crack_ref_id(static_cast<int64_t>(i) * 1000 + point, layer.crack_size) || added;
    }
    // The counts follow from the references, so one update after the loop is enough, and none is
    // needed when nothing was added.
    if (added) _sync_revealed_crack_counts();
    return added;
}

}  // namespace lm
