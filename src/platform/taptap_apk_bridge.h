// The bridge of the TapTap Android package: a global service that is the platform service's host
// bridge on "taptap_apk". It reaches the native SDK and ad objects that the package registers with
// the engine (Android builds only; elsewhere none), trying each operation's spellings in a fixed
// order. No vibration. Every call looks the objects up again. Registered as "TapTapApkBridge".
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "engine/core/json_reader.h"
#include "platform/host_bridge.h"

namespace lm {

class PlatformEnvironment;

class TapTapApkBridge : public HostBridge {
public:
    static constexpr const char* SERVICE_NAME = "TapTapApkBridge";

    explicit TapTapApkBridge(PlatformEnvironment& environment);

    std::shared_ptr<HostObject> create_rewarded_video_ad(const eng::Json& params) override;
    std::shared_ptr<HostObject> create_interstitial_ad(const eng::Json& params) override;
    void report_analytics(const std::string& event, const eng::Json& data) override;
    using HostBridge::login;
    HostValue login(const eng::Json& params) override;
    bool is_available() const override;

    // The native objects, by the first registered of their names; nullptr when none.
    std::shared_ptr<HostObject> sdk_object() const;
    std::shared_ptr<HostObject> ad_object() const;

private:
    std::shared_ptr<HostObject> _native(std::initializer_list<const char*> names) const;
    // The first answer that is an object, calling each name the ad object answers in turn.
    std::shared_ptr<HostObject> _create_ad(std::initializer_list<const char*> names, const eng::Json& params);

    PlatformEnvironment& _env;
};

}  // namespace lm
