/*
 * Keeps a shared blueprint and two colours and, on each redraw, hands them to BlueprintShapeDrawer
 * with the inset rectangle.
 */
#include "ui/common/blueprint_icon_view.h"

#include "ui/common/blueprint_shape_drawer.h"

namespace lm {

BlueprintIconView::BlueprintIconView(std::string name) : eng::Control(std::move(name)) {}

void BlueprintIconView::set_blueprint(std::shared_ptr<const CraftBlueprintDef> new_blueprint) {
    blueprint = std::move(new_blueprint);
    queue_redraw();
}

void BlueprintIconView::_enter_tree() {
    eng::Control::_enter_tree();
    set_mouse_filter(eng::MouseFilter::IGNORE);
}

void BlueprintIconView::_draw(eng::Canvas& canvas) {
    if (!blueprint) return;
    // The inset comes off both ends: 60 px leaves 50. At 11 px or less draw_icon gets a side of at
    // most 1 and draws nothing.
    const eng::Rect2f inner(eng::Vec2f(INSET_PX, INSET_PX), size() - eng::Vec2f(2 * INSET_PX, 2 * INSET_PX));
    BlueprintShapeDrawer::draw_icon(canvas, blueprint.get(), inner, line_color, fill_color);
}

}  // namespace lm
