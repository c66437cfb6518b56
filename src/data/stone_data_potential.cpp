// Processing potential of StoneData: judges from the revealed blocks alone how rich, how compact and
// how cracked the jade is that a mould could cover, and estimates the jewelry yield from it.
#include <algorithm>
#include <cmath>
#include <deque>

#include "data/stone_data.h"
#include "engine/core/numbers.h"

namespace lm {

namespace {

// Blocks are stored row by row: block (bx, by) has index by * BLOCKS_X + bx. The neighbour and
// window passes below rely on that layout.
constexpr int64_t BLOCKS_X = GameConfig::SCRATCH_BLOCKS_X;
constexpr int64_t BLOCKS_Y = GameConfig::SCRATCH_BLOCKS_Y;

// The two seed tests are nested: a bo or nuo block passes both, a block with dou alone passes just
// any_seed. A high-seed block therefore feeds two coverages and counts under two weights in the
// material.
bool high_seed(const StoneBlockStats& s) { return s.bo_count > 0 || s.nuo_count > 0; }
bool any_seed(const StoneBlockStats& s) { return high_seed(s) || s.dou_count > 0; }
bool any_color(const StoneBlockStats& s) { return s.color_band_count > 0; }

}  // namespace

// Works in passes: count the blocks, turn the counts into shares, measure how tightly the
// candidates sit together, measure the cracks on and around them, then multiply the factors.
// Nothing is cached, so a second call repeats all of it.
ProcessingPotentialBreakdown StoneData::processing_potential_breakdown() const {
    const StoneValueTuning& t = _value_tuning();
    ProcessingPotentialBreakdown out;

    // Counted blocks: revealed, with a record and scratchable pixels (a block past the pixel counts
    // counts too). Window blocks (for the local density) need only be revealed with pixels.
    const int64_t limit = static_cast<int64_t>(std::min(block_state.size(), block_stats.size()));
    // The flags span the whole grid even when block_state or block_stats is shorter, so a grid
    // index can be looked up without a size check. Candidates are a subset of the counted blocks,
    // and those of the window blocks, which keeps the density at or below 1.
    std::vector<uint8_t> counted(SCRATCH_BLOCK_COUNT, 0);
    std::vector<uint8_t> candidate(SCRATCH_BLOCK_COUNT, 0);
    std::vector<uint8_t> window_block(SCRATCH_BLOCK_COUNT, 0);
    auto has_pixels = [this](int64_t i) {
        return i >= static_cast<int64_t>(block_total_counts.size()) || block_total_counts[i] > 0;
    };
    for (int64_t i = 0; i < std::min<int64_t>(SCRATCH_BLOCK_COUNT, static_cast<int64_t>(block_state.size())); ++i)
        window_block[i] = block_state[i] == 2 && has_pixels(i) ? 1 : 0;

    int64_t n = 0, high = 0, seeds = 0, colors = 0, blanks = 0, candidates = 0;
    double revealed_total = 0.0;
    std::vector<int64_t> candidate_list;
    for (int64_t i = 0; i < std::min<int64_t>(limit, SCRATCH_BLOCK_COUNT); ++i) {
        if (block_state[i] != 2 || !has_pixels(i)) continue;
        const StoneBlockStats& s = block_stats[i];
        counted[i] = 1;
        ++n;
        revealed_total += s.revealed_value;
        const bool h = high_seed(s), sd = any_seed(s), c = any_color(s);
        if (h) ++high;
        if (sd) ++seeds;
        if (c) ++colors;
        // A dou-only block is neither blank nor a candidate. With 10 counted blocks, 2 holding
        // only bo, 3 only dou, 1 only colour and 4 nothing, the shares are high 0.2, seed 0.5,
        // colour 0.1 and blank 0.4, with 3 candidates.
        if (!sd && !c) ++blanks;
        if (h || c) {
            candidate[i] = 1;
            candidate_list.push_back(i);
            ++candidates;
        }
    }
    // The shares below divide by n, so with nothing counted the default breakdown goes back before
    // has_details is set.
    if (n == 0) return out;

    const double nd = static_cast<double>(n);
    out.has_details = true;
    out.opened_blocks = n;
    out.candidate_blocks = candidates;
    out.revealed_total_value = revealed_total;
    out.high_seed_coverage = static_cast<double>(high) / nd;
    out.seed_coverage = static_cast<double>(seeds) / nd;
    out.color_coverage = static_cast<double>(colors) / nd;
    out.blank_coverage = static_cast<double>(blanks) / nd;
    // Average value per counted block, measured against the average that earns full marks: 600
    // over 10 blocks with a full value of 120 gives 0.5.
    out.avg_value_norm = eng::clampf(revealed_total / nd / t.processing_avg_value_full, 0.0, 1.0);
    out.base_score = t.processing_blank_base_score(base_tier);
    // Blank blocks are subtracted, so the sum can fall below zero; the clamp stops it at 0, which
    // also makes the final score 0.
    out.material = eng::clampf(out.high_seed_coverage * t.processing_material_high_seed_weight +
                                   out.seed_coverage * t.processing_material_seed_weight +
                                   out.color_coverage * t.processing_material_color_weight +
                                   out.avg_value_norm * t.processing_material_avg_value_weight +
                                   out.base_score * t.processing_material_base_weight -
                                   out.blank_coverage * t.processing_material_blank_penalty,
                               0.0, 1.0);

    // Visits the up to eight surrounding blocks, the block itself excluded. Passing on counted
    // blocks alone also guarantees that j has a record, which the crack pass needs when it indexes
    // block_stats[j].
    auto for_each_neighbor = [&counted](int64_t i, auto&& fn) {
        const int64_t bx = i % BLOCKS_X, by = i / BLOCKS_X;
        for (int64_t y = by - 1; y <= by + 1; ++y) {
            for (int64_t x = bx - 1; x <= bx + 1; ++x) {
                // The range test must come before the index is formed: x = -1 would otherwise land
                // on the last block of the row above.
                if ((x == bx && y == by) || x < 0 || y < 0 || x >= BLOCKS_X || y >= BLOCKS_Y) continue;
                const int64_t j = y * BLOCKS_X + x;
                if (counted[j]) fn(j);
            }
        }
    };

    // The ratios inside divide by the candidate count; without candidates these fields keep their
    // defaults.
    if (candidates > 0) {
        const double cd = static_cast<double>(candidates);
        out.candidate_coverage = cd / nd;

        double best_density = 0.0;
        // Slides a 5x5 window, cut off at the grid edge, over the candidates and keeps the best
        // share. 6 candidates among 8 revealed blocks give 0.75, so one dense spot counts even if
        // the rest of the stone is poor.
        for (int64_t i : candidate_list) {
            const int64_t bx = i % BLOCKS_X, by = i / BLOCKS_X;
            int64_t in_window = 0, cand_in_window = 0;
            for (int64_t y = std::max<int64_t>(0, by - 2); y <= std::min<int64_t>(BLOCKS_Y - 1, by + 2); ++y) {
                for (int64_t x = std::max<int64_t>(0, bx - 2); x <= std::min<int64_t>(BLOCKS_X - 1, bx + 2); ++x) {
                    const int64_t j = y * BLOCKS_X + x;
                    if (window_block[j]) ++in_window;
                    if (candidate[j]) ++cand_in_window;
                }
            }
            if (in_window > 0)
                best_density = std::max(best_density, static_cast<double>(cand_in_window) / static_cast<double>(in_window));
        }
        out.local_candidate_density = best_density;

        // Flood fill over candidates that touch by side or corner. A block is marked as seen when
        // it is queued, not when it is taken out, so it cannot enter the queue twice and inflate
        // the cluster size.
        std::vector<uint8_t> seen(SCRATCH_BLOCK_COUNT, 0);
        int64_t largest = 0;
        std::deque<int64_t> queue;
        for (int64_t start : candidate_list) {
            if (seen[start]) continue;
            seen[start] = 1;
            queue.push_back(start);
            int64_t size = 0;
            while (!queue.empty()) {
                const int64_t i = queue.front();
                queue.pop_front();
                ++size;
                for_each_neighbor(i, [&](int64_t j) {
                    if (candidate[j] && !seen[j]) {
                        seen[j] = 1;
                        queue.push_back(j);
                    }
                });
            }
            largest = std::max(largest, size);
        }
        // The cluster is measured against all counted blocks, not against the candidates: 4 joined
        // blocks out of 25 give 0.16.
        out.largest_candidate_cluster_ratio = static_cast<double>(largest) / nd;
        // The square root lifts small clusters (0.16 becomes 0.4). Plain coverage is the lower
        // bound, so widely spread candidates are not rated below their share.
        out.spatial = eng::clampf(
            std::max(out.candidate_coverage,
                     out.local_candidate_density * t.processing_spatial_density_weight +
                         std::sqrt(eng::clampf(out.largest_candidate_cluster_ratio, 0.0, 1.0)) *
                             t.processing_spatial_cluster_weight),
            0.0, 1.0);

        // These count candidates, not cracks: several refs in one block add 1, and one crack
        // listed in three candidates adds 3. A block with both sizes counts in both.
        int64_t big_on = 0, small_on = 0, big_near = 0, small_near = 0;
        for (int64_t i : candidate_list) {
            const StoneBlockStats& s = block_stats[i];
            if (!s.big_crack_refs.empty()) ++big_on;
            if (!s.small_crack_refs.empty()) ++small_on;
            bool near_big = false, near_small = false;
            for_each_neighbor(i, [&](int64_t j) {
                near_big = near_big || !block_stats[j].big_crack_refs.empty();
                near_small = near_small || !block_stats[j].small_crack_refs.empty();
            });
            if (near_big) ++big_near;
            if (near_small) ++small_near;
        }
        out.big_on_ratio = static_cast<double>(big_on) / cd;
        out.small_on_ratio = static_cast<double>(small_on) / cd;
        out.big_neighbor_ratio = static_cast<double>(big_near) / cd;
        out.small_neighbor_ratio = static_cast<double>(small_near) / cd;
    }

    // The ratios look at candidates, while the last two terms charge for cracks revealed anywhere
    // on the stone. Negative counts are cut to 0 so that they cannot raise the result, and the
    // floor limits how far cracks can pull it down.
    out.integrity = eng::clampf(1.0 - out.big_on_ratio * t.processing_big_crack_on_candidate_penalty -
                                    out.small_on_ratio * t.processing_small_crack_on_candidate_penalty -
                                    out.big_neighbor_ratio * t.processing_big_crack_neighbor_candidate_penalty -
                                    out.small_neighbor_ratio * t.processing_small_crack_neighbor_candidate_penalty -
                                    static_cast<double>(std::max<int64_t>(0, revealed_big_cracks)) *
                                        t.processing_revealed_big_crack_penalty -
                                    static_cast<double>(std::max<int64_t>(0, revealed_small_cracks)) *
                                        t.processing_revealed_small_crack_penalty,
                                t.processing_integrity_floor, 1.0);
    // Rises with the square root of the opened share, so early scratching adds the most. With a
    // minimum of 0.4 and a quarter opened: 0.4 + 0.6 * 0.5 = 0.7.
    out.confidence = eng::clampf(t.processing_confidence_min + (1.0 - t.processing_confidence_min) *
                                                                   std::sqrt(eng::clampf(opened_ratio, 0.0, 1.0)),
                                 0.0, 1.0);
    // Being a product, the score cannot make up for one weak factor with another: 0.8 * 0.5 * 0.9
    // * 0.7 is about 0.25.
    out.score = eng::clampf(out.material * out.spatial * out.integrity * out.confidence, 0.0, 1.0);
    return out;
}

double StoneData::processing_potential_score() const { return processing_potential_breakdown().score; }

// Integrity 1 gives 0.8 and 0.5 gives 0.4; anything under 0.1 ends at 0.08, so a badly cracked
// stone still keeps a small share.
double StoneData::_craft_appraisal_coverage_fraction(double integrity) const {
    return eng::clampf(0.8 * eng::clampf(integrity, 0.0, 1.0), 0.08, 0.8);
}

int64_t StoneData::estimated_craft_appraisal_value(int64_t max_pieces) const {
    if (max_pieces <= 0) return 0;
    const ProcessingPotentialBreakdown b = processing_potential_breakdown();
    if (!b.has_details || b.revealed_total_value <= 0.0) return 0;
    const double fraction = _craft_appraisal_coverage_fraction(b.integrity);
    const double multiplier = std::max(0.0, _value_tuning().processing_craft_appraisal_multiplier);
    double estimate = 0.0;
    // Without candidates there is no craft or piece bonus, so max_pieces makes no difference
    // beyond being positive.
    if (b.candidate_blocks <= 0) {
        estimate = b.revealed_total_value * fraction * (0.85 + 0.15 * b.confidence) * multiplier;
    } else {
        // Runs from 1 with all shares at 0 to 16 with all at 1.
        const double material_amp = 1.0 + b.high_seed_coverage * 6.0 + b.seed_coverage * 2.0 + b.color_coverage * 3.0 +
                                    b.avg_value_norm * 4.0;
        const double craft_amp = 2.5 + material_amp + b.spatial * 3.5 +
                                 std::sqrt(eng::clampf(b.largest_candidate_cluster_ratio, 0.0, 1.0)) * 2.0;
        // One piece gives 1.0, two 1.35, three or more 1.7.
        const double piece_factor = 1.0 + 0.35 * static_cast<double>(eng::clampi(max_pieces, 1, 3) - 1);
        // Example with multiplier 1: total 1000, fraction 0.4, craft_amp 10, two pieces and
        // confidence 0.6 give 1000 * 0.4 * 10 * 1.35 * 0.82 = 4428.
        estimate = b.revealed_total_value * fraction * craft_amp * piece_factor * (0.55 + 0.45 * b.confidence) *
                   multiplier;
    }
    return std::max<int64_t>(0, eng::round_half_away(estimate));
}

}  // namespace lm
