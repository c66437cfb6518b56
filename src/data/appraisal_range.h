// A stone's raw appraisal as the screens show it: one point, or a min..max range when is_range holds.
#pragma once

#include <cstdint>

namespace lm {

class AppraisalRange {
public:
    int64_t min = 0;
    int64_t max = 0;
    int64_t point = 0;
    bool is_range = false;
};

}  // namespace lm
