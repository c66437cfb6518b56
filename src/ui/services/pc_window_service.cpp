/*
 * Applies the saved borderless choice and a minimum size to the game window. The constructor reads
 * the setting before applying the policy, and window changes are made only where is_supported
 * holds.
 */
#include "ui/services/pc_window_service.h"

#include <algorithm>

#include "engine/platform/os.h"
#include "services/save_service.h"

namespace lm {

PcWindowService::PcWindowService(eng::Window* window) : _window(window) {
    if (SaveService* saves = eng::find_service<SaveService>()) _borderless = saves->is_borderless_window_enabled();
    apply_window_policy();
}

bool PcWindowService::is_supported() const {
    return _window != nullptr && !eng::OS::is_web_build() && eng::OS::display_server_name() != eng::OS::HEADLESS_DISPLAY;
}

void PcWindowService::apply_window_policy() {
    if (!is_supported()) return;
    _window->set_min_size(MIN_WINDOW_SIZE);
    _window->set_resizable(true);
    const eng::Size2i size = _window->size();
    // Each axis grows on its own: a window wide enough but too low keeps its width and gains only
    // height.
    const eng::Size2i grown{std::max(size.width, MIN_WINDOW_SIZE.width), std::max(size.height, MIN_WINDOW_SIZE.height)};
    if (grown != size) _window->set_size(grown);
    _window->set_borderless(_borderless);
}

void PcWindowService::set_borderless_enabled(bool value, bool persist) {
    // The choice is remembered, and saved if asked, even where the window cannot be changed.
    _borderless = value;
    if (persist) {
        if (SaveService* saves = eng::find_service<SaveService>()) saves->set_borderless_window_enabled(value);
    }
    if (is_supported()) _window->set_borderless(value);
}

}  // namespace lm
