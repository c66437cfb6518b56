// The metrics of the portrait layout: its design size (used as the viewport when the viewport reports
// no size), the phone size it was drawn on, and the top margins that keep content clear of a host's
// status bar and menu button. The game supplies no host metrics, so the margins are 78 and 42. Kept
// apart from the 1280 x 720 base of the content scale. Registered as "MiniGameLayoutService".
#pragma once

#include <cstdint>

#include "engine/core/json_reader.h"
#include "engine/core/service_registry.h"

namespace lm {

class MiniGameLayoutService : public eng::Service {
public:
    static constexpr const char* SERVICE_NAME = "MiniGameLayoutService";
    static constexpr int64_t DESIGN_WIDTH = 600;
    static constexpr int64_t DESIGN_HEIGHT = 1299;
    static constexpr int64_t AUTHORING_WIDTH = 390;
    static constexpr int64_t AUTHORING_HEIGHT = 844;
    static constexpr int64_t DEFAULT_TOP_SAFE_MARGIN = 78;
    static constexpr int64_t DEFAULT_NOTCH_TOP_MARGIN = 42;
    static constexpr int64_t MENU_BUTTON_GAP = 8;

    // 78; with host metrics the menu button's "bottom" (78 without one) plus 8.
    int64_t get_top_safe_margin() const;
    // 42; with host metrics the status bar's "statusBarHeight" (42 without one).
    int64_t get_notch_top_margin() const;
    // Copies of the host's system information and menu button layout; present when either is not empty.
    void set_test_metrics(const eng::Json& system_info, const eng::Json& menu_button);
    bool has_host_metrics() const;

private:
    eng::Json _system_info = eng::Json::object();
    eng::Json _menu_button = eng::Json::object();
};

}  // namespace lm
