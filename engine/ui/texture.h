// A shared handle to a picture (an engine/core Image) with a serial and an optional resource path.
// Copies share one state, so a render target's output texture follows its latest image: replacing the
// image keeps the id and raises the version that material caches compare. Each new picture may say which
// rectangle of it changed, so caches of derived pictures redo only that part.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/image.h"
#include "engine/core/vec2f.h"
#include "engine/ui/pixel_rect.h"
#include "engine/ui/surface_conversion.h"

namespace eng {

class Texture {
public:
    Texture() = default;  // null
    static Texture create(std::shared_ptr<const Image> image, std::string resource_path = {});
    // A picture from a byte buffer (rows top to bottom, width × height × channels bytes); null when the
    // count does not match or a side is outside 1..Image::MAX_SIDE.
    static Texture from_bytes(int64_t width, int64_t height, PixelFormat format, std::vector<uint8_t> bytes);
    // A PNG resource ("assets/ui/coin.png", relative to the resource root) as RGBA8; null when the file is
    // missing or not a readable PNG, with the reason in `why` when given.
    static Texture load(const std::string& resource_path, std::string* why = nullptr);
    // load() of each path, decoded side by side on up to `threads` threads (the caller's among them); one
    // texture and, when `why` is given, one reason per path, in order.
    static std::vector<Texture> load_many(const std::vector<std::string>& resource_paths, int threads,
                                          std::vector<std::string>* why = nullptr);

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
    // The same, where only `changed` differs from the previous picture (a picture of another size counts
    // as changed everywhere; an empty rectangle means the same pixels again).
    void set_image(std::shared_ptr<const Image> image, const PixelRect& changed);
    // What changed after `version`, one this texture had: an empty rectangle when nothing did, nothing
    // when that is no longer known (the size changed since, or it was too many versions ago).
    std::optional<PixelRect> changed_since(int64_t version) const;

    // A drawing surface of the current picture being made ahead of its first draw (on the thread that
    // decoded it), for the surface cache to take once. A later set_image drops it.
    void set_converted_surface(std::shared_future<SurfaceRef> surface);
    // That surface, handed out once; null when none was made, it is not ready yet or the picture changed
    // since (the caller converts then).
    SurfaceRef take_converted_surface() const;
    // Whether such a surface of the current picture waits to be taken, and whether it is made yet.
    bool has_converted_surface() const;
    bool converted_surface_ready() const;

    // Expires with the last handle of this texture; caches keyed by id use it to drop what they derived.
    std::weak_ptr<const void> life() const { return _state; }

    bool operator==(const Texture& o) const { return _state == o._state; }

private:
    static constexpr size_t CHANGE_HISTORY = 16;
    struct State {
        int64_t id = 0;
        int64_t version = 0;
        std::shared_ptr<const Image> image;
        int width = 0;
        int height = 0;
        std::string resource_path;
        // The rectangle each recent version changed, oldest first; versions before `known_from` are unknown.
        std::vector<std::pair<int64_t, PixelRect>> changes;
        int64_t known_from = 0;
        std::shared_future<SurfaceRef> converted;  // of the picture at `converted_version`
        int64_t converted_version = 0;
    };
    std::shared_ptr<State> _state;
};

}  // namespace eng
