/*
 * A scroll area whose minimum height follows its content until a limit is set from outside. The
 * popup card reads the natural height, which ignores the limit, and sets the limit while it sorts;
 * the minimum size then reports the cut height back to the layout.
 */
#include "ui/visual/popup_scroll_body.h"

#include <cmath>

#include "ui/visual/paper_style.h"

namespace lm {

using eng::StyleBox;

PopupScrollBody::PopupScrollBody(std::string name) : eng::ScrollContainer(std::move(name)) {
    set_horizontal_scroll_mode(ScrollMode::DISABLED);
    set_vertical_scroll_mode(ScrollMode::AUTO);
    set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // A thin ink bar on a faint track, in the paper look.
    add_theme_constant_override("scrollbar_width", 8);
    add_theme_stylebox_override("panel", eng::make_style_box(StyleBox::empty()));
    StyleBox track = StyleBox::flat(eng::Color(0, 0, 0, 0.08));
    track.set_corner_radius_all(4);
    track.set_content_margin_all(0);
    add_theme_stylebox_override("scroll", eng::make_style_box(track));
    StyleBox grab = StyleBox::flat(eng::Color(PaperStyle::INK.r, PaperStyle::INK.g, PaperStyle::INK.b, 0.45));
    grab.set_corner_radius_all(4);
    grab.set_content_margin_all(0);
    add_theme_stylebox_override("grabber", eng::make_style_box(grab));
    grab.bg_color.a = 0.7;
    add_theme_stylebox_override("grabber_highlight", eng::make_style_box(grab));
}

float PopupScrollBody::natural_height() const {
    float h = 0.0f;
    for (eng::Control* c : _sortable_children()) h = std::max(h, c->combined_minimum_size().y);
    return h;
}

void PopupScrollBody::set_height_limit(float limit) {
    // One value for no limit lets the comparison below treat all negative inputs as equal.
    if (limit < 0.0f) limit = -1.0f;
    // Setting a limit queues another sort, so ignoring changes under half a unit lets the layout
    // settle. No limit and a limit of 0 are still 1 apart and never confused.
    if (std::fabs(limit - _height_limit) < 0.5f) return;
    _height_limit = limit;
    update_minimum_size();
    queue_sort();
}

eng::Vec2f PopupScrollBody::_get_minimum_size() const {
    eng::Vec2f content;
    for (eng::Control* c : _sortable_children()) content = eng::Vec2f(std::max(content.x, c->combined_minimum_size().x),
                                                                      std::max(content.y, c->combined_minimum_size().y));
    // A limit at or above the content height has no effect. When it does cut, the bar's width is
    // added: content of 300 by 400 with a limit of 268 reports 308 by 268.
    const bool limited = _height_limit >= 0.0f && content.y > _height_limit;
    if (!limited) return content;
    const float bar = static_cast<float>(get_theme_constant("scrollbar_width"));
    return eng::Vec2f(content.x + bar, _height_limit);
}

}  // namespace lm
