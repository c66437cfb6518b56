// Handed to a row shader's prepare step, once per evaluation on the calling thread: the size being shaded,
// the texture channels the rows will sample (from the evaluator's plane cache), and the sampling radius
// the shader declares for each texture input. It lives only while prepare runs: the row function keeps
// the channels it was given, never this object.
#pragma once

#include <algorithm>
#include <map>
#include <string>

#include "engine/ui/channel_plane_cache.h"
#include "engine/ui/material.h"
#include "engine/ui/texture_channel.h"

namespace eng {

class ShaderInputs {
public:
    // The name declare_radius uses for the shaded texture itself.
    static constexpr const char* SOURCE = "";

    ShaderInputs(const Material& material, const Texture& source, int width, int height, ChannelPlaneCache& planes)
        : _material(material), _source(source), _width(width), _height(height), _planes(planes) {}

    // The picture being shaded: the source's own size, or the smaller size it is drawn at.
    int width() const { return _width; }
    int height() const { return _height; }
    const Texture& source() const { return _source; }

    // Channel 0..3 (ChannelPlane::RED .. ALPHA) of the material's texture uniform `name`; an unset
    // uniform reads zero.
    TextureChannel channel(const std::string& name, int channel, TextureWrap wrap = TextureWrap::CLAMP) {
        return channel_of(_material.get_texture(name), channel, wrap);
    }
    TextureChannel channel_of(const Texture& texture, int channel, TextureWrap wrap = TextureWrap::CLAMP) {
        return TextureChannel{_planes.plane(texture, channel), wrap};
    }
    // A channel of the shaded texture, for reads away from the pixel's own texel.
    TextureChannel source_channel(int channel, TextureWrap wrap = TextureWrap::CLAMP) {
        return channel_of(_source, channel, wrap);
    }

    // How far from a pixel, in UV of the shaded picture, the rows read the texture uniform `input` (SOURCE
    // for the shaded texture), at scale 1 and without repeating. When a declared input changes only inside
    // a rectangle, only that rectangle grown by this radius is shaded again; a change of an input with no
    // radius (or a negative one) shades everything again. A second declaration for an input keeps the
    // larger radius on each axis.
    void declare_radius(const std::string& input, Vec2f radius) {
        auto [it, fresh] = _radii.emplace(input, radius);
        if (!fresh) it->second = Vec2f(std::max(it->second.x, radius.x), std::max(it->second.y, radius.y));
    }
    const std::map<std::string, Vec2f>& radii() const { return _radii; }

private:
    std::map<std::string, Vec2f> _radii;
    const Material& _material;
    const Texture& _source;
    int _width;
    int _height;
    ChannelPlaneCache& _planes;
};

}  // namespace eng
