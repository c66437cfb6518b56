// The bridge of the TapTap mini-game host: a global service that is the platform service's host
// bridge on "taptap_mini". It reaches the host page's TapTap script interface through the web bridge
// (web builds only; elsewhere there is none), wraps the page's ad objects as script ad nodes that live
// in the scene tree, and hands analytics, vibration and login to the page. Every call looks the
// interface up again. Registered as "TapTapMiniBridge".
#pragma once

#include <memory>
#include <string>

#include "engine/core/json_reader.h"
#include "platform/host_bridge.h"

namespace eng {
class Node;
}

namespace lm {

class PlatformEnvironment;

class TapTapMiniBridge : public HostBridge {
public:
    static constexpr const char* SERVICE_NAME = "TapTapMiniBridge";

    explicit TapTapMiniBridge(PlatformEnvironment& environment);

    // A wrapper in the tree around the page's new ad, or nullptr.
    std::shared_ptr<HostObject> create_rewarded_video_ad(const eng::Json& params) override;
    std::shared_ptr<HostObject> create_interstitial_ad(const eng::Json& params) override;
    void report_analytics(const std::string& event, const eng::Json& data) override;
    bool offers_vibration() const override { return true; }
    void vibrate_short() override;
    using HostBridge::login;
    HostValue login(const eng::Json& params) override;
    bool is_available() const override;

private:
    // The first present of "tap", "TapTap" and "taptap" on the page.
    std::shared_ptr<HostObject> _interface() const;
    // Where the wrappers live: a node under the tree's root, made on first need.
    eng::Node* _wrapper_parent() const;

    PlatformEnvironment& _env;
};

}  // namespace lm
