// The price-and-value extract of one stone record, read without building layers or blocks, by which
// the offline pack builder ranks thousands of stones cheaply.
#pragma once

#include <cstdint>

namespace lm {

class StoneMetricRecord {
public:
    int64_t stone_id = 0;
    int64_t purchase_price = 0;
    double true_value = 0.0;
};

}  // namespace lm
