/*
 * Answers the create operations with scripted ads and keeps each one in a list by kind, so a test
 * can inspect it and fire its events later. Both kinds draw from one script queue.
 */
#include "support/platform/fake_ad_host.h"

namespace lm::platform_testing {

FakeAdHost::FakeAdHost(Options options) : _options(options) {
    if (_options.create_operations) {
        method("create_rewarded_video_ad", [this](const HostArgs& args) { return _make(_rewarded, args); });
        method("create_interstitial_ad", [this](const HostArgs& args) { return _make(_interstitial, args); });
    }
    if (_options.vibrate_operation) method(_options.vibrate_operation);
}

HostValue FakeAdHost::_make(std::vector<std::shared_ptr<ScriptedAd>>& into, const HostArgs& args) {
    // Leaves the script queue untouched, though call() has already recorded the request.
    if (_options.creates_nothing) return HostValue();
    ScriptedAd::Script script = default_script;
    if (!_scripts.empty()) {
        script = _scripts.front();
        _scripts.pop_front();
    }
    const std::string unit = args.empty() ? "" : args.front().member("adUnitId").text();
    auto ad = std::make_shared<ScriptedAd>(script, unit);
    into.push_back(ad);
    return HostValue(ad);
}

void FakeAdHost::deliver_all() {
    // Copies: a delivery may make further ads.
    for (auto ads : {_rewarded, _interstitial}) {
        // Ads made during a delivery aren't in these copies, so their events wait for the next
        // deliver_all().
        for (const auto& ad : ads) ad->deliver();
    }
}

}  // namespace lm::platform_testing
