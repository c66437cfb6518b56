// The renderers' share of preparing a day: trimming their texture caches to the day's stones and
// warming up what the stone view draws. Renderers register one with GameService; with none registered
// (tools, tests) those steps have nothing to do. Each step does nothing unless the renderer overrides it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/stone_data.h"
#include "engine/core/task.h"

namespace lm {

class DayAssetPresentation {
public:
    // (done, total, label) after each warmed item.
    using WarmupProgress = std::function<void(int64_t done, int64_t total, const std::string& label)>;

    virtual ~DayAssetPresentation() = default;

    // Keeps only what these stones need (market stones first, then owned ones, each once) and releases
    // the rest; an empty list releases everything.
    virtual void trim_caches_to_working_set(const std::vector<const StoneData*>& stones) { (void)stones; }
    // The scratch edge tile of the shell, then the scratch effects of the stone view.
    virtual eng::Task<> preload_scratch_edge_tile_async(int64_t frame_budget_msec, WarmupProgress progress) {
        (void)frame_budget_msec;
        (void)progress;
        return {};
    }
    virtual eng::Task<> preload_vfx_async(int64_t frame_budget_msec, WarmupProgress progress) {
        (void)frame_budget_msec;
        (void)progress;
        return {};
    }
};

}  // namespace lm
