/*
 * Builds each stone in three passes: the normal generator makes a complete stone from a fixed
 * seed, its layers are thrown away for a hand-placed layout, and everything derived from layers is
 * worked out again. The order matters, because the value pass reads the layers and counters that
 * the layout pass leaves behind. One tuning copy serves both the generator and the value pass. The
 * guardrails then move the finished stones into the run state and adjust its money and customer
 * numbers. No state is kept between calls.
 */
#include "systems/runtime/tutorial_stones.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/numbers.h"
#include "engine/core/random_stream.h"
#include "systems/runtime/jade_color_profile.h"
#include "systems/runtime/stone_generator.h"
#include "systems/runtime/stone_value_config.h"

namespace lm {

namespace {

// A layer centre in the stone's UV space. It is a plain literal type so that the tables below can
// be constexpr.
struct LayerSpot {
    float u;
    float v;
};

// The table length sets the number of seed layers: six here, whatever count the tuning gave the
// generated layers.
constexpr std::array<LayerSpot, 6> SEED_SPOTS = {{{0.5f, 0.48f}, {0.36f, 0.4f}, {0.63f, 0.4f},
                                                  {0.4f, 0.61f}, {0.6f, 0.62f}, {0.5f, 0.72f}}};
// Order matters: the position in the table also sets rotation, stamp, sprite and size, and the
// first five entries get the large scale.
constexpr std::array<LayerSpot, 8> COLOR_SPOTS = {{{0.5f, 0.5f}, {0.34f, 0.53f}, {0.66f, 0.53f}, {0.48f, 0.35f},
                                                   {0.52f, 0.68f}, {0.28f, 0.66f}, {0.72f, 0.38f}, {0.5f, 0.78f}}};
constexpr double SEED_SCALE = 1.18;
// Radians added per layer, so equal stamps do not all lie at the same angle: layer 3 is turned by
// 3 * 0.47 = 1.41.
constexpr double SEED_ROTATION_STEP = 0.47;
constexpr double COLOR_ROTATION_START = 0.35;
constexpr double COLOR_ROTATION_STEP = 0.58;
constexpr double COLOR_SCALE_LARGE = 1.26;  // the first five bands
constexpr double COLOR_SCALE_SMALL = 1.12;
constexpr int64_t VALUE_SEED_OFFSET = 20260615;

// A value point packs its UV centre into x and y and its radius into z.
eng::Vec3f point(eng::Vec2f uv, double radius) { return {uv.x, uv.y, static_cast<float>(radius)}; }

// Adds in double and narrows once at the end. The result may lie outside the allowed area, so
// callers pass it through _clamp_uv.
eng::Vec2f offset(eng::Vec2f p, double du, double dv) {
    return {static_cast<float>(p.x + du), static_cast<float>(p.y + dv)};
}

}  // namespace

std::vector<StoneData> TutorialStones::stones() {
    std::vector<StoneData> out;
    out.push_back(premium_stone(COLLECTOR_STONE_SEED, 0, "顶级满绿藏家料", 120, 18000.0));
    out.push_back(premium_stone(CRAFT_STONE_SEED, 1, "顶级满绿无事牌料", 160, 26000.0));
    return out;
}

// Works on a local copy, so the edits below do not reach the shared current tuning, which must
// exist because it is dereferenced unchecked.
StoneValueTuning TutorialStones::premium_tuning() {
    StoneValueTuning tuning = StoneValueConfig::current_tuning()->duplicate_runtime();
    tuning.seed_water_presence_chance = 1.0;
    tuning.color_band_presence_chance = 1.0;
    tuning.crack_presence_chance = 0.0;
    // Equal minimum and maximum leave no spread in the count, while the chance of 1.0 above makes
    // the feature certain to be present.
    tuning.seed_water_min_count = 5;
    tuning.seed_water_max_count = 5;
    tuning.color_band_min_count = 5;
    tuning.color_band_max_count = 5;
    tuning.crack_min_count = 0;
    tuning.crack_max_count = 0;
    // Only the first choice keeps a weight, so a weighted pick has nothing else to land on.
    tuning.seed_water_bo_weight = 100.0;
    tuning.seed_water_nuo_weight = 0.0;
    tuning.tier_dou_weights = {0.0, 0.0, 0.0, 0.0, 0.0};
    tuning.base_tier_weights = {100.0, 0.0, 0.0, 0.0, 0.0};
    // Raises a low scale but keeps a higher one: 1.0 becomes 1.1, while 1.3 stays.
    tuning.base_scale_bo = std::max(tuning.base_scale_bo, 1.1);
    tuning.base_scale_se = std::max(tuning.base_scale_se, 0.92);
    return tuning;
}

StoneData TutorialStones::premium_stone(int64_t stone_seed, int64_t generator_index, const std::string& display_name,
                                        int64_t purchase_price, double true_value_floor) {
    const StoneValueTuning tuning = premium_tuning();
    JadeColorProfile profile;
    profile.id = COLOR_PROFILE_ID;
    profile.weight = 1.0;
    // The profile list has a single entry, so the generator is offered no other colour. The layers
    // it makes are dropped below, but the stone's other generated fields remain.
    StoneData stone = StoneGenerator::generate_stone(stone_seed, generator_index, &tuning, {profile});
    stone.display_name = display_name;
    stone.color_profile_id = COLOR_PROFILE_ID;
    // Tier and variant are set outright after generation, so they do not depend on what the
    // generator drew. Index 0 gives variant 0 and index 1 gives variant 1.
    stone.base_tier = 0;
    stone.base_variant = eng::posmod(generator_index, 2);
    _replace_full_green_layers(stone);
    _rebuild_values(stone, tuning, purchase_price, true_value_floor);
    return stone;
}

void TutorialStones::apply_first_day_guardrails(RunState& state) {
    state.generated_stones.clear();
    // Each stone is moved out of the temporary list into its own shared object. List order becomes
    // market order, so the collector stone must stay first.
    for (StoneData& stone : stones()) state.generated_stones.push_back(std::make_shared<StoneData>(std::move(stone)));
    state.cash = std::max(state.cash, GUARDRAIL_MIN_CASH);
    state.rent_due = GUARDRAIL_RENT_DUE;
    // Remaining visits are raised first, because the next line uses them to keep today's total
    // from falling below what is left: 0 remaining of 0 becomes 1 of 1.
    state.customer_visits_remaining = std::max<int64_t>(state.customer_visits_remaining, 1);
    state.customer_visits_today = std::max(state.customer_visits_today, state.customer_visits_remaining);
    state.shop_items.clear();
}

// ---- Full-green layout ---------------------------------------------------------------------------

void TutorialStones::_replace_full_green_layers(StoneData& stone) {
    // The counters must go back to zero together with the layers, since the add helpers only
    // increment them. Afterwards bo_count is 6 and color_band_count is 8, and the other counts
    // stay 0.
    stone.layers.clear();
    stone.bo_count = 0;
    stone.nuo_count = 0;
    stone.dou_count = 0;
    stone.color_band_count = 0;
    stone.small_crack_count = 0;
    stone.big_crack_count = 0;
    for (size_t i = 0; i < SEED_SPOTS.size(); ++i) {
        const auto index = static_cast<int64_t>(i);
        _add_seed_layer(stone, {SEED_SPOTS[i].u, SEED_SPOTS[i].v}, static_cast<double>(index) * SEED_ROTATION_STEP,
                        SEED_SCALE, index);
    }
    for (size_t i = 0; i < COLOR_SPOTS.size(); ++i) {
        const auto index = static_cast<int64_t>(i);
        _add_color_layer(stone, {COLOR_SPOTS[i].u, COLOR_SPOTS[i].v},
                         COLOR_ROTATION_START + static_cast<double>(index) * COLOR_ROTATION_STEP,
                         index < 5 ? COLOR_SCALE_LARGE : COLOR_SCALE_SMALL, index);
    }
}

void TutorialStones::_add_seed_layer(StoneData& stone, eng::Vec2f position, double rotation, double scale,
                                     int64_t index) {
    StoneLayerData layer;
    layer.layout_type = StoneLayerData::LayoutType::SEED_WATER;
    layer.subtype = StoneLayerData::SeedSubtype::BO;
    // Seed layers use stamps 0 to 3, so the six of them get 0, 1, 2, 3, 0, 1. Colour bands start
    // at 4 and never share a stamp with them.
    layer.stamp_id = eng::posmod(index, 4);
    layer.sprite_index = eng::posmod(index, 8);
    layer.position_uv = position;
    layer.rotation = rotation;
    layer.scale = scale;
    layer.value_points = _blob_value_points(position, scale);
    stone.layers.push_back(std::move(layer));
    stone.bo_count += 1;
}

void TutorialStones::_add_color_layer(StoneData& stone, eng::Vec2f position, double rotation, double scale,
                                      int64_t index) {
    StoneLayerData layer;
    layer.layout_type = StoneLayerData::LayoutType::COLOR_BAND;
    // Not wrapped, unlike the seed stamps: eight bands take stamps 4 to 11, so a longer colour
    // table would use higher ids.
    layer.stamp_id = 4 + index;
    layer.sprite_index = eng::posmod(index, 8);
    layer.position_uv = position;
    layer.rotation = rotation;
    layer.scale = scale;
    layer.value_points = _band_value_points(position, rotation, scale);
    stone.layers.push_back(std::move(layer));
    stone.color_band_count += 1;
}

// Covers a round blob with five overlapping circles: a full-size one at the centre and four
// slightly smaller ones beside it. At scale 1.18 the centre radius is 0.105 * 1.18 = 0.1239, and
// the side circles sit 0.0649 away in u or 0.059 in v. The centre is not clamped, so the caller's
// position must already be in range.
std::vector<eng::Vec3f> TutorialStones::_blob_value_points(eng::Vec2f position, double scale) {
    const double radius = 0.105 * scale;
    std::vector<eng::Vec3f> points = {point(position, radius)};
    constexpr std::array<std::array<double, 2>, 4> OFFSETS = {{{0.055, 0.0}, {-0.055, 0.0}, {0.0, 0.05}, {0.0, -0.05}}};
    for (const auto& o : OFFSETS) {
        points.push_back(point(_clamp_uv(offset(position, o[0] * scale, o[1] * scale)), radius * 0.86));
    }
    return points;
}

// Covers an elongated, rotated band with nine equal circles. The vector d runs along the band, and
// n is d turned by a quarter turn and shortened to 0.62 of its length. At rotation 0.35 and scale
// 1.26, d is about (0.189, 0.069), n about (-0.043, 0.117) and the radius 0.1197.
std::vector<eng::Vec3f> TutorialStones::_band_value_points(eng::Vec2f position, double rotation, double scale) {
    const double du = std::cos(rotation) * 0.16 * scale;
    const double dv = std::sin(rotation) * 0.16 * scale;
    const double nu = -dv * 0.62;
    const double nv = du * 0.62;
    const double radius = 0.095 * scale;
    // p − d, p, p + d, p − n, p + n, then the four corners of d ± 0.7 n.
    const std::array<std::array<double, 2>, 9> steps = {{{-du, -dv},
                                                        {0.0, 0.0},
                                                        {du, dv},
                                                        {-nu, -nv},
                                                        {nu, nv},
                                                        {-du - 0.7 * nu, -dv - 0.7 * nv},
                                                        {du + 0.7 * nu, dv + 0.7 * nv},
                                                        {-du + 0.7 * nu, -dv + 0.7 * nv},
                                                        {du - 0.7 * nu, dv - 0.7 * nv}}};
    std::vector<eng::Vec3f> points;
    points.reserve(steps.size());
    // Points near the rim are pulled in rather than dropped, so there are always nine. The band at
    // u 0.28 reaches about 0.102 at one end, which becomes 0.12.
    for (const auto& s : steps) points.push_back(point(_clamp_uv(offset(position, s[0], s[1])), radius));
    return points;
}

// Keeps u within 0.12 to 0.88 and v within 0.14 to 0.86. Each axis is limited on its own, so a
// point can slide along the border but not leave the box.
eng::Vec2f TutorialStones::_clamp_uv(eng::Vec2f uv) {
    return {static_cast<float>(eng::clampf(uv.x, 0.12, 0.88)), static_cast<float>(eng::clampf(uv.y, 0.14, 0.86))};
}

// ---- Values --------------------------------------------------------------------------------------

void TutorialStones::_rebuild_values(StoneData& stone, const StoneValueTuning& tuning, int64_t purchase_price,
                                     double true_value_floor) {
    // These run after the layers are replaced; otherwise the arrays and block totals would still
    // describe the generated layers.
    StoneGenerator::_build_compatibility_arrays(stone);
    StoneGenerator::_build_block_stats(stone, tuning);
    // Seeded from the stone's own seed plus a fixed offset, so the value draws repeat on every
    // call.
    eng::RandomStream rng(eng::wrap_add(stone.seed, VALUE_SEED_OFFSET));
    StoneGenerator::_calculate_values(stone, rng, tuning);
    // Price, floor and appraisal come after the calculation so that nothing it writes can replace
    // them.
    stone.purchase_price = purchase_price;
    stone.true_value = std::max(stone.true_value, true_value_floor);
    stone.appraised = true;
    // The range follows the floor and not the calculated value, so it is known in advance: a floor
    // of 18000 gives 14760 to 19440.
    stone.appraisal_min_value = eng::round_half_away(true_value_floor * 0.82);
    stone.appraisal_max_value = eng::round_half_away(true_value_floor * 1.08);
    stone.initialize_scratch_runtime();
}

}  // namespace lm
