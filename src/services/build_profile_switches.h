// What the run controller asks of the build profile: whether a public-surface switch (such as
// "pc_meta_system", the affinity and collection feature) is on in this build. The platform layer's
// BuildProfileService implements it and is registered as "BuildProfileService"; with none registered,
// as in tools and most tests, every switch reads as its built-in default, which for the affinity
// feature is off.
#pragma once

#include <string>

#include "engine/core/service_registry.h"

namespace lm {

class BuildProfileSwitches : public eng::Service {
public:
    static constexpr const char* SERVICE_NAME = "BuildProfileService";
    static constexpr const char* PC_META_SYSTEM = "pc_meta_system";

    virtual bool is_public_surface_enabled(const std::string& key) const = 0;
};

}  // namespace lm
