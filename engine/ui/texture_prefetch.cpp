#include "engine/ui/texture_prefetch.h"

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/core/file_system.h"
#include "engine/core/png_codec.h"
#include "engine/ui/surface_conversion.h"

namespace eng {

namespace {

struct Decoded {
    std::shared_ptr<const Image> image;
    std::string error;
};

struct Pending {
    std::string full_path;  // what the resource resolved to when the decode started
    std::shared_future<Decoded> decoded;
    std::shared_future<SurfaceRef> converted;  // the picture ready to draw
};

struct Job {
    std::string full_path;
    std::promise<Decoded> decoded;
    std::promise<SurfaceRef> converted;
};

// Paths are resolved on the caller's thread; the worker only reads files and decodes. Loads may come
// from several threads at once (Texture::load_many), so the table has a lock.
struct State {
    std::mutex mutex;
    std::map<std::string, Pending> pending;
    std::vector<std::thread> workers;
    ~State() { join(); }
    void join() {
        for (std::thread& worker : workers)
            if (worker.joinable()) worker.join();
        workers.clear();
    }
};

State& state() {
    static State s;
    return s;
}

Decoded decode(const std::string& full_path) {
    Decoded out;
    Image image = PngCodec::read_file(full_path, PixelFormat::RGBA8, &out.error);
    if (!image.empty()) out.image = std::make_shared<const Image>(std::move(image));
    return out;
}

}  // namespace

void TexturePrefetch::start(const std::vector<std::string>& resource_paths) {
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    auto jobs = std::make_shared<std::vector<Job>>();
    for (const std::string& path : resource_paths) {
        if (path.empty() || s.pending.count(path) > 0 || !FileSystem::resource_exists(path)) continue;
        Job job{FileSystem::resource_path(path), {}, {}};
        s.pending[path] = Pending{job.full_path, job.decoded.get_future().share(), job.converted.get_future().share()};
        jobs->push_back(std::move(job));
    }
    if (jobs->empty()) return;
    // Every picture is decoded before any is converted, so a load waits for decodes only.
    s.workers.emplace_back([jobs] {
        std::vector<std::shared_ptr<const Image>> images;
        for (Job& job : *jobs) {
            Decoded decoded = decode(job.full_path);
            images.push_back(decoded.image);
            job.decoded.set_value(std::move(decoded));
        }
        for (size_t i = 0; i < jobs->size(); ++i)
            (*jobs)[i].converted.set_value(images[i] ? SurfaceConversion::to_surface(*images[i]) : nullptr);
    });
}

std::optional<Texture> TexturePrefetch::take(const std::string& resource_path, std::string* why) {
    State& s = state();
    Pending taken;
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        const auto it = s.pending.find(resource_path);
        if (it == s.pending.end()) return std::nullopt;
        taken = std::move(it->second);
        s.pending.erase(it);
    }
    // A pack mounted since may serve another file now.
    if (!FileSystem::resource_exists(resource_path) || FileSystem::resource_path(resource_path) != taken.full_path)
        return std::nullopt;
    const Decoded& decoded = taken.decoded.get();
    if (!decoded.image || decoded.image->empty()) {
        if (why) *why = decoded.error.empty() ? "an empty picture" : decoded.error;
        return Texture();
    }
    Texture texture = Texture::create(decoded.image, resource_path);
    texture.set_converted_surface(taken.converted);
    return texture;
}

size_t TexturePrefetch::pending() {
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return s.pending.size();
}

void TexturePrefetch::clear() {
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.join();
    s.pending.clear();
}

}  // namespace eng
