// A shader id plus named uniforms (float, vec2, colour, texture) that shades a texture or sprite through a
// CPU pixel function from the ShaderRegistry. A material without a registered shader draws plainly.
// Materials are made per sprite or per view; every change raises the version that caches compare.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vec2f.h"
#include "engine/ui/texture.h"

namespace eng {

using UniformValue = std::variant<double, Vec2f, Color, Texture>;

class Material {
public:
    explicit Material(std::string shader_id = {});

    // Never reused.
    int64_t id() const { return _id; }
    const std::string& shader_id() const { return _shader_id; }
    void set_shader_id(const std::string& shader_id);
    // True when the shader id names a registered shader.
    bool has_shader() const;

    // Uniforms.
    void set_float(const std::string& name, double value);
    void set_vec2(const std::string& name, const Vec2f& value);
    void set_color(const std::string& name, const Color& value);
    // A null texture unsets the input.
    void set_texture(const std::string& name, const Texture& value);
    void clear_uniform(const std::string& name);

    // Readers answer the fallback when the uniform is absent or of another kind.
    const UniformValue* uniform(const std::string& name) const;
    double get_float(const std::string& name, double fallback = 0.0) const;
    Vec2f get_vec2(const std::string& name, const Vec2f& fallback = {}) const;
    Color get_color(const std::string& name, const Color& fallback = Color()) const;
    Texture get_texture(const std::string& name) const;
    const std::map<std::string, UniformValue>& uniforms() const { return _uniforms; }

    // Raised by every change of the shader id or a uniform value. A texture's own picture changing is seen
    // through input_signature, not here.
    int64_t version() const { return _version; }
    // The material's inputs as (id, version) pairs: itself and every texture uniform. Two equal signatures
    // mean an evaluation would give the same picture.
    std::vector<std::pair<int64_t, int64_t>> input_signature() const;

private:
    void _set(const std::string& name, UniformValue value);

    int64_t _id;
    int64_t _version = 1;
    std::string _shader_id;
    std::map<std::string, UniformValue> _uniforms;
};

using MaterialRef = std::shared_ptr<Material>;

}  // namespace eng
