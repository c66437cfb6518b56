/*
 * Keeps one SDL window with its renderer and a streaming texture, and finds what to upload by
 * comparing the new frame with _shown, a copy in main memory of what the texture holds. A present
 * makes sure the texture has the frame's size, looks for changes inside the caller's rectangles
 * and passes each one to _upload, which writes texture and copy together; represent then draws the
 * texture. When _shown does not have the frame's pixel count, the texture's content counts as
 * unknown and the whole frame goes up. Cursors are created on first use and kept until the window
 * is destroyed.
 */
#include "engine/platform/window.h"

#include <SDL.h>

#include <cstring>

#include "engine/core/log.h"
#include "engine/ui/control.h"

namespace eng {

namespace {

// ARROW breaks out of the switch so that it shares the final return with a value that matches no
// case.
SDL_SystemCursor system_cursor(CursorShape shape) {
    switch (shape) {
        case CursorShape::POINTING_HAND: return SDL_SYSTEM_CURSOR_HAND;
        case CursorShape::IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
        case CursorShape::CROSS: return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case CursorShape::MOVE: return SDL_SYSTEM_CURSOR_SIZEALL;
        // SDL has no closed hand; the open one reads as "grab" well enough.
        case CursorShape::DRAG: return SDL_SYSTEM_CURSOR_HAND;
        case CursorShape::FORBIDDEN: return SDL_SYSTEM_CURSOR_NO;
        case CursorShape::WAIT: return SDL_SYSTEM_CURSOR_WAIT;
        case CursorShape::ARROW: break;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

}  // namespace

// An early return leaks nothing: the unique_ptr runs the destructor, which skips handles that are
// still null. Width and height fall back separately, so a size of 0x600 opens at 1280x600.
std::unique_ptr<Window> Window::open(const std::string& title, Size2i size, Size2i min_size, bool borderless) {
    std::unique_ptr<Window> w(new Window());
    uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (borderless) flags |= SDL_WINDOW_BORDERLESS;
    w->_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  size.width > 0 ? size.width : 1280, size.height > 0 ? size.height : 720, flags);
    if (!w->_window) {
        Log::error(Log::format("[Window] Could not open the window: %s", SDL_GetError()));
        return nullptr;
    }
    w->set_min_size(min_size);
    // Index -1 lets SDL pick the first driver that fits; the software renderer is tried when that
    // fails.
    w->_renderer = SDL_CreateRenderer(w->_window, -1, 0);
    if (!w->_renderer) w->_renderer = SDL_CreateRenderer(w->_window, -1, SDL_RENDERER_SOFTWARE);
    if (!w->_renderer) {
        Log::error(Log::format("[Window] Could not create a renderer: %s", SDL_GetError()));
        return nullptr;
    }
    return w;
}

// The order matters: SDL frees a renderer's textures along with it, so the texture has to go
// before the renderer, and the renderer before its window. Cursor entries may be null.
Window::~Window() {
    for (auto& [shape, cursor] : _cursors) {
        if (cursor) SDL_FreeCursor(cursor);
    }
    if (_texture) SDL_DestroyTexture(_texture);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) SDL_DestroyWindow(_window);
}

uint32_t Window::id() const { return SDL_GetWindowID(_window); }

Size2i Window::size() const {
    Size2i s;
    SDL_GetWindowSize(_window, &s.width, &s.height);
    return s;
}

void Window::set_size(Size2i size) {
    if (size.width > 0 && size.height > 0) SDL_SetWindowSize(_window, size.width, size.height);
}

// On a HiDPI screen this is larger than size(): an 800x600 window at scale 2 gives 1600x1200. If
// the renderer cannot tell, the window's own pixel size is used.
Size2i Window::pixel_size() const {
    Size2i s;
    if (SDL_GetRendererOutputSize(_renderer, &s.width, &s.height) != 0) {
        SDL_GetWindowSizeInPixels(_window, &s.width, &s.height);
    }
    return s;
}

Size2i Window::min_size() const {
    Size2i s;
    SDL_GetWindowMinimumSize(_window, &s.width, &s.height);
    return s;
}

// Both sides must be positive, otherwise the call changes nothing; a zero size therefore does not
// remove a minimum set earlier.
void Window::set_min_size(Size2i size) {
    if (size.width > 0 && size.height > 0) SDL_SetWindowMinimumSize(_window, size.width, size.height);
}

bool Window::is_resizable() const { return (SDL_GetWindowFlags(_window) & SDL_WINDOW_RESIZABLE) != 0; }

void Window::set_resizable(bool resizable) { SDL_SetWindowResizable(_window, resizable ? SDL_TRUE : SDL_FALSE); }

bool Window::is_borderless() const { return (SDL_GetWindowFlags(_window) & SDL_WINDOW_BORDERLESS) != 0; }

void Window::set_borderless(bool borderless) { SDL_SetWindowBordered(_window, borderless ? SDL_FALSE : SDL_TRUE); }

// A hidden window counts as minimized too.
bool Window::is_minimized() const {
    return (SDL_GetWindowFlags(_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void Window::set_cursor_shape(CursorShape shape) {
    const int key = static_cast<int>(shape);
    // _cursor_shape starts at -1, which stands for no shape set yet.
    if (key == _cursor_shape) return;
    auto it = _cursors.find(key);
    if (it == _cursors.end()) {
        // A video driver without cursors gives none: remembered as null, so it is asked once.
        it = _cursors.emplace(key, SDL_CreateSystemCursor(system_cursor(shape))).first;
    }
    if (it->second) SDL_SetCursor(it->second);
    _cursor_shape = key;
}

// Size and copy are reset before the result is checked, so a failed creation leaves a null texture
// with no size and the next call tries again.
bool Window::_ensure_texture(int width, int height) {
    if (_texture && _texture_size == Size2i{width, height}) return true;
    if (_texture) SDL_DestroyTexture(_texture);
    _texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    _texture_size = Size2i{};
    _shown.clear();
    if (!_texture) {
        Log::error(Log::format("[Window] Could not create a %dx%d texture: %s", width, height, SDL_GetError()));
        return false;
    }
    _texture_size = Size2i{width, height};
    return true;
}

bool Window::present(const uint32_t* pixels, int stride_bytes, int width, int height) {
    return present(pixels, stride_bytes, width, height, PixelRect::of_size(width, height));
}

bool Window::present(const uint32_t* pixels, int stride_bytes, int width, int height, const PixelRect& within) {
    return present(pixels, stride_bytes, width, height, std::vector<PixelRect>{within});
}

// The caller must list every area it may have changed. A change outside the rectangles goes
// unnoticed and the old pixels stay on screen until a later present covers that place. The stride
// may exceed width * 4 for padded rows but not fall below it.
bool Window::present(const uint32_t* pixels, int stride_bytes, int width, int height,
                     const std::vector<PixelRect>& within) {
    _last_upload = PixelRect{};
    if (!pixels || width <= 0 || height <= 0 || stride_bytes < width * 4) return false;
    // Has to be worked out before _ensure_texture, which makes the sizes equal.
    const bool fresh = !_texture || _texture_size != Size2i{width, height};
    if (!_ensure_texture(width, height)) return false;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The size test also catches a copy that was cleared by a failed lock while the texture itself
    // kept its size.
    if (fresh || _shown.size() != count) {
        // _upload copies rows into _shown, so the copy needs its full size first.
        _shown.assign(count, 0);
        if (!_upload(pixels, stride_bytes, width, PixelRect{0, 0, width, height})) return false;
        represent();
        return true;
    }
    for (const PixelRect& part : within) {
        // Clipping to the frame keeps the pointer arithmetic below inside both buffers.
        const PixelRect w = part.intersected(PixelRect::of_size(width, height));
        if (w.empty()) continue;
        const auto* after = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                              static_cast<size_t>(w.y) * stride_bytes) + w.x;
        // Both pointers start at the corner of w, so the result is relative to it: with w at (100,
        // 50), a change found at (3, 2) becomes (103, 52). Pixels uploaded for an earlier,
        // overlapping rectangle already match the copy here.
        PixelRect dirty = FrameDamage::changed_rect(_shown.data() + static_cast<size_t>(w.y) * width + w.x, width * 4,
                                                    after, stride_bytes, w.width, w.height);
        if (dirty.empty()) continue;
        dirty.x += w.x;
        dirty.y += w.y;
        if (!_upload(pixels, stride_bytes, width, dirty)) return false;
    }
    // Runs even when nothing was uploaded, so a successful call puts the frame on screen again.
    represent();
    return true;
}

// dirty must lie inside the frame. SDL does not promise that locked memory holds the old pixels,
// so the full rectangle is written.
bool Window::_upload(const uint32_t* pixels, int stride_bytes, int width, const PixelRect& dirty) {
    const SDL_Rect rect{dirty.x, dirty.y, dirty.width, dirty.height};
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(_texture, &rect, &locked, &pitch) != 0) {
        Log::error(Log::format("[Window] Could not lock the frame texture: %s", SDL_GetError()));
        // What the texture holds is no longer known: the next frame goes up whole.
        _shown.clear();
        return false;
    }
    const size_t row_bytes = static_cast<size_t>(dirty.width) * 4;
    for (int y = 0; y < dirty.height; ++y) {
        const auto* src = reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(dirty.y + y) * stride_bytes +
                          static_cast<size_t>(dirty.x) * 4;
        // The locked pointer begins at the rectangle's own corner, hence y without dirty.y, and
        // its pitch may be wider than a row, hence the copy row by row.
        std::memcpy(static_cast<uint8_t*>(locked) + static_cast<size_t>(y) * pitch, src, row_bytes);
        std::memcpy(_shown.data() + static_cast<size_t>(dirty.y + y) * width + dirty.x, src, row_bytes);
    }
    SDL_UnlockTexture(_texture);
    // Grows to the box around all uploads of one present, which may include unchanged pixels
    // between them.
    _last_upload = _last_upload.united(dirty);
    return true;
}

void Window::discard_texture() {
    if (_texture) SDL_DestroyTexture(_texture);
    _texture = nullptr;
    _texture_size = Size2i{};
    _shown.clear();
}

// The texture is stretched over the full output, so a frame of another size is scaled. The clear
// comes first because SDL does not keep the back buffer's content after a present.
void Window::represent() {
    if (!_texture) return;
    SDL_RenderClear(_renderer);
    SDL_RenderCopy(_renderer, _texture, nullptr, nullptr);
    SDL_RenderPresent(_renderer);
}

}  // namespace eng
