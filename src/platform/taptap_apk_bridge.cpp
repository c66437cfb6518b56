/*
 * Turns ad, analytics and login requests into calls on native objects, which are found again for
 * each request through the environment's native singletons. Ad creation goes through ad_object(),
 * analytics and login through sdk_object(), and both lookups end in _native(). Method spellings
 * are then tried in order against has_method(). Ad creation moves on to the next spelling when an
 * answer is not an object, while analytics and login stop at the first spelling present, whatever
 * it answers.
 */
#include "platform/taptap_apk_bridge.h"

#include "platform/native_singletons.h"
#include "platform/platform_environment.h"

namespace lm {

using eng::Json;

TapTapApkBridge::TapTapApkBridge(PlatformEnvironment& environment) : _env(environment) {}

std::shared_ptr<HostObject> TapTapApkBridge::_native(std::initializer_list<const char*> names) const {
    if (!_env.is_android_build()) return nullptr;
    for (const char* name : names) {
        std::shared_ptr<HostObject> object = _env.native_singletons().get_singleton(name);
        // An object that is registered but no longer valid is passed over, so it cannot hide a
        // usable one under a later name.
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

// Either object is enough, so true does not promise that both ads and login can be reached.
bool TapTapApkBridge::is_available() const { return sdk_object() || ad_object(); }

std::shared_ptr<HostObject> TapTapApkBridge::_create_ad(std::initializer_list<const char*> names, const Json& params) {
    const std::shared_ptr<HostObject> ads = ad_object();
    if (!ads) return nullptr;
    for (const char* name : names) {
        if (!ads->has_method(name)) continue;
        const HostValue answer = ads->call(name, {HostValue(params)});
        // Any other answer counts as no ad, and the next spelling gets the same params, so one
        // request may make several native calls.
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
    // This reason means no SDK object was found; the one at the end means the object has none of
    // the three login spellings.
    if (!sdk) return HostValue(Json{{"ok", false}, {"reason", "taptap_apk_sdk_unavailable"}});
    for (const char* name : {"login", "tapLogin", "startLogin"}) {
        if (sdk->has_method(name)) return sdk->call(name, {HostValue(params)});
    }
    return HostValue(Json{{"ok", false}, {"reason", "taptap_apk_login_unavailable"}});
}

}  // namespace lm
