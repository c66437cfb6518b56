// The full evaluation of a mould placed on a stone: whether it fits, what the jade under it is worth, the
// crack points under it with their price factor, and its material quality and perfect scores. Stored into
// the mould by CraftShapeData::apply_evaluation; production and the craft status read it there.
#pragma once

#include <cstdint>
#include <string>

namespace lm {

class CraftShapeEvaluation {
public:
    bool valid = false;
    std::string reason;          // "" when valid, else one of the CraftShapeData fit reasons
    double region_value = 0.0;   // 0 when missing, outside the shell or overlapping
    int64_t small_crack_points = 0;  // samples on at least one small crack layer
    int64_t big_crack_points = 0;    // samples on at least one big crack layer
    double crack_penalty = 1.0;      // price factor from the crack points
    // Quality over the perfect samples; 0 in every invalid evaluation and in the fast form.
    double quality_score = 0.0;  // 0..1
    double perfect_score = 0.0;  // 0..1
    double perfect_multiplier = 1.0;
    double seed_coverage = 0.0;
    double high_seed_coverage = 0.0;
    double bo_coverage = 0.0;
    double color_coverage = 0.0;
    double blank_coverage = 0.0;
};

}  // namespace lm
