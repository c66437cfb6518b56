/*
 * Serves each request by looking up the page's script object, checking that it has the wanted
 * member and calling it. For ads, the page's answer is wrapped in a node that is added under one
 * shared parent below the scene root, and the caller gets the wrapper's handle instead of the
 * page's own object. Ad creation therefore needs a scene tree with a root, while analytics,
 * vibration and login do not.
 */
#include "platform/taptap_mini_bridge.h"

#include <utility>

#include "engine/ui/node.h"
#include "engine/ui/scene_tree.h"
#include "platform/platform_environment.h"
#include "platform/taptap_js_interstitial_ad.h"
#include "platform/taptap_js_rewarded_ad.h"

namespace lm {

using eng::Json;

TapTapMiniBridge::TapTapMiniBridge(PlatformEnvironment& environment) : _env(environment) {}

std::shared_ptr<HostObject> TapTapMiniBridge::_interface() const {
    if (!_env.is_web_build()) return nullptr;
    for (const char* name : {"tap", "TapTap", "taptap"}) {
        std::shared_ptr<HostObject> page = _env.web_bridge().get_interface(name);
        if (page && page->is_valid()) return page;
    }
    return nullptr;
}

bool TapTapMiniBridge::is_available() const { return _interface() != nullptr; }

eng::Node* TapTapMiniBridge::_wrapper_parent() const {
    eng::SceneTree* tree = _env.scene_tree();
    if (!tree || !tree->root()) return nullptr;
    eng::Node* root = tree->root();
    // Finding the parent by name lets both kinds of ad share one node, and a parent that has left
    // the root is simply made again for the next ad.
    if (eng::Node* existing = root->find_child(SERVICE_NAME)) return existing;
    return root->add(std::make_unique<eng::Node>(SERVICE_NAME));
}

std::shared_ptr<HostObject> TapTapMiniBridge::create_rewarded_video_ad(const Json& params) {
    const std::shared_ptr<HostObject> page = _interface();
    if (!page || !page->has("createRewardedVideoAd")) return nullptr;
    const HostValue ad = page->call("createRewardedVideoAd", {HostValue(params)});
    eng::Node* parent = _wrapper_parent();
    if (!ad.is_object() || !parent) return nullptr;
    // The parent takes ownership of the wrapper through the unique_ptr; only the raw pointer that
    // add() returns is used from here on.
    ScriptAdNode* wrapper = parent->add(std::make_unique<TapTapJsRewardedAd>(ad.object()));
    return wrapper ? wrapper->handle() : nullptr;
}

std::shared_ptr<HostObject> TapTapMiniBridge::create_interstitial_ad(const Json& params) {
    const std::shared_ptr<HostObject> page = _interface();
    if (!page || !page->has("createInterstitialAd")) return nullptr;
    const HostValue ad = page->call("createInterstitialAd", {HostValue(params)});
    eng::Node* parent = _wrapper_parent();
    if (!ad.is_object() || !parent) return nullptr;
    ScriptAdNode* wrapper = parent->add(std::make_unique<TapTapJsInterstitialAd>(ad.object()));
    return wrapper ? wrapper->handle() : nullptr;
}

void TapTapMiniBridge::report_analytics(const std::string& event, const Json& data) {
    const std::shared_ptr<HostObject> page = _interface();
    if (!page) return;
    // The loop returns after the first operation the page has, so an event is handed over at most
    // once even when both exist.
    for (const char* operation : {"reportAnalytics", "reportEvent"}) {
        if (page->has(operation)) {
            page->call(operation, {HostValue(event.c_str()), HostValue(data)});
            return;
        }
    }
}

void TapTapMiniBridge::vibrate_short() {
    const std::shared_ptr<HostObject> page = _interface();
    // The page receives an empty options object, not a call without arguments.
    if (page && page->has("vibrateShort")) page->call("vibrateShort", {HostValue(Json::object())});
}

HostValue TapTapMiniBridge::login(const Json& params) {
    const std::shared_ptr<HostObject> page = _interface();
    // One reason covers both a missing interface and an interface without login; otherwise the
    // page's answer goes back unchanged.
    if (!page || !page->has("login")) return HostValue(Json{{"ok", false}, {"reason", "tap_login_unavailable"}});
    return page->call("login", {HostValue(params)});
}

}  // namespace lm
