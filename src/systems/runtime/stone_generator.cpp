/*
 * Builds a complete stone from a seed in fixed stages: identity, outline, base and seed water,
 * bands and cracks, block contents, values and scratch state. One random stream runs through the
 * base, the layers and the values, so adding, removing or reordering a draw changes what follows
 * for existing seeds. The name and the outline use streams of their own and leave that one
 * untouched. The immediate and the frame-spread builder call the same stage functions in the same
 * order, which keeps their results equal. Helpers at the end adjust tuning for a supplier level
 * and flatten layers into parallel arrays.
 */
#include "systems/runtime/stone_generator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/frame_budget.h"
#include "engine/core/numbers.h"
#include "systems/runtime/game_config.h"
#include "systems/runtime/item_config.h"
#include "systems/runtime/jade_gradient_generator.h"
#include "systems/runtime/stone_variant_mask_library.h"
#include "systems/runtime/stone_variant_seeds.h"

namespace lm {

// generate_display_name indexes these three tables with draws from 0 to 7, so each needs its 8
// entries, and reordering or replacing words renames stones of existing seeds.
const std::array<std::string, 8> StoneGenerator::NAME_ORIGINS = {"木那", "会卡", "莫西沙", "后江",
                                                                "大马坎", "南齐", "老街",   "夜市"};
const std::array<std::string, 8> StoneGenerator::NAME_SKINS = {"黄雾", "青皮", "黑砂", "白盐砂",
                                                              "红雾", "灰卡", "松花", "细皮"};
const std::array<std::string, 8> StoneGenerator::NAME_SHAPES = {"水路料", "手镯料", "牌子料", "飘花料",
                                                               "春彩料", "冰感料", "裂口料", "压灯料"};

namespace {

using Layer = StoneLayerData;
// Upper limit on the rejection sampling in PointPicker::pick, so a very small or empty shape
// cannot keep it looping.
constexpr int64_t RANDOM_POINT_ATTEMPTS = 80;

float f32(double v) { return static_cast<float>(v); }
eng::Vec2f v2(double x, double y) { return eng::Vec2f(f32(x), f32(y)); }
// Keeps the centre of a shape point inside the unit square; the radius stored beside it is not
// considered, so a circle may still reach over the edge.
double clamp_uv(double v) { return eng::clampf(v, 0.02, 0.98); }

// Weighted index: the first index whose running sum reaches the roll; the last one when rounding
// leaves none (0 for an empty list). The roll is drawn in every case.
int64_t weighted_index(const std::vector<double>& weights, eng::RandomStream& rng) {
    double total = 0.0;
    for (double w : weights) total += w;
    // The weights need not add up to 1, because the roll spans their sum. Weights 1, 2, 1 with a
    // roll of 2.5 give running sums 1 and 3, so index 1 is returned.
    const double roll = rng.next_real(0.0, total);
    double running = 0.0;
    for (size_t i = 0; i < weights.size(); ++i) {
        running += weights[i];
        if (running >= roll) return static_cast<int64_t>(i);
    }
    return weights.empty() ? 0 : static_cast<int64_t>(weights.size()) - 1;
}

bool is_small_crack_stamp(int64_t stamp_id) {
    const auto& small = StoneGenerator::SMALL_CRACK_STAMPS;
    return std::find(small.begin(), small.end(), stamp_id) != small.end();
}

// ---- Outline ------------------------------------------------------------------------------------

std::vector<double> build_outline(eng::RandomStream& rng) {
    // The outline starts as n control radii at equal angles around a full turn, which a cubic
    // curve then refines into the fixed number of segments.
    const int64_t n = rng.next_int(GameConfig::OUTLINE_CONTROL_MIN, GameConfig::OUTLINE_CONTROL_MAX);
    const double phase_a = rng.next_real(0.0, eng::TAU);
    const double phase_b = rng.next_real(0.0, eng::TAU);
    std::vector<double> controls(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n) * eng::TAU;
        // A two-lobed and a three-lobed wave plus noise around 0.92 give a range of 0.605 to
        // 1.235, so the clamp below trims just the extremes.
        const double r = 0.92 + 0.13 * std::sin(2.0 * t + phase_a) + 0.085 * std::sin(3.0 * t + phase_b) +
                         rng.next_real(-0.1, 0.1);
        controls[static_cast<size_t>(i)] = eng::clampf(r, 0.62, 1.2);
    }
    const int64_t segments = GameConfig::OUTLINE_SEGMENTS;
    // Largest allowed offset from the centre on either axis: 0.5 - 0.045 = 0.455.
    const double h = 0.5 - StoneGenerator::OUTLINE_SAFE_MARGIN_UV;
    std::vector<double> radii;
    radii.reserve(static_cast<size_t>(segments));
    // Wrapping the index closes the outline: control -1 is the last one and control n is the
    // first, so the curve has no seam at angle 0.
    auto control = [&](int64_t k) { return controls[static_cast<size_t>(eng::posmod(k, n))]; };
    for (int64_t i = 0; i < segments; ++i) {
        const double theta = static_cast<double>(i) / static_cast<double>(segments) * eng::TAU;
        // Position measured in controls. With 8 controls and 192 segments, segment 30 gives s =
        // 1.25, so k = 1 and f = 0.25, a quarter of the way from control 1 to control 2.
        const double s = static_cast<double>(i) / static_cast<double>(segments) * static_cast<double>(n);
        const double kf = std::floor(s);
        const int64_t k = static_cast<int64_t>(kf);
        const double f = s - kf;
        const double p0 = control(k - 1);
        const double p1 = control(k);
        const double p2 = control(k + 1);
        const double p3 = control(k + 2);
        // Catmull-Rom interpolation: it passes through p1 at f = 0 and p2 at f = 1, while p0 and
        // p3 shape the slopes. The curve can overshoot its controls, hence the second clamp.
        double r = 0.5 * (2.0 * p1 + (p2 - p0) * f + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * f * f +
                          (3.0 * p1 - p0 - 3.0 * p2 + p3) * f * f * f);
        r = eng::clampf(r, 0.6, StoneGenerator::OUTLINE_MAX_RADIUS);
        const double c = std::fabs(std::cos(theta));
        const double sn = std::fabs(std::sin(theta));
        // These two limits keep r times the axis length times the cosine or sine within h; the
        // 0.001 tests avoid dividing by almost zero. With the present constants the radius cap is
        // tighter, as 0.985 * 0.46 = 0.4531 is below 0.455, so they start to matter when an axis
        // or the cap grows.
        if (c > 0.001) r = std::min(r, h / (StoneGenerator::OUTLINE_AXIS_X * c));
        if (sn > 0.001) r = std::min(r, h / (StoneGenerator::OUTLINE_AXIS_Y * sn));
        radii.push_back(r);
    }
    return radii;
}

// ---- Layers -------------------------------------------------------------------------------------

// Where a layer may sit: the variant's silhouette while it is available, else the polar outline.
class PointPicker {
public:
    // Reads variant_index, so stage_outline must have run before. The stone is held by reference
    // and must outlive the picker.
    explicit PointPicker(const StoneData& stone) : _stone(stone) {
        // A silhouette that fails to load would otherwise push every layer of the variant to the
        // centre; that variant uses its outline instead, as the block pass does.
        _use_silhouette = StoneVariantMaskLibrary::has_baked_assets() &&
                          StoneVariantMaskLibrary::data_for_variant(stone.variant_index) != nullptr;
    }

    // Tries points in the 0.1 to 0.9 square until one lies inside the shape. The number of draws
    // depends on the shape test, so using the silhouette or the outline can shift all later draws
    // of the stone.
    eng::Vec2f pick(eng::RandomStream& rng) const {
        for (int64_t i = 0; i < RANDOM_POINT_ATTEMPTS; ++i) {
            // Separate variables fix the draw order as x, then y; inside one call's arguments C++
            // would leave that order open.
            const double x = rng.next_real(0.1, 0.9);
            const double y = rng.next_real(0.1, 0.9);
            const eng::Vec2f p = v2(x, y);
            const bool inside = _use_silhouette ? StoneVariantMaskLibrary::is_inside_variant_mask(_stone.variant_index, p)
                                                : _stone.is_inside_mask(p);
            if (inside) return p;
        }
        // After 80 misses the centre is used without testing it against the shape.
        return v2(0.5, 0.5);
    }

private:
    const StoneData& _stone;
    bool _use_silhouette = false;
};

// Stores a blob as six circles of x, y and radius: one on the layer position and five scattered
// around it. Distances and radii both grow with the layer scale.
void add_blob(Layer& layer, eng::RandomStream& rng) {
    const double s = layer.scale;
    const double cx = layer.position_uv.x;
    const double cy = layer.position_uv.y;
    layer.value_points.push_back(eng::Vec3f{f32(cx), f32(cy), f32(rng.next_real(0.045, 0.11) * s)});
    for (int i = 1; i <= 5; ++i) {
        const double angle = layer.rotation + rng.next_real(0.0, eng::TAU);
        const double distance = rng.next_real(0.035, 0.13) * s;
        const double radius = rng.next_real(0.045, 0.11) * s;
        layer.value_points.push_back(eng::Vec3f{f32(clamp_uv(cx + std::cos(angle) * distance)),
                                                f32(clamp_uv(cy + std::sin(angle) * distance)), f32(radius)});
    }
}

void add_band(Layer& layer, eng::RandomStream& rng) {
    const double s = layer.scale;
    // The stamp sets the number of points, from 7 to 11: stamp 6 gives 7 + 1 = 8.
    const int64_t m = 7 + eng::posmod(layer.stamp_id, 5);
    const double length = rng.next_real(0.18, 0.42) * s;
    const double wave = rng.next_real(0.025, 0.085) * s;
    const double dx = std::cos(layer.rotation);
    const double dy = std::sin(layer.rotation);
    for (int64_t i = 0; i < m; ++i) {
        // t runs from -0.5 to 0.5, so the band is centred on the layer position. With 7 points the
        // step is 1/6.
        const double t = -0.5 + static_cast<double>(i) / static_cast<double>(std::max<int64_t>(1, m - 1));
        // One full sine wave over the length, with a little jitter in its phase. The bend is
        // applied along (-dy, dx), the direction at right angles to the band.
        const double bend = std::sin((t + rng.next_real(-0.06, 0.06)) * eng::TAU) * wave;
        const double radius = rng.next_real(0.035, 0.075) * s;
        const double x = layer.position_uv.x + dx * (t * length) - dy * bend;
        const double y = layer.position_uv.y + dy * (t * length) + dx * bend;
        layer.value_points.push_back(eng::Vec3f{f32(clamp_uv(x)), f32(clamp_uv(y)), f32(radius)});
    }
}

// Lays points along a slightly wavering line, all with the same radius. Length and width follow
// from the size class and scale, so the wander is the sole random part. The first and last points
// later serve as the crack's ends in _build_compatibility_arrays.
void add_crack_line(Layer& layer, eng::RandomStream& rng) {
    const double s = layer.scale;
    const bool small = layer.crack_size == Layer::CrackSize::SMALL;
    const int64_t count = small ? 6 : 9;
    const double length = (small ? 0.24 : 0.42) * s;
    const double width = (small ? 0.012 : 0.022) * s;
    const double dx = std::cos(layer.rotation);
    const double dy = std::sin(layer.rotation);
    for (int64_t i = 0; i < count; ++i) {
        // A small crack has 6 points, so t moves in steps of 0.2; at scale 1 its length of 0.24
        // puts the ends 0.12 either side of the position, before wander and clamping.
        const double t = -0.5 + static_cast<double>(i) / static_cast<double>(std::max<int64_t>(1, count - 1));
        const double wander = std::sin(1.7 * static_cast<double>(i) + rng.next_real(-0.3, 0.3)) * width * 2.3;
        const double x = layer.position_uv.x + dx * (t * length) - dy * wander;
        const double y = layer.position_uv.y + dy * (t * length) + dx * wander;
        layer.value_points.push_back(eng::Vec3f{f32(clamp_uv(x)), f32(clamp_uv(y)), f32(width)});
    }
}

// The group's presence draw, then its layer count; 0 layers when the group is absent.
int64_t group_layer_count(eng::RandomStream& rng, double presence_chance, int64_t min_count, int64_t max_count) {
    // An absent group skips the count draw and all layer draws, so changing a presence chance can
    // alter everything generated after it.
    if (rng.next_u01() > presence_chance) return 0;
    // A negative count from the tuning is treated as no layers.
    return std::max<int64_t>(0, rng.next_int(min_count, max_count));
}

void make_seed_water_group(StoneData& stone, eng::RandomStream& rng, const StoneValueTuning& tuning,
                           const PointPicker& picker) {
    const int64_t count = group_layer_count(rng, tuning.seed_water_presence_chance, tuning.seed_water_min_count,
                                            tuning.seed_water_max_count);
    for (int64_t i = 0; i < count; ++i) {
        Layer layer;
        layer.layout_type = Layer::LayoutType::SEED_WATER;
        // The weights depend on base_tier, so the base roll must come before this group.
        const double bo = tuning.seed_water_bo_weight * tuning.tier_bo_multiplier(stone.base_tier);
        const double nuo = tuning.seed_water_nuo_weight;
        const double dou = tuning.tier_dou_weight(stone.base_tier);
        // The roll falls on a line split into BO, NUO and DOU parts. With weights 1, 2 and 1, a
        // roll of 0.9 is BO, 2.5 is NUO and 3.2 is DOU. The 0.001 floor keeps the range positive
        // when all weights are zero, and the result is then DOU.
        const double roll = rng.next_real(0.0, std::max(0.001, bo + nuo + dou));
        layer.subtype = roll < bo ? Layer::SeedSubtype::BO
                                  : (roll < bo + nuo ? Layer::SeedSubtype::NUO : Layer::SeedSubtype::DOU);
        layer.stamp_id = rng.next_int(0, 3);
        layer.position_uv = picker.pick(rng);
        layer.rotation = rng.next_real(0.0, eng::TAU);
        layer.scale = 1.0;
        add_blob(layer, rng);
        // The NUO count serves all three subtypes, which works while the BO, NUO and DOU counts
        // are equal; all are 8.
        layer.sprite_index = static_cast<int64_t>(rng.next_r32() % StoneGenerator::SPRITE_COUNT_NUO);
        if (layer.subtype == Layer::SeedSubtype::BO) {
            ++stone.bo_count;
        } else if (layer.subtype == Layer::SeedSubtype::NUO) {
            ++stone.nuo_count;
        } else {
            ++stone.dou_count;
        }
        stone.layers.push_back(std::move(layer));
    }
}

void make_color_band_group(StoneData& stone, eng::RandomStream& rng, const StoneValueTuning& tuning,
                           const PointPicker& picker) {
    const int64_t count = group_layer_count(rng, tuning.color_band_presence_chance, tuning.color_band_min_count,
                                            tuning.color_band_max_count);
    for (int64_t i = 0; i < count; ++i) {
        Layer layer;
        layer.layout_type = Layer::LayoutType::COLOR_BAND;
        // The stamp is picked by weight rather than evenly, and it also decides how many points
        // add_band lays down. An empty weight list gives stamp 0.
        layer.stamp_id = weighted_index(tuning.color_band_weights, rng);
        layer.position_uv = picker.pick(rng);
        layer.rotation = rng.next_real(0.0, eng::TAU);
        layer.scale = 1.0;
        add_band(layer, rng);
        layer.sprite_index = static_cast<int64_t>(rng.next_r32() % StoneGenerator::SPRITE_COUNT_SE);
        ++stone.color_band_count;
        stone.layers.push_back(std::move(layer));
    }
}

void make_crack_group(StoneData& stone, eng::RandomStream& rng, const StoneValueTuning& tuning,
                      const PointPicker& picker) {
    const int64_t count =
        group_layer_count(rng, tuning.crack_presence_chance, tuning.crack_min_count, tuning.crack_max_count);
    for (int64_t i = 0; i < count; ++i) {
        Layer layer;
        layer.layout_type = Layer::LayoutType::CRACK;
        // Both ends are included, giving 14 stamps, 7 of them in the small list. The size must be
        // set before add_crack_line, which reads it for point count, length and width.
        layer.stamp_id = rng.next_int(0, 13);
        layer.crack_size = is_small_crack_stamp(layer.stamp_id) ? Layer::CrackSize::SMALL : Layer::CrackSize::BIG;
        layer.position_uv = picker.pick(rng);
        layer.rotation = rng.next_real(0.0, eng::TAU);
        layer.scale = 1.0;
        add_crack_line(layer, rng);
        layer.sprite_index = static_cast<int64_t>(rng.next_r32() % StoneGenerator::SPRITE_COUNT_LIE);
        if (layer.crack_size == Layer::CrackSize::SMALL) {
            ++stone.small_crack_count;
        } else {
            ++stone.big_crack_count;
        }
        stone.layers.push_back(std::move(layer));
    }
}

// ---- Stages shared by both twins ----------------------------------------------------------------

void stage_identity(StoneData& stone, int64_t stone_seed, int64_t slot_index, const StoneValueTuning& tuning,
                    const std::vector<JadeColorProfile>& color_profiles) {
    // The stone keeps its own copy of the tuning, independent of the caller's object.
    stone.value_tuning = tuning.duplicate_runtime();
    stone.seed = stone_seed;
    stone.color_profile_id = JadeGradientGenerator::profile_id_for_seed_in_profiles(stone_seed, color_profiles);
    stone.display_name = StoneGenerator::generate_display_name(stone_seed, slot_index);
}

// The seed selects a variant and the variant alone determines the radii, so stones of one variant
// share an outline. Nothing is drawn from the stone's stream here.
void stage_outline(StoneData& stone) {
    stone.variant_index = StoneVariantSeeds::variant_index_for_seed(stone.seed);
    stone.outline_radii = StoneGenerator::outline_radii_for_variant(stone.variant_index);
}

void stage_base_and_seed_water(StoneData& stone, eng::RandomStream& rng, const StoneValueTuning& tuning,
                               const PointPicker& picker) {
    // Drawn first because the seed-water weights look up this tier.
    stone.base_tier = weighted_index(tuning.base_tier_weights, rng);
    stone.base_variant = static_cast<int64_t>(rng.next_r32() % 2u);
    const double ox = rng.next_real(-0.12, 0.12);
    const double oy = rng.next_real(-0.12, 0.12);
    stone.base_offset_uv = v2(ox, oy);
    make_seed_water_group(stone, rng, tuning, picker);
}

void stage_bands_cracks(StoneData& stone, eng::RandomStream& rng, const StoneValueTuning& tuning,
                        const PointPicker& picker) {
    make_color_band_group(stone, rng, tuning, picker);
    make_crack_group(stone, rng, tuning, picker);
    // Runs after the last group, since the arrays are derived from the full layer list.
    StoneGenerator::_build_compatibility_arrays(stone);
}

}  // namespace

// ---- Single stones ------------------------------------------------------------------------------

StoneData StoneGenerator::generate_stone(int64_t stone_seed, int64_t slot_index, const StoneValueTuning* tuning,
                                         const std::vector<JadeColorProfile>& color_profiles) {
    const StoneValueTuning resolved = _resolve_tuning(tuning);
    // This stream is passed from stage to stage; restarting or copying it midway would repeat
    // draws.
    eng::RandomStream rng(stone_seed);
    StoneData stone;
    stage_identity(stone, stone_seed, slot_index, resolved, color_profiles);
    stage_outline(stone);
    // Created only now, because it looks up the silhouette by the variant that stage_outline has
    // just set.
    const PointPicker picker(stone);
    stage_base_and_seed_water(stone, rng, resolved, picker);
    stage_bands_cracks(stone, rng, resolved, picker);
    // Block contents are derived from the finished layers and base tier, so this has to follow
    // both layer stages.
    _build_block_stats(stone, resolved);
    _calculate_values(stone, rng, resolved);
    stone.initialize_scratch_runtime();
    return stone;
}

eng::Task<StoneData> StoneGenerator::generate_stone_async(int64_t stone_seed, int64_t slot_index,
                                                          const StoneValueTuning* tuning, int64_t frame_budget_msec,
                                                          std::vector<JadeColorProfile> color_profiles) {
    eng::FrameBudget budget(frame_budget_msec);
    // Resolved into a local before the first wait, so later stages never touch the caller's
    // pointer.
    const StoneValueTuning resolved = _resolve_tuning(tuning);
    eng::RandomStream rng(stone_seed);
    StoneData stone;
    stage_identity(stone, stone_seed, slot_index, resolved, color_profiles);
    co_await budget.yield_if_spent();
    stage_outline(stone);
    // The picker refers to the stone in this coroutine's own frame, which stays alive across the
    // waits below.
    const PointPicker picker(stone);
    co_await budget.yield_if_spent();
    stage_base_and_seed_water(stone, rng, resolved, picker);
    co_await budget.yield_if_spent();
    stage_bands_cracks(stone, rng, resolved, picker);
    co_await budget.yield_if_spent();
    co_await _build_block_stats_async(stone, resolved, frame_budget_msec);
    // The block pass spends and yields on a budget of its own; restarting keeps its time from
    // counting against the stages that follow.
    budget.restart();
    _calculate_values(stone, rng, resolved);
    co_await budget.yield_if_spent();
    stone.initialize_scratch_runtime();
    co_await budget.yield_if_spent();
    co_return std::move(stone);
}

std::string StoneGenerator::generate_display_name(int64_t stone_seed, int64_t slot_index) {
    // A separate stream mixed from seed and slot, so naming does not disturb the stone's own
    // draws, and the same seed may be named differently on another slot. The wrapping helpers keep
    // large products and sums well defined.
    eng::RandomStream rng(eng::wrap_add(eng::seed_mix(stone_seed, 31, eng::wrap_mul(slot_index, 9973)), 20260526));
    // The three draws go into variables to fix their order, which the operands of one long +
    // expression would not. Together they select one of 8 * 8 * 8 = 512 combinations.
    const int64_t origin = rng.next_int(0, 7);
    const int64_t skin = rng.next_int(0, 7);
    const int64_t shape = rng.next_int(0, 7);
    return NAME_ORIGINS[static_cast<size_t>(origin)] + NAME_SKINS[static_cast<size_t>(skin)] +
           NAME_SHAPES[static_cast<size_t>(shape)];
}

std::vector<double> StoneGenerator::outline_radii_for_variant(int64_t variant_index) {
    // Seeding from the variant rather than the stone makes repeated calls for one variant return
    // identical radii.
    eng::RandomStream rng(StoneVariantSeeds::seed_for_variant(variant_index));
    return build_outline(rng);
}

// Gives the caller an independent tuning in both cases, so it can be held across waits without
// regard to the source pointer.
StoneValueTuning StoneGenerator::_resolve_tuning(const StoneValueTuning* tuning) {
    return tuning != nullptr ? tuning->duplicate_runtime() : StoneValueTuning::default_tuning();
}

StoneValueTuning StoneGenerator::_supplier_adjusted_tuning(const StoneValueTuning& tuning, int64_t supplier_level) {
    StoneValueTuning out = tuning.duplicate_runtime();
    // Without a supplier level the result is a plain copy.
    if (supplier_level <= 0) return out;
    const double high = ItemConfig::supplier_high_tier_multiplier(supplier_level);
    const double low = ItemConfig::supplier_low_tier_multiplier(supplier_level);
    for (size_t i = 0; i < out.base_tier_weights.size(); ++i) {
        // Tiers 0 and 1 take the high multiplier, tier 2 stays as it is, and tiers from 3 up take
        // the low one. Weights 10, 20, 30, 20 with multipliers 1.5 and 0.5 become 15, 30, 30, 10.
        // No rescaling is needed, because weighted_index rolls over whatever the sum is.
        if (i <= 1) {
            out.base_tier_weights[i] *= high;
        } else if (i >= 3) {
            out.base_tier_weights[i] *= low;
        }
    }
    // Bonuses are added to the chance rather than multiplied, and the clamp holds it within 0 to
    // 1: 0.9 plus 0.2 becomes 1. Cracks work the other way, with the discount subtracted and 0 as
    // the floor.
    out.seed_water_presence_chance =
        eng::clampf(out.seed_water_presence_chance + ItemConfig::supplier_seed_water_bonus(supplier_level), 0.0, 1.0);
    out.color_band_presence_chance =
        eng::clampf(out.color_band_presence_chance + ItemConfig::supplier_color_band_bonus(supplier_level), 0.0, 1.0);
    out.crack_presence_chance =
        eng::clampf(out.crack_presence_chance - ItemConfig::supplier_crack_discount(supplier_level), 0.0, 1.0);
    return out;
}

void StoneGenerator::_build_compatibility_arrays(StoneData& stone) {
    // Clearing first lets this be called again on the same stone without doubling entries.
    stone.jade_centers.clear();
    stone.jade_radii.clear();
    stone.crack_starts.clear();
    stone.crack_ends.clear();
    stone.crack_sizes.clear();
    for (const Layer& layer : stone.layers) {
        if (layer.is_crack()) {
            // A line needs two ends. Such a layer is left out of all three crack arrays, so equal
            // indexes keep describing the same crack, though they need not match the layer index.
            if (layer.value_points.size() < 2) continue;
            const eng::Vec3f& first = layer.value_points.front();
            const eng::Vec3f& last = layer.value_points.back();
            stone.crack_starts.push_back(eng::Vec2f(first.x, first.y));
            stone.crack_ends.push_back(eng::Vec2f(last.x, last.y));
            stone.crack_sizes.push_back(static_cast<int64_t>(layer.crack_size));
        } else {
            // Seed-water layers and colour bands both land here as a single circle; the detailed
            // value points are not used. At scale 1 the radius is 0.12.
            stone.jade_centers.push_back(layer.position_uv);
            stone.jade_radii.push_back(0.12 * layer.scale);
        }
    }
}

StoneLayerData::SeedSubtype StoneGenerator::_pick_seed_subtype(eng::RandomStream& rng, const StoneValueTuning& tuning) {
    // With weights 1 and 3, a roll of 0.8 gives BO and 1.5 gives NUO. If both weights are zero,
    // the 0.001 floor still leaves a valid range and the result is NUO.
    const double roll =
        rng.next_real(0.0, std::max(0.001, tuning.seed_water_bo_weight + tuning.seed_water_nuo_weight));
    return roll < tuning.seed_water_bo_weight ? Layer::SeedSubtype::BO : Layer::SeedSubtype::NUO;
}

void StoneGenerator::_emit_progress(const ProgressCallback& progress, double fraction, const std::string& message) {
    // The test is needed because calling an empty std::function throws.
    if (progress) progress(eng::clampf(fraction, 0.0, 1.0), message);
}

}  // namespace lm
