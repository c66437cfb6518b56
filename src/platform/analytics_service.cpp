/*
 * Listens to the platform's advertising signals and passes them, with the runtime start, through
 * track. There an event is cleaned, stamped, reported, possibly translated into host events and
 * finally stored in a bounded queue. A missing profile or platform service only skips its own
 * part, so the event is still stored. start defers the subscription, and the _subscribed flag
 * keeps it from being made twice.
 */
#include "platform/analytics_service.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/core/scheduler.h"
#include "platform/build_profile_service.h"
#include "platform/platform_service.h"
#include "systems/runtime/rule_file.h"

namespace lm {

using eng::Json;

namespace {

// track lowers a name before gravity_events_for compares it with these constants, so they must
// stay lower-case or the comparison fails.
constexpr const char* RUNTIME_READY = "lm_runtime_ready";
constexpr const char* AD_REQUEST = "lm_ad_request";
constexpr const char* AD_SHOWN = "lm_ad_shown";
constexpr const char* AD_RESULT = "lm_ad_result";
constexpr const char* REWARDED = "rewarded";
constexpr const char* INTERSTITIAL = "interstitial";

// A missing key and a value of another type both give an empty string, so callers need no type
// check and get<std::string> cannot throw.
std::string text_member(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool true_member(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

void AnalyticsService::start() {
    track(RUNTIME_READY);
    eng::Scheduler::main().call_deferred(*this, [this] { _subscribe_to_ads(); });
}

void AnalyticsService::_subscribe_to_ads() {
    // A second start would otherwise connect the handlers again and count each advertisement
    // twice.
    if (_subscribed) return;
    PlatformService* platform = eng::find_service<PlatformService>();
    // Leaves before the flag is set, so a later start can try again once the platform service can
    // be found.
    if (!platform) return;
    _subscribed = true;
    auto ad = [](const std::string& placement, const char* type) {
        return Json{{"placement", placement}, {"ad_type", type}};
    };
    // The helper is captured by value because the handlers run after this function has returned
    // and its locals are gone.
    platform->rewarded_ad_requested.connect(*this, [this, ad](const std::string& placement) {
        track(AD_REQUEST, ad(placement, REWARDED));
    });
    platform->rewarded_ad_shown.connect(*this, [this, ad](const std::string& placement) {
        track(AD_SHOWN, ad(placement, REWARDED));
    });
    platform->rewarded_ad_completed.connect(*this, [this, ad](const std::string& placement) {
        Json params = ad(placement, REWARDED);
        params["success"] = true;
        track(AD_RESULT, params);
    });
    platform->rewarded_ad_failed.connect(*this, [this, ad](const std::string& placement, const std::string& reason) {
        Json params = ad(placement, REWARDED);
        params["success"] = false;
        params["reason"] = reason;
        track(AD_RESULT, params);
    });
    platform->interstitial_ad_requested.connect(*this, [this, ad](const std::string& placement) {
        track(AD_REQUEST, ad(placement, INTERSTITIAL));
    });
    // An interstitial on screen counts as its success.
    platform->interstitial_ad_shown.connect(*this, [this, ad](const std::string& placement) {
        Json params = ad(placement, INTERSTITIAL);
        params["success"] = true;
        track(AD_RESULT, params);
    });
    platform->interstitial_ad_failed.connect(
        *this, [this, ad](const std::string& placement, const std::string& reason) {
            Json params = ad(placement, INTERSTITIAL);
            params["success"] = false;
            params["reason"] = reason;
            track(AD_RESULT, params);
        });
}

void AnalyticsService::track(const std::string& event_name, const Json& params) {
    std::string name = RuleFile::trim(event_name);
    if (name.empty()) return;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Parameters that are not an object are replaced by an empty one, since the stamps below are
    // written by key.
    Json payload = params.is_object() ? params : Json::object();
    const BuildProfileService* profile = eng::find_service<BuildProfileService>();
    if (profile) {
        // The stamps overwrite parameters of the same name given by the caller.
        payload["app_id"] = profile->get_app_id();
        payload["profile_title"] = profile->get_title();
    }
    if (PlatformService* platform = eng::find_service<PlatformService>()) {
        payload["platform"] = platform->platform_id();
        platform->report_event(name, payload);
        // Host events need both services: the profile decides whether they are on, and the
        // platform sends them.
        if (profile && profile->is_gravity_enabled()) {
            for (const Json& gravity : gravity_events_for(name, payload)) {
                platform->report_gravity_event(gravity["event"].get<std::string>(), gravity["params"]);
            }
        }
    }
    // Stored last because the payload is moved away here, after the reports above have used it.
    // The trim below drops from the front, so with 300 events held, the 301st pushes out the
    // oldest.
    _events.push_back(Json{{"event", name}, {"params", std::move(payload)}});
    while (_events.size() > MAX_EVENTS) _events.pop_front();
}

Json AnalyticsService::get_recent_events() const {
    Json out = Json::array();
    for (const Json& entry : _events) out.push_back(entry);
    return out;
}

std::string AnalyticsService::placement_label(const std::string& placement) {
    static const std::pair<const char*, const char*> LABELS[] = {
        {"ENTRY_FEE", "门票减免广告"},     {"ITEM_BUY", "免费商品广告"},  // l10n:skip
        {"ITEM_REFRESH", "刷新商店广告"},  {"CALL_COLLECTOR", "呼叫藏家广告"},  // l10n:skip
        {"REPAIR", "修复裂纹广告"},        {"CLEARANCE_SALE", "清仓出售广告"},  // l10n:skip
        {"RENT_RESCUE", "租金救援广告"},   {"HIGH_ACTIVITY_INTERSTITIAL", "高活跃插屏广告"},  // l10n:skip
    };
    for (const auto& [name, label] : LABELS) {
        if (placement == name) return label;
    }
    // An event without a placement also ends here, because text_member gives an empty text that
    // matches no entry.
    return "澄澜翡阁广告";  // l10n:skip
}

std::vector<Json> AnalyticsService::gravity_events_for(const std::string& event, const Json& payload) {
    const std::string type = text_member(payload, "ad_type");
    // Built before the event is known, though only the advertising branches use it.
    const Json ad_name{{"Ad_Name", placement_label(text_member(payload, "placement"))}};
    if (event == AD_SHOWN && type == REWARDED) return {Json{{"event", "AdShow_custom"}, {"params", ad_name}}};
    // Failed results give no host event. A successful rewarded result for REPAIR gives
    // "Ad_complete" with the label listed for REPAIR, and an interstitial one gives
    // "Ad_interstitial".
    if (event == AD_RESULT && true_member(payload, "success")) {
        if (type == REWARDED) return {Json{{"event", "Ad_complete"}, {"params", ad_name}}};
        if (type == INTERSTITIAL) return {Json{{"event", "Ad_interstitial"}, {"params", ad_name}}};
    }
    if (event == RUNTIME_READY) {
        return {Json{{"event", "Achievement"}, {"params", Json{{"Achievement_name", RUNTIME_READY_ACHIEVEMENT}}}}};
    }
    return {};
}

}  // namespace lm
