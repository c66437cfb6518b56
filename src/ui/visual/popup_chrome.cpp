/*
 * Draws binding rings, a strip of tape and an optional close disc in the coordinates of the parent
 * card. The card is read afresh on each draw, so nothing here stores its size. Redraws are
 * requested when the card is resized, when the disc is switched on, and from the frame step when
 * the disc's drop no longer matches the one last drawn.
 */
#include "ui/visual/popup_chrome.h"

#include <cmath>

#include "engine/core/numbers.h"

#include "ui/visual/paper_style.h"
#include "ui/visual/popup_style.h"

namespace lm {

using eng::Canvas;
using eng::Color;
using eng::Vec2f;

namespace {


// A smoothed circle outline of the given segments.
void ring_outline(Canvas& c, Vec2f centre, float radius, int segments, const Color& color, float width) {
    std::vector<Vec2f> points;
    for (int i = 0; i <= segments; ++i) {
        // The modulo makes the last point use angle 0 again, so the outline closes exactly: 20
        // segments give 21 points.
        const float a = 2.0f * eng::PI_F * static_cast<float>(i % segments) / static_cast<float>(segments);
        points.emplace_back(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    }
    c.draw_polyline(points, color, width, true);
}

}  // namespace

PopupChrome::PopupChrome() : eng::Node2D(NODE_NAME) { set_z_index(Z_INDEX); }

void PopupChrome::set_show_close(bool show) {
    if (!show || _show_close) return;
    _show_close = true;
    queue_redraw();
}

std::vector<Vec2f> PopupChrome::ring_centres(float card_width) {
    const float first = RING_EDGE;
    const float last = std::max(RING_EDGE, card_width - RING_EDGE);
    // The gaps number one less than the rings. A card 620 wide has its first ring at 76 and its
    // last at 544, so the step is 468 / 9 = 52. At 152 or narrower the step is 0 and the rings
    // share one spot.
    const float step = (last - first) / static_cast<float>(PopupStyle::BINDING_RING_COUNT - 1);
    std::vector<Vec2f> out;
    for (int i = 0; i < PopupStyle::BINDING_RING_COUNT; ++i) out.emplace_back(first + step * static_cast<float>(i), RING_Y);
    return out;
}

void PopupChrome::_enter_tree() {
    eng::Node2D::_enter_tree();
    auto* card = dynamic_cast<eng::Control*>(parent());
    if (!card) return;
    _card = eng::WeakRef<eng::Control>(card);
    _card_resized = card->resized.connect(*this, [this] { queue_redraw(); });
    // The resized signal does not report a card that only moves, so its position is checked each
    // frame.
    set_process(true);
    queue_redraw();
}

void PopupChrome::_exit_tree() {
    if (eng::Control* card = _card.get()) card->resized.disconnect(_card_resized);
    _card.reset();
    _card_resized = 0;
    eng::Node2D::_exit_tree();
}

void PopupChrome::_process(double delta) {
    (void)delta;
    auto* card = dynamic_cast<eng::Control*>(parent());
    // The drop is 28 minus the card's top, never below 0. A card that stays at 28 or lower on the
    // screen therefore causes no redraws here, however it moves.
    if (_show_close && card && close_drop(card->global_position().y) != _drawn_drop) queue_redraw();
}

void PopupChrome::_draw(Canvas& c) {
    auto* card = dynamic_cast<eng::Control*>(parent());
    if (!card) return;
    const float w = card->size().x;
    const float h = card->size().y;
    if (!(w > 0.0f) || !(h > 0.0f)) return;

    for (const Vec2f& centre : ring_centres(w)) {
        c.draw_circle(centre + Vec2f(1, 2), RING_RADIUS, Color(0, 0, 0, 0.16));
        c.draw_circle(centre, RING_RADIUS, PaperStyle::SHELL_LIGHT);
        ring_outline(c, centre, RING_RADIUS, 20, PaperStyle::INK, 2.2f);
    }

    // The tape, turned 4.5 degrees counter-clockwise about its centre.
    const float angle = -4.5f * eng::PI_F / 180.0f;
    // The strip's points are laid out around the origin, so the rotation turns it about its own
    // centre before it is moved into place.
    const eng::Transform2D tape = eng::Transform2D::translation(Vec2f(0.68f * w, -15.0f)) * eng::Transform2D::rotation(angle);
    const std::vector<Vec2f> strip = {{-47, -10}, {47, -10}, {47, 10}, {-47, 10}};
    c.push_transform(tape);
    std::vector<Vec2f> shadow;
    for (const Vec2f& p : strip) shadow.push_back(p + Vec2f(1, 2));
    c.draw_colored_polygon(shadow, Color(0, 0, 0, 0.14));
    c.draw_colored_polygon(strip, PaperStyle::TAPE);
    std::vector<Vec2f> outline = strip;
    outline.push_back(strip.front());
    c.draw_polyline(outline, Color(0, 0, 0, 0.28), 1.0f, true);
    c.pop_transform();

    if (!_show_close) return;
    // Remembered for _process, which compares against what is on screen. A card top at 10 gives a
    // drop of 18 and a disc centre at 20, which is 30 below the screen's top: the radius of 26
    // plus the margin of 4.
    _drawn_drop = close_drop(card->global_position().y);
    const Vec2f centre = close_centre(w, card->global_position().y);
    c.draw_circle(centre + Vec2f(1, 2), CLOSE_RADIUS, Color(0, 0, 0, 0.18));
    c.draw_circle(centre, CLOSE_RADIUS, PaperStyle::PAPER);
    ring_outline(c, centre, CLOSE_RADIUS, 32, PaperStyle::INK, 3.0f);
    c.draw_line(centre + Vec2f(-8, -8), centre + Vec2f(8, 8), PaperStyle::INK, 3.0f, true);
    c.draw_line(centre + Vec2f(8, -8), centre + Vec2f(-8, 8), PaperStyle::INK, 3.0f, true);
}

}  // namespace lm
