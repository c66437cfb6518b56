// Turns SDL input events into the scene tree's input events: pointer events in logical pixels (mouse
// buttons, one press and release per wheel notch, motion with its button mask, and touch contacts whose
// finger ids become small indices, the lowest free one, given back on release), key presses and releases
// of the keys controls act on, and typed text (cleaned to valid UTF-8). Events SDL made up from the other
// pointer kind (touch as mouse, mouse as touch) are dropped, since every contact should arrive as one kind.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/platform/content_scale.h"
#include "engine/ui/input_event.h"

union SDL_Event;

namespace eng {

class InputTranslator {
public:
    // Upper bound on the notches one wheel event turns into, against nonsense deltas.
    static constexpr int MAX_WHEEL_NOTCHES = 32;

    // The input events for one SDL event (none for other kinds).
    std::vector<InputEvent> translate(const SDL_Event& event, const ContentScale& scale);

    // Contacts currently down, by index.
    int touch_count() const { return static_cast<int>(_touch_indices.size()); }

private:
    using FingerKey = std::pair<int64_t, int64_t>;  // touch device, finger

    int _touch_index_for(const FingerKey& key, bool create);

    std::map<FingerKey, int> _touch_indices;
};

}  // namespace eng
