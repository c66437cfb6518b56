/*
 * Turns whatever a host reports about a launch into one flat JSON record, and decides from such a
 * record whether the launch came from the sidebar. from_host normalises names and types first:
 * texts become strings, flags become booleans and the ticket becomes an integer. is_sidebar_launch
 * relies on those types and ignores a member of another type.
 */
#include "platform/launch_info.h"

#include <initializer_list>
#include <vector>

#include "platform/host_object.h"
#include "platform/platform_service.h"
#include "systems/runtime/rule_file.h"

namespace lm {

using eng::Json;

namespace {

// The first of the names whose value is present: a dictionary key that exists, an object property
// that holds something.
HostValue first_member(const HostValue& data, std::initializer_list<const char*> names) {
    // The two sources differ on null. For {"sub_scene": null, "subScene": "x"} a dictionary stops
    // at the first key, which exists, and gives null; an object with the same properties skips it
    // and gives "x".
    for (const char* name : names) {
        if (data.is_dictionary()) {
            if (data.data().contains(name)) return data.member(name);
        } else if (!data.member(name).is_nil()) {
            return data.member(name);
        }
    }
    return HostValue();
}

Json dictionary_or_empty(const HostValue& value) { return value.is_dictionary() ? value.data() : Json::object(); }

int64_t whole_or_zero(const HostValue& value) {
    if (!value.is_data()) return 0;
    const Json& data = value.data();
    if (data.is_number_integer()) return data.get<int64_t>();
    if (data.is_number_float()) {
        const double d = data.get<double>();
        // The d == d test rejects NaN, and the bounds lie inside the int64_t range, since casting
        // a float outside it is undefined.
        return d == d && d > -9e18 && d < 9e18 ? static_cast<int64_t>(d) : 0;
    }
    return 0;
}

}  // namespace

Json LaunchInfo::from_host(const HostValue& data) {
    Json info = Json::object();
    // A torn-down host object also lands here, because is_object() is false for it; its scene
    // becomes "[object]". Nil data gives an empty scene.
    if (!data.is_dictionary() && !data.is_object()) {
        info["scene"] = data.text();
        info["sub_scene"] = "";
        info["launch_from"] = "";
        info["location"] = "";
        info["show_from"] = "";
        info["query"] = Json::object();
        info["extra"] = Json::object();
        info["from_sidebar"] = false;
        info["initiated_by_navigation"] = false;
        info["sidebar_return_ticket"] = 0;
        info["sidebar_return_source"] = "";
        return info;
    }
    // Objects read their flags and ticket by the snake names only.
    const bool dict = data.is_dictionary();
    // A numeric scene such as 21 becomes the string "21", which the code comparison in
    // is_sidebar_launch needs. A missing name gives "".
    auto text_of = [&](std::initializer_list<const char*> names) { return first_member(data, names).text(); };
    info["scene"] = text_of({"scene"});
    info["sub_scene"] = text_of({"sub_scene", "subScene"});
    info["launch_from"] = text_of({"launch_from", "launchFrom"});
    info["location"] = text_of({"location"});
    info["show_from"] = text_of({"show_from", "showFrom"});
    info["query"] = dictionary_or_empty(first_member(data, {"query"}));
    info["extra"] = dictionary_or_empty(first_member(data, {"extra"}));
    // truthy() turns host forms such as 1 into a real boolean, the one type is_sidebar_launch
    // accepts for this flag.
    info["from_sidebar"] =
        (dict ? first_member(data, {"from_sidebar", "fromSidebar"}) : first_member(data, {"from_sidebar"})).truthy();
    info["initiated_by_navigation"] =
        (dict ? first_member(data, {"initiated_by_navigation", "initiatedByNavigation"})
              : first_member(data, {"initiated_by_navigation"}))
            .truthy();
    info["sidebar_return_ticket"] =
        whole_or_zero(dict ? first_member(data, {"sidebar_return_ticket", "sidebarReturnTicket"})
                           : first_member(data, {"sidebar_return_ticket"}));
    info["sidebar_return_source"] = text_of({"sidebar_return_source", "sidebarReturnSource"});
    return info;
}

Json LaunchInfo::startup_info() {
    return Json{{"scene", ""}, {"launch_from", "startup"}, {"from_sidebar", false}, {"query", Json::object()},
                {"extra", Json::object()}};
}

bool LaunchInfo::_is_sidebar_code(const std::string& value) {
    for (const std::string& code : PlatformService::SIDEBAR_SCENE_CODES) {
        // For a code C this matches exactly C or "02C"; a longer string that merely contains the
        // code does not match.
        if (value == code || value == "02" + code) return true;
    }
    return false;
}

bool LaunchInfo::is_sidebar_launch(const Json& info) {
    if (!info.is_object()) return false;
    auto flag = [&](const char* key) {
        const auto it = info.find(key);
        return it != info.end() && it->is_boolean() && it->get<bool>();
    };
    auto text = [&](const char* key) -> std::string {
        const auto it = info.find(key);
        return it != info.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (flag("from_sidebar")) return true;
    for (const char* key : {"scene", "sub_scene"}) {
        const std::string value = text(key);
        // The codes are compared after trimming, but the sidebar word is compared with the
        // untrimmed text.
        if (_is_sidebar_code(RuleFile::trim(value)) || value == PlatformService::SIDEBAR_SCENE) return true;
    }
    return false;
}

}  // namespace lm
