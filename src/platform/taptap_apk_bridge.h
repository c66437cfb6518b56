// The bridge of the TapTap Android package: a global service that is the platform service's host
// bridge on "taptap_apk". It reaches the native SDK and ad objects that the package registers with
// the engine (Android builds only; elsewhere none), trying each operation's spellings in a fixed
// order. No vibration. Every call looks the objects up again. Registered as "TapTapApkBridge".
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "engine/core/json_reader.h"
#include "engine/core/service_registry.h"
#include "platform/host_object.h"

namespace lm {

class PlatformEnvironment;

class TapTapApkBridge : public eng::Service, public HostObject {
public:
    static constexpr const char* SERVICE_NAME = "TapTapApkBridge";

    explicit TapTapApkBridge(PlatformEnvironment& environment);

    std::shared_ptr<HostObject> create_rewarded_video_ad(const eng::Json& params);
    std::shared_ptr<HostObject> create_interstitial_ad(const eng::Json& params);
    void report_analytics(const std::string& event, const eng::Json& data);
    HostValue login(const eng::Json& params = eng::Json::object());
    bool is_available() const;

    // The native objects, by the first registered of their names; nullptr when none.
    std::shared_ptr<HostObject> sdk_object() const;
    std::shared_ptr<HostObject> ad_object() const;

    // HostObject: the operations above by their snake names.
    bool has_method(const std::string& name) const override;
    bool has_event(const std::string&) const override { return false; }
    HostValue call(const std::string& method, const HostArgs& args = {}) override;
    HostValue get(const std::string&) const override { return HostValue(); }
    eng::ConnectionId connect(const std::string&, HostEventHandler) override { return 0; }
    void disconnect(const std::string&, eng::ConnectionId) override {}

private:
    std::shared_ptr<HostObject> _native(std::initializer_list<const char*> names) const;
    // The first answer that is an object, calling each name the ad object answers in turn.
    std::shared_ptr<HostObject> _create_ad(std::initializer_list<const char*> names, const eng::Json& params);

    PlatformEnvironment& _env;
};

}  // namespace lm
