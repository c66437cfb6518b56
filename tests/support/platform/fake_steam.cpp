/*
 * Registers the Steam operations as bodies that read this object's queue and public fields at call
 * time, so a test can change overlay_enabled or language between calls.
 */
#include "support/platform/fake_steam.h"

namespace lm::platform_testing {

FakeSteam::FakeSteam() {
    method("steamInitEx", [this](const HostArgs&) {
        // With one queued status of 2, the first call answers 2 and the next one 0.
        if (_init_answers.empty()) return HostValue(eng::Json{{"status", 0}, {"verbal", "Steamworks active"}});
        eng::Json answer = std::move(_init_answers.front());
        _init_answers.pop_front();
        return HostValue(std::move(answer));
    });
    method("isOverlayEnabled", [this](const HostArgs&) { return HostValue(eng::Json(overlay_enabled)); });
    method("activateGameOverlayToWebPage", [this](const HostArgs& args) {
        // A call without arguments is still logged, as an empty page.
        _opened.push_back(args.empty() ? "" : args.front().text());
        return HostValue();
    });
    method("getCurrentGameLanguage", [this](const HostArgs&) { return HostValue(eng::Json(language)); });
}

void FakeSteam::queue_init_status(int64_t status, const std::string& verbal) {
    _init_answers.push_back(eng::Json{{"status", status}, {"verbal", verbal}});
}

}  // namespace lm::platform_testing
