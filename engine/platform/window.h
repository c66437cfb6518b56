// The game's SDL window: size, minimum size, resizable and borderless switches, HiDPI output size,
// the pointer's cursor shape, and presenting a finished frame through a streaming texture that is
// updated only where the frame changed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/frame_damage.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;

namespace eng {

enum class CursorShape;

struct Size2i {
    int width = 0;
    int height = 0;
    bool operator==(const Size2i&) const = default;
};

class Window {
public:
    // Opens a resizable HiDPI-aware window with a renderer; nullptr (with an error logged) when SDL refuses.
    // The SDL video subsystem must be running.
    static std::unique_ptr<Window> open(const std::string& title, Size2i size, Size2i min_size, bool borderless);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl_window() const { return _window; }
    uint32_t id() const;

    // Size in window coordinates (what pointer positions use) and the drawable output in pixels.
    Size2i size() const;
    void set_size(Size2i size);
    Size2i pixel_size() const;
    Size2i min_size() const;
    void set_min_size(Size2i size);
    bool is_resizable() const;
    void set_resizable(bool resizable);
    bool is_borderless() const;
    void set_borderless(bool borderless);
    bool is_minimized() const;

    void set_cursor_shape(CursorShape shape);

    // Shows a frame of 32-bit ARGB pixels (Cairo's ARGB32 layout) of the output size. Only the rectangle
    // that differs from the last frame shown is copied into the texture; `within`, when given, is where
    // the caller's drawing could have changed it (only that part is compared, each rectangle on its own).
    // False when SDL fails.
    bool present(const uint32_t* pixels, int stride_bytes, int width, int height);
    bool present(const uint32_t* pixels, int stride_bytes, int width, int height, const PixelRect& within);
    bool present(const uint32_t* pixels, int stride_bytes, int width, int height, const std::vector<PixelRect>& within);
    // Shows the last frame again (after the window was uncovered).
    void represent();
    // Forgets the texture (the renderer lost it); the next present uploads a whole frame.
    void discard_texture();
    // What the last present copied into the texture (empty when nothing changed).
    PixelRect last_upload_for_tests() const { return _last_upload; }

private:
    Window() = default;
    bool _ensure_texture(int width, int height);
    // Copies one changed rectangle into the texture and the kept copy.
    bool _upload(const uint32_t* pixels, int stride_bytes, int width, const PixelRect& dirty);

    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _texture = nullptr;
    Size2i _texture_size;
    std::vector<uint32_t> _shown;  // copy of the texture's content, for finding what changed
    PixelRect _last_upload;
    std::map<int, SDL_Cursor*> _cursors;
    int _cursor_shape = -1;
};

}  // namespace eng
