/*
 * Stores a shader id and a map of named uniforms, and counts changes in _version so that caches
 * can tell when a picture is out of date. The typed setters go through _set, which skips equal
 * values, and the typed getters go through uniform.
 */
#include "engine/ui/material.h"

#include <atomic>

#include "engine/ui/shader_registry.h"

namespace eng {

namespace {
// Atomic, so materials made on different threads still get different ids.
std::atomic<int64_t> g_next_material_id{1};
}  // namespace

Material::Material(std::string shader_id) : _id(g_next_material_id.fetch_add(1)), _shader_id(std::move(shader_id)) {}

void Material::set_shader_id(const std::string& shader_id) {
    if (shader_id == _shader_id) return;
    _shader_id = shader_id;
    ++_version;
}

bool Material::has_shader() const { return !_shader_id.empty() && ShaderRegistry::has_shader(_shader_id); }

void Material::_set(const std::string& name, UniformValue value) {
    auto found = _uniforms.find(name);
    // An equal value leaves the version alone and cached pictures valid. NaN differs from itself,
    // so setting it again does raise the version.
    if (found != _uniforms.end() && found->second == value) return;
    _uniforms[name] = std::move(value);
    ++_version;
}

void Material::set_float(const std::string& name, double value) { _set(name, value); }
void Material::set_vec2(const std::string& name, const Vec2f& value) { _set(name, value); }
void Material::set_color(const std::string& name, const Color& value) { _set(name, value); }

void Material::set_texture(const std::string& name, const Texture& value) {
    if (value.is_null()) {
        clear_uniform(name);
        return;
    }
    _set(name, value);
}

void Material::clear_uniform(const std::string& name) {
    if (_uniforms.erase(name) > 0) ++_version;
}

const UniformValue* Material::uniform(const std::string& name) const {
    auto found = _uniforms.find(name);
    // Points into the map, so it holds until this uniform is erased or the material goes away.
    return found == _uniforms.end() ? nullptr : &found->second;
}

double Material::get_float(const std::string& name, double fallback) const {
    const UniformValue* v = uniform(name);
    const double* d = v ? std::get_if<double>(v) : nullptr;
    return d ? *d : fallback;
}

Vec2f Material::get_vec2(const std::string& name, const Vec2f& fallback) const {
    const UniformValue* v = uniform(name);
    const Vec2f* d = v ? std::get_if<Vec2f>(v) : nullptr;
    return d ? *d : fallback;
}

Color Material::get_color(const std::string& name, const Color& fallback) const {
    const UniformValue* v = uniform(name);
    const Color* d = v ? std::get_if<Color>(v) : nullptr;
    return d ? *d : fallback;
}

Texture Material::get_texture(const std::string& name) const {
    const UniformValue* v = uniform(name);
    const Texture* d = v ? std::get_if<Texture>(v) : nullptr;
    return d ? *d : Texture();
}

std::vector<std::pair<int64_t, int64_t>> Material::input_signature() const {
    std::vector<std::pair<int64_t, int64_t>> out;
    out.emplace_back(_id, _version);
    // The map is sorted by name, so the pairs come in a steady order: material 7 at version 3 with
    // texture 12 at version 5 gives (7, 3), (12, 5).
    for (const auto& [name, value] : _uniforms) {
        if (const Texture* t = std::get_if<Texture>(&value)) out.emplace_back(t->id(), t->version());
    }
    return out;
}

}  // namespace eng
