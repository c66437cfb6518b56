/*
 * Textures are made from images, bytes or PNG resources, and each handle points at a shared state
 * that set_image updates in place. Every update raises the version, records the changed rectangle
 * and drops any surface converted from the old picture. changed_since merges those records for
 * callers that remember a version. Loading asks the prefetch table first and decodes the file only
 * when that has no answer.
 */
#include "engine/ui/texture.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "engine/core/file_system.h"
#include "engine/core/png_codec.h"
#include "engine/ui/texture_prefetch.h"
#include "engine/ui/worker_pool.h"

namespace eng {

namespace {
// Starts at 1 because id() answers 0 for a null texture; atomic because load_many creates textures
// on several threads.
std::atomic<int64_t> g_next_texture_id{1};
// resource_path() returns a reference, so a null texture needs a string that outlives the call.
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

Texture Texture::load(const std::string& resource_path, std::string* why) {
    // A prefetched decode that failed comes back as a null texture inside the optional, so it is
    // returned with its reason and the file is not read again. Only nullopt goes on to the code
    // below.
    if (std::optional<Texture> prefetched = TexturePrefetch::take(resource_path, why)) return *prefetched;
    if (resource_path.empty() || !FileSystem::resource_exists(resource_path)) {
        if (why) *why = "file not found";
        return Texture();
    }
    std::string error;
    Image image = PngCodec::read_file(FileSystem::resource_path(resource_path), PixelFormat::RGBA8, &error);
    if (image.empty()) {
        if (why) *why = error.empty() ? "an empty picture" : error;
        return Texture();
    }
    return create(std::make_shared<const Image>(std::move(image)), resource_path);
}

std::vector<Texture> Texture::load_many(const std::vector<std::string>& resource_paths, int threads,
                                        std::vector<std::string>* why) {
    const int count = static_cast<int>(resource_paths.size());
    std::vector<Texture> out(resource_paths.size());
    if (why) why->assign(resource_paths.size(), std::string());
    if (count == 0) return out;
    // Each index writes its own slots of out and why, both sized beforehand, so the slots need no
    // lock.
    const auto one = [&](int i, int) {
        const size_t at = static_cast<size_t>(i);
        out[at] = load(resource_paths[at], why ? &(*why)[at] : nullptr);
    };
    if (count == 1 || threads <= 1) {
        for (int i = 0; i < count; ++i) one(i, 0);
        return out;
    }
    // The resource root is found on first use: settle it before the threads read it.
    (void)FileSystem::resource_root();
    WorkerPool pool(std::min(count, threads));
    pool.run(count, one);
    return out;
}

const std::string& Texture::resource_path() const { return _state ? _state->resource_path : EMPTY_PATH; }

void Texture::set_image(std::shared_ptr<const Image> image) {
    const int w = image ? static_cast<int>(image->width()) : 0;
    const int h = image ? static_cast<int>(image->height()) : 0;
    set_image(std::move(image), PixelRect::of_size(w, h));
}

void Texture::set_image(std::shared_ptr<const Image> image, const PixelRect& changed) {
    if (!_state) return;
    State& s = *_state;
    const int w = image ? static_cast<int>(image->width()) : 0;
    const int h = image ? static_cast<int>(image->height()) : 0;
    ++s.version;
    // A new size or an empty picture restarts the history, and older versions become unknown.
    if (w != s.width || h != s.height || w == 0) {
        s.changes.clear();
        s.known_from = s.version;
    } else {
        // With 16 entries kept and a first picture at version 1, versions 2 to 17 fill the list.
        // Version 18 drops entry 2 and sets known_from to 2, so changed_since(1) has no answer any
        // more while changed_since(2) still does.
        if (s.changes.size() >= CHANGE_HISTORY) {
            s.known_from = s.changes.front().first;
            s.changes.erase(s.changes.begin());
        }
        s.changes.emplace_back(s.version, changed.intersected(PixelRect::of_size(w, h)));
    }
    s.width = w;
    s.height = h;
    s.image = std::move(image);
    s.converted = {};
}

void Texture::set_converted_surface(std::shared_future<SurfaceRef> surface) {
    if (!_state) return;
    _state->converted = std::move(surface);
    // Tagged with the version current at the call, so the surface must be set after its picture.
    _state->converted_version = _state->version;
}

SurfaceRef Texture::take_converted_surface() const {
    if (!_state || !_state->converted.valid()) return nullptr;
    // Moved out of the shared state before the checks, so a surface that is not ready is given up
    // too, for every copy of the handle.
    const std::shared_future<SurfaceRef> converted = std::move(_state->converted);
    _state->converted = {};
    // One not made yet is not waited for: its worker may be waiting for a CPU.
    if (_state->converted_version != _state->version ||
        converted.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return nullptr;
    }
    return converted.get();
}

bool Texture::has_converted_surface() const {
    return _state && _state->converted.valid() && _state->converted_version == _state->version;
}

bool Texture::converted_surface_ready() const {
    return has_converted_surface() && _state->converted.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::optional<PixelRect> Texture::changed_since(int64_t version) const {
    // known_from itself can be answered, since only the changes after it are merged; the current
    // version gives an empty rectangle.
    if (!_state || version > _state->version || version < _state->known_from) return std::nullopt;
    PixelRect out;
    for (const auto& [v, rect] : _state->changes) {
        if (v > version) out = out.united(rect);
    }
    return out;
}

}  // namespace eng
