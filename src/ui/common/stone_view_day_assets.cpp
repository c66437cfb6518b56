/*
 * Forwards the warm-up of effect pictures to StoneView, moving the progress callback along with
 * the frame budget.
 */
#include "ui/common/stone_view_day_assets.h"

#include "ui/common/stone_view.h"

namespace lm {

eng::Task<> StoneViewDayAssets::preload_vfx_async(int64_t frame_budget_msec, WarmupProgress progress) {
    return StoneView::preload_vfx_async(frame_budget_msec, std::move(progress));
}

}  // namespace lm
