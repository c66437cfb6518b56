/*
 * Switches on the SDL event type and builds zero or more InputEvents, converting positions with
 * the ContentScale given for that call. Mouse, key and text events need no memory between calls,
 * but touch does: a press stores an index for the finger, its drags look that index up and its
 * release erases it. One translator therefore has to see a contact's events in the order they
 * happened, or its drags and release are dropped. Key events carry their own modifiers, while
 * pointer button and motion events take them from SDL's keyboard state at the time of the call.
 */
#include "engine/platform/input_translator.h"

#include <SDL.h>

#include <cstring>

#include "engine/core/utf8.h"

namespace eng {

namespace {

// Buttons other than these three, such as side buttons, answer NONE, and translate() then drops
// the event.
MouseButton button_from_sdl(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return MouseButton::LEFT;
        case SDL_BUTTON_RIGHT: return MouseButton::RIGHT;
        case SDL_BUTTON_MIDDLE: return MouseButton::MIDDLE;
        default: return MouseButton::NONE;
    }
}

int mask_from_sdl(uint32_t state) {
    int mask = 0;
    if (state & SDL_BUTTON_LMASK) mask |= MOUSE_MASK_LEFT;
    if (state & SDL_BUTTON_RMASK) mask |= MOUSE_MASK_RIGHT;
    if (state & SDL_BUTTON_MMASK) mask |= MOUSE_MASK_MIDDLE;
    return mask;
}

// SDL's mouse events have no modifier field, so this asks for the state as it is now. An event
// translated long after it was polled would get the modifiers held by then.
void add_modifiers(InputEvent& e) {
    const SDL_Keymod mod = SDL_GetModState();
    e.ctrl = (mod & KMOD_CTRL) != 0;
    e.shift = (mod & KMOD_SHIFT) != 0;
    e.alt = (mod & KMOD_ALT) != 0;
    e.meta = (mod & KMOD_GUI) != 0;
}

// Limits from above only; the callers pass positive counts. The comparison is made in 64 bits
// before narrowing, so a count of 2147483648 gives 32 instead of wrapping to a negative number.
int clamp_notches(int64_t n) {
    return n > InputTranslator::MAX_WHEEL_NOTCHES ? InputTranslator::MAX_WHEEL_NOTCHES : static_cast<int>(n);
}

Key key_from_sdl(SDL_Keycode k) {
    switch (k) {
        case SDLK_BACKSPACE: return Key::BACKSPACE;
        case SDLK_TAB: return Key::TAB;
        case SDLK_RETURN: return Key::ENTER;
        case SDLK_KP_ENTER: return Key::KP_ENTER;
        case SDLK_ESCAPE: return Key::ESCAPE;
        case SDLK_SPACE: return Key::SPACE;
        case SDLK_DELETE: return Key::DELETE;
        case SDLK_LEFT: return Key::LEFT;
        case SDLK_RIGHT: return Key::RIGHT;
        case SDLK_UP: return Key::UP;
        case SDLK_DOWN: return Key::DOWN;
        case SDLK_HOME: return Key::HOME;
        case SDLK_END: return Key::END;
        case SDLK_PAGEUP: return Key::PAGE_UP;
        case SDLK_PAGEDOWN: return Key::PAGE_DOWN;
        default: break;
    }
    // SDL keycodes of character keys equal the unshifted ASCII code (the A key is 97), while keys
    // without a character have a high bit set and fall outside this range. The check also keeps
    // the cast to char lossless.
    if (k >= 0 && k < 128) return key_for_char(static_cast<char>(k));
    return Key::NONE;
}

Vec2f point(int x, int y) { return Vec2f(static_cast<float>(x), static_cast<float>(y)); }

}  // namespace

// Finds the index a finger already holds, or gives it one when create is true. With create false
// an unknown finger answers -1 and the map stays unchanged.
int InputTranslator::_touch_index_for(const FingerKey& key, bool create) {
    auto it = _touch_indices.find(key);
    if (it != _touch_indices.end()) return it->second;
    if (!create) return -1;
    // The lowest index no contact holds.
    int index = 0;
    // Tries 0, 1, 2 and so on, scanning the whole map for each candidate. With 0 and 2 held, 0 is
    // found taken, 1 is not, and the new contact gets 1.
    for (bool taken = true; taken;) {
        taken = false;
        for (const auto& entry : _touch_indices) taken = taken || entry.second == index;
        if (taken) ++index;
    }
    _touch_indices[key] = index;
    return index;
}

std::vector<InputEvent> InputTranslator::translate(const SDL_Event& event, const ContentScale& scale) {
    std::vector<InputEvent> out;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            const MouseButton button = button_from_sdl(event.button.button);
            if (button == MouseButton::NONE) break;
            const Vec2f pos = scale.window_to_logical(point(event.button.x, event.button.y));
            InputEvent e = InputEvent::mouse_button(button, event.type == SDL_MOUSEBUTTONDOWN, pos);
            add_modifiers(e);
            out.push_back(e);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            const Vec2f pos = scale.window_to_logical(point(event.motion.x, event.motion.y));
            // The conversion is a pure multiplication, so it suits distances too: in a 2560x1440
            // window with equal output pixels the scale is 2, and a move of 10 becomes 5.
            const Vec2f rel = scale.window_to_logical(point(event.motion.xrel, event.motion.yrel));
            InputEvent e = InputEvent::mouse_motion(pos, rel, mask_from_sdl(event.motion.state));
            add_modifiers(e);
            out.push_back(e);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            // Wide enough that flipping the most negative delta cannot overflow.
            int64_t dx = event.wheel.x;
            int64_t dy = event.wheel.y;
            // A flipped event reports both axes with the opposite sign. Negating them restores the
            // meaning the direction tests below rely on.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                dx = -dx;
                dy = -dy;
            }
            const Vec2f pos = scale.window_to_logical(point(event.wheel.mouseX, event.wheel.mouseY));
            // Each notch is a full click, press before release, at the same position. A dy of -2
            // gives press, release, press, release of WHEEL_DOWN. An event with both axes emits
            // its vertical clicks first, and the limit applies to each axis separately.
            auto notches = [&](MouseButton button, int64_t count) {
                for (int i = 0; i < clamp_notches(count); ++i) {
                    for (bool pressed : {true, false}) {
                        InputEvent e = InputEvent::mouse_button(button, pressed, pos);
                        add_modifiers(e);
                        out.push_back(e);
                    }
                }
            };
            // Up and right are positive in SDL.
            if (dy > 0) notches(MouseButton::WHEEL_UP, dy);
            if (dy < 0) notches(MouseButton::WHEEL_DOWN, -dy);
            if (dx > 0) notches(MouseButton::WHEEL_RIGHT, dx);
            if (dx < 0) notches(MouseButton::WHEEL_LEFT, -dx);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            const FingerKey key{static_cast<int64_t>(event.tfinger.touchId),
                                static_cast<int64_t>(event.tfinger.fingerId)};
            // Touch positions are fractions of the window, not window coordinates, so they need
            // the other conversion: x = 0.5 on a viewport 1280 wide is 640.
            const Vec2f pos = scale.normalized_to_logical(Vec2f(event.tfinger.x, event.tfinger.y));
            if (event.type == SDL_FINGERMOTION) {
                // A drag of a contact whose press we never saw (it began outside the window) is dropped.
                const int index = _touch_index_for(key, false);
                if (index < 0) break;
                const Vec2f rel = scale.normalized_to_logical(Vec2f(event.tfinger.dx, event.tfinger.dy));
                out.push_back(InputEvent::drag(index, pos, rel));
                break;
            }
            const bool pressed = event.type == SDL_FINGERDOWN;
            // Only a press may create an index. A release of an unknown finger gets -1 and is
            // dropped, and a repeated press of a finger still held gets the index it already has.
            const int index = _touch_index_for(key, pressed);
            if (index < 0) break;
            // Erased after the lookup, so the release event still carries the contact's index
            // while the next new contact can reuse it.
            if (!pressed) _touch_indices.erase(key);
            out.push_back(InputEvent::touch(index, pressed, pos));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const Key key = key_from_sdl(event.key.keysym.sym);
            // Keys without a mapping yield no key event; text they type arrives separately as
            // SDL_TEXTINPUT.
            if (key == Key::NONE) break;
            InputEvent e = InputEvent::key(key, event.type == SDL_KEYDOWN);
            e.echo = event.key.repeat != 0;
            // The modifiers recorded with this key event, which stay right even if the keyboard
            // state has changed since.
            const uint16_t mod = event.key.keysym.mod;
            e.ctrl = (mod & KMOD_CTRL) != 0;
            e.shift = (mod & KMOD_SHIFT) != 0;
            e.alt = (mod & KMOD_ALT) != 0;
            e.meta = (mod & KMOD_GUI) != 0;
            out.push_back(e);
            break;
        }
        case SDL_TEXTINPUT: {
            // The buffer is fixed-size and NUL-terminated by SDL; never read past it.
            const size_t n = strnlen(event.text.text, sizeof event.text.text);
            if (n == 0) break;
            out.push_back(InputEvent::text_input(Utf8::sanitize(std::string_view(event.text.text, n))));
            break;
        }
        default: break;
    }
    return out;
}

}  // namespace eng
