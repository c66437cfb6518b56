#include "engine/ui/texture.h"

#include <atomic>

#include "engine/core/image.h"

namespace eng {

namespace {
std::atomic<int64_t> g_next_texture_id{1};
const std::string NO_PATH;

int side(int64_t v) { return v > 0 && v <= Image::MAX_SIDE ? static_cast<int>(v) : 0; }
}  // namespace

Texture Texture::create(std::shared_ptr<const Image> image, std::string resource_path) {
    Texture t;
    t._state = std::make_shared<State>();
    t._state->id = g_next_texture_id.fetch_add(1);
    t._state->resource_path = std::move(resource_path);
    t.set_image(std::move(image));
    return t;
}

const std::string& Texture::resource_path() const { return _state ? _state->resource_path : NO_PATH; }

void Texture::set_image(std::shared_ptr<const Image> image) {
    if (!_state) return;
    _state->width = image ? side(image->width()) : 0;
    _state->height = image ? side(image->height()) : 0;
    _state->image = std::move(image);
    ++_state->version;
}

}  // namespace eng
