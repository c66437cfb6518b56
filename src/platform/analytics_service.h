// Turns the platform service's advertising signals and the start of the runtime into named analytics
// events, adds the build's identity and the platform to each, reports them through the platform
// service (and, where the build profile switches host analytics on, as the host's own events), and
// keeps the last ones. No screen reports events; everything comes from the services. Registered as
// "AnalyticsService", after "PlatformService".
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/json_reader.h"
#include "engine/core/object.h"
#include "engine/core/service_registry.h"

namespace lm {

class AnalyticsService : public eng::Service, public eng::Object {
public:
    static constexpr const char* SERVICE_NAME = "AnalyticsService";
    static constexpr size_t MAX_EVENTS = 300;
    // The host analytics achievement the runtime start gives.
    static constexpr const char* RUNTIME_READY_ACHIEVEMENT = "运行服务就绪";  // l10n:skip


    // Tracks "lm_runtime_ready" and, at the end of the frame, subscribes to the advertising signals once.
    void start();

    // Name trimmed and lowered (an empty one is dropped), payload stamped with app id, profile title and
    // platform, reported, mapped to host analytics events, kept.
    void track(const std::string& event_name, const eng::Json& params = eng::Json::object());

    // Oldest first, each {"event": name, "params": payload}.
    eng::Json get_recent_events() const;
    void clear_recent_events() { _events.clear(); }
    bool is_subscribed() const { return _subscribed; }

    // The placement's name in the host's analytics (a general label for any other).
    static std::string placement_label(const std::string& placement);
    // The host analytics events a tracked event gives: {"event", "params"} each.
    static std::vector<eng::Json> gravity_events_for(const std::string& event, const eng::Json& payload);

private:
    void _subscribe_to_ads();

    std::deque<eng::Json> _events;
    bool _subscribed = false;
};

}  // namespace lm
