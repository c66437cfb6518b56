// The engine's way to the host page's script objects by global name ("tt", "VemuSDK", the analytics
// object). Outside a web build there is no host page, and this base, the bridge of every desktop
// build, answers nothing for every name.
#pragma once

#include <memory>
#include <string>

#include "platform/host_object.h"

namespace lm {

class WebBridge {
public:
    virtual ~WebBridge() = default;

    // The host page object under global_name, or nullptr.
    virtual std::shared_ptr<HostObject> get_interface(const std::string& global_name) const;
};

}  // namespace lm
