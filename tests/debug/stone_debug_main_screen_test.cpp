// The main screen's floating "石头调试" button and the stone debug screen it opens.
#include <gtest/gtest.h>

#include <vector>

#include "debug/debug_tools_part.h"
#include "debug/stone_debug_screen.h"
#include "engine/ui/button.h"
#include "tests/ui/main_screen_fixture.h"

namespace {

using main_screen_testing::MainScreenTest;

// Only direct children count, and a screen already queued for deletion is skipped, so one that was
// closed but not yet freed by a frame reads as gone.
std::vector<lm::StoneDebugScreen*> debug_screens(lm::MainScreen& screen) {
    std::vector<lm::StoneDebugScreen*> found;
    for (eng::Node* child : screen.children()) {
        auto* debug = dynamic_cast<lm::StoneDebugScreen*>(child);
        if (debug && !debug->is_queued_for_deletion()) found.push_back(debug);
    }
    return found;
}

TEST_F(MainScreenTest, StoneDebugButtonOpensOneDebugScreenOverEverythingAndForgetsItWhenItCloses) {
    complete_tutorial();
    mount(with_debug_tools());
    start_run_into_view();
    ASSERT_NE(screen->debug_tools(), nullptr);
    eng::Button* button = screen->debug_tools()->debug_button();
    ASSERT_NE(button, nullptr);
    button->pressed.emit();
    // Both presses come before any frame, so the second must find the first screen already
    // recorded and add nothing.
    button->pressed.emit();
    frame();
    std::vector<lm::StoneDebugScreen*> open = debug_screens(*screen);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->z_index(), lm::MainScreen::LAYER_DEBUG_SCREEN);
    EXPECT_EQ(open[0]->size(), screen->size());
    EXPECT_NE(open[0]->stone(), nullptr);

    // No frame runs between this close and the next press: the old node is only queued for
    // deletion, so the button cannot depend on its being freed before it opens another.
    open[0]->close();
    EXPECT_TRUE(debug_screens(*screen).empty());
    button->pressed.emit();  // forgotten at once: a new one opens
    frame();
    open = debug_screens(*screen);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->z_index(), lm::MainScreen::LAYER_DEBUG_SCREEN);
    // The run underneath was never touched.
    EXPECT_EQ(game().state.owned_stones.size(), 0u);
}

}  // namespace
