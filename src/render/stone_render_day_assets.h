// The stone renderers' share of preparing a day, registered with GameService by whoever owns the
// renderers (the main screen): trims the shell caches and the jade texture cache to the day's market and
// owned stones (an empty list releases both whole) and warms the scratch edge tile, then the day's shell
// variants with their jade clips, so the first picture of each stone shades without eroding a shell.
#pragma once

#include <cstdint>
#include <vector>

#include "services/day_asset_presentation.h"

namespace lm {

class StoneRenderDayAssets : public DayAssetPresentation {
public:
    void trim_caches_to_working_set(const std::vector<const StoneData*>& stones) override;
    eng::Task<> preload_scratch_edge_tile_async(int64_t frame_budget_msec, WarmupProgress progress) override;

private:
    std::vector<int64_t> _day_variants;  // each once, from the last trim
};

}  // namespace lm
