// An offscreen picture of fixed pixel size whose content is this node's subtree (sprites, custom-draw
// nodes, controls), drawn in the frame's render-target pass when asked. Its output is a texture that
// materials and texture rects use and that follows every new render; each new picture carries the
// rectangle where it differs from the one before, so what reads it redoes only that part. Targets that are
// never cleared accumulate what each render adds (the scratch mask).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/signal.h"
#include "engine/ui/node.h"
#include "engine/ui/surface_conversion.h"
#include "engine/ui/texture.h"

namespace eng {

class RenderTarget : public Node {
public:
    // ALWAYS clears before every render; NEVER keeps the pixels of earlier renders.
    enum class ClearMode { ALWAYS, NEVER };
    // DISABLED renders nothing; ONCE renders in the next render-target pass, then turns DISABLED.
    enum class UpdateMode { DISABLED, ONCE };

    static constexpr int MAX_SIDE = 4096;

    explicit RenderTarget(std::string name = {}, int width = 1, int height = 1);
    ~RenderTarget() override;
    // The offscreen target of bakes and picture caches: renders only when asked (render_now or
    // request_update), clearing as told first.
    static std::unique_ptr<RenderTarget> make_on_demand(std::string name, int width, int height, bool transparent,
                                                        ClearMode clear = ClearMode::ALWAYS);
    const char* class_name() const override { return "RenderTarget"; }

    // Size in pixels, each side held to 1..MAX_SIDE. A new size starts from a cleared picture.
    int width() const { return _width; }
    int height() const { return _height; }
    void set_size(int width, int height);

    // Transparent targets clear to transparent black, opaque ones to opaque black.
    bool transparent_background() const { return _transparent; }
    void set_transparent_background(bool transparent);

    ClearMode clear_mode() const { return _clear_mode; }
    void set_clear_mode(ClearMode mode) { _clear_mode = mode; }
    UpdateMode update_mode() const { return _update_mode; }
    void set_update_mode(UpdateMode mode) { _update_mode = mode; }
    // Same as set_update_mode(ONCE); several requests before the pass give one render.
    void request_update() { _update_mode = UpdateMode::ONCE; }

    // The output: one texture for the target's life, its picture replaced by every render.
    const Texture& texture() const { return _texture; }
    // Renders the content now (also outside the pass): pending targets inside the content first, then
    // the subtree, then the output texture is updated.
    void render_now();
    int64_t render_count() const { return _render_count; }

    bool starts_own_canvas() const override { return true; }
    Vec2f canvas_size() const override {
        return Vec2f(static_cast<float>(_width), static_cast<float>(_height));
    }

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    RenderTarget(std::string name, int width, int height, bool transparent);
    void _allocate();
    void _clear_surface();
    void _publish();
    void _on_render_pass();
    void _render_pending_inside(Node& node);

    int _width;
    int _height;
    bool _transparent = false;
    ClearMode _clear_mode = ClearMode::ALWAYS;
    UpdateMode _update_mode = UpdateMode::DISABLED;
    SurfaceRef _surface;
    SurfaceRef _published;  // a copy of the surface as last published
    Texture _texture;
    int64_t _render_count = 0;
    ConnectionId _pass_connection = 0;
    Signal<>* _pass_signal = nullptr;
    bool _rendering = false;
    bool _blank = false;  // the surface holds only the clear colour
};

}  // namespace eng
