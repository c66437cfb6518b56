// The CPU pixel functions that stand in for shaders, registered by id (a resource-like path such as
// "shaders/jade_field_clip"). Drawing code asks whether a shader exists, so a missing one falls back to
// plain drawing the way a missing shader resource would.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vec2f.h"

namespace eng {

class Material;

// What one pixel evaluation sees. Shaders run at the shaded texture's resolution, one call per texel.
struct PixelInput {
    Vec2f uv;     // the texel's centre in the texture, 0..1
    Color texel;    // the texture's colour there (straight alpha)
    int x = 0;      // the texel's column and row
    int y = 0;
    Vec2f texel_size;  // one texel in UV: (1 / width, 1 / height)
};

// Answers the shaded colour with straight alpha (channels are clamped to 0..1 afterwards).
using PixelFunction = std::function<Color(const PixelInput&)>;
// Reads the material's uniforms once per evaluation and answers the per-pixel function.
using ShaderProgram = std::function<PixelFunction(const Material&)>;

class ShaderRegistry {
public:
    // Replaces any shader of the same id.
    static void register_shader(const std::string& id, ShaderProgram program);
    static bool unregister_shader(const std::string& id);
    static bool has_shader(const std::string& id);
    // nullptr when the id is unknown.
    static const ShaderProgram* find(const std::string& id);
    // Registered ids, sorted.
    static std::vector<std::string> shader_ids();
    // Raised by every registration change, so cached evaluations notice a shader that came or went.
    static int64_t version();
};

}  // namespace eng
