#include "engine/ui/texture.h"

#include <atomic>

#include "engine/core/file_system.h"
#include "engine/core/png_codec.h"

namespace eng {

namespace {
std::atomic<int64_t> g_next_texture_id{1};
const std::string EMPTY_PATH;
}  // namespace

Texture Texture::create(std::shared_ptr<const Image> image, std::string resource_path) {
    Texture t;
    t._state = std::make_shared<State>();
    t._state->id = g_next_texture_id.fetch_add(1);
    t._state->resource_path = std::move(resource_path);
    t.set_image(std::move(image));
    return t;
}

Texture Texture::from_bytes(int64_t width, int64_t height, PixelFormat format, std::vector<uint8_t> bytes) {
    Image image = Image::from_bytes(width, height, format, std::move(bytes));
    if (image.empty()) return Texture();
    return create(std::make_shared<const Image>(std::move(image)));
}

Texture Texture::load(const std::string& resource_path) {
    if (resource_path.empty() || !FileSystem::resource_exists(resource_path)) return Texture();
    Image image = PngCodec::read_file(FileSystem::resource_path(resource_path), PixelFormat::RGBA8);
    if (image.empty()) return Texture();
    return create(std::make_shared<const Image>(std::move(image)), resource_path);
}

const std::string& Texture::resource_path() const { return _state ? _state->resource_path : EMPTY_PATH; }

void Texture::set_image(std::shared_ptr<const Image> image) {
    if (!_state) return;
    _state->width = image ? static_cast<int>(image->width()) : 0;
    _state->height = image ? static_cast<int>(image->height()) : 0;
    _state->image = std::move(image);
    ++_state->version;
}

}  // namespace eng
