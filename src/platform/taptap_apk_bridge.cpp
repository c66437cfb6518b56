#include "platform/taptap_apk_bridge.h"

#include "platform/native_singletons.h"
#include "platform/platform_environment.h"

namespace lm {

using eng::Json;

namespace {

constexpr const char* CREATE_REWARDED = "create_rewarded_video_ad";
constexpr const char* CREATE_INTERSTITIAL = "create_interstitial_ad";
constexpr const char* REPORT_ANALYTICS = "report_analytics";
constexpr const char* LOGIN = "login";

Json argument_dictionary(const HostArgs& args, size_t index) {
    return index < args.size() && args[index].is_dictionary() ? args[index].data() : Json::object();
}

}  // namespace

TapTapApkBridge::TapTapApkBridge(PlatformEnvironment& environment) : _env(environment) {}

std::shared_ptr<HostObject> TapTapApkBridge::_native(std::initializer_list<const char*> names) const {
    if (!_env.is_android_build()) return nullptr;
    for (const char* name : names) {
        std::shared_ptr<HostObject> object = _env.native_singletons().get_singleton(name);
        if (object && object->is_valid()) return object;
    }
    return nullptr;
}

std::shared_ptr<HostObject> TapTapApkBridge::sdk_object() const {
    return _native({"TapTapBridge", "TapTapSdkBridge", "TapSDKBridge"});
}

std::shared_ptr<HostObject> TapTapApkBridge::ad_object() const {
    return _native({"TapTapAdBridge", "TapAdBridge", "NativeAdBridge"});
}

bool TapTapApkBridge::is_available() const { return sdk_object() || ad_object(); }

std::shared_ptr<HostObject> TapTapApkBridge::_create_ad(std::initializer_list<const char*> names, const Json& params) {
    const std::shared_ptr<HostObject> ads = ad_object();
    if (!ads) return nullptr;
    for (const char* name : names) {
        if (!ads->has_method(name)) continue;
        const HostValue answer = ads->call(name, {HostValue(params)});
        if (answer.is_object()) return answer.object();
    }
    return nullptr;
}

std::shared_ptr<HostObject> TapTapApkBridge::create_rewarded_video_ad(const Json& params) {
    return _create_ad({"create_rewarded_video_ad", "createRewardedVideoAd", "createRewardedAd"}, params);
}

std::shared_ptr<HostObject> TapTapApkBridge::create_interstitial_ad(const Json& params) {
    return _create_ad({"create_interstitial_ad", "createInterstitialAd"}, params);
}

void TapTapApkBridge::report_analytics(const std::string& event, const Json& data) {
    const std::shared_ptr<HostObject> sdk = sdk_object();
    if (!sdk) return;
    for (const char* name : {"report_analytics", "reportAnalytics", "reportEvent"}) {
        if (sdk->has_method(name)) {
            sdk->call(name, {HostValue(event.c_str()), HostValue(data)});
            return;
        }
    }
}

HostValue TapTapApkBridge::login(const Json& params) {
    const std::shared_ptr<HostObject> sdk = sdk_object();
    if (!sdk) return HostValue(Json{{"ok", false}, {"reason", "taptap_apk_sdk_unavailable"}});
    for (const char* name : {"login", "tapLogin", "startLogin"}) {
        if (sdk->has_method(name)) return sdk->call(name, {HostValue(params)});
    }
    return HostValue(Json{{"ok", false}, {"reason", "taptap_apk_login_unavailable"}});
}

bool TapTapApkBridge::has_method(const std::string& name) const {
    return name == CREATE_REWARDED || name == CREATE_INTERSTITIAL || name == REPORT_ANALYTICS || name == LOGIN;
}

HostValue TapTapApkBridge::call(const std::string& method, const HostArgs& args) {
    if (method == CREATE_REWARDED) return HostValue(create_rewarded_video_ad(argument_dictionary(args, 0)));
    if (method == CREATE_INTERSTITIAL) return HostValue(create_interstitial_ad(argument_dictionary(args, 0)));
    if (method == REPORT_ANALYTICS) {
        report_analytics(args.empty() ? std::string() : args[0].text(), argument_dictionary(args, 1));
    } else if (method == LOGIN) {
        return login(argument_dictionary(args, 0));
    }
    return HostValue();
}

}  // namespace lm
