// Build switches of this build: the permanent mode, the daily sign-in and the permanent-mode
// milestone rewards are all off. The save service re-exports them under its own name.
#pragma once

namespace lm {

class BuildSwitches {
public:
    static constexpr bool INFINITE_MODE_ENABLED = false;
    static constexpr bool DAILY_LOGIN_ENABLED = false;
    static constexpr bool PERMANENT_MILESTONE_REWARDS_ENABLED = false;
};

}  // namespace lm
