/*
 * Draws progress as three nested controls: a bordered trough, a plain track that fixes the height,
 * and a fill panel inside the track. The constructor builds them once; after that set_ratio just
 * moves the fill's right anchor, so the bar follows its own width without any pixel arithmetic
 * here.
 */
#include "ui/visual/paper_progress_bar.h"

#include <cmath>

#include "engine/core/numbers.h"
#include "engine/ui/panel.h"
#include "ui/visual/paper_style.h"

namespace lm {

namespace {

eng::StyleBox bar_box(const eng::Color& fill, const eng::Color& border, float border_width) {
    eng::StyleBox box = eng::StyleBox::flat(fill);
    box.border_color = border;
    box.set_border_width_all(border_width);
    // The trough (border 2) gets 8 and the borderless fill 5, which is 8 less the trough's content
    // margin of 3.
    box.set_corner_radius_all(border_width > 0 ? 8 : 5);
    return box;
}

}  // namespace

PaperProgressBar::PaperProgressBar(const std::string& name, float track_height) : eng::PanelContainer(name) {
    eng::StyleBox trough_box = bar_box(PaperStyle::CREAM, PaperStyle::INK, 2);
    trough_box.set_content_margin_all(3);
    add_theme_stylebox_override("panel", eng::make_style_box(trough_box));
    set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* track = make_child<eng::Control>(name + "Track");
    track->set_custom_minimum_size(eng::Vec2f(0.0f, track_height));
    track->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* fill = track->make_child<eng::Panel>(name + "Fill");
    fill->add_theme_stylebox_override("panel", eng::make_style_box(bar_box(PaperStyle::GOLD, PaperStyle::GOLD, 0)));
    // Anchored over the track's height; its right edge follows the ratio from 0.
    fill->set_anchor(eng::SIDE_BOTTOM, 1.0f, true);
    fill->set_anchor(eng::SIDE_RIGHT, 0.0f, true);
    fill->set_mouse_filter(eng::MouseFilter::IGNORE);
    _fill = fill;
}

void PaperProgressBar::set_ratio(double ratio) {
    // Infinities count as 0 too, so positive infinity empties the bar while 1.7 fills it.
    _ratio = eng::clampf(std::isfinite(ratio) ? ratio : 0.0, 0.0, 1.0);
    _fill->set_anchor(eng::SIDE_RIGHT, static_cast<float>(_ratio), true);
}

}  // namespace lm
