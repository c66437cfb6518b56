// The game's words for UI scripts and what it hands the runner before and after the main screen registers.
#include <gtest/gtest.h>

#include "engine/ui/ui_script.h"
#include "ui/game_script_probes.h"

using lm::GameScriptProbes;

// The probes have no readers here, so a script must parse by its words alone, without a running
// game to ask.
TEST(GameScriptProbes, EveryPhaseScreenAndStateKeyOfTheFormatParses) {
    GameScriptProbes probes;
    std::string text =
        "wait_until text:\"开摊出发\"\nclick text:\"开摊出发\"\nwait_phase buy\nexpect_state day == 1\n"
        "click text:\"买入\"\nwait_phase scratch 20000\nscrub name:StoneView 10\nshot scratched.png\n";
    for (const char* phase : {"buy", "scratch", "craft", "sell", "item_shop", "rent", "result"}) {
        text += std::string("expect_phase ") + phase + "\n";
    }
    for (const char* screen : {"loading", "lobby", "intro", "run", "result"}) {
        text += std::string("expect_screen ") + screen + "\n";
    }
    for (const char* key : {"day", "max_days", "cash", "rent_due", "owned_stones", "shelf_pieces", "score"}) {
        text += std::string("expect_state ") + key + " >= 0\n";
    }
    eng::UiScript::Error error;
    EXPECT_TRUE(eng::UiScript::parse(text, probes.probes(), error)) << error.line << ": " << error.message;
    // Each word fails for its own reason: lobby is a screen but no phase, buy is a phase but no
    // screen, and gold is not a state key.
    for (const char* bad : {"expect_phase lobby", "expect_screen buy", "expect_state gold == 1"}) {
        EXPECT_FALSE(eng::UiScript::parse(bad, probes.probes(), error)) << bad;
    }
}

TEST(GameScriptProbes, ReadersAreThoseRegisteredAndOnlyFormatKeysReachTheStateReader) {
    GameScriptProbes probes;
    // Taken before the readers are registered, so its empty members show what a script runner gets
    // at that point.
    const eng::UiScriptProbes before = probes.probes();
    EXPECT_FALSE(before.phase);
    EXPECT_FALSE(before.screen);
    EXPECT_FALSE(before.state);
    std::vector<std::string> asked;
    probes.set_phase_reader([] { return std::optional<std::string>("sell"); });
    // Answers 7 to whatever it is asked and records the key, so a wrongly forwarded key would show
    // both in the answer and in the list.
    probes.set_state_reader([&](const std::string& key) -> std::optional<int64_t> {
        asked.push_back(key);
        return 7;
    });
    const eng::UiScriptProbes after = probes.probes();
    EXPECT_EQ(after.phase(), "sell");
    EXPECT_FALSE(after.screen);
    EXPECT_EQ(after.state("cash"), 7);
    // The reader would have answered 7; nullopt, with the key missing from asked, proves the key
    // was stopped before it.
    EXPECT_EQ(after.state("secret"), std::nullopt);
    EXPECT_EQ(asked, (std::vector<std::string>{"cash"}));
}
