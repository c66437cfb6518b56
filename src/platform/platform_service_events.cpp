// Event reporting: the platform's analytics channel and the Douyin host page's analytics object, with
// the last events kept for inspection.
#include <utility>

#include "platform/platform_service.h"
#include "systems/runtime/rule_file.h"

namespace lm {

using eng::Json;

namespace {

// Trimming happens after the append and from the front, so the oldest entries go first: with a
// limit of 3, a fourth entry pushes out the first.
void keep_last(std::deque<Json>& list, Json entry, size_t limit) {
    list.push_back(std::move(entry));
    while (list.size() > limit) list.pop_front();
}

// Builds a new array, oldest entry first, so a caller can change the answer without touching the
// kept list. An empty list gives [] rather than null.
Json as_list(const std::deque<Json>& list) {
    Json out = Json::array();
    for (const Json& entry : list) out.push_back(entry);
    return out;
}

// Null, an array or a plain value becomes {}, so the kept entry, the signal and the host all
// receive an object.
Json params_object(const Json& params) { return params.is_object() ? params : Json::object(); }

}  // namespace

// The names are tried in order and the first valid object wins. Nothing is cached, so an object
// that the page adds later is found at the next report. On null the callers skip the host call but
// still keep their record.
std::shared_ptr<HostObject> PlatformService::_gravity_object() const {
    if (_platform_id != DOUYIN || !_env.is_web_build()) return nullptr;
    for (const char* name : {"__lumatra_gravity", "__mirewick_gravity"}) {
        std::shared_ptr<HostObject> object = _env.web_bridge().get_interface(name);
        if (object && object->is_valid()) return object;
    }
    return nullptr;
}

// The entry is kept before the signal goes out, so a handler that reads get_reported_events
// already finds it. The host comes last, and a missing bridge or method changes neither step. A
// name that trims to nothing leaves no trace.
void PlatformService::report_event(const std::string& event_name, const Json& params) {
    const std::string name = RuleFile::trim(event_name);
    if (name.empty()) return;
    const Json copy = params_object(params);
    keep_last(_reported_events, Json{{"event", name}, {"params", copy}}, MAX_REPORTED_EVENTS);
    analytics_event_reported.emit(name, copy);
    if (const std::shared_ptr<HostObject> bridge = host_bridge(); bridge && bridge->has_method("report_analytics")) {
        bridge->call("report_analytics", {HostValue(name.c_str()), HostValue(copy)});
    }
}

void PlatformService::report_gravity_event(const std::string& event_name, const Json& params) {
    const std::string name = RuleFile::trim(event_name);
    if (name.empty()) return;
    const Json copy = params_object(params);
    keep_last(_reported_gravity_events, Json{{"event", name}, {"params", copy}}, MAX_REPORTED_GRAVITY_EVENTS);
    gravity_event_reported.emit(name, copy);
    if (const std::shared_ptr<HostObject> gravity = _gravity_object(); gravity && gravity->has_method("track")) {
        gravity->call("track", {HostValue(name.c_str()), HostValue(copy)});
    }
}

// Each object is kept whole as one entry and nothing is merged: the same key sent twice shows up
// in two entries. No signal is emitted here, unlike for the events.
void PlatformService::report_gravity_user_set_once(const Json& properties) {
    if (!properties.is_object() || properties.empty()) return;
    _gravity_user_properties.push_back(properties);
    if (const std::shared_ptr<HostObject> gravity = _gravity_object(); gravity && gravity->has_method("userSetOnce")) {
        gravity->call("userSetOnce", {HostValue(properties)});
    }
}

// Keeps the bare name, not an object with "event" and "params" as the event lists do.
void PlatformService::report_gravity_time_event(const std::string& event_name) {
    const std::string name = RuleFile::trim(event_name);
    if (name.empty()) return;
    _gravity_time_events.push_back(name);
    if (const std::shared_ptr<HostObject> gravity = _gravity_object(); gravity && gravity->has_method("timeEvent")) {
        gravity->call("timeEvent", {HostValue(name.c_str())});
    }
}

Json PlatformService::get_reported_events() const { return as_list(_reported_events); }
Json PlatformService::get_reported_gravity_events() const { return as_list(_reported_gravity_events); }
Json PlatformService::get_reported_gravity_user_properties() const { return _gravity_user_properties; }
Json PlatformService::get_reported_gravity_time_events() const { return _gravity_time_events; }

void PlatformService::clear_reported_events() {
    _reported_events.clear();
    _reported_gravity_events.clear();
    // A fresh array rather than a null value, so the getters still answer [] after a clear.
    _gravity_user_properties = Json::array();
    _gravity_time_events = Json::array();
}

}  // namespace lm
