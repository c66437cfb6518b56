/*
 * Answers nullptr for any global name, the default where no host page exists.
 */
#include "platform/web_bridge.h"

namespace lm {

std::shared_ptr<HostObject> WebBridge::get_interface(const std::string& global_name) const {
    (void)global_name;
    return nullptr;
}

}  // namespace lm
