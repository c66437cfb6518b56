// The TapTap mini-game host's rewarded video ad, wrapped as a script ad node; on_close passes on the
// host's close info (whether the video was watched to its end).
#pragma once

#include <memory>

#include "platform/script_ad_node.h"

namespace lm {

class TapTapJsRewardedAd : public ScriptAdNode {
public:
    explicit TapTapJsRewardedAd(std::shared_ptr<HostObject> page_ad)
        : ScriptAdNode("TapTapJsRewardedAd", std::move(page_ad), 1) {}
    const char* class_name() const override { return "TapTapJsRewardedAd"; }
};

}  // namespace lm
