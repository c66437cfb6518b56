// What one 4×4-pixel scratch block of a stone holds: seed-water and colour-band coverings, the crack
// references that touch it and the value it adds when revealed. Set by generation and pack decoding.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/json_reader.h"

namespace lm {

class StoneBlockStats {
public:
    int64_t bo_count = 0;
    int64_t nuo_count = 0;
    int64_t dou_count = 0;
    int64_t color_band_count = 0;
    // Crack reference ids (layer index × 1000 + value point index), each at most once per list.
    std::vector<int64_t> small_crack_refs;
    std::vector<int64_t> big_crack_refs;
    double revealed_value = 0.0;

    StoneBlockStats duplicate_runtime() const { return *this; }
    bool operator==(const StoneBlockStats&) const = default;

    // Packs store only the blocks for which this holds.
    bool has_jade_or_crack() const {
        return bo_count > 0 || nuo_count > 0 || dou_count > 0 || color_band_count > 0 || !small_crack_refs.empty() ||
               !big_crack_refs.empty();
    }

    // Block stats dictionary, nested in the stone run dictionary; a missing or malformed key reads as
    // its default and non-numeric reference entries are skipped.
    eng::Json to_dict() const;
    static StoneBlockStats from_dict(const eng::Json& dict);
};

}  // namespace lm
