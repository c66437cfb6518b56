// A host bridge that makes scripted ads: "create_rewarded_video_ad" and "create_interstitial_ad" hand
// out a ScriptedAd of the next queued script (or the default one) and keep it, with the unit id it was
// asked for. It can lack the create operations or answer nothing, and records vibration calls.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "support/platform/fake_host_object.h"
#include "support/platform/scripted_ad.h"

namespace lm::platform_testing {

class FakeAdHost : public FakeHostObject {
public:
    struct Options {
        bool create_operations = true;  // the bridge offers the create operations at all
        bool creates_nothing = false;   // ... but answers nothing
        const char* vibrate_operation = nullptr;  // "vibrate_short", "vibrateShort" or none
    };

    FakeAdHost() : FakeAdHost(Options{}) {}
    explicit FakeAdHost(Options options);

    // Scripts for the next ads, in order; later ads take the default script.
    void queue_script(ScriptedAd::Script script) { _scripts.push_back(script); }
    ScriptedAd::Script default_script;

    const std::vector<std::shared_ptr<ScriptedAd>>& rewarded_ads() const { return _rewarded; }
    const std::vector<std::shared_ptr<ScriptedAd>>& interstitial_ads() const { return _interstitial; }
    // Delivers the pending events of every ad made so far.
    void deliver_all();

private:
    HostValue _make(std::vector<std::shared_ptr<ScriptedAd>>& into, const HostArgs& args);

    Options _options;
    std::deque<ScriptedAd::Script> _scripts;
    std::vector<std::shared_ptr<ScriptedAd>> _rewarded;
    std::vector<std::shared_ptr<ScriptedAd>> _interstitial;
};

}  // namespace lm::platform_testing
