// What the run controller asks of the platform's advertising: an interstitial shown by placement name
// (answered at once), and when the last rewarded ad was requested, for the pacing cool-down. The
// platform layer's PlatformService implements it and is registered as "PlatformService"; with none
// registered no interstitial is ever shown and the last rewarded request counts as long ago.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/json_reader.h"
#include "engine/core/service_registry.h"

namespace lm {

class AdPlatform : public eng::Service {
public:
    static constexpr const char* SERVICE_NAME = "PlatformService";
    static constexpr int64_t LONG_AGO_MSEC = -1000000000;

    // The ad result {"ok", "placement", "mock", and "gm" or "reason"}; "ok" true means the interstitial
    // was started (or, on builds without host advertising, counted as a mock success).
    virtual eng::Json show_interstitial_ad_by_name(const std::string& placement_name) = 0;
    // Tick-clock milliseconds of the last rewarded-ad request; LONG_AGO_MSEC before the first.
    virtual int64_t last_rewarded_ad_msec() const = 0;
};

}  // namespace lm
