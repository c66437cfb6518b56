// Start, platform detection, the host bridge, GM access and vibration.
#include "platform/platform_service.h"

#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "platform/build_profile_service.h"
#include "services/save_service.h"

namespace lm {

PlatformService::PlatformService(PlatformEnvironment& environment) : _env(environment) {}

PlatformService::~PlatformService() {
    // A connection id of 0 means that nothing was connected.
    if (_show_source && _show_connection != 0) _show_source->disconnect("on_show", _show_connection);
    if (_timeout_connection != 0) eng::Scheduler::main().process_callbacks().disconnect(_timeout_connection);
    // Host objects may outlive the service; they must not call back into it.
    for (auto& [placement, live] : _live_rewarded_ads) {
        for (const auto& [event, id] : live.connections) live.ad->disconnect(event, id);
    }
    for (auto& [placement, ads] : _live_interstitial_ads) {
        for (LiveAd& live : ads) {
            for (const auto& [event, id] : live.connections) live.ad->disconnect(event, id);
        }
    }
}

void PlatformService::start() {
    SaveService* saves = eng::find_service<SaveService>();
    // Without a save service vibration starts switched on.
    _vibration_enabled = saves ? saves->is_vibration_enabled() : true;
    // Detected before the steps below, because the start event reports this id and host_bridge()
    // chooses by it.
    _platform_id = _detect_platform();
    _subscribe_host_shows();
    report_event("lm_app_start", eng::Json{{"platform", _platform_id}});
    eng::Scheduler::main().call_deferred(*this, [this] { _announce_startup_show(); });
}

std::string PlatformService::_profile_platform_id() const {
    const BuildProfileService* profile = eng::find_service<BuildProfileService>();
    return profile ? profile->get_platform_id() : "";
}

std::string PlatformService::_detect_platform() const {
    const std::string profile = _profile_platform_id();
    // The build is asked before the profile, so a profile can only refine the answer within its
    // own kind of build: TAPTAP_PC on an Android build still gives ANDROID.
    if (_env.is_android_build()) return profile == TAPTAP_APK ? TAPTAP_APK : ANDROID;
    if (!_env.is_web_build()) {
        if (profile == TAPTAP_PC) return TAPTAP_PC;
        if (profile == PC_WINDOWS) return PC_WINDOWS;
        if (_env.is_windows() || _env.is_desktop_build()) return PC_WINDOWS;
        return EDITOR;
    }
    if (profile == TAPTAP_MINI) return TAPTAP_MINI;
    // On the web the host is recognised by its node under the root, not by the profile, so that
    // node has to be in the tree before start() runs.
    if (_env.root_host_node(DOUYIN_ROOT_NAME)) return DOUYIN;
    return WEB;
}

bool PlatformService::has_host_ads() const {
    return _platform_id == DOUYIN || _platform_id == TAPTAP_MINI || _platform_id == TAPTAP_APK;
}

std::shared_ptr<HostObject> PlatformService::host_bridge() const {
    if (_platform_id == DOUYIN) return _env.root_host_object(DOUYIN_ROOT_NAME);
    const char* service = _platform_id == TAPTAP_MINI  ? TAPTAP_MINI_BRIDGE_NAME
                          : _platform_id == TAPTAP_APK ? TAPTAP_APK_BRIDGE_NAME
                                                       : nullptr;
    if (!service) return nullptr;
    // The bridges are global services that are host objects too; the registry owns them.
    HostObject* bridge = eng::ServiceRegistry::main().find<HostObject>(service);
    if (!bridge || !bridge->is_valid()) return nullptr;
    // This pointer shares no ownership: it has an empty owner and merely points at the bridge.
    // Holding it does not keep the bridge alive, so fetch it anew for each use, as vibrate_short
    // does, instead of storing it.
    return std::shared_ptr<HostObject>(std::shared_ptr<HostObject>(), bridge);
}

bool PlatformService::is_gm_access_enabled() const {
    // An override of 0 or 1 settles the answer before any platform check; other values mean there
    // is none.
    if (_gm_override == 0 || _gm_override == 1) return _gm_override == 1;
    if (_platform_id == DOUYIN) {
        if (!_env.is_web_build()) return false;
        const WebBridge& web = _env.web_bridge();
        // The names are tried in order and the first object found is the one used. If it is
        // invalid, lacks the method or answers nil, the SDK switch below decides.
        std::shared_ptr<HostObject> channel = web.get_interface("__lumatra_vemu");
        if (!channel) channel = web.get_interface("__lumatra_gravity");
        if (!channel) channel = web.get_interface("__mirewick_vemu");
        if (channel && channel->is_valid() && channel->has("isGmAccessEnabled")) {
            const HostValue answer = channel->call("isGmAccessEnabled");
            if (!answer.is_nil()) return answer.truthy();
        }
        const std::shared_ptr<HostObject> sdk = web.get_interface("VemuSDK");
        if (!sdk || !sdk->is_valid()) return false;
        // A tester switch: only a real true turns it on.
        const HostValue flag = sdk->get("__lumatraGmAccess");
        return flag.data().is_boolean() && flag.data().get<bool>();
    }
    if (_platform_id == WEB || _platform_id == EDITOR || _platform_id == PC_WINDOWS || _platform_id == TAPTAP_PC) {
        return true;
    }
    // Ids not handled above, such as ANDROID or TAPTAP_MINI, get access only when the environment
    // itself reports Windows or a desktop build off the web.
    return _env.is_windows() || (_env.is_desktop_build() && !_env.is_web_build());
}

void PlatformService::set_vibration_enabled(bool value, bool persist) {
    _vibration_enabled = value;
    // Without persist the new value holds for this service alone and the save keeps its old one.
    if (!persist) return;
    if (SaveService* saves = eng::find_service<SaveService>()) saves->set_vibration_enabled(value);
}

void PlatformService::vibrate_short() {
    if (!_vibration_enabled) return;
    // Counted before the host is looked up, so requests on platforms that cannot vibrate count
    // too, but not those made while vibration is off.
    _vibrate_request_count += 1;
    if (!has_host_ads()) return;
    if (std::shared_ptr<HostObject> bridge = host_bridge()) {
        // A bridge may use either spelling; returning after the first match keeps one request from
        // vibrating twice.
        for (const char* operation : {"vibrate_short", "vibrateShort"}) {
            if (bridge->has_method(operation)) {
                bridge->call(operation);
                return;
            }
        }
    }
    // Reached when the bridge is absent or has neither method; on the Douyin web build the page's
    // own object is then tried.
    if (_platform_id == DOUYIN && _env.is_web_build()) {
        const std::shared_ptr<HostObject> page = _env.web_bridge().get_interface(DOUYIN_ROOT_NAME);
        if (page && page->is_valid() && page->has_method("vibrateShort")) page->call("vibrateShort");
    }
}

}  // namespace lm
