// The host page of a web build in tests: script objects put under global names.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/web_bridge.h"

namespace lm::platform_testing {

class FakeWebBridge : public WebBridge {
public:
    void set(const std::string& global_name, std::shared_ptr<HostObject> object) {
        _objects[global_name] = std::move(object);
    }
    std::shared_ptr<HostObject> get_interface(const std::string& global_name) const override;

private:
    std::map<std::string, std::shared_ptr<HostObject>> _objects;
};

}  // namespace lm::platform_testing
