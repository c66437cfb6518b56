// How well a partly opened stone's revealed blocks would cut into jewelry: material richness, how
// compact the good blocks lie, how cracks cut into them, and how much of the stone is known.
#pragma once

#include <cstdint>

namespace lm {

class ProcessingPotentialBreakdown {
public:
    // Always present, each 0..1.
    double score = 0.0;
    double material = 0.0;
    double spatial = 0.0;
    double integrity = 0.0;
    double confidence = 0.0;

    // Present only when at least one revealed block counted (has_details).
    bool has_details = false;
    int64_t opened_blocks = 0;
    int64_t candidate_blocks = 0;
    double revealed_total_value = 0.0;
    double high_seed_coverage = 0.0;
    double seed_coverage = 0.0;
    double color_coverage = 0.0;
    double blank_coverage = 0.0;
    double avg_value_norm = 0.0;
    double base_score = 0.0;
    double candidate_coverage = 0.0;
    double local_candidate_density = 0.0;
    double largest_candidate_cluster_ratio = 0.0;
    double big_on_ratio = 0.0;
    double small_on_ratio = 0.0;
    double big_neighbor_ratio = 0.0;
    double small_neighbor_ratio = 0.0;
};

}  // namespace lm
