// The short verdict of a mould's fit-only evaluation: whether it fits and, when not, why. Made while a
// mould is dragged or slid; the full verdict with values is CraftShapeEvaluation.
#pragma once

#include <string>

namespace lm {

class CraftFitResult {
public:
    bool valid = false;
    std::string reason;  // "" when valid, else one of the CraftShapeData fit reasons
};

}  // namespace lm
