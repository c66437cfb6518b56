/*
 * Maps method names and loose argument lists onto the ad, login, analytics and vibration
 * operations; has_method announces the names that call dispatches, so the two must be kept in
 * step.
 */
#include "platform/host_bridge.h"

namespace lm {

using eng::Json;

namespace {

constexpr const char* CREATE_REWARDED = "create_rewarded_video_ad";
constexpr const char* CREATE_INTERSTITIAL = "create_interstitial_ad";
constexpr const char* REPORT_ANALYTICS = "report_analytics";
constexpr const char* VIBRATE_SHORT = "vibrate_short";
constexpr const char* LOGIN = "login";

// A missing argument or one that is not a dictionary becomes an empty object, so callers need no
// check of their own.
Json argument_dictionary(const HostArgs& args, size_t index) {
    return index < args.size() && args[index].is_dictionary() ? args[index].data() : Json::object();
}

}  // namespace

bool HostBridge::has_method(const std::string& name) const {
    return name == CREATE_REWARDED || name == CREATE_INTERSTITIAL || name == REPORT_ANALYTICS || name == LOGIN ||
           (name == VIBRATE_SHORT && offers_vibration());
}

HostValue HostBridge::call(const std::string& method, const HostArgs& args) {
    if (method == CREATE_REWARDED) return HostValue(create_rewarded_video_ad(argument_dictionary(args, 0)));
    if (method == CREATE_INTERSTITIAL) return HostValue(create_interstitial_ad(argument_dictionary(args, 0)));
    if (method == LOGIN) return login(argument_dictionary(args, 0));
    if (method == REPORT_ANALYTICS) {
        report_analytics(args.empty() ? std::string() : args[0].text(), argument_dictionary(args, 1));
    } else if (method == VIBRATE_SHORT && offers_vibration()) {
        vibrate_short();
    }
    return HostValue();
}

}  // namespace lm
