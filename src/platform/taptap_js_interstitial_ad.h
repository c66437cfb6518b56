// The TapTap mini-game host's interstitial ad, wrapped as a script ad node; on_close passes nothing.
#pragma once

#include <memory>

#include "platform/script_ad_node.h"

namespace lm {

class TapTapJsInterstitialAd : public ScriptAdNode {
public:
    explicit TapTapJsInterstitialAd(std::shared_ptr<HostObject> page_ad)
        : ScriptAdNode("TapTapJsInterstitialAd", std::move(page_ad), 0) {}
    const char* class_name() const override { return "TapTapJsInterstitialAd"; }
};

}  // namespace lm
