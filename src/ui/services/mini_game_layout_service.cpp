/*
 * Turns two JSON objects, filled by set_test_metrics, into top margins; while both are empty the
 * getters return fixed defaults.
 */
#include "ui/services/mini_game_layout_service.h"

namespace lm {

namespace {

// Whole pixels of a numeric entry, or the fallback.
int64_t pixels(const eng::Json& dict, const char* key, int64_t fallback) {
    return eng::JsonReader::read_int(dict, key, fallback, -100000, 100000);
}

}  // namespace

bool MiniGameLayoutService::has_host_metrics() const { return !_system_info.empty() || !_menu_button.empty(); }

int64_t MiniGameLayoutService::get_top_safe_margin() const {
    if (!has_host_metrics()) return DEFAULT_TOP_SAFE_MARGIN;
    // The gap is added to the fallback too: a "bottom" of 90 gives 98, and system information
    // alone gives 78 + 8 = 86.
    return pixels(_menu_button, "bottom", DEFAULT_TOP_SAFE_MARGIN) + MENU_BUTTON_GAP;
}

int64_t MiniGameLayoutService::get_notch_top_margin() const {
    if (!has_host_metrics()) return DEFAULT_NOTCH_TOP_MARGIN;
    return pixels(_system_info, "statusBarHeight", DEFAULT_NOTCH_TOP_MARGIN);
}

void MiniGameLayoutService::set_test_metrics(const eng::Json& system_info, const eng::Json& menu_button) {
    // Anything but an object becomes an empty one, so passing two such values brings the defaults
    // back.
    _system_info = system_info.is_object() ? system_info : eng::Json::object();
    _menu_button = menu_button.is_object() ? menu_button : eng::Json::object();
}

}  // namespace lm
