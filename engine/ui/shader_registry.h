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
class ShaderInputs;
class ShaderRow;

// Shades one span of one row (see ShaderRow). It runs on the evaluator's worker threads, several rows at
// once: it may read only what it captured and write only the row's outputs and buffers, and each pixel
// must come from its own position and inputs alone (no sums carried along the span), so that however the
// rows and spans are split the picture is the same to the byte.
using RowFunction = std::function<void(ShaderRow&)>;

// A row shader. Its prepare step runs once per evaluation on the calling thread: it reads the material's
// uniforms, binds the texture channels it samples and declares how far it reads each of them
// (ShaderInputs::declare_radius), and answers the row function (empty when it cannot shade).
struct ShaderProgram {
    std::function<RowFunction(const Material&, ShaderInputs&)> prepare;
};

// The older per-texel form, kept for small shaders where speed does not matter: one call per texel, at the
// shaded texture's own size, on the calling thread.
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
using PixelShaderProgram = std::function<PixelFunction(const Material&)>;

class ShaderRegistry {
public:
    // Replaces any shader of the same id. A program without a prepare step is not registered.
    static void register_shader(const std::string& id, ShaderProgram program);
    static void register_shader(const std::string& id, PixelShaderProgram program);
    static bool unregister_shader(const std::string& id);
    static bool has_shader(const std::string& id);

    struct Entry {
        ShaderProgram rows;         // set for row shaders
        PixelShaderProgram texels;  // set for per-texel shaders
    };
    // nullptr when the id is unknown.
    static const Entry* find(const std::string& id);
    // Registered ids, sorted.
    static std::vector<std::string> shader_ids();
    // Raised by every registration change, so cached evaluations notice a shader that came or went.
    static int64_t version();
};

}  // namespace eng
