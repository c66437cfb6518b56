// A platform's host bridge as the platform service finds it: a global service that is also a host
// object answering the bridge operations by their snake names ("create_rewarded_video_ad",
// "create_interstitial_ad", "report_analytics", "login" and, where offered, "vibrate_short"). The
// TapTap bridges derive from it and say how each operation reaches their host.
#pragma once

#include <memory>
#include <string>

#include "engine/core/json_reader.h"
#include "engine/core/service_registry.h"
#include "platform/host_object.h"

namespace lm {

class HostBridge : public eng::Service, public HostObject {
public:
    // A host ad object, or nullptr.
    virtual std::shared_ptr<HostObject> create_rewarded_video_ad(const eng::Json& params) = 0;
    virtual std::shared_ptr<HostObject> create_interstitial_ad(const eng::Json& params) = 0;
    virtual void report_analytics(const std::string& event, const eng::Json& data) = 0;
    virtual HostValue login(const eng::Json& params) = 0;
    HostValue login() { return login(eng::Json::object()); }
    virtual bool offers_vibration() const { return false; }
    virtual void vibrate_short() {}
    virtual bool is_available() const = 0;

    // HostObject.
    bool has_method(const std::string& name) const override;
    bool has_event(const std::string&) const override { return false; }
    HostValue call(const std::string& method, const HostArgs& args = {}) override;
    HostValue get(const std::string&) const override { return HostValue(); }
    eng::ConnectionId connect(const std::string&, HostEventHandler) override { return 0; }
    void disconnect(const std::string&, eng::ConnectionId) override {}
};

}  // namespace lm
