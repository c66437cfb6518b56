/*
 * Measures and lays out through the same content() lookup, so minimum size and fitted child agree;
 * each resize re-centres the pivot.
 */
#include "ui/visual/tilted_frame.h"

namespace lm {

TiltedFrame::TiltedFrame(std::string name) : eng::Container(std::move(name)) {}

eng::Control* TiltedFrame::content() const {
    for (eng::Node* n : children()) {
        if (auto* c = dynamic_cast<eng::Control*>(n)) {
            // A child queued for deletion is passed over, so its replacement becomes the content
            // at once.
            if (!c->is_queued_for_deletion()) return c;
        }
    }
    return nullptr;
}

eng::Vec2f TiltedFrame::_get_minimum_size() const {
    const eng::Control* c = content();
    return c && c->is_visible() ? c->combined_minimum_size() : eng::Vec2f();
}

void TiltedFrame::_sort() {
    eng::Control* c = content();
    if (c && c->is_visible()) fit_child_in_rect(*c, eng::Rect2f(eng::Vec2f(), size()));
}

void TiltedFrame::_resized() {
    eng::Container::_resized();
    set_pivot_offset(size() / 2.0f);
}

}  // namespace lm
