// Scratch state and brush stamps of StoneData.
//
// Invariants kept by every operation here: a pixel is opened only where it is scratchable; per block,
// opened count <= total count; a block is in state 2 exactly when it has scratchable pixels and all
// are opened; total_revealed_value (and revealed_value) is the sum of the revealed blocks' values;
// fully_opened_block_count counts the blocks in state 2; each revealed crack count is its list's length.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/stone_data.h"
#include "engine/core/numbers.h"
#include "systems/runtime/stone_variant_mask_library.h"

namespace lm {

namespace {

constexpr int64_t GRID_W = GameConfig::SCRATCH_MASK_WIDTH;
constexpr int64_t GRID_H = GameConfig::SCRATCH_MASK_HEIGHT;
constexpr int64_t BLOCK = GameConfig::SCRATCH_BLOCK_SIZE;
constexpr int64_t BLOCKS_X = GameConfig::SCRATCH_BLOCKS_X;
constexpr uint32_t GENERATION_LIMIT = 1073741823u;  // 2^30 - 1
// Window bounds that keep the pixel arithmetic far from overflow; any larger brush or farther point
// covers the same (whole or empty) part of the grid.
constexpr int64_t MAX_PIXEL_RADIUS = int64_t{1} << 20;
constexpr int64_t MAX_PIXEL_CENTRE = int64_t{1} << 40;

// The half-pixel shift gives the middle of the pixel in uv space, where the grid spans 0 to 1 on
// both axes. On a grid 100 wide, column 0 lies at 0.005.
eng::Vec2f pixel_centre(int64_t x, int64_t y) {
    return {static_cast<float>((static_cast<double>(x) + 0.5) / GRID_W),
            static_cast<float>((static_cast<double>(y) + 0.5) / GRID_H)};
}

// Linear search, so a lookup costs time in proportion to the list's length.
bool contains(const std::vector<int64_t>& list, int64_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// ---- Set-up ---------------------------------------------------------------------------------------

void StoneData::initialize_scratch_runtime() {
    // Cleared before either path runs, because the early return below would otherwise leave a memo
    // from the previous scratch state marked as valid.
    _appraisal_memo.valid = false;
    if (StoneVariantMaskLibrary::apply_to_stone(*this)) return;
    _initialize_scratch_from_outline();
}

// Fallback for when the mask library does not apply. Uses assign instead of filling in place, so
// vectors of the wrong size are corrected too. Existing scratch progress is lost; block_stats and
// scratch_points are left alone.
void StoneData::_initialize_scratch_from_outline() {
    opened_mask.assign(SCRATCH_PIXEL_COUNT, 0);
    scratchable_mask.assign(SCRATCH_PIXEL_COUNT, 0);
    total_scratchable_pixels = 0;
    opened_pixel_count = 0;
    block_state.assign(SCRATCH_BLOCK_COUNT, 0);
    block_total_counts.assign(SCRATCH_BLOCK_COUNT, 0);
    block_opened_counts.assign(SCRATCH_BLOCK_COUNT, 0);
    // Without an outline the masks stay empty and no block gets pixels, so later stamps find
    // nothing to open.
    if (!outline_radii.empty()) {
        for (int64_t y = 0; y < GRID_H; ++y) {
            for (int64_t x = 0; x < GRID_W; ++x) {
                if (!_is_inside_outline(pixel_centre(x, y))) continue;
                scratchable_mask[_mask_index(x, y)] = 255;
                ++total_scratchable_pixels;
                // This total is what _try_reveal_block compares the opened count with. If BLOCK
                // were 8 and BLOCKS_X 16, pixel (20, 9) would belong to block 1 * 16 + 2 = 18.
                ++block_total_counts[(y / BLOCK) * BLOCKS_X + x / BLOCK];
            }
        }
    }
    // The derived totals must restart together with the masks, since reveals add to them step by
    // step and do not recount.
    opened_ratio = 0.0;
    revealed_value = 0.0;
    total_revealed_value = 0.0;
    fully_opened_block_count = 0;
    revealed_small_crack_refs.clear();
    revealed_big_crack_refs.clear();
    revealed_small_cracks = 0;
    revealed_big_cracks = 0;
}

// Compares sizes only, not contents. The stamping code indexes these five vectors without further
// checks and depends on this test.
bool StoneData::scratch_state_matches_grid() const {
    return static_cast<int64_t>(opened_mask.size()) == SCRATCH_PIXEL_COUNT &&
           static_cast<int64_t>(scratchable_mask.size()) == SCRATCH_PIXEL_COUNT &&
           static_cast<int64_t>(block_state.size()) == SCRATCH_BLOCK_COUNT &&
           static_cast<int64_t>(block_total_counts.size()) == SCRATCH_BLOCK_COUNT &&
           static_cast<int64_t>(block_opened_counts.size()) == SCRATCH_BLOCK_COUNT;
}

// A single vector of the wrong size is enough to set up the whole scratch state anew, which
// discards the opened pixels.
void StoneData::_ensure_scratch_runtime() {
    if (!scratch_state_matches_grid()) initialize_scratch_runtime();
}

int64_t StoneData::block_index_for_pixel(int64_t x, int64_t y) {
    return StoneVariantMaskLibrary::block_index_for_pixel(x, y);
}

// ---- Outline --------------------------------------------------------------------------------------

bool StoneData::_is_inside_outline(eng::Vec2f uv) const {
    // The margin's sign is exact: it is zero only on the outline itself.
    return !outline_radii.empty() && boundary_margin(uv) >= 0.0;
}

// Treats the radii as samples at equal angles around the full circle and interpolates linearly,
// with the last sample joined to the first. With 8 radii, an angle of -pi/8 gives -0.5, wrapped to
// 7.5, so the result is halfway between radii 7 and 0.
double StoneData::_outline_radius_at_angle(double angle) const {
    const int64_t n = static_cast<int64_t>(outline_radii.size());
    if (n == 0) return 0.0;
    double t = eng::posfmod(angle / (2.0 * std::numbers::pi) * static_cast<double>(n), static_cast<double>(n));
    // A non-finite angle falls back to the first radius; converting NaN to an integer below would
    // be undefined.
    if (!std::isfinite(t)) t = 0.0;
    const double base = std::floor(t);
    // The integer wrap also covers a t that rounding has pushed up to exactly n, which becomes
    // index 0.
    const int64_t a = eng::posmod(static_cast<int64_t>(base), n);
    const int64_t b = (a + 1) % n;
    const double f = t - base;
    return outline_radii[a] + (outline_radii[b] - outline_radii[a]) * f;
}

// ---- Block records and cracks ---------------------------------------------------------------------

const StoneBlockStats* StoneData::_block_record(int64_t block_index) const {
    // A null result means that the block has no record, and callers must test for it. The pointer
    // leads into block_stats, so it must not be kept across a resize of that vector.
    if (block_index < 0 || block_index >= static_cast<int64_t>(block_stats.size())) return nullptr;
    return &block_stats[block_index];
}

// Small and big refs are looked up in separate lists, so the same id in both stands for two
// separate cracks.
bool StoneData::_stats_has_unrevealed_crack_refs(const StoneBlockStats& stats) const {
    for (int64_t ref : stats.small_crack_refs)
        if (!contains(revealed_small_crack_refs, ref)) return true;
    for (int64_t ref : stats.big_crack_refs)
        if (!contains(revealed_big_crack_refs, ref)) return true;
    return false;
}

bool StoneData::_block_has_unrevealed_crack_refs(int64_t block_index) const {
    const StoneBlockStats* stats = _block_record(block_index);
    return stats && _stats_has_unrevealed_crack_refs(*stats);
}

// Wider than the candidate test of the potential breakdown: dou alone is enough here.
bool StoneData::_block_has_positive_material(int64_t block_index) const {
    const StoneBlockStats* stats = _block_record(block_index);
    return stats &&
           (stats->bo_count > 0 || stats->nuo_count > 0 || stats->dou_count > 0 || stats->color_band_count > 0);
}

// The return value tells whether the crack is new. Neighbouring blocks may list the same crack,
// and this check keeps it from being recorded twice. The counts are not touched, so callers must
// follow up with _sync_revealed_crack_counts.
bool StoneData::_append_revealed_crack_ref_id(int64_t ref_id, StoneLayerData::CrackSize crack_size) {
    auto& list = crack_size == StoneLayerData::CrackSize::SMALL ? revealed_small_crack_refs : revealed_big_crack_refs;
    if (contains(list, ref_id)) return false;
    list.push_back(ref_id);
    return true;
}

void StoneData::_sync_revealed_crack_counts() {
    revealed_small_cracks = static_cast<int64_t>(revealed_small_crack_refs.size());
    revealed_big_cracks = static_cast<int64_t>(revealed_big_crack_refs.size());
}

void StoneData::_collect_crack_ref_uv(int64_t ref_id, std::vector<eng::Vec2f>& out) const {
    // Ids from saves or packs may be negative or name nothing; both parts are range-checked.
    if (ref_id < 0) return;
    // An id packs layer * 1000 + point: 2005 is point 5 of layer 2. Points from 1000 on cannot be
    // named this way.
    const int64_t layer_index = ref_id / 1000;
    const int64_t point_index = ref_id % 1000;
    if (layer_index >= static_cast<int64_t>(layers.size())) return;
    const auto& points = layers[layer_index].value_points;
    if (point_index >= static_cast<int64_t>(points.size())) return;
    out.push_back({points[point_index].x, points[point_index].y});
}

// Moves a block from state 0 over 1 to 2 and returns true just on the step into 2.
// block_opened_counts must be up to date before the call. With reveal_block_cracks false, the
// caller records the cracks itself.
bool StoneData::_try_reveal_block(int64_t block_index, bool reveal_block_cracks) {
    if (block_index < 0 || block_index >= static_cast<int64_t>(block_state.size())) return false;
    // Keeps a finished block from adding its value a second time when force_open walks over the
    // whole grid.
    if (block_state[block_index] == 2) return false;
    const int64_t total =
        block_index < static_cast<int64_t>(block_total_counts.size()) ? block_total_counts[block_index] : 0;
    if (total <= 0) return false;
    const int64_t opened =
        block_index < static_cast<int64_t>(block_opened_counts.size()) ? block_opened_counts[block_index] : 0;
    if (opened < total) {
        if (block_state[block_index] == 0) block_state[block_index] = 1;
        return false;
    }
    block_state[block_index] = 2;
    const StoneBlockStats* stats = _block_record(block_index);
    // A block without a record still reaches state 2 and is counted as opened; it merely adds no
    // value.
    if (stats) total_revealed_value += stats->revealed_value;
    ++fully_opened_block_count;
    if (reveal_block_cracks && stats) {
        bool any_new = false;
        // The append must stand left of the ||. The other way round, the first new crack would
        // short-circuit the test and the remaining refs would not be recorded.
        for (int64_t ref : stats->small_crack_refs)
            any_new = _append_revealed_crack_ref_id(ref, StoneLayerData::CrackSize::SMALL) || any_new;
        for (int64_t ref : stats->big_crack_refs)
            any_new = _append_revealed_crack_ref_id(ref, StoneLayerData::CrackSize::BIG) || any_new;
        if (any_new) _sync_revealed_crack_counts();
    }
    revealed_value = total_revealed_value;
    return true;
}

void StoneData::_update_opened_ratio() {
    if (total_scratchable_pixels <= 0) {
        opened_ratio = 0.0;
        return;
    }
    opened_ratio = eng::clampf(static_cast<double>(opened_pixel_count) / static_cast<double>(total_scratchable_pixels),
                               0.0, 1.0);
}

// ---- Stamping -------------------------------------------------------------------------------------

void StoneData::_prepare_scratch_stamp_block_caches() {
    StampBlockCache& c = _stamp_cache;
    if (static_cast<int64_t>(c.touched_generation.size()) != SCRATCH_BLOCK_COUNT ||
        static_cast<int64_t>(c.material_generation.size()) != SCRATCH_BLOCK_COUNT ||
        static_cast<int64_t>(c.crack_generation.size()) != SCRATCH_BLOCK_COUNT ||
        static_cast<int64_t>(c.material_flag.size()) != SCRATCH_BLOCK_COUNT ||
        static_cast<int64_t>(c.crack_flag.size()) != SCRATCH_BLOCK_COUNT) {
        c.touched_generation.assign(SCRATCH_BLOCK_COUNT, 0);
        c.material_generation.assign(SCRATCH_BLOCK_COUNT, 0);
        c.crack_generation.assign(SCRATCH_BLOCK_COUNT, 0);
        c.material_flag.assign(SCRATCH_BLOCK_COUNT, 0);
        c.crack_flag.assign(SCRATCH_BLOCK_COUNT, 0);
    }
    ++c.generation;
    // Before the counter starts again at 1 the old marks must go, or an entry left from an earlier
    // generation 5 would look current when 5 comes round again. The flags can stay, as they are
    // read only after their mark has been renewed.
    if (c.generation >= GENERATION_LIMIT) {
        std::fill(c.touched_generation.begin(), c.touched_generation.end(), 0);
        std::fill(c.material_generation.begin(), c.material_generation.end(), 0);
        std::fill(c.crack_generation.begin(), c.crack_generation.end(), 0);
        c.generation = 1;
    }
    c.touched_blocks.clear();
}

// Opens the pixels under the brush first, then settles the touched blocks and their cracks, then
// the ratio, and last the automatic opening. Each stage reads what the one before has written, so
// the order matters.
ScratchStampResult StoneData::stamp_scratch_detailed(eng::Vec2f point, double radius, int64_t sample_limit) {
    ScratchStampResult result;
    result.centroid_uv = point;
    // A degenerate view transform can hand in NaN or infinity; such a stamp does nothing.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(radius)) return result;
    // Must precede the ratio test, because a new set-up resets opened_ratio.
    _ensure_scratch_runtime();
    if (opened_ratio >= 1.0) return result;

    const size_t m = static_cast<size_t>(eng::clampi(sample_limit, 0, 32));
    const double px = point.x;
    const double py = point.y;
    // This is just a search window in whole pixels; the distance test in uv space decides which
    // pixels are hit. A radius of 0.05 on a grid 256 wide gives 12.8, rounded up to 13.
    const int64_t pixel_radius = eng::clampi(
        std::max<int64_t>(1, eng::to_int64_saturating(std::ceil(radius * GRID_W))), 1, MAX_PIXEL_RADIUS);
    const int64_t cx = eng::clampi(eng::round_half_away(px * (GRID_W - 1)), -MAX_PIXEL_CENTRE, MAX_PIXEL_CENTRE);
    const int64_t cy = eng::clampi(eng::round_half_away(py * (GRID_H - 1)), -MAX_PIXEL_CENTRE, MAX_PIXEL_CENTRE);
    // Half-open ranges. For a brush far to the left both ends become 0 and the loop is empty; far
    // to the right one column is left over, which the distance test rejects.
    const int64_t col_begin = eng::clampi(cx - pixel_radius, 0, GRID_W - 1);
    const int64_t col_end = eng::clampi(cx + pixel_radius + 1, 0, GRID_W);
    const int64_t row_begin = eng::clampi(cy - pixel_radius, 0, GRID_H - 1);
    const int64_t row_end = eng::clampi(cy + pixel_radius + 1, 0, GRID_H);
    const double radius_sq = radius * radius;

    _prepare_scratch_stamp_block_caches();
    StampBlockCache& cache = _stamp_cache;
    const uint32_t gen = cache.generation;

    int64_t n = 0;
    double sum_x = 0.0;
    double sum_y = 0.0;
    for (int64_t y = row_begin; y < row_end; ++y) {
        const double vc = (static_cast<double>(y) + 0.5) / GRID_H;
        const double dv = vc - py;
        const double dv_sq = dv * dv;
        // The vertical distance alone is already too large, so no pixel of this row can be hit.
        if (dv_sq > radius_sq) continue;
        const int64_t row_offset = y * GRID_W;
        const int64_t block_row = (y / BLOCK) * BLOCKS_X;
        for (int64_t x = col_begin; x < col_end; ++x) {
            const double uc = (static_cast<double>(x) + 0.5) / GRID_W;
            const double du = uc - px;
            if (du * du + dv_sq > radius_sq) continue;
            const int64_t index = row_offset + x;
            // Skipping open pixels means that the counts and the centroid cover new pixels alone,
            // and that repeating the same stamp changes nothing.
            if (scratchable_mask[index] == 0 || opened_mask[index] != 0) continue;

            opened_mask[index] = 255;
            ++opened_pixel_count;
            const int64_t block = block_row + x / BLOCK;
            // Mask, pixel count and block count must change together, since the reveal step trusts
            // the counts and does not rescan the mask.
            ++block_opened_counts[block];
            if (cache.touched_generation[block] != gen) {
                cache.touched_generation[block] = gen;
                cache.touched_blocks.push_back(block);
            }
            // Runs once per block and stamp, at its first new pixel. No crack has been recorded by
            // this stamp yet, so the flag describes the state before it.
            if (cache.material_generation[block] != gen || cache.crack_generation[block] != gen) {
                const StoneBlockStats* stats = _block_record(block);
                cache.material_flag[block] = _block_has_positive_material(block) ? 1 : 0;
                cache.crack_flag[block] = stats && _stats_has_unrevealed_crack_refs(*stats) ? 1 : 0;
                cache.material_generation[block] = gen;
                cache.crack_generation[block] = gen;
            }
            const eng::Vec2f centre{static_cast<float>(uc), static_cast<float>(vc)};
            // Keeps the first m hits, unlike sample_uvs below, which ends up with the last m.
            if (cache.material_flag[block] != 0 && result.positive_uvs.size() < m) result.positive_uvs.push_back(centre);
            ++n;
            sum_x += uc;
            sum_y += vc;
            if (m > 0) {
                // Acts as a ring once full. With m = 4 the fifth pixel (n = 5) overwrites slot 0,
                // so the samples are not in scan order afterwards. The m > 0 test also protects
                // the modulo.
                if (result.sample_uvs.size() < m)
                    result.sample_uvs.push_back(centre);
                else
                    result.sample_uvs[static_cast<size_t>(n - 1) % m] = centre;
            }
        }
    }
    if (n == 0) return result;

    // Recorded after the early return, so stamps that opened nothing leave no entry.
    scratch_points.push_back({point.x, point.y, static_cast<float>(radius)});

    bool any_new_crack = false;
    for (int64_t block : cache.touched_blocks) {
        // Passes false because cracks are handled below: touching a block is enough to reveal
        // them, even if it is not fully open, and their positions have to reach crack_uvs. If the
        // call recorded them, the appends below would find nothing new.
        if (_try_reveal_block(block, false)) result.revealed_blocks.push_back(block);
        if (cache.crack_flag[block] == 0) continue;
        const StoneBlockStats* stats = _block_record(block);
        if (!stats) continue;
        for (int64_t ref : stats->small_crack_refs) {
            // Two touched blocks can both be flagged for the same crack; the second append fails
            // and its position is not reported twice.
            if (!_append_revealed_crack_ref_id(ref, StoneLayerData::CrackSize::SMALL)) continue;
            any_new_crack = true;
            _collect_crack_ref_uv(ref, result.crack_uvs);
        }
        for (int64_t ref : stats->big_crack_refs) {
            if (!_append_revealed_crack_ref_id(ref, StoneLayerData::CrackSize::BIG)) continue;
            any_new_crack = true;
            _collect_crack_ref_uv(ref, result.crack_uvs);
        }
    }
    if (any_new_crack) _sync_revealed_crack_counts();
    _update_opened_ratio();

    result.changed = true;
    result.opened_pixels = n;
    result.centroid_uv = {static_cast<float>(sum_x / static_cast<double>(n)),
                          static_cast<float>(sum_y / static_cast<double>(n))};

    // Whatever force_open adds is not in the result, which describes the brush's own pixels,
    // blocks and cracks. Afterwards the ratio is 1 and further stamps return early.
    if (opened_ratio >= _value_tuning().auto_open_ratio) force_open();
    return result;
}

// A limit of 0 leaves sample_uvs and positive_uvs empty; the scratch state changes just the same.
bool StoneData::stamp_scratch_at(eng::Vec2f point, double radius) {
    return stamp_scratch_detailed(point, radius, 0).changed;
}

void StoneData::add_scratch_point(eng::Vec2f point, double radius) { stamp_scratch_detailed(point, radius, 0); }

void StoneData::force_open() {
    _ensure_scratch_runtime();
    for (int64_t i = 0; i < SCRATCH_PIXEL_COUNT; ++i)
        if (scratchable_mask[i] != 0) opened_mask[i] = 255;
    opened_pixel_count = total_scratchable_pixels;
    for (int64_t block = 0; block < SCRATCH_BLOCK_COUNT; ++block) {
        // The count has to be full before the call, or the block would stop at state 1. Blocks
        // already in state 2 are turned away there, so their value is not added again.
        block_opened_counts[block] = block_total_counts[block];
        _try_reveal_block(block, true);
    }
    // Set directly instead of being computed, so a stone without scratchable pixels also ends at
    // 1, where _update_opened_ratio would give 0.
    opened_ratio = 1.0;
    revealed_value = total_revealed_value;
}

}  // namespace lm
