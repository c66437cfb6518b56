// The one service through which the game speaks to its host (the desktop storefront, the Douyin host,
// the TapTap mini-game host or the TapTap Android package): it detects the platform once at start,
// answers GM (tester) access and vibration, and runs rewarded and interstitial advertisements by
// placement name, through the host's ad objects or as mock successes where there are none. Registered
// as "PlatformService"; the run controller sees it through AdPlatform. It also delivers the game's
// analytics events to the host, turns the host's launch and show data into launch info, and runs the
// navigation to the host's sidebar.
//
// Implementation files: platform_service.cpp (start, detection, bridge, GM access, vibration),
// platform_service_ads.cpp (the advertising flows and the preparing mask), platform_service_events.cpp
// (event reporting) and platform_service_launch.cpp (launch info, shows, sidebar navigation).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/core/weak_ref.h"
#include "platform/host_object.h"
#include "platform/platform_environment.h"
#include "services/ad_platform.h"

namespace lm {

class RewardedAdPreparingMask;

class PlatformService : public AdPlatform, public eng::Object {
public:
    // ---- Platform ids ------------------------------------------------------------------------------
    static constexpr const char* DOUYIN = "douyin";
    static constexpr const char* TAPTAP_MINI = "taptap_mini";
    static constexpr const char* TAPTAP_APK = "taptap_apk";
    static constexpr const char* PC_WINDOWS = "pc_windows";
    static constexpr const char* TAPTAP_PC = "taptap_pc";
    static constexpr const char* ANDROID = "android";
    static constexpr const char* WEB = "web";
    static constexpr const char* EDITOR = "editor";

    // ---- Host names --------------------------------------------------------------------------------
    static constexpr const char* DOUYIN_ROOT_NAME = "tt";
    static constexpr const char* TAPTAP_MINI_BRIDGE_NAME = "TapTapMiniBridge";
    static constexpr const char* TAPTAP_APK_BRIDGE_NAME = "TapTapApkBridge";

    // ---- Advertising -------------------------------------------------------------------------------
    enum class AdPlacement {
        REVIVE, ITEM_BUY, ITEM_REFRESH, APPRAISAL, REPAIR, ENTRY_FEE, CALL_COLLECTOR, CLEARANCE_SALE,
        RENT_RESCUE, UNKNOWN,
    };
    static constexpr const char* DEFAULT_AD_UNIT_ID = "__test_ad_unit_id__";
    static constexpr const char* REWARDED_AD_PREPARING_MASK_NAME = "RewardedAdPreparingMask";
    static constexpr int REWARDED_AD_PREPARING_LAYER = 4096;
    static constexpr const char* REWARDED_AD_PREPARING_TEXT = "奖励准备中";
    // A host ad that has not loaded this long after the request, or has not closed this long after it
    // was shown, ends the flow with "ad_timeout".
    static constexpr int64_t REWARDED_AD_LOAD_TIMEOUT_MSEC = 15000;
    static constexpr int64_t REWARDED_AD_SHOW_TIMEOUT_MSEC = 180000;

    explicit PlatformService(PlatformEnvironment& environment = PlatformEnvironment::system());
    ~PlatformService() override;

    // Reads the saved vibration setting, detects the platform, listens to the Douyin host's shows and
    // reports "lm_app_start"; the start-up show is announced at the end of the frame. Called once, after
    // BuildProfileService (and the TapTap bridges on their platforms) exist.
    void start();

    // ---- Frame -------------------------------------------------------------------------------------
    const std::string& platform_id() const { return _platform_id; }
    // One of "douyin", "taptap_mini" and "taptap_apk".
    bool has_host_ads() const;
    // The platform's host bridge, looked up afresh at each use; nullptr when the platform has none or
    // the bridge is not there.
    std::shared_ptr<HostObject> host_bridge() const;
    PlatformEnvironment& environment() const { return _env; }

    bool is_gm_access_enabled() const;
    void set_gm_access_override_for_tests(bool value) { _gm_override = value ? 1 : 0; }
    void clear_gm_access_override_for_tests() { _gm_override = -1; }

    // Sets the switch and, with persist, stores it in the meta save.
    void set_vibration_enabled(bool value, bool persist = true);
    bool is_vibration_enabled() const { return _vibration_enabled; }
    void vibrate_short();
    int64_t get_vibrate_short_request_count_for_tests() const { return _vibrate_request_count; }
    void reset_vibrate_short_request_count_for_tests() { _vibrate_request_count = 0; }

    // ---- Advertising -------------------------------------------------------------------------------
    // Blank names become "UNKNOWN".
    static std::string normalize_placement_name(const std::string& placement_name);
    static std::string placement_name(AdPlacement placement);
    // Answers the ad result once the outcome is known: at once for mock, GM and refused requests, on
    // a later frame for a host ad. Grant a reward only when "ok" is true.
    eng::Task<eng::Json> show_rewarded_ad_by_name(std::string placement_name);
    eng::Task<eng::Json> show_rewarded_ad(AdPlacement placement);
    // Answers at once; "ok" true means started, not seen.
    eng::Json show_interstitial_ad_by_name(const std::string& placement_name) override;

    int64_t last_rewarded_ad_msec() const override { return _last_rewarded_ad_msec; }
    int64_t last_interstitial_ad_msec() const { return _last_interstitial_ad_msec; }
    const std::string& last_interstitial_placement() const { return _last_interstitial_placement; }
    int64_t mock_ad_count() const { return _mock_ad_count; }
    int64_t mock_interstitial_count() const { return _mock_interstitial_count; }
    bool is_rewarded_flow_active() const { return _rewarded_flow_active; }
    // The preparing mask while a real rewarded flow runs, else nullptr.
    RewardedAdPreparingMask* preparing_mask() const;

    // Destroys every live host ad and ends a running rewarded flow (without an answer), so nothing of
    // the host outlives the scene tree. The exit step.
    void shut_down_ads();

    // ---- Event reporting -----------------------------------------------------------------------------
    static constexpr size_t MAX_REPORTED_EVENTS = 200;
    static constexpr size_t MAX_REPORTED_GRAVITY_EVENTS = 200;
    // Records {event, params} (name trimmed, case kept) and hands it to the platform's bridge.
    void report_event(const std::string& event_name, const eng::Json& params = eng::Json::object());
    // Records a host analytics event and, on Douyin in a web build, hands it to the host page's object.
    void report_gravity_event(const std::string& event_name, const eng::Json& params = eng::Json::object());
    void report_gravity_user_set_once(const eng::Json& properties);
    void report_gravity_time_event(const std::string& event_name);
    // Oldest first, each {"event": name, "params": {...}}.
    eng::Json get_reported_events() const;
    eng::Json get_reported_gravity_events() const;
    eng::Json get_reported_gravity_user_properties() const;
    eng::Json get_reported_gravity_time_events() const;
    void clear_reported_events();

    // ---- Launch info and the sidebar -----------------------------------------------------------------
    // Host scene values that mark a launch from the sidebar (each also with "02" in front).
    static inline const std::vector<std::string> SIDEBAR_SCENE_CODES = {"1001", "1036", "1042"};
    static constexpr const char* SIDEBAR_SCENE = "sidebar";
    static constexpr const char* SIDEBAR_RETURN_SOURCE = "navigate_to_sidebar";
    using HostResultCallback = std::function<void(const eng::Json&)>;
    // Opens the host sidebar; on_done gets the navigation result (at once off Douyin).
    void navigate_to_sidebar(HostResultCallback on_done = {});
    // The player came back from a navigation: initiated by it, and a sidebar launch.
    static bool is_sidebar_return_info(const eng::Json& info);
    void check_scene(const std::string& scene, HostResultCallback on_done);
    void check_sidebar(HostResultCallback on_done) { check_scene(SIDEBAR_SCENE, std::move(on_done)); }
    // Announces a return as the host would; empty info: a sidebar launch from the host's home page.
    void simulate_sidebar_return_for_tests(const eng::Json& info = eng::Json());
    const eng::Json& get_last_sidebar_return_info() const { return _last_sidebar_return_info; }
    bool is_sidebar_return_pending() const { return _sidebar_return_pending; }
    int64_t mock_sidebar_navigation_count() const { return _mock_sidebar_navigation_count; }

    // ---- Signals -----------------------------------------------------------------------------------
    eng::Signal<const std::string&> rewarded_ad_completed;
    eng::Signal<const std::string&, const std::string&> rewarded_ad_failed;  // placement, reason
    eng::Signal<const std::string&> rewarded_ad_requested;
    eng::Signal<const std::string&> rewarded_ad_shown;
    eng::Signal<const eng::Json&> rewarded_ad_result_ready;
    eng::Signal<const std::string&> interstitial_ad_requested;
    eng::Signal<const std::string&> interstitial_ad_shown;
    eng::Signal<const std::string&, const std::string&> interstitial_ad_failed;  // placement, reason
    eng::Signal<const std::string&, const eng::Json&> analytics_event_reported;
    eng::Signal<const std::string&, const eng::Json&> gravity_event_reported;
    // The game came to the front: once at start, and on Douyin at every host show.
    eng::Signal<const eng::Json&> app_shown;
    // The player came back from the sidebar after a navigation.
    eng::Signal<const eng::Json&> sidebar_returned;

private:
    // A host ad held from its creation until its error or close, with the handlers subscribed to it.
    struct LiveAd {
        std::shared_ptr<HostObject> ad;
        std::vector<std::pair<std::string, eng::ConnectionId>> connections;
        int64_t flow_id = 0;  // rewarded ads: the flow they belong to
    };

    std::string _detect_platform() const;
    std::string _profile_platform_id() const;
    std::string _rewarded_ad_unit_id() const;
    // The interstitial unit; "" when the profile lists none.
    std::string _interstitial_ad_unit_id() const;
    HostValue _create_host_ad(const char* operation, const std::string& unit_id) const;
    // Subscribes the handler to each of the three events the ad has.
    void _subscribe(LiveAd& live, const std::map<std::string, HostEventHandler>& handlers);
    // Unsubscribes, calls "destroy" when the ad has one and releases its tree node at the end of the frame.
    void _destroy_ad(LiveAd& live);
    static bool _close_info_says_ended(const HostArgs& args);

    // Rewarded flow.
    void _begin_rewarded_flow(const std::string& placement);
    void _end_rewarded_flow();
    bool _is_current_rewarded_ad(const std::string& placement, int64_t flow_id) const;
    void _on_rewarded_loaded(const std::string& placement, int64_t flow_id);
    void _on_rewarded_error(const std::string& placement, int64_t flow_id);
    void _on_rewarded_closed(const std::string& placement, int64_t flow_id, const HostArgs& args);
    // Ends the flow of a rewarded ad: forgets and destroys it, then finishes the result.
    void _drop_rewarded_ad_and_finish(const std::string& placement, bool ok, const std::string& reason);
    void _finish_rewarded(const std::string& placement, bool ok, const std::string& reason);
    void _check_rewarded_timeout();
    static eng::Json _result(const std::string& placement, bool ok, bool mock, const std::string& reason = "",
                             bool gm = false);

    // Interstitial events.
    void _on_interstitial_loaded(const std::string& placement, const std::shared_ptr<HostObject>& ad);
    void _on_interstitial_error(const std::string& placement, const std::shared_ptr<HostObject>& ad);
    void _on_interstitial_closed(const std::string& placement, const std::shared_ptr<HostObject>& ad);
    void _forget_interstitial(const std::string& placement, const std::shared_ptr<HostObject>& ad);

    void _show_mask();
    void _remove_mask();

    // Events and shows.
    std::shared_ptr<HostObject> _gravity_object() const;
    void _subscribe_host_shows();
    void _announce_startup_show();
    void _on_host_show(const HostArgs& args);
    eng::Task<void> _navigate_on_host(std::shared_ptr<HostObject> tt, int64_t ticket, HostResultCallback on_done);
    eng::Task<void> _check_scene_on_host(std::shared_ptr<HostObject> tt, std::string scene,
                                         HostResultCallback on_done);

    PlatformEnvironment& _env;
    std::string _platform_id = EDITOR;
    int64_t _mock_ad_count = 0;
    int64_t _mock_interstitial_count = 0;
    int64_t _last_rewarded_ad_msec = LONG_AGO_MSEC;
    int64_t _last_interstitial_ad_msec = LONG_AGO_MSEC;
    std::string _last_interstitial_placement;
    bool _vibration_enabled = true;
    int64_t _vibrate_request_count = 0;
    std::map<std::string, LiveAd> _live_rewarded_ads;
    std::map<std::string, std::vector<LiveAd>> _live_interstitial_ads;
    bool _rewarded_flow_active = false;
    int64_t _rewarded_flow_id = 0;
    std::string _rewarded_flow_placement;
    int64_t _rewarded_flow_started_msec = 0;
    int64_t _rewarded_flow_shown_msec = -1;  // -1 until the host shows the ad
    eng::ConnectionId _timeout_connection = 0;
    std::map<std::string, eng::Json> _finished_rewarded_results;
    eng::WeakRef<RewardedAdPreparingMask> _mask;
    int _gm_override = -1;  // -1 none, 0 forced off, 1 forced on
    std::deque<eng::Json> _reported_events;
    std::deque<eng::Json> _reported_gravity_events;
    eng::Json _gravity_user_properties = eng::Json::array();
    eng::Json _gravity_time_events = eng::Json::array();
    bool _sidebar_return_pending = false;
    int64_t _sidebar_return_ticket = 0;
    int64_t _mock_sidebar_navigation_count = 0;
    eng::Json _last_sidebar_return_info = eng::Json::object();
    std::shared_ptr<HostObject> _show_source;  // the "tt" object whose shows we listen to
    eng::ConnectionId _show_connection = 0;
    // Expires with the service, so a host event or a waiting request never reaches a freed one.
    std::shared_ptr<char> _life = std::make_shared<char>(0);
};

}  // namespace lm
