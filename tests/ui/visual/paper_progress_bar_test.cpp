/*
 * Checks that a PaperProgressBar shows its ratio by moving the fill's right anchor, and that its
 * parts can be found under names built from the bar's own.
 */
#include "ui/visual/paper_progress_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(PaperProgressBar, TheFillFollowsTheRatioClampedAndNamedAfterTheBar) {
    lm::PaperProgressBar bar("LoadBar");
    ASSERT_NE(bar.find_by_name("LoadBarTrack"), nullptr);
    ASSERT_EQ(bar.find_by_name("LoadBarFill"), bar.fill());
    EXPECT_FLOAT_EQ(bar.fill()->anchor(eng::SIDE_RIGHT), 0.0f);  // starts empty
    // Finite values are clamped to 0..1, so 1.7 shows as full. NaN and infinity show as empty:
    // infinity is not clamped up to 1.
    const struct {
        double given;
        double shown;
    } cases[] = {
        {0.25, 0.25}, {1.0, 1.0}, {1.7, 1.0}, {-0.3, 0.0}, {std::numeric_limits<double>::quiet_NaN(), 0.0},
        {std::numeric_limits<double>::infinity(), 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        bar.set_ratio(c.given);
        EXPECT_DOUBLE_EQ(bar.ratio(), c.shown);
        EXPECT_FLOAT_EQ(bar.fill()->anchor(eng::SIDE_RIGHT), static_cast<float>(c.shown));
    }
}

}  // namespace
