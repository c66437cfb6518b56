// The stone presentation's whole share of preparing a day: the renderers' cache trimming and edge tile
// warm-up, and the stone view's scratch effect pictures. The screen that owns the stone views registers
// one with GameService.
#pragma once

#include "render/stone_render_day_assets.h"

namespace lm {

class StoneViewDayAssets : public StoneRenderDayAssets {
public:
    eng::Task<> preload_vfx_async(int64_t frame_budget_msec, WarmupProgress progress) override;
};

}  // namespace lm
