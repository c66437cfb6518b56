// A shop item definition: plain data read by the shop item rules and the daily shop roll.
#pragma once

#include <cstdint>
#include <string>

namespace lm {

class RogueItemDef {
public:
    std::string item_id;
    std::string display_name;
    std::string description;
    int64_t base_price = 0;

    // Sets the four fields from the arguments unchanged, without checks.
    static RogueItemDef create(const std::string& item_id, const std::string& display_name,
                               const std::string& description, int64_t base_price) {
        RogueItemDef d;
        d.item_id = item_id;
        d.display_name = display_name;
        d.description = description;
        d.base_price = base_price;
        return d;
    }
};

}  // namespace lm
