// A host ad object that plays a script: it loads (or errs, or never answers), shows, and closes with
// the end reached, cancelled or without close info. Events queue up as a host would send them between
// frames and go out on deliver(); a script can also fire everything from inside load() itself.
#pragma once

#include <string>

#include "support/platform/fake_host_object.h"

namespace lm::platform_testing {

class ScriptedAd : public FakeHostObject {
public:
    enum class Ending {
        ENDED,                // close {"isEnded": true}
        CANCELED,             // close {"is_ended": false}
        CLOSED_WITHOUT_INFO,  // close with no argument
        ERROR_ON_LOAD,        // on_error instead of on_load
        NEVER_ANSWERS,        // no event at all
    };
    struct Script {
        Ending ending = Ending::ENDED;
        bool has_load = true;
        bool has_show = true;
        bool events_inside_load = false;  // every event fires from inside load() and show()
        bool close_info_as_object = false;  // the close info as a host object with the same property
    };

    explicit ScriptedAd(Script script, std::string unit_id = {});

    const std::string& unit_id() const { return _unit_id; }
    // Sends the events queued so far; events they lead to (the close after show) wait for the next call.
    void deliver();
    bool has_pending() const { return !_pending.empty(); }
    bool destroyed() const { return call_count("destroy") > 0; }

private:
    void _queue(const std::string& event, HostArgs args);
    HostArgs _close_args() const;

    Script _script;
    std::string _unit_id;
    std::vector<std::pair<std::string, HostArgs>> _pending;
};

}  // namespace lm::platform_testing
