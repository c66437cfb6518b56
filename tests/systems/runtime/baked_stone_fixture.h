// Test helpers for the baked stone data: a resource root swapped in for one test, and writers of small
// coverage masks, silhouettes and polyline files laid out as the libraries expect them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace lm::testing_fixture {

struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};
using PixelFn = std::function<Pixel(int64_t x, int64_t y)>;

// Points the resource root at dir while alive and resets the baked-data libraries on entry and exit.
class ResourceRootScope {
public:
    explicit ResourceRootScope(const std::string& dir);
    ~ResourceRootScope();
    ResourceRootScope(const ResourceRootScope&) = delete;
    ResourceRootScope& operator=(const ResourceRootScope&) = delete;

private:
    std::string _previous;
};

// Writes an RGBA PNG at root/relative (folders created).
void write_png(const std::string& root, const std::string& relative, int64_t width, int64_t height, const PixelFn& fn);
void write_text(const std::string& root, const std::string& relative, const std::string& text);
// Copies a file from tests/fixtures/stone/ to root/relative.
void copy_fixture(const std::string& root, const std::string& fixture, const std::string& relative);

// The four _00 masks and Lie_00.json: the set the coverage-mask probe asks for. Masks are uniform white
// with the given alpha; the polyline file is the committed fixture.
void write_probe_set(const std::string& root, uint8_t mask_alpha = 255);

}  // namespace lm::testing_fixture
