/*
 * Resolves a parsed target to the rectangle in which it can be seen. A point is only tested
 * against the viewport; a name or text starts a walk from the root that hands each subtree the
 * area it may still show and stops at the K-th visible match. The tree is only read, and the
 * search state lasts for one lookup.
 */
#include "engine/ui/ui_target_finder.h"

#include <algorithm>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/scene_tree.h"

namespace eng {

namespace {

// Rectangles that lie apart or only share an edge give a zero size, never a negative one.
Rect2f intersection(const Rect2f& a, const Rect2f& b) {
    const Vec2f lo(std::max(a.position.x, b.position.x), std::max(a.position.y, b.position.y));
    const Vec2f hi(std::min(a.end().x, b.end().x), std::min(a.end().y, b.end().y));
    if (hi.x <= lo.x || hi.y <= lo.y) return Rect2f(lo, Vec2f());
    return Rect2f(lo, hi - lo);
}

struct Search {
    const UiTarget& target;
    // Counts matches over the whole walk, not per parent, so one Search serves one lookup.
    int seen = 0;
    std::optional<Rect2f> found;

    bool matches(const Control& c) const {
        if (target.kind == UiTarget::Kind::NAME) return c.name() == target.value;
        const std::optional<std::string> text = UiTargetFinder::shown_text(c);
        return text && text->find(target.value) != std::string::npos;
    }

    // Depth first in tree order; visible is the part of the screen this subtree can still show.
    void visit(const Node& node, const Rect2f& visible) {
        // Returning here drops the node's whole subtree, as does the hidden test below.
        if (found || node.is_queued_for_deletion()) return;
        const auto* item = dynamic_cast<const CanvasItem*>(&node);
        if (item && !item->is_visible()) return;
        Rect2f inside = visible;
        if (const auto* c = dynamic_cast<const Control*>(&node)) {
            const Rect2f shown = intersection(c->global_rect(), visible);
            // The counter moves last, so only matches with a visible part use up a number: if the
            // first of three is clipped away, #2 finds the third.
            if (shown.has_area() && matches(*c) && ++seen == target.index) {
                found = shown;
                return;
            }
            if (c->clip_contents()) {
                // Clipping narrows the area for the children only; the control itself was measured
                // against the area it was given. A control that does not clip passes that area on
                // unchanged, so children reaching outside it are still found.
                inside = intersection(visible, c->get_global_transform().xform_rect(c->clip_rect()));
                if (!inside.has_area()) return;
            }
        }
        for (const Node* child : node.children()) {
            // Subtrees drawn into their own pictures are not on screen as controls.
            if (child->starts_own_canvas()) continue;
            visit(*child, inside);
            if (found) return;
        }
    }
};

}  // namespace

std::optional<std::string> UiTargetFinder::shown_text(const Control& control) {
    if (const auto* label = dynamic_cast<const Label*>(&control)) return label->text();
    if (const auto* button = dynamic_cast<const Button*>(&control)) return button->text();
    if (const auto* rich = dynamic_cast<const RichTextLabel*>(&control)) return rich->get_parsed_text();
    return std::nullopt;
}

std::optional<Rect2f> UiTargetFinder::visible_rect(const SceneTree& tree, const UiTarget& target) {
    const Rect2f viewport(Vec2f(), tree.viewport_size());
    if (target.kind == UiTarget::Kind::POINT) {
        if (!viewport.has_point(target.point)) return std::nullopt;
        return Rect2f(target.point, Vec2f());
    }
    Search search{target, 0, std::nullopt};
    if (Node* root = tree.root()) search.visit(*root, viewport);
    return search.found;
}

}  // namespace eng
