/*
 * Turns a script into host operations and events: load() and show() choose an event, and _queue
 * either fires it at once or holds it for deliver().
 */
#include "support/platform/scripted_ad.h"

#include <memory>
#include <utility>

namespace lm::platform_testing {

ScriptedAd::ScriptedAd(Script script, std::string unit_id) : _script(script), _unit_id(std::move(unit_id)) {
    event("on_load").event("on_error").event("on_close");
    method("destroy");
    // Without has_load the operation isn't registered at all, so has_method("load") is false.
    if (_script.has_load) {
        method("load", [this](const HostArgs&) {
            if (_script.ending == Ending::NEVER_ANSWERS) return HostValue();
            _queue(_script.ending == Ending::ERROR_ON_LOAD ? "on_error" : "on_load", {});
            return HostValue();
        });
    }
    if (_script.has_show) {
        method("show", [this](const HostArgs&) {
            _queue("on_close", _close_args());
            return HostValue();
        });
    }
}

HostArgs ScriptedAd::_close_args() const {
    if (_script.ending == Ending::CLOSED_WITHOUT_INFO) return {};
    const bool ended = _script.ending == Ending::ENDED;
    // The two outcomes use different spellings of the key, so code reading the close info meets
    // both.
    const char* key = ended ? "isEnded" : "is_ended";
    if (_script.close_info_as_object) {
        auto info = std::make_shared<FakeHostObject>();
        info->prop(key, HostValue(eng::Json(ended)));
        return {HostValue(info)};
    }
    return {HostValue(eng::Json{{key, ended}})};
}

void ScriptedAd::_queue(const std::string& event, HostArgs args) {
    if (_script.events_inside_load) {
        // Listeners run before load() or show() returns, so they must be connected beforehand.
        emit(event, args);
        return;
    }
    _pending.emplace_back(event, std::move(args));
}

void ScriptedAd::deliver() {
    // Handlers may queue more events while the loop runs; moving the batch out keeps its iteration
    // valid.
    auto batch = std::move(_pending);
    _pending.clear();
    for (const auto& [event, args] : batch) emit(event, args);
}

}  // namespace lm::platform_testing
