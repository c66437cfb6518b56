// SDL events become the tree's pointer events in logical pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "engine/platform/input_translator.h"

using namespace eng;

namespace {

// The pressed or released state follows from the event type, so the two always agree. Passing
// SDL_TOUCH_MOUSEID as which makes the event look like one SDL derived from a touch.
SDL_Event button(uint32_t type, uint8_t which_button, int x, int y, uint32_t which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = which_button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// SDL gives finger positions and deltas as fractions of the window, 0 to 1, unlike the pixel
// coordinates of mouse events.
SDL_Event finger(uint32_t type, SDL_FingerID id, float x, float y, float dx = 0, float dy = 0) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.dx = dx;
    e.tfinger.dy = dy;
    return e;
}

}  // namespace

TEST(InputTranslator, MouseButtonsAndMotionArriveInLogicalPixels) {
    InputTranslator t;
    const ContentScale scale = ContentScale::fit(1920, 1080, 1920, 1080);  // 1.5
    auto down = t.translate(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 300, 150), scale);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].type, InputEventType::MOUSE_BUTTON);
    EXPECT_EQ(down[0].button_index, MouseButton::RIGHT);
    EXPECT_TRUE(down[0].pressed);
    // Window pixels are divided by the scale: 300 / 1.5 = 200 and 150 / 1.5 = 100.
    EXPECT_EQ(down[0].position, Vec2f(200, 100));

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 450;
    motion.motion.y = 300;
    motion.motion.xrel = 15;
    motion.motion.yrel = -30;
    motion.motion.state = SDL_BUTTON_LMASK | SDL_BUTTON_MMASK;
    auto moved = t.translate(motion, scale);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].position, Vec2f(300, 200));
    // Relative motion is scaled like the position, sign kept: 15 / 1.5 = 10 and -30 / 1.5 = -20.
    EXPECT_EQ(moved[0].relative, Vec2f(10, -20));
    EXPECT_EQ(moved[0].button_mask, MOUSE_MASK_LEFT | MOUSE_MASK_MIDDLE);

    // Side buttons and mouse events SDL made from touches are not ours.
    EXPECT_TRUE(t.translate(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 1), scale).empty());
    // A touch already arrives as a finger event, so letting its mouse copy through would deliver
    // the same contact twice.
    EXPECT_TRUE(t.translate(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, SDL_TOUCH_MOUSEID), scale).empty());
}

TEST(InputTranslator, EachWheelNotchIsOnePressAndRelease) {
    InputTranslator t;
    const ContentScale scale;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -3;
    wheel.wheel.mouseX = 40;
    wheel.wheel.mouseY = 50;
    auto down = t.translate(wheel, scale);
    // Three notches give three pairs of press and release, hence six events, with the presses at
    // the even indices.
    ASSERT_EQ(down.size(), 6u);
    for (size_t i = 0; i < down.size(); ++i) {
        EXPECT_EQ(down[i].button_index, MouseButton::WHEEL_DOWN);
        EXPECT_EQ(down[i].pressed, i % 2 == 0);
        EXPECT_EQ(down[i].position, Vec2f(40, 50));
    }
    wheel.wheel.y = 1;
    // The flipped direction reverses the sign, so y = 1 reads as -1 and scrolls down.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    auto flipped = t.translate(wheel, scale);
    ASSERT_EQ(flipped.size(), 2u);
    EXPECT_EQ(flipped[0].button_index, MouseButton::WHEEL_DOWN);
    // Nonsense deltas stay bounded, flipped or not.
    wheel.wheel.y = INT32_MIN;
    // INT32_MIN has no positive counterpart in 32 bits, so neither the flip nor the count may
    // simply negate it. The notches are capped, and each one still gives two events.
    EXPECT_EQ(t.translate(wheel, scale).size(), 2u * InputTranslator::MAX_WHEEL_NOTCHES);
    // The same event is reused, so direction and y are set back before the horizontal wheel is
    // tried alone.
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    wheel.wheel.y = 0;
    wheel.wheel.x = -2;
    auto left = t.translate(wheel, scale);
    ASSERT_EQ(left.size(), 4u);
    EXPECT_EQ(left[0].button_index, MouseButton::WHEEL_LEFT);
}

TEST(InputTranslator, FingersGetTheLowestFreeIndexAndLogicalPositions) {
    InputTranslator t;
    const ContentScale scale = ContentScale::fit(640, 360, 640, 360);  // 0.5: viewport 1280x720
    // In the 1280x720 viewport this finger lands at 0.25 * 1280 = 320 and 0.5 * 720 = 360. SDL's
    // finger ids are arbitrary numbers; the index handed on is a small slot that counts from 0.
    auto a = t.translate(finger(SDL_FINGERDOWN, 9001, 0.25f, 0.5f), scale);
    auto b = t.translate(finger(SDL_FINGERDOWN, 42, 0.75f, 0.5f), scale);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].type, InputEventType::SCREEN_TOUCH);
    EXPECT_EQ(a[0].index, 0);
    EXPECT_EQ(a[0].position, Vec2f(320, 360));
    EXPECT_EQ(b[0].index, 1);

    auto drag = t.translate(finger(SDL_FINGERMOTION, 42, 0.8f, 0.5f, 0.05f, 0.0f), scale);
    ASSERT_EQ(drag.size(), 1u);
    EXPECT_EQ(drag[0].type, InputEventType::SCREEN_DRAG);
    EXPECT_EQ(drag[0].index, 1);
    // The drag's delta is a fraction too: 0.05 * 1280 = 64 logical pixels.
    EXPECT_FLOAT_EQ(drag[0].relative.x, 64.0f);

    auto up = t.translate(finger(SDL_FINGERUP, 9001, 0.25f, 0.5f), scale);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_FALSE(up[0].pressed);
    // The release still carries the finger's index, so a receiver can match it to the press; the
    // slot is free only for the next finger.
    EXPECT_EQ(up[0].index, 0);
    // Index 0 is free again; index 1 is still held.
    auto c = t.translate(finger(SDL_FINGERDOWN, 7, 0.1f, 0.1f), scale);
    EXPECT_EQ(c[0].index, 0);
    // Fingers 42 and 7 are down, and 9001 has left the count.
    EXPECT_EQ(t.touch_count(), 2);

    // A contact we never saw pressed, and touches SDL made from the mouse, are dropped.
    EXPECT_TRUE(t.translate(finger(SDL_FINGERMOTION, 555, 0.5f, 0.5f), scale).empty());
    EXPECT_TRUE(t.translate(finger(SDL_FINGERUP, 555, 0.5f, 0.5f), scale).empty());
    SDL_Event fake = finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    // This id marks touches SDL makes from the mouse, the reverse of SDL_TOUCH_MOUSEID above.
    fake.tfinger.touchId = SDL_MOUSE_TOUCHID;
    EXPECT_TRUE(t.translate(fake, scale).empty());
}

TEST(InputTranslator, KeysAndTypedTextArriveForTheFocusedControl) {
    InputTranslator t;
    const ContentScale scale;
    auto key = [&](uint32_t type, SDL_Keycode sym, uint16_t mod = 0, uint8_t repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        return t.translate(e, scale);
    };
    // Key::NONE stands for a key that must give no event at all, as F5 does below.
    struct Case {
        SDL_Keycode sym;
        Key key;
    };
    for (const Case& c : {Case{SDLK_RETURN, Key::ENTER}, Case{SDLK_KP_ENTER, Key::KP_ENTER}, Case{SDLK_ESCAPE, Key::ESCAPE},
                          Case{SDLK_BACKSPACE, Key::BACKSPACE}, Case{SDLK_LEFT, Key::LEFT}, Case{SDLK_a, Key{'a'}},
                          Case{SDLK_7, Key{'7'}}, Case{SDLK_F5, Key::NONE}}) {
        auto down = key(SDL_KEYDOWN, c.sym);
        if (c.key == Key::NONE) {
            EXPECT_TRUE(down.empty());
            continue;
        }
        ASSERT_EQ(down.size(), 1u);
        EXPECT_EQ(down[0].type, InputEventType::KEY);
        EXPECT_EQ(down[0].keycode, c.key);
        EXPECT_TRUE(down[0].pressed);
    }
    // Shift comes from the modifier bits and echo from SDL's repeat flag; ctrl stays false because
    // no such bit is set.
    auto held = key(SDL_KEYDOWN, SDLK_RIGHT, KMOD_LSHIFT, 1);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(held[0].shift);
    EXPECT_TRUE(held[0].echo);
    EXPECT_FALSE(held[0].ctrl);
    auto up = key(SDL_KEYUP, SDLK_RIGHT);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_FALSE(up[0].pressed);

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The event is zeroed first, so the four bytes copied are followed by a terminator.
    std::memcpy(text.text.text, "\xE7\xBF\xA1\xFF", 4);  // 翡 and a stray byte
    auto typed = t.translate(text, scale);
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0].type, InputEventType::TEXT);
    // The byte FF can't occur in UTF-8, so it arrives as U+FFFD, encoded EF BF BD, while the valid
    // character before it is kept.
    EXPECT_EQ(typed[0].text, "\xE7\xBF\xA1\xEF\xBF\xBD");
}
