// The phases of a game day and the result phase. The values are what saves and the phase_changed
// signal carry (0 .. 6); SELL is 0 although it comes fourth in the day.
#pragma once

#include <cstdint>
#include <string>

namespace lm {

enum class Phase : int64_t {
    SELL = 0,
    BUY = 1,
    SCRATCH = 2,
    CRAFT = 3,
    ITEM_SHOP = 4,
    RENT = 5,
    RESULT = 6,
};

constexpr int64_t phase_value(Phase phase) { return static_cast<int64_t>(phase); }

// The title the phase is shown with ("" for a value outside the seven phases).
std::string phase_title(Phase phase);

}  // namespace lm
