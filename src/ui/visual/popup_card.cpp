/*
 * Places a popup card, limits its scroll bodies to the height on screen and draws its paper
 * fibres. Entering the tree, or a resize of the card or its parent, recomputes anchors and offsets
 * from the four stored source anchors. A sort works from the content instead: it sets a height
 * limit on the scroll bodies, then lets the base class place the children. Inside a container the
 * geometry step is skipped, while the fitting and drawing still run.
 */
#include "ui/visual/popup_card.h"

#include <cmath>
#include <vector>

#include "engine/core/numbers.h"
#include "engine/core/random_stream.h"
#include "engine/ui/container.h"
#include "ui/visual/popup_scroll_body.h"
#include "ui/visual/popup_style.h"

namespace lm {

using eng::Vec2f;

PopupCard::PopupCard(std::string name) : eng::PanelContainer(std::move(name)) {
    // Content taller or wider than the geometry grows the card about its centre.
    set_h_grow_direction(eng::GrowDirection::BOTH);
    set_v_grow_direction(eng::GrowDirection::BOTH);
}

void PopupCard::configure_responsive_geometry(float left, float right, float top, float bottom) {
    source_anchor_left = left;
    source_anchor_right = right;
    source_anchor_top = top;
    source_anchor_bottom = bottom;
    apply_responsive_geometry();
}

Vec2f PopupCard::wide_size(const Vec2f& viewport, float left, float right, float top, float bottom) {
    const double width_ratio = std::max(0.01, static_cast<double>(right) - left);
    const double height_ratio = std::max(0.01, static_cast<double>(bottom) - top);
    // Anchors 0.07 to 0.93 and 0.28 to 0.64 on a 1280 by 720 viewport give a width of 0.86 * 720 =
    // 619.2, within 440 to 760, and a height of 0.36 * 1080 = 388.8, within 220 to 688.
    const double width = eng::clampf(width_ratio * PopupStyle::WIDE_LANDSCAPE_BASE_WIDTH,
                                     PopupStyle::WIDE_LANDSCAPE_CARD_MIN_WIDTH,
                                     std::min<double>(PopupStyle::WIDE_LANDSCAPE_CARD_MAX_WIDTH,
                                                      viewport.x - 2.0 * PopupStyle::WIDE_LANDSCAPE_SIDE_MARGIN));
    const double height = eng::clampf(height_ratio * PopupStyle::WIDE_LANDSCAPE_BASE_HEIGHT,
                                      PopupStyle::WIDE_LANDSCAPE_CARD_MIN_HEIGHT,
                                      std::max<double>(PopupStyle::WIDE_LANDSCAPE_CARD_MIN_HEIGHT,
                                                       viewport.y - 2.0 * PopupStyle::WIDE_LANDSCAPE_TOP_MARGIN));
    return Vec2f(static_cast<float>(width), static_cast<float>(height));
}

void PopupCard::apply_responsive_geometry() {
    // A container places the card itself; anchors and offsets would only fight it.
    if (_applying || dynamic_cast<eng::Container*>(parent())) return;
    // Setting anchors and offsets can resize the card, and _resized calls back into this method;
    // the flag makes that nested call return at once.
    _applying = true;
    const Vec2f viewport = PopupStyle::viewport_size(this);
    if (!PopupStyle::is_wide_viewport(viewport)) {
        set_anchor(eng::SIDE_LEFT, source_anchor_left, true);
        set_anchor(eng::SIDE_RIGHT, source_anchor_right, true);
        set_anchor(eng::SIDE_TOP, source_anchor_top, true);
        set_anchor(eng::SIDE_BOTTOM, source_anchor_bottom, true);
        for (eng::Side s : {eng::SIDE_LEFT, eng::SIDE_TOP, eng::SIDE_RIGHT, eng::SIDE_BOTTOM}) set_offset(s, 0.0f);
    } else {
        const Vec2f size = wide_size(viewport, source_anchor_left, source_anchor_right, source_anchor_top,
                                     source_anchor_bottom);
        // With all anchors at the parent's centre the offsets alone set the size: a width of 619.2
        // becomes -309.6 and 309.6.
        for (eng::Side s : {eng::SIDE_LEFT, eng::SIDE_TOP, eng::SIDE_RIGHT, eng::SIDE_BOTTOM}) set_anchor(s, 0.5f, true);
        set_offset(eng::SIDE_LEFT, -size.x / 2.0f);
        set_offset(eng::SIDE_RIGHT, size.x / 2.0f);
        set_offset(eng::SIDE_TOP, -size.y / 2.0f);
        set_offset(eng::SIDE_BOTTOM, size.y / 2.0f);
    }
    _applying = false;
}

float PopupCard::height_room() const {
    const float margin = PopupStyle::WIDE_LANDSCAPE_TOP_MARGIN;
    const float screen = PopupStyle::viewport_size(this).y;
    float room = screen - 2.0f * margin;
    // The card grows about its centre, so the nearer screen edge decides.
    if (is_inside_tree()) {
        const float centre = global_rect().center().y;
        // On a screen 720 high with a margin of 16, room starts at 688. A centre at 300 leaves 284
        // above and 404 below, so the card may take 2 * 284 = 568.
        room = std::min(room, 2.0f * std::min(centre - margin, screen - margin - centre));
    }
    return std::max(PopupStyle::WIDE_LANDSCAPE_CARD_MIN_HEIGHT, room);
}

void PopupCard::_enter_tree() {
    eng::PanelContainer::_enter_tree();
    _watch_parent();
    apply_responsive_geometry();
}

void PopupCard::_exit_tree() {
    _unwatch_parent();
    eng::PanelContainer::_exit_tree();
}

void PopupCard::_resized() {
    eng::PanelContainer::_resized();
    apply_responsive_geometry();
}

void PopupCard::_watch_parent() {
    _unwatch_parent();
    eng::Control* p = parent_control();
    if (!p) return;
    _watched_parent = eng::WeakRef<eng::Control>(p);
    // The parent follows the screen, so its resize is the moment to look at the viewport again.
    _parent_resized = p->resized.connect(*this, [this] {
        apply_responsive_geometry();
        // A wide card can keep its size while the screen height changes, so its own resize cannot
        // be relied on to refit the scroll bodies.
        queue_sort();
    });
}

void PopupCard::_unwatch_parent() {
    if (eng::Control* p = _watched_parent.get()) p->resized.disconnect(_parent_resized);
    _watched_parent.reset();
    _parent_resized = 0;
}

void PopupCard::_collect_scroll_bodies(eng::Node& node, std::vector<PopupScrollBody*>& out) const {
    for (eng::Node* child : node.children()) {
        // A card inside this one fits its own bodies.
        if (dynamic_cast<PopupCard*>(child)) continue;
        if (auto* body = dynamic_cast<PopupScrollBody*>(child)) {
            if (body->is_visible() && !body->is_queued_for_deletion()) out.push_back(body);
            // The search does not go into a body, so one nested in another body's content gets no
            // limit from here.
            continue;
        }
        _collect_scroll_bodies(*child, out);
    }
}

void PopupCard::_fit_scroll_bodies() {
    std::vector<PopupScrollBody*> bodies;
    _collect_scroll_bodies(*this, bodies);
    if (bodies.empty()) return;
    // The card's height with every body at its full content, from the current one.
    float natural = combined_minimum_size().y;
    // Replacing each body's present height with its full one takes earlier limits out of the sum,
    // so a limit can also be lifted once room returns. A minimum of 500 with a body cut to 200 of
    // its 400 gives 700.
    for (PopupScrollBody* b : bodies) natural += b->natural_height() - b->combined_minimum_size().y;
    float overflow = natural - height_room();
    for (PopupScrollBody* b : bodies) {
        const float full = b->natural_height();
        // Bodies give up height in tree order, each down to MIN_HEIGHT before the next one is
        // asked. If 700 is wanted and 568 is free, the overflow is 132; a body of 400 could give
        // 304, so it gives 132 and is limited to 268. A body that gives nothing gets -1.
        const float give = overflow > 0.0f ? std::min(overflow, std::max(0.0f, full - PopupScrollBody::MIN_HEIGHT)) : 0.0f;
        overflow -= give;
        b->set_height_limit(give > 0.0f ? full - give : -1.0f);
    }
}

void PopupCard::_draw(eng::Canvas& canvas) {
    eng::PanelContainer::_draw(canvas);
    // Fibres stay clear of the border and the rounded corners; the same size draws the same sheet.
    constexpr float INSET = 12.0f;
    const Vec2f area = size() - Vec2f(2.0f * INSET, 2.0f * INSET);
    if (!(area.x > 0.0f) || !(area.y > 0.0f)) return;
    constexpr uint64_t FIBRE_SEED = 0x5EA7F1B2E;
    eng::RandomStream stream(FIBRE_SEED);
    const int64_t count = eng::clampi(static_cast<int64_t>(area.x * area.y / 1600.0f), 0, 420);
    const eng::Color dark(150 / 255.0, 120 / 255.0, 70 / 255.0, 0.08);
    const eng::Color light(1, 1, 1, 0.22);
    for (int64_t i = 0; i < count; ++i) {
        const Vec2f at(INSET + static_cast<float>(stream.next_real(0, area.x)),
                       INSET + static_cast<float>(stream.next_real(0, area.y)));
        const float angle = static_cast<float>(stream.next_real(0, eng::PI));
        const float length = static_cast<float>(stream.next_real(5, 16));
        const float bend = static_cast<float>(stream.next_real(-1.5, 1.5));
        const bool pale = stream.next_u01() < 0.3;
        const Vec2f d(std::cos(angle) * length / 2.0f, std::sin(angle) * length / 2.0f);
        // The unit normal scaled by the bend, which moves the middle point sideways: angle 0,
        // length 10 and bend 1 give d = (5, 0) and n = (0, 1).
        const Vec2f n(-d.y / (length / 2.0f) * bend, d.x / (length / 2.0f) * bend);
        // A fibre near the edge is kept inside the sheet.
        auto inside = [&](Vec2f p) {
            return Vec2f(eng::clampf(p.x, INSET, INSET + area.x), eng::clampf(p.y, INSET, INSET + area.y));
        };
        canvas.draw_polyline({inside(at - d), inside(at + n), inside(at + d)}, pale ? light : dark, 0.8f, true);
    }
}

void PopupCard::_sort() {
    // Limits come first, because the base class places the children by the minimum heights that
    // the limits change.
    _fit_scroll_bodies();
    eng::PanelContainer::_sort();
}

}  // namespace lm
