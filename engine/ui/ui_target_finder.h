// Finds a script target on screen: the visible controls of a scene tree in depth-first tree order, with
// the part of each that can be seen (inside the viewport and every clipping ancestor). Names match
// exactly; texts match inside what a label, button or rich-text label shows.
#pragma once

#include <optional>
#include <string>

#include "engine/core/rect2f.h"
#include "engine/ui/ui_target.h"

namespace eng {

class Control;
class SceneTree;

class UiTargetFinder {
public:
    // The visible rectangle of the target in logical viewport pixels; nullopt when it is not visible. A
    // point target is visible inside the viewport, as a rectangle of no size.
    static std::optional<Rect2f> visible_rect(const SceneTree& tree, const UiTarget& target);
    // The text a control shows, for the text matches (nullopt for controls that show none).
    static std::optional<std::string> shown_text(const Control& control);
};

}  // namespace eng
