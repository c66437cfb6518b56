/*
 * Forwards its draw call to the stone view it holds weakly, and draws nothing once that view is
 * gone.
 */
#include "ui/common/stone_operation_overlay.h"

#include "ui/common/stone_view.h"

namespace lm {

StoneOperationOverlay::StoneOperationOverlay(std::string name) : eng::Control(std::move(name)) {
    set_mouse_filter(eng::MouseFilter::IGNORE);
}

void StoneOperationOverlay::_draw(eng::Canvas& canvas) {
    if (StoneView* view = owner_view.get()) view->_draw_overlay(canvas);
}

}  // namespace lm
