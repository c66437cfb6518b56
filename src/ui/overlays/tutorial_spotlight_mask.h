// The tutorial's dimmed screen with a clear hole: it takes every press outside the hole, so only the
// control under the hole can be used, and draws a soft gold glow around the hole.
#pragma once

#include "engine/core/color.h"
#include "engine/ui/control.h"

namespace lm {

class TutorialSpotlightMask : public eng::Control {
public:
    static constexpr eng::Color MASK_COLOR{0.0, 0.0, 0.0, 0.42};
    static constexpr eng::Color GLOW_COLOR{1.0, 0.82, 0.18, 0.18};

    TutorialSpotlightMask();
    const char* class_name() const override { return "TutorialSpotlightMask"; }

    const eng::Rect2f& hole_rect() const { return _hole_rect; }
    void set_hole_rect(const eng::Rect2f& rect);
    // Only points outside the hole hit the mask.
    bool has_point(const eng::Vec2f& local_point) const override;

protected:
    void _draw(eng::Canvas& canvas) override;
    void _resized() override { queue_redraw(); }

private:
    eng::Rect2f _hole_rect;
};

}  // namespace lm
