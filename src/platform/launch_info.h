// The launch info record: how the host says the game was launched or brought back to the front
// (scene, sub scene, where it came from, query and extra data, the sidebar flags and return ticket),
// read from a host dictionary or a host object by the same key rules, and the sidebar-launch test the
// platform service and the lobby's sidebar reward rely on.
#pragma once

#include <string>

#include "engine/core/json_reader.h"
#include "platform/host_value.h"

namespace lm {

class LaunchInfo {
public:
    // The launch info of host data: a dictionary or an object read key by key; anything else gives
    // scene = its text form and every other key empty, false or 0.
    static eng::Json from_host(const HostValue& data);
    // The first show's info when the host gives no launch options.
    static eng::Json startup_info();
    // from_sidebar is true, or scene / sub_scene (trimmed) is a sidebar code with or without "02" in
    // front, or either is exactly "sidebar".
    static bool is_sidebar_launch(const eng::Json& info);

private:
    static bool _is_sidebar_code(const std::string& value);
};

}  // namespace lm
