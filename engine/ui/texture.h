// A shared handle to a picture (an engine/core Image) with a serial and an optional resource path.
// Copies share one state, so a render target's output texture follows its latest image: replacing the
// image keeps the id and raises the version that material caches compare.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/image.h"
#include "engine/core/vec2f.h"

namespace eng {

class Texture {
public:
    Texture() = default;  // null
    static Texture create(std::shared_ptr<const Image> image, std::string resource_path = {});
    // A picture from a byte buffer (rows top to bottom, width × height × channels bytes); null when the
    // count does not match or a side is outside 1..Image::MAX_SIDE.
    static Texture from_bytes(int64_t width, int64_t height, PixelFormat format, std::vector<uint8_t> bytes);
    // A PNG resource ("assets/ui/coin.png", relative to the resource root) as RGBA8; null when the file is
    // missing or not a readable PNG.
    static Texture load(const std::string& resource_path);

    bool is_null() const { return !_state; }
    explicit operator bool() const { return static_cast<bool>(_state); }

    // Never reused; 0 for the null texture.
    int64_t id() const { return _state ? _state->id : 0; }
    // Raised by every set_image.
    int64_t version() const { return _state ? _state->version : 0; }
    std::shared_ptr<const Image> image() const { return _state ? _state->image : nullptr; }
    const std::string& resource_path() const;

    int width() const { return _state ? _state->width : 0; }
    int height() const { return _state ? _state->height : 0; }
    Vec2f size() const { return Vec2f(static_cast<float>(width()), static_cast<float>(height())); }

    // Replaces the picture for every copy of this handle (no effect on a null texture).
    void set_image(std::shared_ptr<const Image> image);

    bool operator==(const Texture& o) const { return _state == o._state; }

private:
    struct State {
        int64_t id = 0;
        int64_t version = 0;
        std::shared_ptr<const Image> image;
        int width = 0;
        int height = 0;
        std::string resource_path;
    };
    std::shared_ptr<State> _state;
};

}  // namespace eng
