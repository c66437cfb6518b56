#include "engine/ui/material_evaluator.h"

#include <cmath>

#include "engine/ui/shader_registry.h"
#include "engine/ui/texture_sampler.h"

namespace eng {

namespace {

inline uint8_t to_byte(double v) {
    if (!(v > 0.0)) return 0;  // also NaN
    if (v >= 1.0) return 255;
    return static_cast<uint8_t>(v * 255.0 + 0.5);
}

}  // namespace

MaterialEvaluator& MaterialEvaluator::shared() {
    static MaterialEvaluator evaluator;
    return evaluator;
}

std::shared_ptr<Image> MaterialEvaluator::evaluate(const Material& material, const Texture& source) {
    const ShaderProgram* program = ShaderRegistry::find(material.shader_id());
    auto image = source.image();
    if (!program || !image || image->empty()) return nullptr;
    PixelFunction fn = (*program)(material);
    if (!fn) return nullptr;
    const int w = static_cast<int>(image->width());
    const int h = static_cast<int>(image->height());
    auto out = std::make_shared<Image>(w, h, PixelFormat::RGBA8);
    TextureSampler texels(image);
    uint8_t* d = out->data();
    PixelInput in;
    in.texel_size = Vec2f(1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, d += 4) {
            in.uv = Vec2f((static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                            (static_cast<float>(y) + 0.5f) / static_cast<float>(h));
            in.texel = texels.texel(x, y);
            in.x = x;
            in.y = y;
            const Color c = fn(in);
            d[0] = to_byte(c.r);
            d[1] = to_byte(c.g);
            d[2] = to_byte(c.b);
            d[3] = to_byte(c.a);
        }
    }
    return out;
}

Texture MaterialEvaluator::shade(const MaterialRef& material, const Texture& texture) {
    if (!material || texture.is_null() || !material->has_shader()) return texture;
    const auto key = std::make_pair(material->id(), texture.id());
    auto signature = material->input_signature();
    auto found = _entries.find(key);
    if (found != _entries.end()) {
        Entry& e = found->second;
        if (e.signature == signature && e.texture_version == texture.version() &&
            e.registry_version == ShaderRegistry::version()) {
            return e.result;
        }
    }
    std::shared_ptr<Image> image = evaluate(*material, texture);
    if (!image) return texture;
    ++_evaluations;
    if (found == _entries.end()) {
        if (++_stores_since_sweep >= 64) _sweep();
        Entry e;
        e.material = material;
        e.result = Texture::create(nullptr);
        found = _entries.emplace(key, std::move(e)).first;
    }
    Entry& e = found->second;
    e.signature = std::move(signature);
    e.texture_version = texture.version();
    e.registry_version = ShaderRegistry::version();
    e.result.set_image(std::move(image));
    return e.result;
}

void MaterialEvaluator::_sweep() {
    _stores_since_sweep = 0;
    for (auto it = _entries.begin(); it != _entries.end();) {
        it = it->second.material.expired() ? _entries.erase(it) : std::next(it);
    }
}

void MaterialEvaluator::clear() {
    _entries.clear();
    _evaluations = 0;
    _stores_since_sweep = 0;
}

}  // namespace eng
