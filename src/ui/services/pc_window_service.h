// The desktop window policy: a resizable window of at least 960 x 540 and the player's borderless
// setting, applied once at start and switched from the settings modal. It acts only on a real desktop
// window (not on a headless display, not in a web build); there it only keeps the flag. Registered as
// "PcWindowService".
#pragma once

#include "engine/core/service_registry.h"
#include "engine/platform/window.h"

namespace lm {

class PcWindowService : public eng::Service {
public:
    static constexpr const char* SERVICE_NAME = "PcWindowService";
    static constexpr eng::Size2i MIN_WINDOW_SIZE{960, 540};

    // Reads the borderless setting ("borderless_window_enabled" of the meta save; anything but a saved
    // true means bordered) and applies the window policy.
    explicit PcWindowService(eng::Window* window);

    // Minimum size, resizable, a smaller window grown to the minimum side by side, the borderless flag.
    void apply_window_policy();
    // Stores the flag (and the setting when persist is true); switches the window at once when supported.
    void set_borderless_enabled(bool value, bool persist = true);
    bool is_borderless_enabled() const { return _borderless; }
    bool is_supported() const;

    // The exit step: the window is about to close.
    void detach() { _window = nullptr; }

private:
    eng::Window* _window = nullptr;
    bool _borderless = false;
};

}  // namespace lm
