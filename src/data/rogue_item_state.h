// An item owned in a run, with its level (1 on a new state).
#pragma once

#include <cstdint>
#include <string>

namespace lm {

class RogueItemState {
public:
    std::string item_id;
    std::string display_name;
    std::string description;
    int64_t level = 1;
    int64_t base_price = 0;
};

}  // namespace lm
