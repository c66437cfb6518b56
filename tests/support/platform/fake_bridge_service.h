// A TapTap host bridge as the platform service finds it: a global service that is also the ad host.
#pragma once

#include "engine/core/service_registry.h"
#include "support/platform/fake_ad_host.h"

namespace lm::platform_testing {

class FakeBridgeService : public eng::Service, public FakeAdHost {
public:
    using FakeAdHost::FakeAdHost;
};

}  // namespace lm::platform_testing
