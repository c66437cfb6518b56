/*
 * Looks up script objects by global name; an unset name gives a null pointer.
 */
#include "support/platform/fake_web_bridge.h"

namespace lm::platform_testing {

std::shared_ptr<HostObject> FakeWebBridge::get_interface(const std::string& global_name) const {
    auto it = _objects.find(global_name);
    return it == _objects.end() ? nullptr : it->second;
}

}  // namespace lm::platform_testing
