// Whether and for how much the selected stone can be produced: what the run controller tells the craft
// screens for the produce button, the price preview and the locked reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lm {

class CraftStatus {
public:
    static constexpr const char* NO_STONE_REASON = "没有可制作的原石";

    bool can_produce = false;  // every mould is valid and priced
    std::string reason = NO_STONE_REASON;  // why not; "" when it can produce
    int64_t shape_count = 0;
    int64_t valid_count = 0;
    int64_t total_price = 0;  // pieces of the valid, priced moulds
    int64_t purchase_price = 0;
    int64_t raw_sell_price = 0;  // the stone's current value, rounded
    int64_t raw_vs_purchase = 0;
    int64_t craft_vs_purchase = 0;
    int64_t craft_vs_raw_sell = 0;
    // A valid mould still waits for its value; set only once the moulds were examined.
    std::optional<bool> value_pending;
};

}  // namespace lm
